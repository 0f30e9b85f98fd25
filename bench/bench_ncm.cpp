// The products' NCM check against the count run on the same register: the check reads every
// product once and looks its NCM up in the table in use; it should take no longer than the count
// run (every default rule counted). Both run through the tool's routines on the demo database of
// `velmo-sql demo FILE --produtos 200000 --seed 7`, generated once and kept beside the executable
// (the same file the tool's run benchmark uses).

#include "app/demo_banco.h"
#include "app/rotinas_converte.h"
#include "app/tabela_ncm.h"
#include "dblayer/camada_basedados.h"
#include "util/plataforma_teste.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kProdutos = 200'000;
constexpr quint32 kSemente = 7;

QString BancoBase() {
    const QString pasta = QCoreApplication::applicationDirPath() + QStringLiteral("/bench_converte_dados");
    const QString caminho = pasta + QStringLiteral("/Velmo_%1_semente_%2.mdb").arg(kProdutos).arg(kSemente);
    if (!QFile::exists(caminho)) {
        QDir().mkpath(pasta);
        OpcoesDemo opcoes;
        opcoes.produtos = kProdutos;
        opcoes.semente = kSemente;
        const QString provisorio = caminho + QStringLiteral(".novo");
        QFile::remove(provisorio);
        CriarBancoDemo(provisorio, opcoes);
        QFile::rename(provisorio, caminho);
    }
    return caminho;
}

// A copy of the database as Velmo.mdb in a folder the test platform presents as the current one,
// opened by the tool's start-up.
class Aberta {
public:
    Aberta() {
        QFile::copy(BancoBase(), pasta_.filePath(QStringLiteral("Velmo.mdb")));
        plataforma_->pastaAtual = pasta_.path();
        plataforma_->variaveis.insert(QStringLiteral("USERPROFILE"), pasta_.path());
        plataforma_->agora = QDateTime(QDate(2024, 5, 17), QTime(10, 0));
        rotinas.aoFinalizar = [this](const QString& texto) { final = texto; };
        rotinas.Form_Load();
        rotinas.Form_Activate();
    }
    ~Aberta() { LiberarBaseDados(); }

    RotinasConverte rotinas;
    QString final;

private:
    QTemporaryDir pasta_;
    Plataforma::PlataformaTesteInstalada plataforma_;
};

void BM_Contagem(benchmark::State& estado) {
    Aberta aberta;
    for (auto _ : estado) {
        estado.PauseTiming();
        aberta.rotinas.pCarregarNCMsVelmo();  // the default marks, results cleared
        estado.ResumeTiming();
        aberta.rotinas.pAtualizar(false);
    }
}

void BM_VerificacaoNCM(benchmark::State& estado) {
    Aberta aberta;
    TabelaNCM::Embutida();  // read once per process, before any timing
    for (auto _ : estado) aberta.rotinas.pVerificarNCM();
    estado.counters["fora_da_tabela"] =
        aberta.final.section(QStringLiteral("Total de produtos com NCM fora da tabela: "), 1, 1)
            .section(QLatin1Char(' '), 0, 0)
            .toDouble();
}

void BM_TabelaEmbutida(benchmark::State& estado) {
    // Reading the built-in table, which the check pays once per process.
    for (auto _ : estado)
        benchmark::DoNotOptimize(TabelaNCM::LerConteudo(
            [] {
                QFile recurso(QStringLiteral(":/dados/ncm.csv"));
                recurso.open(QIODevice::ReadOnly);
                return recurso.readAll();
            }(),
            QStringLiteral("ncm.csv"), {}));
}

BENCHMARK(BM_Contagem)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_VerificacaoNCM)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_TabelaEmbutida)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication aplicacao(argc, argv);
    benchmark::Initialize(&argc, argv);
    BancoBase();  // generated before any timing starts
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
