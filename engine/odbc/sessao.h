#pragma once
// What a batch leaves behind in the server's session. A pass-through batch runs on the connection
// that links and later batches share, and a SET in it (language, date format, isolation level,
// NOCOUNT, XACT_ABORT, IDENTITY_INSERT, ...) would stay for everything that follows: a NOCOUNT left
// on makes the driver report 0 rows for the next statement on a link. So after a batch that sets
// any of them the session is put back as it was before: on SQL Server by one batch of SET
// statements with the values read when the session began; on any other server, or when a batch
// failed (and may have stopped before it undid its own settings), by a new session.

#include <QString>
#include <QStringList>

#include <optional>

namespace Motor::Odbc {

// The session settings a batch changes, as far as its text shows.
struct AjustesSessao {
    bool altera = false;      // some SET of a session setting
    QStringList identidades;  // tables whose IDENTITY_INSERT the batch turns ON
};

// Reads the batch's text (strings, comments and bracketed names skipped) for SET statements of
// session settings: the SQL Server options, PostgreSQL's "SET SESSION/LOCAL ..." and "SET name TO".
// An UPDATE's "SET column = value" is none of them.
AjustesSessao LerAjustesSessao(const QString& sql);

// A SQL Server session's settings as it began (from sys.dm_exec_sessions and @@OPTIONS).
struct PadroesSessao {
    QString idioma;          // language name, as SET LANGUAGE takes it
    QString formatoData;     // mdy, dmy, ...
    int primeiroDia = 7;     // DATEFIRST
    int isolamento = 2;      // transaction_isolation_level: 1 read uncommitted .. 5 snapshot
    int tempoBloqueio = -1;  // LOCK_TIMEOUT, milliseconds (-1: wait)
    int opcoes = 0;          // @@OPTIONS
};

// The statement that reads them on SQL Server; one row, in PadroesSessao's order.
QString ConsultaPadroesSqlServer();

// The batch that puts a SQL Server session back to its settings, with IDENTITY_INSERT OFF for the
// tables given.
QString RestauracaoSqlServer(const PadroesSessao& padroes, const QStringList& identidades);

}  // namespace Motor::Odbc
