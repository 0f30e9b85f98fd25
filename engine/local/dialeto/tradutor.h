#pragma once
// Translates one statement of the dialect (the Access one) into SQLite SQL. Works on tokens and a
// small recursive-descent parser; the dialect's operators become calls of helper functions
// registered on the connection (velmo_concat for &, velmo_soma for +, velmo_mod, velmo_divint,
// velmo_like, velmo_potencia; a chain of three or more of one of +, &, ^ is one velmo_cadeia call,
// left to right, however long), its functions are called by name (registered by funcoes.h), dates
// become day numbers, True/False -1/0, and every value written into a typed column passes through
// velmo_gravar (type, size and range checks of the column).
// Truth values: conditions (WHERE, ON, HAVING, IIF's test) keep SQLite's own comparisons, so
// indexes serve them; where a truth value is read as a value it is the dialect's -1/0, and NOT
// is bitwise. IIF becomes CASE (only the chosen part runs). A text compared with a number is
// compared as the dialect does (velmo_compara) when the form of both sides says so.

#include "engine/local/dialeto/parametros_literais.h"
#include "engine/local/dialeto/tokenizador.h"
#include "engine/local/erros_sqlite.h"
#include "engine/local/esquema/catalogo.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace Motor::Local {

// What the translator needs to know about the database.
class InformacaoEsquema {
public:
    virtual ~InformacaoEsquema() = default;
    // Columns of a local table or link, in order; nullopt when the name is not a table.
    virtual std::optional<std::vector<DefinicaoCampo>> CamposDaTabela(const QString& nome) = 0;
    // The SQL of a saved query of that name, for FROM clauses that name a query.
    virtual std::optional<QString> SqlDaConsulta(const QString& nome) = 0;
};

struct Traducao {
    QString sql;  // SQLite SQL (DML and SELECT); empty for DDL
    TipoInstrucao tipo = TipoInstrucao::Outra;
    bool retornaRegistros = false;
    // Tables named by the statement (FROM, JOIN, INSERT INTO, UPDATE, DELETE FROM, subqueries),
    // as written, without duplicates. The database decides by them where the statement runs
    // (local file or a linked data source: see BancoLocal::RotaDaInstrucao).
    QStringList tabelas;
    // For a single-table SELECT without grouping, joins or DISTINCT: the table (updatable
    // dynaset); empty otherwise.
    QString tabelaAtualizavel;
    // The same SELECT with the table's rowid as its first column ("velmo_rowid"), when
    // tabelaAtualizavel is set.
    QString sqlComRowid;
    // Computed columns of a SELECT's result (no table column behind them) that give dates: date
    // functions, and IIF/NZ/CHOOSE/MIN/MAX of dates or Date columns. Their values are day numbers
    // in SQLite; the recordset shows them as Date fields. By the name the result gives them.
    QStringList colunasData;
    // Translated from tokens: the statement's literals are parameters, ?N of sql and sqlComRowid
    // taking its value as parametros[N-1] says; the translation holds for every statement of the
    // same shape whose literals meet dependencias (parametros_literais.h).
    std::vector<ParametroLiteral> parametros;
    std::vector<DependenciaLiteral> dependencias;
};

// Options of the statement, as Execute passes them.
struct OpcoesTraducao {
    bool falharEmErro = true;  // false: DML skips the rows that break a constraint (OR IGNORE)
};

class Tradutor {
public:
    explicit Tradutor(InformacaoEsquema& esquema) : esquema_(esquema) {}

    // DML and SELECT. DDL statements are recognised (tipo) and left to Ddl (ddl.h). The literals
    // stay in the SQL text.
    Traducao Traduzir(const QString& sql, const OpcoesTraducao& opcoes = {});
    // The same from the statement's tokens, its literals made parameters (Traducao::parametros).
    Traducao Traduzir(const std::vector<Token>& tokens, const OpcoesTraducao& opcoes = {});
    // Only the kind of statement, from its first words.
    static TipoInstrucao TipoDe(const std::vector<Token>& tokens);

private:
    Traducao Traduzir(const std::vector<Token>& tokens, const OpcoesTraducao& opcoes, bool parametrizar);

    InformacaoEsquema& esquema_;
};

}  // namespace Motor::Local
