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
// Read-only folders and media. A database in a folder where nothing can be created (a backup on
// read-only media, a folder without write permission) is opened read-only without a lock file, and
// as immutable where SQLite could not read it otherwise (a WAL-mode file, a leftover journal): it is
// readable, and every write is refused with 3027.
//
// The file system kind comes from the platform seam (Plataforma::SistemaArquivosDe), so tests can
// play a network share or a read-only medium.

#include <QString>

namespace Motor::Local {

struct PoliticaArquivo {
    bool wal = false;             // WAL while open; otherwise the rollback journal
    bool somenteLeitura = false;  // the folder takes no writes: read-only open, no lock file
    bool rede = false;            // on a network file system
};

// The policy for the database file at this path (the file need not exist yet).
PoliticaArquivo PoliticaDoArquivo(const QString& caminho);

// Refuses what is not a regular file before anything opens it: a FIFO would block the open for
// ever, a device or socket is no database. 3024 when nothing is there, 3343 otherwise.
void ExigirArquivoComum(const QString& caminho);

// True when the header of the database file says WAL mode (file format versions 2).
bool CabecalhoEmWal(const QString& caminho);

}  // namespace Motor::Local
