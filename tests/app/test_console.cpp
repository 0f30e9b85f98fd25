// The headless mode, run as the real program in a temporary folder: what it prints, what it writes
// to the database and its exit status.

#include "ambiente_converte.h"

#include "app/rotinas_converte.h"

#include <QProcess>

#include <sqlite3.h>

namespace {

using namespace TesteConverte;

struct Saida {
    int status = -1;
    QString saida;
    QString erros;
};

class ModoConsole : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(pasta.isValid()); }

    QString Banco() const { return QDir(pasta.path()).filePath(QStringLiteral("Velmo.mdb")); }

    Saida Rodar(const QStringList& argumentos, const QByteArray& entrada = {}) {
        QProcess processo;
        processo.setWorkingDirectory(pasta.path());
        processo.start(qEnvironmentVariable("VELMO_BIN") + QStringLiteral("/converte"), argumentos);
        EXPECT_TRUE(processo.waitForStarted(30000));
        processo.write(entrada);
        processo.closeWriteChannel();
        EXPECT_TRUE(processo.waitForFinished(120000));
        Saida saida;
        saida.status = processo.exitStatus() == QProcess::NormalExit ? processo.exitCode() : -1;
        saida.saida = QString::fromUtf8(processo.readAllStandardOutput());
        saida.erros = QString::fromUtf8(processo.readAllStandardError());
        return saida;
    }

    QVariant LerProduto(const QString& codigo, const QString& coluna) {
        auto banco = Motor::Engine().OpenDatabase(Banco(), false, true,
                                                  QStringLiteral(";pwd=") + Configuracao::SenhaBanco());
        auto registros = banco->OpenRecordset(
            QStringLiteral("SELECT %1 FROM TABELA_PRO WHERE CODIGO = %2").arg(coluna, Literal(codigo)),
            Motor::dbOpenSnapshot);
        QVariant valor = registros->Eof() ? QVariant() : registros->Campo(0)->Value();
        registros->Close();
        banco->Close();
        return valor;
    }

    static std::vector<Produto> Produtos() {
        return {
            {QStringLiteral("A1"), QStringLiteral("04032000"), 6,
             QStringLiteral("IOGURTE NATURAL")},  // item 7
            {QStringLiteral("A2"), QStringLiteral("0403200099"), 6,
             QStringLiteral("BEB LACT MORANGO")},                                               // item 7
            {QStringLiteral("D1"), QStringLiteral("04079000"), 6, QVariant()},                  // item 12
            {QStringLiteral("Z1"), QStringLiteral("03034600"), 1, QStringLiteral("BACALHAU")},  // PIS 1
        };
    }

    QTemporaryDir pasta;
};

const QString kItem7 = QStringLiteral("04032000 | IOG;IOGURTE;BEB LACT;DANONINHO;GREGO;CHAMYTO");
const QString kItem12 = QStringLiteral("04079000 | ");

TEST_F(ModoConsole, ConsultaImprimeItensMarcadosEMensagemFinal) {
    DadosBanco dados;
    dados.produtos = Produtos();
    CriarBanco(Banco(), dados);
    const Saida saida = Rodar({QStringLiteral("--consultar")});
    EXPECT_EQ(saida.status, 0) << saida.erros.toStdString();
    EXPECT_EQ(saida.saida,
              kItem7 + QStringLiteral(" - 2 localizado(s)\n") + kItem12 +
                  QStringLiteral(" - 1 localizado(s)\n") +
                  QStringLiteral("Consulta finalizada.\n\n3 produto(s) foi(foram) localizado(s) para a "
                                 "alteração das alíquotas de Pis/Cofins.\n"));
    EXPECT_TRUE(saida.erros.isEmpty()) << saida.erros.toStdString();
    EXPECT_DOUBLE_EQ(LerProduto(QStringLiteral("A1"), QStringLiteral("Base_PIS")).toDouble(), 0.0);
}

TEST_F(ModoConsole, AtualizacaoConfirmadaPorSimOuPelaEntrada) {
    const struct {
        const char* nome;
        QStringList argumentos;
        QByteArray entrada;
        int status;
        bool grava;
    } casos[] = {
        {"--sim", {QStringLiteral("--atualizar"), QStringLiteral("--sim")}, {}, 0, true},
        {"resposta sim", {QStringLiteral("--atualizar")}, "sim\n", 0, true},
        {"resposta Y", {QStringLiteral("--atualizar")}, " Y \n", 0, true},
        {"resposta n", {QStringLiteral("--atualizar")}, "n\n", 3, false},
        {"sem entrada", {QStringLiteral("--atualizar")}, {}, 3, false},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        QFile::remove(Banco());
        DadosBanco dados;
        dados.produtos = Produtos();
        CriarBanco(Banco(), dados);
        const Saida saida = Rodar(caso.argumentos, caso.entrada);
        EXPECT_EQ(saida.status, caso.status) << saida.erros.toStdString();
        // Without --sim the confirmation is shown before the answer is read.
        EXPECT_EQ(saida.erros.contains(QStringLiteral("Você deseja continuar?")),
                  !caso.argumentos.contains(QStringLiteral("--sim")));
        if (caso.grava) {
            EXPECT_EQ(saida.saida,
                      kItem7 + QStringLiteral(" - 2 atualizado(s)\n") + kItem12 +
                          QStringLiteral(
                              " - 1 atualizado(s)\nOperação finalizada.\n\n3 produtos foram alterados.\n"));
            EXPECT_DOUBLE_EQ(LerProduto(QStringLiteral("A2"), QStringLiteral("Aliquota_Cofins")).toDouble(),
                             0.76);
            EXPECT_EQ(LerProduto(QStringLiteral("D1"), QStringLiteral("DATA_KVT")).toDateTime(),
                      QDateTime(QDate::currentDate(), QTime(0, 0)));
        } else {
            EXPECT_TRUE(saida.saida.isEmpty());
            EXPECT_DOUBLE_EQ(LerProduto(QStringLiteral("A2"), QStringLiteral("Aliquota_Cofins")).toDouble(),
                             0.0);
        }
        EXPECT_DOUBLE_EQ(LerProduto(QStringLiteral("Z1"), QStringLiteral("Base_PIS")).toDouble(), 0.0);
    }
}

TEST_F(ModoConsole, ItensEscolhidosSubstituemAsMarcasPadrao) {
    DadosBanco dados;
    dados.produtos = Produtos();
    CriarBanco(Banco(), dados);
    const Saida saida = Rodar({QStringLiteral("--atualizar"), QStringLiteral("--itens"),
                               QStringLiteral("1,12,128"), QStringLiteral("--sim")});
    EXPECT_EQ(saida.status, 0) << saida.erros.toStdString();
    EXPECT_EQ(saida.saida, QStringLiteral("03034600 | BACALHAU - 0 atualizado(s)\n") + kItem12 +
                               QStringLiteral(" - 1 atualizado(s)\n49030000 |  - 0 atualizado(s)\n"
                                              "Operação finalizada.\n\n1 produtos foram alterados.\n"));
    EXPECT_DOUBLE_EQ(LerProduto(QStringLiteral("D1"), QStringLiteral("Base_PIS")).toDouble(), 100.0);
    EXPECT_DOUBLE_EQ(LerProduto(QStringLiteral("A1"), QStringLiteral("Base_PIS")).toDouble(), 0.0);
}

// Runs statements on the database file with SQLite itself, beside the engine; returns the first
// column of the last row, if any.
QVariant SQLiteDireto(const QString& arquivo, const QStringList& comandos) {
    sqlite3* banco = nullptr;
    EXPECT_EQ(sqlite3_open_v2(arquivo.toUtf8().constData(), &banco, SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    sqlite3_busy_timeout(banco, 10000);
    QVariant valor;
    for (const QString& comando : comandos) {
        sqlite3_stmt* passo = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(banco, comando.toUtf8().constData(), -1, &passo, nullptr), SQLITE_OK)
            << sqlite3_errmsg(banco);
        int rc;
        while ((rc = sqlite3_step(passo)) == SQLITE_ROW) valor = sqlite3_column_double(passo, 0);
        EXPECT_EQ(rc, SQLITE_DONE) << sqlite3_errmsg(banco);
        sqlite3_finalize(passo);
    }
    sqlite3_close(banco);
    return valor;
}

TEST_F(ModoConsole, CadaRegraSaiAssimQueTermina) {
    DadosBanco dados;
    dados.produtos = Produtos();
    CriarBanco(Banco(), dados);
    // Changing D1 (rule 12, the run's second rule) takes a second or more: a trigger in the file
    // works through a large join first. Rule 7's line must be out before that.
    SQLiteDireto(Banco(),
                 {QStringLiteral("CREATE TABLE lento (x)"),
                  QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE "
                                 "i < 400) INSERT INTO lento SELECT i FROM n"),
                  QStringLiteral("CREATE TRIGGER devagar AFTER UPDATE ON TABELA_PRO FOR EACH ROW WHEN "
                                 "NEW.CODIGO = 'D1' BEGIN SELECT count(*) FROM lento a, lento b, lento c; "
                                 "END")});
    QProcess processo;
    processo.setWorkingDirectory(pasta.path());
    processo.start(qEnvironmentVariable("VELMO_BIN") + QStringLiteral("/converte"),
                   {QStringLiteral("--atualizar"), QStringLiteral("--sim"), QStringLiteral("--itens"),
                    QStringLiteral("7,12")});
    ASSERT_TRUE(processo.waitForStarted(30000));
    while (!processo.canReadLine() && processo.state() == QProcess::Running) processo.waitForReadyRead(100);
    const QString primeira = QString::fromUtf8(processo.readLine());
    const QVariant d1 =
        SQLiteDireto(Banco(), {QStringLiteral("SELECT Base_PIS FROM TABELA_PRO WHERE CODIGO = 'D1'")});
    EXPECT_EQ(primeira, kItem7 + QStringLiteral(" - 2 atualizado(s)\n"));
    EXPECT_EQ(d1.toDouble(), 0.0) << "the first rule's line came out only after the second rule ran";

    ASSERT_TRUE(processo.waitForFinished(120000));
    EXPECT_EQ(processo.exitCode(), 0) << processo.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(processo.readAllStandardOutput()),
              kItem12 + QStringLiteral(
                            " - 1 atualizado(s)\nOperação finalizada.\n\n3 produtos foram alterados.\n"));
}

TEST_F(ModoConsole, PortoesEFalhasDeAberturaSaemComStatus1) {
    // No database in the folder: the layer reports the missing file.
    Saida saida = Rodar({QStringLiteral("--consultar")});
    EXPECT_EQ(saida.status, 1);
    EXPECT_TRUE(saida.erros.contains(QStringLiteral("O programa não encontrou a base de dados.")))
        << saida.erros.toStdString();
    EXPECT_TRUE(saida.saida.isEmpty());

    DadosBanco dados;
    dados.versao = QVariant(QStringLiteral("10.1"));
    CriarBanco(Banco(), dados);
    saida = Rodar({QStringLiteral("--consultar")});
    EXPECT_EQ(saida.status, 1);
    EXPECT_EQ(saida.erros,
              QStringLiteral("Este módulo somente está disponível para a versão 11 do Velmo!\n"));
    EXPECT_TRUE(saida.saida.isEmpty());
}

TEST_F(ModoConsole, ErrosDeUsoSaemComStatus2) {
    const QStringList casos[] = {
        {QStringLiteral("--sim")},
        {QStringLiteral("--consultar"), QStringLiteral("--atualizar")},
        {QStringLiteral("--consultar"), QStringLiteral("--itens")},
        {QStringLiteral("--consultar"), QStringLiteral("--itens"), QStringLiteral("0")},
        {QStringLiteral("--consultar"), QStringLiteral("--itens"), QStringLiteral("3,129")},
        {QStringLiteral("--consultar"), QStringLiteral("--itens"), QStringLiteral("3,,7")},
        {QStringLiteral("--consultar"), QStringLiteral("--todos")},
    };
    for (const QStringList& argumentos : casos) {
        const Saida saida = Rodar(argumentos);
        EXPECT_EQ(saida.status, 2) << argumentos.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(saida.erros.contains(QStringLiteral("Uso: converte"))) << saida.erros.toStdString();
        EXPECT_TRUE(saida.saida.isEmpty());
    }
    const Saida ajuda = Rodar({QStringLiteral("--help")});
    EXPECT_EQ(ajuda.status, 0);
    EXPECT_TRUE(ajuda.saida.startsWith(QStringLiteral("Uso: converte")));
}

}  // namespace
