// Start-up of the window on a register of 1,000,000 products: from the start of the process to the
// window shown with its list filled and marked (the routines' "Clique em Iniciar..." status), and
// the process's peak memory. Each start-up is a process of its own (this program started again
// with --filho), so every figure counts the whole start: Qt, opening the database (with its
// password check), the gates, the list and its default marks. The parent prints the median of a
// few runs, and the time of each step of one start-up, so it shows where start-up goes.
//
// The register is the 200,000-product demo (seed 7) with its products repeated five times under
// new codes, made once with plain SQLite and kept beside the executable.

#include "app/demo_banco.h"
#include "app/janela/janela_converte.h"
#include "app/janela/plataforma_qt.h"
#include "app/rotinas_converte.h"
#include "dblayer/camada_basedados.h"
#include "util/configuracao.h"
#include "util/valores_programa.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kBase = 200'000;
constexpr int kVezes = 5;

QString Pasta() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/bench_inicio_dados");
}

void PrepararBanco() {
    const QString caminho = Pasta() + QStringLiteral("/Velmo.mdb");
    if (QFile::exists(caminho)) return;
    QDir().mkpath(Pasta());
    const QString provisorio = caminho + QStringLiteral(".novo");
    QFile::remove(provisorio);
    // The same demo as bench_converte's, taken from it when it has made one already.
    const QString demo = QCoreApplication::applicationDirPath() +
                         QStringLiteral("/bench_converte_dados/Velmo_%1_semente_7.mdb").arg(kBase);
    if (!QFile::copy(demo, provisorio)) {
        OpcoesDemo opcoes;
        opcoes.produtos = kBase;
        opcoes.semente = 7;
        CriarBancoDemo(provisorio, opcoes);
    }
    sqlite3* banco = nullptr;
    sqlite3_open(provisorio.toUtf8().constData(), &banco);
    std::string sql = "BEGIN;";
    for (int vez = 1; vez < kVezes; ++vez)
        sql +=
            "INSERT INTO TABELA_PRO (CODIGO, DESCRICAO, NCM, UNIDADE, PRECO_VENDA, SITUACAO_TRIBUTARIA_PIS, "
            "Base_PIS, Aliquota_PIS, Base_Cofins, Aliquota_Cofins, DATA_ATUALIZADO) SELECT CAST(CAST(CODIGO "
            "AS "
            "INTEGER) + " +
            std::to_string(vez * kBase) +
            " AS TEXT), DESCRICAO, NCM, UNIDADE, PRECO_VENDA, SITUACAO_TRIBUTARIA_PIS, Base_PIS, "
            "Aliquota_PIS, "
            "Base_Cofins, Aliquota_Cofins, DATA_ATUALIZADO FROM TABELA_PRO WHERE CAST(CODIGO AS INTEGER) "
            "<= " +
            std::to_string(kBase) + ";";
    sql += "COMMIT;";
    char* erro = nullptr;
    if (sqlite3_exec(banco, sql.c_str(), nullptr, nullptr, &erro) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", erro ? erro : "?");
        std::exit(1);
    }
    sqlite3_close(banco);
    QFile::rename(provisorio, caminho);
}

long PicoMemoriaKB() {
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    return uso.ru_maxrss;
}

// One start-up, in this process: prints "total_ms peak_kb" and the steps on standard output.
int Filho(int argc, char** argv, const QElapsedTimer& desdeInicio) {
    QApplication programa(argc, argv);
    Plataforma::Definir(std::make_unique<PlataformaQt>());
    Converte janela;
    const qint64 carregada = desdeInicio.elapsed();
    janela.show();
    // Activation runs once the window is on screen; the routines then say the list is ready.
    while (janela.Rotinas().Controles().label2 !=
               QStringLiteral("Clique em Iniciar para atualizar os produtos.") &&
           !janela.ProgramaEncerrado() && desdeInicio.elapsed() < 60000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    const qint64 pronta = desdeInicio.elapsed();
    int marcados = 0;
    for (int item = 0; item < janela.Rotinas().lstTabelas.Quantidade(); ++item)
        marcados += janela.Rotinas().lstTabelas.Marcado(item) ? 1 : 0;
    std::printf("%lld %ld %lld %d\n", static_cast<long long>(pronta), PicoMemoriaKB(),
                static_cast<long long>(carregada), marcados);
    janela.hide();
    LiberarBaseDados();
    return 0;
}

// The steps of one start-up, timed apart (in this process, without the window).
void Etapas() {
    QElapsedTimer relogio;
    relogio.start();
    QDir::setCurrent(Pasta());
    RotinasConverte rotinas;
    rotinas.Form_Load();
    QString local = QStringLiteral("Velmo.mdb");
    BaseDados().BASE_Definir(local, ValoresPrograma::SenhaBanco, false, true, false, false, false, false);
    const qint64 aberto = relogio.elapsed();
    rotinas.pCarregarNCMsVelmo();
    const qint64 lista = relogio.elapsed();
    // The grouped query the marks came from before, for comparison.
    qint16 tempo = 270;
    auto registros = BaseDados().CONSULTA_Carregar(
        QStringLiteral(
            "SELECT NCM, COUNT(CODIGO) AS QUANTOS FROM TABELA_PRO WHERE  SITUACAO_TRIBUTARIA_PIS = 6 "
            "GROUP BY NCM"),
        false, true, tempo);
    long linhas = 0;
    for (; !registros->Eof(); registros->MoveNext()) ++linhas;
    registros->Close();
    const qint64 agrupada = relogio.elapsed();
    LiberarBaseDados();
    std::printf("  open (BASE_Definir, password check): %lld ms\n", static_cast<long long>(aberto));
    std::printf("  gates, list and default marks:       %lld ms\n", static_cast<long long>(lista - aberto));
    std::printf("  (the earlier grouped query alone:    %lld ms, %ld rows)\n",
                static_cast<long long>(agrupada - lista), linhas);
}

}  // namespace

int main(int argc, char** argv) {
    QElapsedTimer desdeInicio;
    desdeInicio.start();
    if (argc > 1 && std::string(argv[1]) == "--filho") return Filho(argc, argv, desdeInicio);

    QCoreApplication aplicacao(argc, argv);
    PrepararBanco();
    constexpr int kExecucoes = 5;
    std::vector<long long> tempos;
    std::vector<long> memorias;
    int marcados = 0;
    for (int vez = 0; vez < kExecucoes; ++vez) {
        QProcess filho;
        filho.setWorkingDirectory(Pasta());
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        if (!ambiente.contains(QStringLiteral("QT_QPA_PLATFORM")))
            ambiente.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        filho.setProcessEnvironment(ambiente);
        QElapsedTimer relogio;
        relogio.start();
        filho.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--filho")});
        filho.waitForFinished(120000);
        const QStringList campos = QString::fromUtf8(filho.readAllStandardOutput()).split(QLatin1Char(' '));
        if (campos.size() < 4) {
            std::fprintf(stderr, "start-up failed: %s\n", filho.readAllStandardError().constData());
            return 1;
        }
        tempos.push_back(campos[0].toLongLong());
        memorias.push_back(campos[1].toLong());
        marcados = campos[3].trimmed().toInt();
    }
    std::sort(tempos.begin(), tempos.end());
    std::sort(memorias.begin(), memorias.end());
    std::printf(
        "start-up on %d products, %d runs: median %lld ms to a ready window (min %lld, max %lld); "
        "peak RSS median %ld MB (max %ld MB); %d rules marked\n",
        kBase * kVezes, kExecucoes, tempos[kExecucoes / 2], tempos.front(), tempos.back(),
        memorias[kExecucoes / 2] / 1024, memorias.back() / 1024, marcados);
    std::printf("goal: <= 1000 ms, <= 150 MB\nwhere one start-up goes:\n");
    Etapas();
    return 0;
}
