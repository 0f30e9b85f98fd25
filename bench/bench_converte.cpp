// The tool's two runs over all 128 rules, each against the same work done by one hand-written
// statement on the same file: the count run against one grouped count, the update run against one
// UPDATE. The database has 200,000 products of which 20,000 qualify for some rule; it is generated
// once (about a minute or more) and kept beside the executable for later runs.

#include "app/demo_banco.h"
#include "app/regras_ncm.h"
#include "app/rotinas_converte.h"
#include "dblayer/camada_basedados.h"
#include "dblayer/engine/objetos.h"
#include "util/configuracao.h"
#include "util/plataforma_teste.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kProdutos = 200'000;
constexpr int kQualificados = 20'000;

// The generated database, made once and kept for later runs of the benchmark.
QString BancoBase() {
    const QString pasta = QCoreApplication::applicationDirPath() + QStringLiteral("/bench_converte_dados");
    const QString caminho = pasta + QStringLiteral("/Velmo_%1_%2.mdb").arg(kProdutos).arg(kQualificados);
    if (!QFile::exists(caminho)) {
        QDir().mkpath(pasta);
        OpcoesDemo opcoes;
        opcoes.produtos = kProdutos;
        opcoes.qualificados = kQualificados;
        opcoes.semente = 2024;
        const QString provisorio = caminho + QStringLiteral(".novo");
        QFile::remove(provisorio);
        CriarBancoDemo(provisorio, opcoes);
        QFile::rename(provisorio, caminho);
    }
    return caminho;
}

// A fresh copy of the database as Velmo.mdb in a folder of its own, which the test platform
// presents as the current folder.
class Copia {
public:
    Copia() {
        QFile::copy(BancoBase(), Caminho());
        plataforma_->pastaAtual = pasta_.path();
    }
    ~Copia() { LiberarBaseDados(); }
    QString Caminho() const { return pasta_.filePath(QStringLiteral("Velmo.mdb")); }
    Plataforma::PlataformaTeste& Plataforma() { return *plataforma_; }

private:
    QTemporaryDir pasta_;
    Plataforma::PlataformaTesteInstalada plataforma_;
};

// The statement a person would write for the same selection: every rule's condition in one WHERE,
// the alternatives nested in halves (a flat chain of some 250 ORs is deeper than the engine's
// expression parser takes).
QString Alternativas(const QStringList& partes, qsizetype inicio, qsizetype fim) {
    if (fim - inicio == 1) return partes[inicio];
    const qsizetype meio = inicio + (fim - inicio) / 2;
    return QLatin1Char('(') + Alternativas(partes, inicio, meio) + QStringLiteral(" OR ") +
           Alternativas(partes, meio, fim) + QLatin1Char(')');
}

QString CondicaoTodasAsRegras() {
    QStringList partes;
    for (const RegraNCM& regra : RegrasNCM()) {
        QString parte = QStringLiteral("(LEFT(NCM,8) = '%1'").arg(QString::fromUtf8(regra.codigo));
        const QStringList palavras = SepararPalavrasChave(QString::fromUtf8(regra.palavrasChave));
        if (!palavras.isEmpty()) {
            QStringList alternativas;
            for (const QString& palavra : palavras)
                alternativas << QStringLiteral("DESCRICAO LIKE '*%1*'").arg(palavra);
            parte += QStringLiteral(" AND (") + alternativas.join(QStringLiteral(" OR ")) + QLatin1Char(')');
        }
        partes << parte + QLatin1Char(')');
    }
    return QStringLiteral("SITUACAO_TRIBUTARIA_PIS = 6 AND ") + Alternativas(partes, 0, partes.size());
}

// The routines on the copy, opened as the window opens it, with every rule marked.
void Preparar(RotinasConverte& rotinas) {
    rotinas.Form_Load();
    rotinas.Form_Activate();
}

void MarcarTodas(RotinasConverte& rotinas) {
    rotinas.pCarregaLista();
    for (int item = 0; item < rotinas.lstTabelas.Quantidade(); ++item) rotinas.lstTabelas.Marcar(item, true);
}

qint32 TotalDoTexto(const QString& texto) {
    return texto.section(QStringLiteral("\r\n\r\n"), 1).section(QLatin1Char(' '), 0, 0).toInt();
}

void BM_ConsultaPelasRotinas(benchmark::State& estado) {
    Copia copia;
    RotinasConverte rotinas;
    QString final;
    rotinas.aoFinalizar = [&final](const QString& texto) { final = texto; };
    Preparar(rotinas);
    for (auto _ : estado) {
        estado.PauseTiming();
        MarcarTodas(rotinas);
        estado.ResumeTiming();
        rotinas.pAtualizar(false);
    }
    estado.counters["localizados"] = TotalDoTexto(final);
}

void BM_ConsultaAgrupadaSQL(benchmark::State& estado) {
    Copia copia;
    auto banco = Motor::Engine().OpenDatabase(copia.Caminho(), false, false,
                                              QStringLiteral(";pwd=") + Configuracao::SenhaBanco());
    const QString sql =
        QStringLiteral("SELECT LEFT(NCM,8) AS CODIGO_NCM, COUNT(CODIGO) AS QUANTOS FROM TABELA_PRO WHERE ") +
        CondicaoTodasAsRegras() + QStringLiteral(" GROUP BY LEFT(NCM,8)");
    long total = 0;
    for (auto _ : estado) {
        total = 0;
        auto registros = banco->OpenRecordset(sql, Motor::dbOpenSnapshot);
        while (!registros->Eof()) {
            total += registros->Valor(QStringLiteral("QUANTOS")).toInt();
            registros->MoveNext();
        }
        registros->Close();
    }
    banco->Close();
    estado.counters["localizados"] = static_cast<double>(total);
}

void BM_AtualizacaoPelasRotinas(benchmark::State& estado) {
    qint32 total = 0;
    for (auto _ : estado) {
        estado.PauseTiming();
        auto copia = std::make_unique<Copia>();
        RotinasConverte rotinas;
        QString final;
        rotinas.aoFinalizar = [&final](const QString& texto) { final = texto; };
        Preparar(rotinas);
        MarcarTodas(rotinas);
        copia->Plataforma().respostas = {Plataforma::RespostaSim};
        estado.ResumeTiming();
        rotinas.pAtualizar(true);
        estado.PauseTiming();
        total = TotalDoTexto(final);
        copia.reset();
        estado.ResumeTiming();
    }
    estado.counters["alterados"] = total;
}

void BM_AtualizacaoUmUpdateSQL(benchmark::State& estado) {
    long alterados = 0;
    const QString sql =
        QStringLiteral(
            "UPDATE TABELA_PRO SET Base_PIS = 100, Aliquota_PIS = 0.165, Base_Cofins = 100, "
            "Aliquota_Cofins = 0.76, DATA_ATUALIZADO = #05/17/2024#, DATA_KVT = #05/17/2024#, "
            "DATA_WEB = #05/17/2024# WHERE ") +
        CondicaoTodasAsRegras();
    for (auto _ : estado) {
        estado.PauseTiming();
        auto copia = std::make_unique<Copia>();
        auto banco = Motor::Engine().OpenDatabase(copia->Caminho(), false, false,
                                                  QStringLiteral(";pwd=") + Configuracao::SenhaBanco());
        estado.ResumeTiming();
        banco->Execute(sql, Motor::dbFailOnError);
        alterados = banco->RecordsAffected();
        estado.PauseTiming();
        banco->Close();
        copia.reset();
        estado.ResumeTiming();
    }
    estado.counters["alterados"] = static_cast<double>(alterados);
}

BENCHMARK(BM_ConsultaPelasRotinas)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ConsultaAgrupadaSQL)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AtualizacaoPelasRotinas)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_AtualizacaoUmUpdateSQL)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication aplicacao(argc, argv);
    benchmark::Initialize(&argc, argv);
    BancoBase();  // generated before any timing starts
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
