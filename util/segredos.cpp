#include "util/segredos.h"

#include <QFile>

#include <cerrno>
#include <stdexcept>
#include <string>

#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

namespace Segredos {

void DesativarDespejoDeMemoria() {
    const rlimit semDespejo{0, 0};
    setrlimit(RLIMIT_CORE, &semDespejo);
#ifdef __linux__
    prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
#endif
}

bool DespejoDeMemoriaDesativado() {
    rlimit limite{};
    if (getrlimit(RLIMIT_CORE, &limite) != 0 || limite.rlim_cur != 0) return false;
#ifdef __linux__
    if (prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) != 0) return false;
#endif
    return true;
}

namespace {

// Strips the line break (LF or CRLF) a line ends with.
QString SemQuebra(QByteArray linha) {
    if (linha.endsWith('\n')) linha.chop(1);
    if (linha.endsWith('\r')) linha.chop(1);
    const QString texto = QString::fromUtf8(linha);
    linha.fill('\0');
    return texto;
}

// Reads byte by byte up to the line break, so nothing after it is taken from the stream: the
// statements that may follow on standard input stay there for their reader.
bool LerLinha(int descritor, QByteArray& linha) {
    bool leuAlgo = false;
    char c = 0;
    for (;;) {
        const ssize_t lidos = read(descritor, &c, 1);
        if (lidos < 0 && errno == EINTR) continue;
        if (lidos <= 0) return leuAlgo;
        leuAlgo = true;
        linha.append(c);
        if (c == '\n') return true;
    }
}

}  // namespace

QString LerSenhaDeArquivo(const QString& caminho) {
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("não foi possível ler o arquivo de senha %1: %2")
                                     .arg(caminho, arquivo.errorString())
                                     .toStdString());
    return SemQuebra(arquivo.readLine());
}

QString LerSenhaDaEntrada(const QString& pergunta) {
    const bool terminal = isatty(STDIN_FILENO) == 1;
    termios antes{};
    const bool semEco = terminal && tcgetattr(STDIN_FILENO, &antes) == 0;
    if (terminal) {
        const QByteArray texto = pergunta.toUtf8();
        if (write(STDERR_FILENO, texto.constData(), size_t(texto.size())) < 0) {
            // nothing more to do: the prompt is a courtesy
        }
    }
    if (semEco) {
        termios sem = antes;
        sem.c_lflag &= ~tcflag_t(ECHO);
        sem.c_lflag |= ECHONL;
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &sem);
    }
    QByteArray linha;
    const bool lida = LerLinha(STDIN_FILENO, linha);
    if (semEco) tcsetattr(STDIN_FILENO, TCSAFLUSH, &antes);
    if (!lida) throw std::runtime_error("a senha não foi informada na entrada padrão");
    return SemQuebra(linha);
}

}  // namespace Segredos
