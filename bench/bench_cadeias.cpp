// Long chains of one operator through the engine: a + b + c ... and a & b & c ... of N terms,
// translated and run as one statement. Each iteration has one term more than the one before, so
// no translation is taken from the cache of statement shapes: the time is translation, prepare
// and one row. The goal: time linear in N (20,000 terms in well under a second).

#include "engine/objetos.h"

#include <QLocale>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

struct Banco {
    QTemporaryDir pasta;
    Motor::DatabasePtr banco;

    Banco() {
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        banco = Motor::Engine().CreateDatabase(pasta.filePath(QStringLiteral("cadeias.mdb")));
        banco->Execute(QStringLiteral("CREATE TABLE T (ID LONG, NOME TEXT(20), PRECO CURRENCY)"),
                       Motor::dbFailOnError);
        banco->Execute(QStringLiteral("INSERT INTO T VALUES (7, 'sete', 0.1)"), Motor::dbFailOnError);
    }
};

Banco& Dados() {
    static Banco banco;
    return banco;
}

void Cadeia(benchmark::State& estado, const QString& termo, const QString& operador) {
    const int termos = static_cast<int>(estado.range(0));
    int extra = 0;
    for (auto _ : estado) {
        const QString sql = QStringLiteral("SELECT ") + QStringList(termos + extra++, termo).join(operador) +
                            QStringLiteral(" AS R FROM T");
        auto registros = Dados().banco->OpenRecordset(sql, Motor::dbOpenSnapshot);
        benchmark::DoNotOptimize(registros->Eof());
    }
    estado.SetItemsProcessed(estado.iterations() * termos);
}

void SomaDeColunas(benchmark::State& estado) {
    Cadeia(estado, QStringLiteral("ID"), QStringLiteral(" + "));
}
void SomaDeMoeda(benchmark::State& estado) {
    Cadeia(estado, QStringLiteral("PRECO"), QStringLiteral(" + "));
}
void JuncaoDeTextos(benchmark::State& estado) {
    Cadeia(estado, QStringLiteral("NOME"), QStringLiteral(" & "));
}
void SomaDeLiterais(benchmark::State& estado) {
    Cadeia(estado, QStringLiteral("1.5"), QStringLiteral(" + "));
}

}  // namespace

BENCHMARK(SomaDeColunas)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(SomaDeMoeda)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(JuncaoDeTextos)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(SomaDeLiterais)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
