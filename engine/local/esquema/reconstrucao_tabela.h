#pragma once
// Rebuilding a table where SQLite cannot change it in place (a column dropped, a type, a default or
// a NOT NULL changed, a counter or a required column added): a new table with the new columns is
// filled from the old one, which is then dropped, and the new one takes its name.
//
// Runs inside the caller's transaction, so a failure at any step (a value the new type does not
// take, a null in a column that became required) leaves the table as it was. Kept through the
// rebuild: every row with its rowid (open table-type recordsets keep their places), the counter's
// numbering (a number once given is not given again), and the indexes with their SQLite names.

#include "engine/local/esquema/catalogo.h"

#include <QString>

#include <vector>

namespace Motor::Local {

class ConexaoSqlite;

struct ColunaReconstruida {
    DefinicaoCampo campo;  // the new definition
    QString origem;        // the old column its values come from; empty for a new column
};

// tabela: the table's name as SQLite knows it. indices: the table's indexes after the change, their
// fields by the new column names. The catalog rows (fields and indexes) are rewritten to match.
void ReconstruirTabela(ConexaoSqlite& conexao, Catalogo& catalogo, const QString& tabela,
                       const std::vector<ColunaReconstruida>& colunas,
                       const std::vector<DefinicaoIndice>& indices);

// The SQLite statement that creates an index of the catalog on a table.
QString SqlCriarIndice(const QString& tabela, const DefinicaoIndice& indice);

}  // namespace Motor::Local
