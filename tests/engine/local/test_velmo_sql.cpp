// The database shell, run as a separate program.

#include "apoio.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QThread>

namespace TesteMotor {
namespace {

// Status starts at -1 and is overwritten by the process's exit code in Rodar.
struct Resultado {
    int status = -1;
    QString saida;
    QString erros;
};

class VelmoSql : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(pasta_.isValid()); }
    // Starts the shell binary whose path is compiled in as VELMO_SQL_EXECUTAVEL, with
    // VELMO_SENHA_BANCO set to "padrao" on top of the system environment. It writes entrada to
    // standard input, then collects the exit code, standard output and standard error. Each wait
    // is bounded: 10 s to start and 60 s to finish.
    Resultado Rodar(const QStringList& argumentos, const QByteArray& entrada = {}) {
        QProcess processo;
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert(QStringLiteral("VELMO_SENHA_BANCO"), QStringLiteral("padrao"));
        processo.setProcessEnvironment(ambiente);
        processo.start(QStringLiteral(VELMO_SQL_EXECUTAVEL), argumentos);
        EXPECT_TRUE(processo.waitForStarted(10000));
        if (!entrada.isEmpty()) processo.write(entrada);
        // Standard input is closed even when nothing was written, so a shell reading statements or
        // a password from "-" sees end of input instead of waiting.
        processo.closeWriteChannel();
        EXPECT_TRUE(processo.waitForFinished(60000));
        return {processo.exitCode(), QString::fromUtf8(processo.readAllStandardOutput()),
                QString::fromUtf8(processo.readAllStandardError())};
    }
    QString Arquivo() const { return pasta_.filePath(QStringLiteral("shell.mdb")); }
    // Each test gets a fresh folder, which QTemporaryDir deletes along with the database when the
    // fixture is destroyed. SetUp asserts it was created.
    QTemporaryDir pasta_;
};

TEST_F(VelmoSql, CriaExecutaEConsulta) {
    ASSERT_EQ(Rodar({QStringLiteral("create"), Arquivo()}).status, 0);
    const Resultado exec = Rodar(
        {QStringLiteral("exec"), Arquivo(),
         QStringLiteral(
             "CREATE TABLE P (C TEXT(10), D DATETIME, B YESNO, V DOUBLE, M CURRENCY, N LONG, X TEXT(20))"),
         QStringLiteral("INSERT INTO P VALUES ('a', #12/25/2020#, True, 0.1, 1.5, 7, 'tab\there')"),
         QStringLiteral("INSERT INTO P VALUES ('b', #1/2/2021 13:14:15#, False, 1e20, Null, -1, 'l1' & "
                        "CHR(10) & 'x\\y')"),
         QStringLiteral("UPDATE P SET N = N + 1")});
    EXPECT_EQ(exec.status, 0) << exec.erros.toStdString();
    // exec prints one affected-row count per statement. CREATE TABLE gives 0, each INSERT gives 1,
    // and the UPDATE gives 2 because it touches both rows.
    EXPECT_EQ(exec.saida, QStringLiteral("0\n1\n1\n2\n"));
    const Resultado consulta =
        Rodar({QStringLiteral("query"), Arquivo(),
               QStringLiteral("SELECT C, D, B, V, M, N, X, Null AS Z FROM P ORDER BY C")});
    EXPECT_EQ(consulta.status, 0) << consulta.erros.toStdString();
    // query prints a tab-separated header and rows. Dates appear as ISO, with the time only when
    // it is not midnight. Null, including the constant column Z, prints as \N. A tab, a newline
    // and a backslash inside text are escaped as \t, \n and \\. 1e20 prints as 1e+20. N shows the
    // UPDATE: 7 became 8 and -1 became 0.
    EXPECT_EQ(consulta.saida,
              QStringLiteral("C\tD\tB\tV\tM\tN\tX\tZ\n"
                             "a\t2020-12-25\tTrue\t0.1\t1.5\t8\ttab\\there\t\\N\n"
                             "b\t2021-01-02 13:14:15\tFalse\t1e+20\t\\N\t0\tl1\\nx\\\\y\t\\N\n"));
}

// With "-" as the statement, exec reads one statement per line from standard input. The CRLF
// ending and the blank line add no statement, so only three counts appear.
TEST_F(VelmoSql, InstrucoesDaEntradaPadrao) {
    ASSERT_EQ(Rodar({QStringLiteral("create"), Arquivo(), QStringLiteral("--password"), QStringLiteral("x")})
                  .status,
              0);
    const Resultado exec =
        Rodar({QStringLiteral("exec"), Arquivo(), QStringLiteral("--password"), QStringLiteral("x"),
               QStringLiteral("-")},
              "CREATE TABLE T (A LONG)\r\n\nINSERT INTO T VALUES (1)\nINSERT INTO T SELECT A + 1 FROM T\n");
    EXPECT_EQ(exec.status, 0) << exec.erros.toStdString();
    // The last INSERT copies the single existing row plus one, so it affects 1 row.
    EXPECT_EQ(exec.saida, QStringLiteral("0\n1\n1\n"));
}

TEST_F(VelmoSql, ErrosDoMotorEDeUso) {
    // The configured password protects a database created without --password.
    ASSERT_EQ(Rodar({QStringLiteral("create"), Arquivo()}).status, 0);
    // The database was created under the environment password "padrao", so an explicit wrong
    // --password fails.
    const Resultado senha = Rodar({QStringLiteral("query"), Arquivo(), QStringLiteral("--password=errada"),
                                   QStringLiteral("SELECT 1 AS A")});
    // An engine error such as a rejected password exits with status 1, distinct from the usage
    // status 2 below.
    EXPECT_EQ(senha.status, 1);
    EXPECT_TRUE(senha.erros.trimmed().endsWith(QStringLiteral("erro 3031: Senha inválida.")))
        << senha.erros.toStdString();

    // This run only prepares table T, and its result is not checked.
    Rodar({QStringLiteral("exec"), Arquivo(), QStringLiteral("CREATE TABLE T (A LONG)")});
    // Statements before the failing one stay committed and print their counts.
    const Resultado falha =
        Rodar({QStringLiteral("exec"), Arquivo(), QStringLiteral("INSERT INTO T VALUES (1)"),
               QStringLiteral("INSERT INTO NADA VALUES (1)"), QStringLiteral("INSERT INTO T VALUES (2)")});
    // exec stops at the failing statement. Only the first INSERT's count is printed, and the third
    // statement never runs, which the COUNT of 1 below confirms.
    EXPECT_EQ(falha.status, 1);
    EXPECT_EQ(falha.saida, QStringLiteral("1\n"));
    EXPECT_TRUE(
        falha.erros.trimmed().split(QLatin1Char('\n')).last().startsWith(QStringLiteral("erro 3078: ")));
    EXPECT_EQ(
        Rodar({QStringLiteral("query"), Arquivo(), QStringLiteral("SELECT COUNT(*) AS N FROM T")}).saida,
        QStringLiteral("N\n1\n"));

    // A database file that does not exist is reported as an engine error (status 1), not as
    // misuse.
    EXPECT_EQ(Rodar({QStringLiteral("query"), pasta_.filePath(QStringLiteral("nada.mdb")),
                     QStringLiteral("SELECT 1 AS A")})
                  .status,
              1);
    // Usage errors exit with 2: no arguments, an unknown command, query without a statement, exec
    // without a file, and the unknown option --senha.
    for (const QStringList& uso :
         {QStringList{}, QStringList{QStringLiteral("frobnicate"), Arquivo()},
          QStringList{QStringLiteral("query"), Arquivo()}, QStringList{QStringLiteral("exec")},
          QStringList{QStringLiteral("query"), Arquivo(), QStringLiteral("--senha"), QStringLiteral("x")}})
        EXPECT_EQ(Rodar(uso).status, 2) << uso.join(QLatin1Char(' ')).toStdString();
}

// The password from a file or from standard input, so it never shows in the process list.
TEST_F(VelmoSql, SenhaDeArquivoOuDaEntradaPadrao) {
    // The password contains an apostrophe, so reading it from a file or from input must keep it
    // unchanged.
    ASSERT_EQ(
        Rodar({QStringLiteral("create"), Arquivo(), QStringLiteral("--password"), QStringLiteral("s3gr'edo")})
            .status,
        0);
    const QString arquivoSenha = pasta_.filePath(QStringLiteral("senha.txt"));
    {
        QFile arquivo(arquivoSenha);
        ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
        // Only the first line is the password. Its CRLF is stripped, and the second line is
        // ignored.
        arquivo.write("s3gr'edo\r\nlinha que não conta\n");
    }
    const QString consulta = QStringLiteral("SELECT 1 AS A");
    const Resultado doArquivo = Rodar(
        {QStringLiteral("query"), Arquivo(), QStringLiteral("--password-file"), arquivoSenha, consulta});
    EXPECT_EQ(doArquivo.status, 0) << doArquivo.erros.toStdString();
    EXPECT_EQ(doArquivo.saida, QStringLiteral("A\n1\n"));
    // The --password-file=path form is accepted as well as a separate argument.
    EXPECT_EQ(Rodar({QStringLiteral("query"), Arquivo(), QStringLiteral("--password-file=") + arquivoSenha,
                     consulta})
                  .status,
              0);
    // From standard input: the first line is the password, the statements of exec - follow it.
    const Resultado daEntrada = Rodar({QStringLiteral("exec"), Arquivo(), QStringLiteral("--password-file"),
                                       QStringLiteral("-"), QStringLiteral("-")},
                                      "s3gr'edo\nCREATE TABLE T (A LONG)\nINSERT INTO T VALUES (5)\n");
    EXPECT_EQ(daEntrada.status, 0) << daEntrada.erros.toStdString();
    EXPECT_EQ(daEntrada.saida, QStringLiteral("0\n1\n"));
    EXPECT_FALSE(daEntrada.erros.contains(QStringLiteral("Senha:")));  // no prompt when it is no terminal
    // A wrong password read from standard input gives the same engine error as one passed on the
    // command line.
    const Resultado errada = Rodar({QStringLiteral("query"), Arquivo(), QStringLiteral("--password-file"),
                                    QStringLiteral("-"), consulta},
                                   "outra\n");
    EXPECT_TRUE(errada.erros.trimmed().endsWith(QStringLiteral("erro 3031: Senha inválida.")))
        << errada.erros.toStdString();
    // Usage errors: no such file, no input, both options, no file name.
    const Resultado semArquivo = Rodar({QStringLiteral("query"), Arquivo(), QStringLiteral("--password-file"),
                                        pasta_.filePath(QStringLiteral("nao-existe.txt")), consulta});
    // A password file that cannot be read is a usage error (2), and the message names the file.
    EXPECT_EQ(semArquivo.status, 2);
    EXPECT_TRUE(semArquivo.erros.contains(QStringLiteral("nao-existe.txt")))
        << semArquivo.erros.toStdString();
    // Three usage errors: "-" as the password source with empty input, --password together with
    // --password-file, and --password-file as the last argument with no file name.
    for (const QStringList& uso :
         {QStringList{QStringLiteral("query"), Arquivo(), QStringLiteral("--password-file"),
                      QStringLiteral("-"), consulta},
          QStringList{QStringLiteral("query"), Arquivo(), QStringLiteral("--password"), QStringLiteral("x"),
                      QStringLiteral("--password-file"), arquivoSenha, consulta},
          QStringList{QStringLiteral("query"), Arquivo(), consulta, QStringLiteral("--password-file")}})
        EXPECT_EQ(Rodar(uso).status, 2) << uso.join(QLatin1Char(' ')).toStdString();
    // While it holds the password the shell can leave no core dump: seen from outside while it
    // waits for its statements.
    QProcess processo;
    // Started directly rather than through Rodar, so the process stays alive waiting for its
    // statements on standard input while it is inspected.
    processo.start(QStringLiteral(VELMO_SQL_EXECUTAVEL),
                   {QStringLiteral("exec"), Arquivo(), QStringLiteral("--password-file"), QStringLiteral("-"),
                    QStringLiteral("-")});
    ASSERT_TRUE(processo.waitForStarted(10000));
    processo.write("s3gr'edo\n");
    QString limiteCore;
    QElapsedTimer espera;
    espera.start();
    // On Linux, /proc/<pid>/limits is polled every 20 ms for up to 20 s. The loop stops once the
    // simplified "Max core file size" line ends in " 0 0 bytes", meaning both the soft and hard
    // limits are 0.
    while (espera.elapsed() < 20000) {
        QFile limites(QStringLiteral("/proc/%1/limits").arg(processo.processId()));
        if (limites.open(QIODevice::ReadOnly))
            for (const QByteArray& linha : limites.readAll().split('\n'))
                if (linha.startsWith("Max core file size"))
                    limiteCore = QString::fromUtf8(linha.simplified());
        if (limiteCore.endsWith(QStringLiteral(" 0 0 bytes"))) break;
        QThread::msleep(20);
    }
    EXPECT_TRUE(limiteCore.endsWith(QStringLiteral(" 0 0 bytes"))) << limiteCore.toStdString();
    // One statement is then written and input is closed so the shell finishes. Its output and
    // status are not checked.
    processo.write("INSERT INTO T VALUES (6)\n");
    processo.closeWriteChannel();
    EXPECT_TRUE(processo.waitForFinished(60000));
    // The usage text says that --password is seen by other users.
    EXPECT_TRUE(Rodar({}).erros.contains(QStringLiteral("visível a outros usuários")));
}

}  // namespace
}  // namespace TesteMotor
