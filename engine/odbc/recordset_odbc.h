#pragma once
// Recordsets of the server path. The rows of a server read are held in memory (the server's
// result is read whole, so the one connection is free for the next statement): a snapshot, or a
// dynaset that writes its changes back to the server table through the table's row key
// (parameterised UPDATE/INSERT/DELETE, never values spliced into SQL text).

#include "engine/objetos.h"
#include "engine/odbc/conexao.h"
#include "engine/odbc/tabela_servidor.h"

#include <memory>

namespace Motor::Odbc {

// Error numbers of the recordsets beside those of constantes.h.
inline constexpr long kErroObjetoInvalido = 3420;       // object invalid or no longer set
inline constexpr long kErroNaoSuportado = 3251;         // operation not supported for this object
inline constexpr long kErroRegistroExcluido = 3167;     // record is deleted
inline constexpr long kErroCampoNaoAtualizavel = 3164;  // field cannot be updated
inline constexpr long kErroSemDbSeeChanges = 3622;      // dbSeeChanges needed: identity column

// The description of one of the numbers above (or of constantes.h).
QString DescricaoErroOdbc(long numero);

// A snapshot of a pass-through read: sql is sent as it stands, as one batch, with the time-out;
// the first result set that has columns is returned (row counts and messages before it are
// skipped). retornaRegistros false, or a batch without any result set: an empty recordset. A batch
// that sets session settings leaves the session as it found it (Conexao::ExecutarLote).
RecordsetPtr AbrirInstantaneo(const std::shared_ptr<Conexao>& conexao, const QString& nome,
                              const QString& sql, int tempoLimite, bool retornaRegistros = true);

// A dynaset over the result of sql on the server. With tabela (the one server table the statement
// reads) and every column of its row key present in the result, the dynaset is updatable:
// Edit/Update, AddNew/Update and Delete go to that table. A table with an identity column needs
// the option dbSeeChanges (3622 otherwise).
RecordsetPtr AbrirDynaset(const std::shared_ptr<Conexao>& conexao, const QString& nome, const QString& sql,
                          std::shared_ptr<const TabelaServidor> tabela, int opcoes, int tempoLimite = 0);

// A snapshot made from rows already read (the engine's own uses).
RecordsetPtr RecordsetDeResultado(const QString& nome, ResultadoLote resultado);

}  // namespace Motor::Odbc
