#include "engine/local/arquivo/arquivo_bloqueio.h"

#include "engine/constantes.h"
#include "engine/local/erros_sqlite.h"
#include "engine/objetos.h"

#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <thread>

namespace Motor::Local {

namespace {

int AbrirArquivo(const QByteArray& caminho, bool criar) {
    int flags = O_RDWR | O_CLOEXEC;
    if (criar) flags |= O_CREAT;
    int descritor = ::open(caminho.constData(), flags, 0666);
    if (descritor < 0 && errno == EACCES) {
        // An existing lock file we may only read still carries locks. If there is none, the
        // permission is the reason to report, not the second try's "no such file".
        descritor = ::open(caminho.constData(), O_RDONLY | O_CLOEXEC);
        if (descritor < 0) errno = EACCES;
    }
    return descritor;
}

// The descriptor still names the file at the path (no one deleted it between our open and lock).
bool MesmoArquivo(int descritor, const QByteArray& caminho) {
    struct stat aberto {};
    struct stat atual {};
    if (::fstat(descritor, &aberto) != 0 || ::stat(caminho.constData(), &atual) != 0) return false;
    return aberto.st_dev == atual.st_dev && aberto.st_ino == atual.st_ino;
}

// Shared holds of tables by the open databases of this process, by lock file and table: tells a
// conflict with another database of this process from one with another process.
std::mutex mutexUsos;
QHash<QString, int>& UsosDoProcesso() {
    static QHash<QString, int> usos;
    return usos;
}

QString ChaveDoProcesso(const QString& arquivo, const QString& tabela) {
    return arquivo + QLatin1Char('|') + tabela;
}

// The byte of a table in the lock file: far beyond anything written there, from a hash of the name
// that every process computes alike (FNV-1a of the upper-cased UTF-8 name).
off_t ByteDaTabela(const QString& tabela) {
    quint64 hash = 14695981039346656037ULL;
    for (const char c : tabela.toUtf8()) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ULL;
    }
    constexpr quint64 kFaixa = 1ULL << 40;
    return static_cast<off_t>(kFaixa + (hash % kFaixa));
}

// Sets (or clears) this descriptor's lock on the table's byte; false when another holder is in the way.
bool TravarByte(int descritor, off_t byte, short tipo) {
    struct flock trava {};
    trava.l_type = tipo;
    trava.l_whence = SEEK_SET;
    trava.l_start = byte;
    trava.l_len = 1;
    for (;;) {
        if (::fcntl(descritor, F_OFD_SETLK, &trava) == 0) return true;
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EACCES) return false;
        Falhar(Erro::DiscoOuRede);
    }
}

// Tries until the lock is had or esperaMs have passed.
bool TravarComEspera(int descritor, off_t byte, short tipo, int esperaMs) {
    const auto limite = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(esperaMs, 0));
    for (;;) {
        if (TravarByte(descritor, byte, tipo)) return true;
        if (std::chrono::steady_clock::now() >= limite) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// The presence byte: below the tables' range, far beyond anything written in the file.
constexpr off_t kBytePresenca = static_cast<off_t>((1ULL << 40) - 1);

}  // namespace

ArquivoBloqueio::ArquivoBloqueio(const QString& caminhoBanco, Modo modo, bool semArquivoPermitido,
                                 int esperaMs)
    : caminho_(NomeArquivoBloqueio(caminhoBanco)), modo_(modo) {
    const QByteArray caminho = QFile::encodeName(caminho_);
    for (int tentativa = 0; tentativa < 50; ++tentativa) {
        const int descritor = AbrirArquivo(caminho, true);
        if (descritor < 0) {
            if (semArquivoPermitido) return;
            Falhar(errno == EACCES || errno == EROFS || errno == EPERM ? Erro::SemPermissao
                                                                       : Erro::DiscoOuRede);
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
            // Present, unless a journal switch elsewhere holds the byte for longer than the wait.
            bool presente = false;
            try {
                presente = TravarComEspera(descritor, kBytePresenca, F_RDLCK, esperaMs);
            } catch (const ErroEngine&) {
                ::close(descritor);
                throw;
            }
            if (!presente) {
                ::close(descritor);
                Falhar(Erro::ArquivoEmUso);
            }
            descritor_ = descritor;
            // The file itself, however its path was written, keys this process's account of tables.
            struct stat dados {};
            ::fstat(descritor_, &dados);
            identidade_ = QStringLiteral("%1:%2").arg(dados.st_dev).arg(dados.st_ino);
            return;
        }
        // The last holder deleted the file between our open and our lock: start over.
        ::close(descritor);
    }
    Falhar(Erro::DiscoOuRede);
}

ArquivoBloqueio::~ArquivoBloqueio() {
    Liberar();
}

void ArquivoBloqueio::Liberar() noexcept {
    if (descritor_ < 0) return;
    {
        // Closing the descriptor drops every table lock; the process's account follows.
        std::lock_guard trava(mutexUsos);
        for (auto it = usos_.constBegin(); it != usos_.constEnd(); ++it) {
            const QString chave = ChaveDoProcesso(identidade_, it.key());
            if ((UsosDoProcesso()[chave] -= it.value()) <= 0) UsosDoProcesso().remove(chave);
        }
        usos_.clear();
        reservas_.clear();
    }
    const QByteArray caminho = QFile::encodeName(caminho_);
    // The last holder deletes the file: an exclusive lock succeeds only when no one else holds it.
    if (::flock(descritor_, LOCK_EX | LOCK_NB) == 0 && MesmoArquivo(descritor_, caminho))
        ::unlink(caminho.constData());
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

bool ArquivoBloqueio::TomarPresencaExclusiva() noexcept {
    if (descritor_ < 0) return false;
    // An open file description lock changes from shared to exclusive in one step, or stays shared.
    // It fails on a lock file this process may only read: then it cannot know, and says no.
    struct flock trava {};
    trava.l_type = F_WRLCK;
    trava.l_whence = SEEK_SET;
    trava.l_start = kBytePresenca;
    trava.l_len = 1;
    int resultado;
    do {
        resultado = ::fcntl(descritor_, F_OFD_SETLK, &trava);
    } while (resultado != 0 && errno == EINTR);
    return resultado == 0;
}

void ArquivoBloqueio::DevolverPresenca() noexcept {
    if (descritor_ < 0) return;
    try {
        TravarByte(descritor_, kBytePresenca, F_RDLCK);
    } catch (const ErroEngine&) {
    }
}

void ArquivoBloqueio::UsarTabela(const QString& tabela, int esperaMs) {
    if (descritor_ < 0) return;
    const QString chave = tabela.toUpper();
    // A table this database holds already (in use or reserved) needs no new lock.
    if (usos_.value(chave) == 0 && reservas_.value(chave) == 0 &&
        !TravarComEspera(descritor_, ByteDaTabela(chave), F_RDLCK, esperaMs))
        Falhar(Erro::TabelaEmUso);
    ++usos_[chave];
    std::lock_guard trava(mutexUsos);
    ++UsosDoProcesso()[ChaveDoProcesso(identidade_, chave)];
}

void ArquivoBloqueio::LiberarTabela(const QString& tabela) noexcept {
    if (descritor_ < 0) return;
    const QString chave = tabela.toUpper();
    auto it = usos_.find(chave);
    if (it == usos_.end()) return;
    if (--*it == 0) {
        usos_.erase(it);
        if (reservas_.value(chave) == 0) {
            try {
                TravarByte(descritor_, ByteDaTabela(chave), F_UNLCK);
            } catch (const ErroEngine&) {
            }
        }
    }
    std::lock_guard trava(mutexUsos);
    const QString chaveProcesso = ChaveDoProcesso(identidade_, chave);
    if (--UsosDoProcesso()[chaveProcesso] <= 0) UsosDoProcesso().remove(chaveProcesso);
}

void ArquivoBloqueio::ReservarTabela(const QString& tabela, int esperaMs) {
    if (descritor_ < 0) return;
    const QString chave = tabela.toUpper();
    if (reservas_.value(chave) == 0 && !TravarComEspera(descritor_, ByteDaTabela(chave), F_WRLCK, esperaMs)) {
        int outrosNoProcesso = 0;
        {
            std::lock_guard trava(mutexUsos);
            outrosNoProcesso =
                UsosDoProcesso().value(ChaveDoProcesso(identidade_, chave)) - usos_.value(chave);
        }
        Falhar(outrosNoProcesso > 0 ? Erro::TabelaBloqueada : Erro::BancoBloqueado);
    }
    ++reservas_[chave];
}

void ArquivoBloqueio::DevolverTabela(const QString& tabela) noexcept {
    if (descritor_ < 0) return;
    const QString chave = tabela.toUpper();
    auto it = reservas_.find(chave);
    if (it == reservas_.end()) return;
    if (--*it > 0) return;
    reservas_.erase(it);
    // Back to the shared hold of this database's own recordsets, or to nothing.
    try {
        TravarByte(descritor_, ByteDaTabela(chave), usos_.value(chave) > 0 ? F_RDLCK : F_UNLCK);
    } catch (const ErroEngine&) {
    }
}

}  // namespace Motor::Local
