#pragma once
// The dialect's DDL mapped onto SQLite and the catalog: CREATE TABLE with the dialect's types,
// CREATE [UNIQUE] INDEX ... ON, DROP TABLE. Each statement runs in one transaction together with
// its catalog rows. ALTER TABLE and DROP INDEX are handed to AlteracaoTabela (ddl_alteracao.h).

#include "engine/local/dialeto/tokenizador.h"
#include "engine/local/esquema/catalogo.h"

#include <QString>

#include <optional>
#include <vector>

namespace Motor::Local {

class ConexaoSqlite;

// A dialect type name ("TEXT", "LONG", "CURRENCY", ...) and its size argument as a field
// definition; nullopt for a name the dialect does not know.
std::optional<DefinicaoCampo> CampoDoTipoDialeto(const QString& nomeTipo, long tamanho);

class Ddl {
public:
    Ddl(ConexaoSqlite& conexao, Catalogo& catalogo) : conexao_(conexao), catalogo_(catalogo) {}

    // Runs a DDL statement of the dialect. Raises 3290/3295/... for syntax, 3010 table exists,
    // 3376 table missing, 3022 duplicates under a new unique index, 3375 index name in use.
    void Executar(const std::vector<Token>& tokens);

    // Building blocks, for the object model (TableDefs.Append) as much as for the statements.
    void CriarTabela(const QString& nome, std::vector<DefinicaoCampo> campos,
                     std::vector<DefinicaoIndice> indices);
    void CriarIndice(const QString& tabela, DefinicaoIndice indice);
    void ExcluirTabela(const QString& nome);
    // CriarIndice inside a transaction the caller holds (a column added with its constraint).
    void CriarIndiceSemTransacao(const QString& tabela, DefinicaoIndice indice);

private:
    void CriarTabelaSql(const std::vector<Token>& tokens);
    void CriarIndiceSql(const std::vector<Token>& tokens, bool unico);
    void ExcluirTabelaSql(const std::vector<Token>& tokens);

    ConexaoSqlite& conexao_;
    Catalogo& catalogo_;
};

}  // namespace Motor::Local
