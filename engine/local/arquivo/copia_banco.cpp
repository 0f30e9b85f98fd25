/*
 * Copies a database file into a hidden temporary file beside the target and renames it over the
 * target. CopiarBanco first refuses a source that is not a regular file and sets aside a stray log
 * beside it. It then tries SQLite's backup API and falls back to a byte copy when SQLite cannot
 * read the source. ApagarBanco clears the temporary file and its side files before the copy and
 * again on any failure. std::filesystem errors are turned into the engine's errors by
 * FalharArquivo.
 */
#include "engine/local/arquivo/copia_banco.h"

#include "engine/constantes.h"
#include "engine/local/arquivo/politica_arquivo.h"
#include "engine/local/conexao_sqlite.h"
#include "engine/local/erros_sqlite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace Motor::Local {

namespace {

// Side files SQLite may keep beside a database. Both functions walk this list, so a file and its
// side files are always handled together.
const char* const kAnexos[] = {"-wal", "-shm", "-journal"};

struct TerminarBackup {
    void operator()(sqlite3_backup* backup) const noexcept { sqlite3_backup_finish(backup); }
};

// Copies the pages through SQLite; false when origem is not a database SQLite can read.
bool CopiarPaginas(const QString& origem, const QString& destino) {
    sqlite3* bruta = nullptr;
    const int aberta = sqlite3_open_v2(QFile::encodeName(origem).constData(), &bruta,
                                       SQLITE_OPEN_READONLY | SQLITE_OPEN_EXRESCODE, nullptr);
    // Wrapped before the result is checked, because SQLite can hand back a handle even when the
    // open fails.
    PonteiroConexao fonte(bruta);
    if (aberta != SQLITE_OK) return false;
    sqlite3_busy_timeout(bruta, 5000);
    // The open reads nothing, so this query is the first read of the file. A file that is not a
    // database fails here, and the caller then copies its bytes instead.
    if (sqlite3_exec(bruta, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK)
        return false;

    bruta = nullptr;
    const int criada =
        sqlite3_open_v2(QFile::encodeName(destino).constData(), &bruta,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXRESCODE, nullptr);
    PonteiroConexao alvo(bruta);
    if (criada != SQLITE_OK) {
        // Without any handle there is no error to read from SQLite, so it is reported as a disk or
        // network failure.
        if (!bruta) Falhar(Erro::DiscoOuRede);
        FalharSqlite(bruta, criada, Situacao::Abertura);
    }
    std::unique_ptr<sqlite3_backup, TerminarBackup> backup(
        sqlite3_backup_init(bruta, "main", fonte.get(), "main"));
    if (!backup) FalharSqlite(bruta, sqlite3_errcode(bruta), Situacao::Abertura);
    // All pages in one step: the source's read lock covers the whole copy, one snapshot.
    const int passo = sqlite3_backup_step(backup.get(), -1);
    // Finished before the result is checked, so the source's read lock ends before any error is
    // raised.
    backup.reset();
    if (passo != SQLITE_DONE) FalharSqlite(bruta, passo, Situacao::Abertura);
    // The copy carries the source's journal mode: at rest it is the rollback journal.
    if (sqlite3_exec(bruta, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr) != SQLITE_OK)
        FalharSqlite(bruta, sqlite3_errcode(bruta), Situacao::Abertura);
    return true;
}

// Maps errno to engine errors: ENOENT gives 3024, EACCES, EPERM and EROFS give 3051, and anything
// else gives 3043.
[[noreturn]] void FalharArquivo(const std::error_code& erro) {
    switch (erro.value()) {
        case ENOENT:
            Falhar(Erro::ArquivoNaoEncontrado);
        case EACCES:
        case EPERM:
        case EROFS:
            Falhar(Erro::SemPermissao);
        default:
            Falhar(Erro::DiscoOuRede);
    }
}

std::filesystem::path Nativo(const QString& caminho) {
    return std::filesystem::path(QFile::encodeName(caminho).toStdString());
}

}  // namespace

void CopiarBanco(const QString& origem, const QString& destino) {
    ExigirArquivoComum(origem);
    // A stale log beside the source would be read into the copy as if it were the file's.
    AfastarWalAlheio(origem, !PoliticaDoArquivo(origem).somenteLeitura);
    const QFileInfo alvo(destino);
    // For destino "/d/base.vdb" this is "/d/.base.vdb.copia". It sits in the target's own folder,
    // so the final rename stays within one file system.
    const QString temporario = alvo.absolutePath() + QDir::separator() + QStringLiteral(".") +
                               alvo.fileName() + QStringLiteral(".copia");
    // Clears a temporary file, with its side files, left by an earlier copy that stopped midway.
    ApagarBanco(temporario);
    try {
        if (!CopiarPaginas(origem, temporario)) {
            ApagarBanco(temporario);
            std::error_code erro;
            std::filesystem::copy_file(Nativo(origem), Nativo(temporario),
                                       std::filesystem::copy_options::overwrite_existing, erro);
            if (erro) FalharArquivo(erro);
        }
    } catch (...) {
        ApagarBanco(temporario);
        throw;
    }
    // Removed before the rename, so no earlier log at destino is ever found beside the finished
    // copy.
    for (const char* anexo : kAnexos) QFile::remove(destino + QLatin1String(anexo));
    std::error_code erro;
    std::filesystem::rename(Nativo(temporario), Nativo(destino), erro);
    if (erro) {
        ApagarBanco(temporario);
        FalharArquivo(erro);
    }
}

// Side files go first, then the file. A file that was already missing counts as gone, so the
// result is true only when none of the four paths exists.
bool ApagarBanco(const QString& caminho) {
    for (const char* anexo : kAnexos) QFile::remove(caminho + QLatin1String(anexo));
    QFile::remove(caminho);
    bool resta = QFileInfo::exists(caminho);
    for (const char* anexo : kAnexos) resta = resta || QFileInfo::exists(caminho + QLatin1String(anexo));
    return !resta;
}

}  // namespace Motor::Local
