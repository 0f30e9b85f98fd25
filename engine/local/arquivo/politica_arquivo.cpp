/*
 * Decides how a database file is opened from the folder it lives in and inspects the file before
 * SQLite opens it. The policy compares canonical folder paths with the user's profile folder and
 * uses the file system facts given by the platform. Header bytes are read through SQLite's own
 * file layer, which lets the code tell a WAL-mode file from a rollback-mode one. AfastarWalAlheio
 * uses that header check, together with a lock probe on the -shm file, to rename a foreign log
 * before any connection opens the file.
 */
#include "engine/local/arquivo/politica_arquivo.h"

#include "engine/constantes.h"
#include "engine/local/erros_sqlite.h"
#include "util/plataforma.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

#include <cerrno>
#include <cstdio>

namespace Motor::Local {

namespace {

// canonicalFilePath resolves links but is empty for a path that does not exist. In that case the
// cleaned absolute path is used, for example "/a/./b/../c" becomes "/a/c".
QString PastaReal(const QString& pasta) {
    const QString canonica = QFileInfo(pasta).canonicalFilePath();
    return canonica.isEmpty() ? QDir::cleanPath(QFileInfo(pasta).absoluteFilePath()) : canonica;
}

// Matches a whole path component: a root of "/home/u" takes in "/home/u/x" but not "/home/user2".
bool Dentro(const QString& pasta, const QString& raiz) {
    // A profile at the root would take in every folder of the machine.
    if (raiz.isEmpty() || raiz == QLatin1String("/")) return false;
    return pasta == raiz ||
           pasta.startsWith(raiz.endsWith(QLatin1Char('/')) ? raiz : raiz + QLatin1Char('/'));
}

}  // namespace

PoliticaArquivo PoliticaDoArquivo(const QString& caminho) {
    const QString pasta = PastaReal(QFileInfo(caminho).absolutePath());
    const Plataforma::SistemaArquivos sistema = Plataforma::Atual().SistemaArquivosDe(pasta);
    PoliticaArquivo politica;
    politica.rede = sistema.rede;
    politica.somenteLeitura = sistema.somenteLeitura;
    politica.imutavel = sistema.montagemSomenteLeitura;
    const QString perfil = Plataforma::PastaPerfil();
    // Both sides are canonical, so a folder reached through a symbolic link still counts as inside
    // the profile.
    politica.wal =
        !sistema.rede && !sistema.somenteLeitura && !perfil.isEmpty() && Dentro(pasta, PastaReal(perfil));
    return politica;
}

// stat follows links, so a link to a regular file is accepted. A directory is reported as missing
// (3024), and any other kind of file as unrecognised (3343).
void ExigirArquivoComum(const QString& caminho) {
    struct stat dados {};
    if (::stat(QFile::encodeName(caminho).constData(), &dados) != 0) Falhar(Erro::ArquivoNaoEncontrado);
    if (S_ISDIR(dados.st_mode)) Falhar(Erro::ArquivoNaoEncontrado);
    if (!S_ISREG(dados.st_mode)) Falhar(Erro::FormatoNaoReconhecido);
}

std::optional<QByteArray> LerInicio(const QString& caminho, int tamanho) {
    sqlite3* bruta = nullptr;
    // Opening reads nothing and looks for no journal or log; the file is only read below.
    const int aberta =
        sqlite3_open_v2(QFile::encodeName(caminho).constData(), &bruta, SQLITE_OPEN_READONLY, nullptr);
    std::unique_ptr<sqlite3, decltype(&sqlite3_close_v2)> conexao(bruta, &sqlite3_close_v2);
    if (aberta != SQLITE_OK) return std::nullopt;
    sqlite3_file* arquivo = nullptr;
    // Gives SQLite's own open file object. One without methods was never opened, so there is
    // nothing to read from it.
    if (sqlite3_file_control(bruta, "main", SQLITE_FCNTL_FILE_POINTER, &arquivo) != SQLITE_OK || !arquivo ||
        !arquivo->pMethods)
        return std::nullopt;
    sqlite3_int64 tamanhoArquivo = 0;
    if (arquivo->pMethods->xFileSize(arquivo, &tamanhoArquivo) != SQLITE_OK) return std::nullopt;
    // The count is clamped to the file's size: asking for 20 bytes of a 10-byte file reads 10. An
    // empty file gives an empty array and no read at all.
    QByteArray bytes(static_cast<int>(std::min<sqlite3_int64>(tamanho, tamanhoArquivo)), '\0');
    if (!bytes.isEmpty() &&
        arquivo->pMethods->xRead(arquivo, bytes.data(), static_cast<int>(bytes.size()), 0) != SQLITE_OK)
        return std::nullopt;
    return bytes;
}

bool CabecalhoEmWal(const QString& caminho) {
    // Bytes 18 and 19 of an SQLite header are the write and read format versions. Either one being
    // 2 counts as WAL. A short or unreadable file counts as not WAL.
    const QByteArray cabecalho = LerInicio(caminho, 20).value_or(QByteArray());
    return cabecalho.size() == 20 && (cabecalho[18] == 2 || cabecalho[19] == 2);
}

namespace {

// The header's two version bytes both say rollback mode (1).
bool CabecalhoEmRollback(const QString& caminho) {
    const QByteArray cabecalho = LerInicio(caminho, 20).value_or(QByteArray());
    // A file shorter than 20 bytes is neither mode, so a log beside it is left where it is.
    return cabecalho.size() == 20 && cabecalho[18] == 1 && cabecalho[19] == 1;
}

// Some process holds a lock on the log's index (the -shm bytes SQLite locks while it uses the
// log: its eight WAL locks and the "in use" byte after them).
bool IndiceDoWalEmUso(const QString& caminho) {
    const int descritor =
        ::open(QFile::encodeName(caminho + QStringLiteral("-shm")).constData(), O_RDONLY | O_CLOEXEC);
    // No -shm file means no process is using the log's index.
    if (descritor < 0) return false;
    struct flock trava {};
    trava.l_type = F_WRLCK;
    trava.l_whence = SEEK_SET;
    trava.l_start = 120;
    trava.l_len = 9;
    // F_OFD_GETLK asks whether a write lock over those bytes could be placed. l_type comes back as
    // something other than F_UNLCK only when some lock is in the way.
    const bool emUso = ::fcntl(descritor, F_OFD_GETLK, &trava) == 0 && trava.l_type != F_UNLCK;
    ::close(descritor);
    return emUso;
}

}  // namespace

qint64 TamanhoAnexo(const QString& caminho, const char* sufixo) {
    const QFileInfo info(caminho + QLatin1String(sufixo));
    return info.exists() ? info.size() : 0;
}

void AfastarWalAlheio(const QString& caminho, bool pastaGravavel) {
    const QString wal = caminho + QStringLiteral("-wal");
    // Each lost rename race leads to another look. After ten tries the open is refused as in use
    // (3045).
    for (int tentativa = 0; tentativa < 10; ++tentativa) {
        // Done when there is no log, or when the header does not say rollback mode (a WAL-mode
        // file, or an unreadable one), because such a log is taken to be the file's own.
        if (!QFileInfo::exists(wal) || !CabecalhoEmRollback(caminho)) return;
        if (IndiceDoWalEmUso(caminho)) Falhar(Erro::ArquivoEmUso);
        if (!pastaGravavel) Falhar(Erro::SemPermissao);
        QString destino = wal + QStringLiteral(".antigo");
        // When "-wal.antigo" is taken, "-wal.antigo2", "-wal.antigo3" and so on are tried until a
        // free name is found.
        for (int numero = 2; QFileInfo::exists(destino); ++numero)
            destino = wal + QStringLiteral(".antigo") + QString::number(numero);
        if (::rename(QFile::encodeName(wal).constData(), QFile::encodeName(destino).constData()) == 0) return;
        // Another opener set it aside first (or took the name): look again.
        if (errno != ENOENT && errno != EEXIST) Falhar(Erro::SemPermissao);
    }
    Falhar(Erro::ArquivoEmUso);
}

}  // namespace Motor::Local
