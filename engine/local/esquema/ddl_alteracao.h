#pragma once
// Changes to an existing table: the dialect's ALTER TABLE and DROP INDEX, and what the object model
// changes by assignment (renames of tables, links, fields and indexes; a field's default value,
// zero-length rule and required flag). Each operation runs in one transaction with its catalog
// rows; what SQLite cannot do in place is done by rebuilding the table (reconstrucao_tabela.h).
//
// Error numbers, as the original engine gives them:
//   3371 no such table (or constraint, for DROP CONSTRAINT)   3380 field already exists
//   3381 no such field           3372 no such index              3280 the field is in an index
//   3010 table name in use       3191 field name in use          3284 index name in use
//   3163 a text longer than the new size   3314 a null where a value became required
//   3219 a change a link cannot take (its structure is the server's)
// Taking the table alone and dropping cached schema knowledge is the caller's (esquema_local.h).

#include "engine/constantes.h"
#include "engine/local/dialeto/tokenizador.h"
#include "engine/local/esquema/catalogo.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace Motor::Local {

class ConexaoSqlite;

class AlteracaoTabela {
public:
    AlteracaoTabela(ConexaoSqlite& conexao, Catalogo& catalogo) : conexao_(conexao), catalogo_(catalogo) {}

    // ALTER TABLE t ADD [COLUMN] column | ADD CONSTRAINT c PRIMARY KEY|UNIQUE (...) |
    //   DROP [COLUMN] c | DROP CONSTRAINT c | ALTER [COLUMN] c type [(n)] [NOT NULL] [DEFAULT v];
    // DROP INDEX i ON t.
    void ExecutarSql(const std::vector<Token>& tokens);

    // A column added; indices: its column constraints. Existing rows hold null in it (No for a
    // Yes/No field), as in the original engine; a required column without a default cannot be
    // added to a table with rows (3314).
    void AdicionarCampo(const QString& tabela, DefinicaoCampo campo,
                        const std::vector<DefinicaoIndice>& indices = {});
    void ExcluirCampo(const QString& tabela, const QString& campo);
    // The column takes the type and size of novo (its name is ignored); its default, zero-length
    // rule and required flag are kept unless novo asks otherwise (a default, NOT NULL).
    void AlterarCampo(const QString& tabela, const QString& campo, const DefinicaoCampo& novo);
    void ExcluirIndice(const QString& tabela, const QString& indice,
                       long erroSeAusente = Erro::IndiceNaoExiste);

    // Renaming a table renames a link as well. The new name may differ from the old in case only.
    void RenomearTabela(const QString& tabela, const QString& novoNome);
    void RenomearCampo(const QString& tabela, const QString& campo, const QString& novoNome);
    void RenomearIndice(const QString& tabela, const QString& indice, const QString& novoNome);
    // The default value exactly as given (DefaultValue reads it back unchanged); empty removes it.
    void DefinirPadrao(const QString& tabela, const QString& campo, const QString& padrao);
    void DefinirPermiteVazio(const QString& tabela, const QString& campo, bool permite);
    void DefinirObrigatorio(const QString& tabela, const QString& campo, bool obrigatorio);

private:
    // The table's name as SQLite knows it; 3371 when there is no such local table (3219 for a link).
    QString TabelaLocal(const QString& tabela);
    // Replaces one column's definition: in the catalog alone when SQLite's column stays the same,
    // otherwise by a rebuild. Checks the stored texts against a smaller size first (3163).
    void SubstituirCampo(const QString& tabela, const QString& campo, const DefinicaoCampo& novo);
    // Changes one property of a column's definition and applies it in one transaction.
    void AlterarCampo(const QString& tabela, const QString& campo,
                      const std::function<void(DefinicaoCampo&)>& alterar);

    ConexaoSqlite& conexao_;
    Catalogo& catalogo_;
};

}  // namespace Motor::Local
