#include "dblayer/engine/local/arquivo_bloqueio.h"

#include "dblayer/engine/constantes.h"
#include "dblayer/engine/local/erros_sqlite.h"
#include "dblayer/engine/objetos.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Motor::Local {

namespace {

int AbrirArquivo(const QByteArray& caminho, bool criar) {
    int flags = O_RDWR | O_CLOEXEC;
    if (criar) flags |= O_CREAT;
    int descritor = ::open(caminho.constData(), flags, 0666);
    if (descritor < 0 && errno == EACCES) descritor = ::open(caminho.constData(), O_RDONLY | O_CLOEXEC);
    return descritor;
}

// The descriptor still names the file at the path (no one deleted it between our open and lock).
bool MesmoArquivo(int descritor, const QByteArray& caminho) {
    struct stat aberto {};
    struct stat atual {};
    if (::fstat(descritor, &aberto) != 0 || ::stat(caminho.constData(), &atual) != 0) return false;
    return aberto.st_dev == atual.st_dev && aberto.st_ino == atual.st_ino;
}

}  // namespace

ArquivoBloqueio::ArquivoBloqueio(const QString& caminhoBanco, Modo modo, bool semArquivoPermitido)
    : caminho_(NomeArquivoBloqueio(caminhoBanco)), modo_(modo) {
    const QByteArray caminho = QFile::encodeName(caminho_);
    for (int tentativa = 0; tentativa < 50; ++tentativa) {
        const int descritor = AbrirArquivo(caminho, true);
        if (descritor < 0) {
            if (semArquivoPermitido) return;
            Falhar(errno == EACCES || errno == EROFS ? Erro::SemPermissao : Erro::DiscoOuRede);
        }
        const int operacao = (modo == Modo::Exclusivo ? LOCK_EX : LOCK_SH) | LOCK_NB;
        if (::flock(descritor, operacao) != 0) {
            const int erroLock = errno;
            if (erroLock != EWOULDBLOCK) {
                ::close(descritor);
                Falhar(Erro::DiscoOuRede);
            }
            long numero = Erro::AbertoExclusivo;
            if (modo == Modo::Exclusivo && ::flock(descritor, LOCK_SH | LOCK_NB) == 0) {
                // Only shared holders: the file is in use, exclusivity cannot be had.
                ::flock(descritor, LOCK_UN);
                numero = Erro::ArquivoEmUso;
            }
            ::close(descritor);
            Falhar(numero);
        }
        if (MesmoArquivo(descritor, caminho)) {
            descritor_ = descritor;
            return;
        }
        // The last holder deleted the file between our open and our lock: start over.
        ::close(descritor);
    }
    Falhar(Erro::DiscoOuRede);
}

ArquivoBloqueio::~ArquivoBloqueio() { Liberar(); }

void ArquivoBloqueio::Liberar() noexcept {
    if (descritor_ < 0) return;
    const QByteArray caminho = QFile::encodeName(caminho_);
    // The last holder deletes the file: an exclusive lock succeeds only when no one else holds it.
    if (::flock(descritor_, LOCK_EX | LOCK_NB) == 0 && MesmoArquivo(descritor_, caminho)) ::unlink(caminho.constData());
    ::close(descritor_);
    descritor_ = -1;
}

bool ArquivoBloqueio::EmUso(const QString& caminhoArquivoBloqueio) {
    const QByteArray caminho = QFile::encodeName(caminhoArquivoBloqueio);
    const int descritor = AbrirArquivo(caminho, false);
    if (descritor < 0) return false;
    const bool livre = ::flock(descritor, LOCK_EX | LOCK_NB) == 0;
    ::close(descritor);  // closing drops the probe's lock
    return !livre;
}

}  // namespace Motor::Local
