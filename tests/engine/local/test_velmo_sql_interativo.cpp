// The database shell's interactive session, driven through a pseudo-terminal as a person types.

#include "apoio.h"

#include <QElapsedTimer>
#include <QProcess>

#include <pty.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace TesteMotor {
namespace {

// A velmo-sql session on a pseudo-terminal: what is typed goes to its input, and everything it
// writes (prompt, echo, results, errors) is read back.
class Terminal {
public:
    // forkpty runs the child on a new pseudo-terminal. The child points HOME at the test folder,
    // which is where the history file lands, sets the password variable and TERM=dumb, and execs
    // the shell with only the database path, which opens the interactive session. If exec fails,
    // the child exits with 127. In the parent, pid_ is the child's id, or -1 when forkpty failed.
    Terminal(const QString& arquivo, const QString& home) {
        pid_ = forkpty(&mestre_, nullptr, nullptr, nullptr);
        if (pid_ == 0) {
            setenv("HOME", home.toLocal8Bit().constData(), 1);
            setenv("VELMO_SENHA_BANCO", "padrao", 1);
            setenv("TERM", "dumb", 1);
            const QByteArray caminho = arquivo.toLocal8Bit();
            execl(VELMO_SQL_EXECUTAVEL, "velmo-sql", caminho.constData(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    // A child not marked finished by Status is killed and reaped, so a failed test leaves no
    // session running. The master descriptor is closed in both cases.
    ~Terminal() {
        if (pid_ > 0 && !terminou_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (mestre_ >= 0) close(mestre_);
    }
    bool Iniciou() const { return pid_ > 0; }

    // Enter on a terminal is '\r', which the terminal passes to the shell as the end of a line.
    // The assertion checks that all bytes were written at once.
    void Digitar(const QString& linha) {
        const QByteArray bytes = linha.toUtf8() + '\r';
        ASSERT_EQ(write(mestre_, bytes.constData(), static_cast<size_t>(bytes.size())), bytes.size());
    }

    // Everything written since the last call, up to and including the next prompt (or the end).
    QString AteOPrompt() {
        QElapsedTimer relogio;
        relogio.start();
        // Buffered bytes are searched for a prompt before reading more, so output that arrived
        // past an earlier prompt is answered from the buffer. Each poll waits 200 ms, within a 30
        // s overall limit.
        while (relogio.elapsed() < 30000) {
            const qsizetype fim = Prompt();
            if (fim >= 0) {
                const QString lido = QString::fromUtf8(lido_.left(fim));
                // Only the text up to the end of the prompt is consumed. Anything after it stays
                // for the next call.
                lido_.remove(0, fim);
                return lido;
            }
            pollfd espera{mestre_, POLLIN, 0};
            if (poll(&espera, 1, 200) <= 0) continue;
            char bloco[4096];
            const ssize_t n = read(mestre_, bloco, sizeof bloco);
            if (n <= 0) break;  // the session ended
            lido_.append(bloco, n);
        }
        // After a timeout or the end of the session, everything still buffered is returned and the
        // buffer is emptied.
        const QString lido = QString::fromUtf8(lido_);
        lido_.clear();
        return lido;
    }

    // Polls waitpid without blocking up to 300 times at 100 ms, about 30 s. It returns the exit
    // code when the shell exited normally, and -1 when it ended by a signal.
    int Status() {
        int status = 0;
        for (int i = 0; i < 300 && waitpid(pid_, &status, WNOHANG) == 0; ++i) usleep(100000);
        terminou_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    // Returns the offset just past the first prompt found, trying the main prompt before the
    // continuation prompt "...> ", or -1 when neither is buffered.
    qsizetype Prompt() const {
        for (const char* prompt : {"velmo-sql> ", "...> "}) {
            const qsizetype posicao = lido_.indexOf(prompt);
            if (posicao >= 0) return posicao + static_cast<qsizetype>(qstrlen(prompt));
        }
        return -1;
    }

    int mestre_ = -1;
    pid_t pid_ = -1;
    bool terminou_ = false;
    QByteArray lido_;
};

TEST(VelmoSqlInterativo, SessaoComInstrucoesEmVariasLinhasErrosEComandos) {
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString arquivo = pasta.filePath(QStringLiteral("loja.mdb"));
    // Builds the database in non-interactive runs. Each run must exit with 0, and its standard
    // error is shown otherwise.
    auto rodar = [](const QStringList& argumentos, const QByteArray& entrada) {
        QProcess shell;
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert(QStringLiteral("VELMO_SENHA_BANCO"), QStringLiteral("padrao"));
        shell.setProcessEnvironment(ambiente);
        shell.start(QStringLiteral(VELMO_SQL_EXECUTAVEL), argumentos);
        EXPECT_TRUE(shell.waitForStarted(10000));
        shell.write(entrada);
        shell.closeWriteChannel();
        EXPECT_TRUE(shell.waitForFinished(60000));
        EXPECT_EQ(shell.exitCode(), 0) << shell.readAllStandardError().toStdString();
    };
    rodar({QStringLiteral("create"), arquivo}, {});
    rodar({QStringLiteral("exec"), arquivo, QStringLiteral("-")},
          "CREATE TABLE PRODUTOS (CODIGO TEXT(10), DESCRICAO TEXT(50), PRECO DOUBLE)\n"
          "INSERT INTO PRODUTOS VALUES ('00123', 'PÃO D''ALHO', 7.5)\n"
          "INSERT INTO PRODUTOS VALUES ('9', 'LEITE; INTEGRAL', 4.25)\n");
    // The EXPECTs inside rodar do not stop the test, so any setup failure is checked here before
    // the session starts.
    ASSERT_FALSE(::testing::Test::HasFailure());

    Terminal terminal(arquivo, pasta.path());
    ASSERT_TRUE(terminal.Iniciou());
    // The text before the first prompt must mention the .ajuda command.
    EXPECT_TRUE(terminal.AteOPrompt().contains(QStringLiteral(".ajuda")));

    struct Passo {
        const char* digitado;
        const char* esperado;  // a piece of what the session answers before its next prompt
    };
    // An empty expected piece matches any answer, so those steps only wait for the next prompt.
    // The first line has no ';' and gets the continuation prompt.
    const Passo passos[] = {
        // A statement over two lines runs when its ';' arrives.
        {"SELECT CODIGO, DESCRICAO, PRECO", ""},
        {"FROM PRODUTOS ORDER BY CODIGO;", "00123  | PÃO D'ALHO      |   7.5"},
        {"", ""},
        // An error is shown with its number, and the session goes on.
        {"SELECT * FROM NAO_HA;", "erro 3078"},
        {"SELECT COUNT(*) AS N FROM PRODUTOS;", "(1 linha)"},
        {"UPDATE PRODUTOS SET PRECO = 8 WHERE CODIGO = '9';", "1 linha afetada"},
        {".esquema PRODUTOS", "DESCRICAO |   10 |      50"},
        {".tabelas", "PRODUTOS | tabela"},
        {".modo csv", ""},
        {"SELECT DESCRICAO FROM PRODUTOS WHERE CODIGO = '9';", "\"LEITE; INTEGRAL\""},
        {".nada", "comando desconhecido"},
    };
    // Each line waits for the prompt that follows it, so every answer is checked on its own and
    // not mixed with the next.
    for (const Passo& passo : passos) {
        terminal.Digitar(QString::fromUtf8(passo.digitado));
        const QString resposta = terminal.AteOPrompt();
        EXPECT_TRUE(resposta.contains(QString::fromUtf8(passo.esperado)))
            << passo.digitado << "\n--- resposta:\n"
            << resposta.toStdString();
    }
    // After .sair no prompt comes, so AteOPrompt reads until the session's output ends, before the
    // status is taken.
    terminal.Digitar(QStringLiteral(".sair"));
    terminal.AteOPrompt();
    EXPECT_EQ(terminal.Status(), 0);

    // The statements typed are kept for the next session (libedit writes blanks as octal escapes).
    QFile historico(pasta.filePath(QStringLiteral(".velmo_sql_historico")));
    ASSERT_TRUE(historico.open(QIODevice::ReadOnly));
    // Blanks written by libedit as \040 are turned back into spaces before the typed UPDATE is
    // searched for.
    const QByteArray gravado = historico.readAll().replace("\\040", " ");
    EXPECT_TRUE(gravado.contains("UPDATE PRODUTOS SET PRECO = 8 WHERE CODIGO = '9';")) << gravado.toStdString();
}

}  // namespace
}  // namespace TesteMotor
