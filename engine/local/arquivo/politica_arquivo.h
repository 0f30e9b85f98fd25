#pragma once
// How a database file is opened, decided by where it lives.
//
// Journal mode. SQLite's WAL journal keeps its index in shared memory (the -shm file, mapped by
// every process that has the file open). Processes on different machines do not share memory, so
// WAL cannot work for a file that stations on several machines open through a network share; the
// rollback journal only needs file locks, which network file systems carry between machines. And
// the mode is stored in the file: a file left in WAL mode makes the next opener use WAL too,
// wherever it runs. Hence:
//   - a file is kept in rollback mode at rest: the last connection to close a file it used in WAL
//     mode switches it back (a file that an older program or a crash left in WAL mode is switched
//     by the next opener that does not use WAL, see below);
//   - WAL is used only for files on a local, writable file system inside the user's profile folder
//     (the private working copy of a front-end): no other machine opens those. Every other file,
//     above all a shared folder (local to the machine that shares it, remote to the others), uses
//     the rollback journal, so the machine sharing the folder and its stations agree on it;
//   - an opener that must not use WAL and finds the file in WAL mode converts it before use, with
//     SQLite's exclusive locking (which never touches the -shm file); while another process still
//     has it open in WAL mode that fails and the open is refused as "file in use" (3045) rather
//     than sharing a WAL index it cannot see.
// In rollback mode a commit is synced in full (synchronous FULL), so a power cut never leaves a
// commit half written; in WAL mode NORMAL gives the same guarantee for a killed process.
//
// A WAL-mode switch needs the file alone. An idle connection in rollback mode holds no lock on the
// database, so SQLite alone would let another connection switch the file into WAL under it (a
// station that opened the file through a second path, a bind mount or the share's own name, while
// the host opens it in its profile). Every open database holds a shared lock on a byte of the lock
// file (arquivo_bloqueio.h), which is the same file by any path to the folder; a WAL opener switches
// only while it can make that lock exclusive, so no other open database is there.
//
// A log beside a rollback-mode file. SQLite replays any -wal it finds beside a database, whatever
// the header says. A file leaves WAL mode only after its log is merged and deleted and enters it
// (header first) before a log is made, so a -wal beside a file whose header says rollback belongs to
// another history of the file (a backup restored over a file that was in WAL mode, a copy made
// without its log): replayed, its frames overwrite pages they were never written for. It is set
// aside before SQLite opens the file (see AfastarWalAlheio).
//
// A refused opener changes nothing: a file left in WAL mode is read with exclusive locking (its
// index in the process's own memory) and converted only once the open is accepted (password,
// catalog), and no connection merges its log into the file at close before that.
//
// Read-only folders and media. A database in a folder where nothing can be created (a backup on
// read-only media, a folder without write permission) is opened read-only without a lock file,
// with SQLite's read-only open and its shared locks: a reader waits for a writer's commit instead of
// reading half of it. A journal left hot by a killed statement needs a writer to roll it back: the
// read-only open is refused (3051) rather than read pages half written. Only on a read-only mount,
// where no one can write, is a WAL-mode file without a log read as immutable (SQLite cannot make
// the index files there). Every write is refused with 3027.
//
// The file system kind comes from the platform seam (Plataforma::SistemaArquivosDe), so tests can
// play a network share or a read-only medium.

#include <QByteArray>
#include <QString>

#include <optional>

namespace Motor::Local {

struct PoliticaArquivo {
    bool wal = false;             // WAL while open; otherwise the rollback journal
    bool somenteLeitura = false;  // the folder takes no writes: read-only open, no lock file
    bool rede = false;            // on a network file system
    bool imutavel = false;        // a read-only mount: no one changes the file
};

// The policy for the database file at this path (the file need not exist yet).
PoliticaArquivo PoliticaDoArquivo(const QString& caminho);

// Refuses what is not a regular file before anything opens it: a FIFO would block the open for
// ever, a device or socket is no database. 3024 when nothing is there, 3343 otherwise.
void ExigirArquivoComum(const QString& caminho);

// The first bytes of the file (fewer when it is shorter); nothing when it cannot be opened for
// reading. Read through SQLite's own file layer: closing a descriptor of the file would drop every
// POSIX lock this process holds on it (another database object's transaction), and SQLite keeps
// such a descriptor open until those locks are gone.
std::optional<QByteArray> LerInicio(const QString& caminho, int tamanho);

// True when the header of the database file says WAL mode (file format versions 2).
bool CabecalhoEmWal(const QString& caminho);

// A -wal beside a file whose header says rollback mode, before SQLite opens the file. When the
// folder takes writes it is set aside as "<file>-wal.antigo" (a further number when that exists;
// nothing is deleted); when it does not, the open is refused (3051), the file and the log as they
// were. While some process holds the log's index (a program that opened the file with the log
// anyway) it is refused as in use (3045).
void AfastarWalAlheio(const QString& caminho, bool pastaGravavel);

// Bytes of the file beside the database with this suffix ("-wal", "-journal"); 0 when there is none.
qint64 TamanhoAnexo(const QString& caminho, const char* sufixo);

}  // namespace Motor::Local
