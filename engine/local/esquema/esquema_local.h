#pragma once
// The one way the schema of an open database changes, from a DDL statement (Execute) and from the
// object model (table, field, index and query definitions) alike:
// - refused on a database opened read-only (3027);
// - every existing table the change touches is taken alone for the change: 3211 / 3262 while
//   another open database (of this process / of another one) has a recordset on it;
// - the database's cached knowledge of its schema (translations, columns, routes) is dropped
//   afterwards, whether the change succeeded or not.
// Each change runs in one SQLite transaction with its catalog rows (Ddl, AlteracaoTabela), so a
// failed change leaves the database as it was.

#include "engine/local/dialeto/tokenizador.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace Motor::Local {

class BancoLocal;
class ConexaoSqlite;

void MudarEsquema(BancoLocal& banco, const QStringList& tabelas, const std::function<void()>& mudanca);

// A DDL statement of the dialect (CREATE TABLE / INDEX, DROP TABLE / INDEX, ALTER TABLE).
void ExecutarDdl(BancoLocal& banco, const std::vector<Token>& tokens);

// Changes kept only in the catalog tables (an index renamed, a text size grown, a saved query)
// would go unnoticed by other connections, whose caches follow SQLite's schema version: this moves
// the version on, inside the caller's transaction.
void MarcarMudancaEsquema(ConexaoSqlite& conexao);

// A table held in use by a recordset while this object lives (ArquivoBloqueio::UsarTabela): other
// databases cannot change it meanwhile. Raises 3008 while another database is changing it.
class UsoTabela {
public:
    UsoTabela(const std::shared_ptr<BancoLocal>& banco, const QString& tabela);
    ~UsoTabela();
    UsoTabela(const UsoTabela&) = delete;
    UsoTabela& operator=(const UsoTabela&) = delete;

private:
    std::weak_ptr<BancoLocal> banco_;
    QString tabela_;
};

}  // namespace Motor::Local
