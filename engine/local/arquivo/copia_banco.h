#pragma once
// A consistent copy of a database file, open or closed (DBEngine::CopiarBanco).

#include <QString>

namespace Motor::Local {

// Writes a copy of the database at origem to destino, replacing it. The database is read through
// SQLite's backup API under a read lock, so the copy holds every row committed by any process that
// has it open (rows still in its -wal file included) and never a half-written page. The copy is
// written beside the target and renamed over it, in rollback mode, as one self-contained file; the
// -wal, -shm and -journal of an earlier file at destino go first, so SQLite never replays them
// into the copy. A file that is not a database is copied byte for byte (its open reports it later).
// Raises 3024 when origem is missing, 3051 on permissions, 3043 on other failures.
void CopiarBanco(const QString& origem, const QString& destino);

// Deletes a database file with its -wal, -shm and -journal: without them a later file of the same
// name would have a dead file's log replayed into it. The files go before the database. True when
// nothing of it remains.
bool ApagarBanco(const QString& caminho);

}  // namespace Motor::Local
