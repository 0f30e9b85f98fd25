/*
 * Translates one statement of the dialect into SQLite SQL. Tradutor::Traduzir tokenizes the text,
 * classifies it with TipoDe, picks the syntax error number for that kind and hands the tokens to
 * Analisador, a recursive-descent parser that emits SQL while it reads and records the statement's
 * kind, the tables it reads, and the single updatable table with a rowid-carrying variant of the
 * SELECT in the shared Traducao. Expressions go down a precedence chain from Ou to Primario, and
 * each level returns an Expressao whose column and aggregate flags decide where NOCASE collation
 * is added and whether a SELECT stays updatable. Values written into columns are wrapped in
 * velmo_gravar with the field's definition. A saved query used as a table is translated by a
 * nested Analisador and inlined as a subquery. DDL statements come back with only their kind set.
 */
#include "dblayer/engine/local/tradutor.h"

#include "dblayer/engine/constantes.h"
#include "dblayer/engine/local/datas.h"

#include <QSet>

namespace Motor::Local {

namespace {

// Words that end an expression or a clause; never read as a column name unless in brackets.
const QSet<QString>& Reservadas() {
    // Built once on first use and stored in uppercase; Reservada uppercases the token before
    // looking it up, so "from" and "From" are both reserved, while a bracketed [From] is never
    // looked up and stays a name.
    static const QSet<QString> palavras = {
        QStringLiteral("SELECT"),   QStringLiteral("FROM"),        QStringLiteral("WHERE"),
        QStringLiteral("GROUP"),    QStringLiteral("BY"),          QStringLiteral("HAVING"),
        QStringLiteral("ORDER"),    QStringLiteral("AND"),         QStringLiteral("OR"),
        QStringLiteral("NOT"),      QStringLiteral("XOR"),         QStringLiteral("LIKE"),
        QStringLiteral("IS"),       QStringLiteral("IN"),          QStringLiteral("BETWEEN"),
        QStringLiteral("AS"),       QStringLiteral("ON"),          QStringLiteral("INNER"),
        QStringLiteral("LEFT"),     QStringLiteral("RIGHT"),       QStringLiteral("OUTER"),
        QStringLiteral("JOIN"),     QStringLiteral("UNION"),       QStringLiteral("INTO"),
        QStringLiteral("VALUES"),   QStringLiteral("SET"),         QStringLiteral("MOD"),
        QStringLiteral("DISTINCT"), QStringLiteral("DISTINCTROW"), QStringLiteral("TOP"),
        QStringLiteral("ASC"),      QStringLiteral("DESC"),        QStringLiteral("INSERT"),
        QStringLiteral("UPDATE"),   QStringLiteral("DELETE"),      QStringLiteral("EXISTS"),
        QStringLiteral("ALL"),      QStringLiteral("CREATE"),      QStringLiteral("DROP"),
        QStringLiteral("ALTER"),    QStringLiteral("TABLE"),       QStringLiteral("INDEX"),
        QStringLiteral("FULL"),     QStringLiteral("CROSS"),
    };
    return palavras;
}

// Calls to these names keep SQLite's own lowercase function and set the agregada flag, which later
// stops the SELECT from being treated as a simple updatable one.
const QSet<QString>& Agregadas() {
    static const QSet<QString> nomes = {QStringLiteral("COUNT"), QStringLiteral("SUM"), QStringLiteral("AVG"),
                                        QStringLiteral("MIN"), QStringLiteral("MAX")};
    return nomes;
}

// Every emitted name is double-quoted, with inner quotes doubled, so names with spaces or names
// that are SQLite keywords still parse: a"b becomes "a""b".
QString Identificador(const QString& nome) {
    return QLatin1Char('"') + QString(nome).replace(QLatin1Char('"'), QLatin1String("\"\"")) +
           QLatin1Char('"');
}

// Text literals are single-quoted with inner quotes doubled: O'Neil becomes 'O''Neil'.
QString LiteralTexto(const QString& valor) {
    return QLatin1Char('\'') + QString(valor).replace(QLatin1Char('\''), QLatin1String("''")) +
           QLatin1Char('\'');
}

// The result of each expression level. Only Primario returns coluna true (for a bare or qualified
// name, or one inside parentheses); every operator builds a new Expressao with coluna false and
// ORs the agregada flags of its operands.
struct Expressao {
    QString sql;
    bool coluna = false;    // a plain column reference (keeps its own collation and index use)
    bool agregada = false;  // contains an aggregate call
    QString nomeColuna;     // for a column reference: the column's name
};

// A parse of one statement. Emits SQLite SQL while it reads.
class Analisador {
public:
    // Holds references to the token vector, the schema and the output, so all three must outlive
    // the parser; profundidade counts the nesting of SELECTs and saved queries for the depth
    // limits.
    Analisador(const std::vector<Token>& tokens, InformacaoEsquema& esquema, Traducao& saida,
               long erroSintaxe, int profundidade)
        : t_(tokens),
          esquema_(esquema),
          saida_(saida),
          erroSintaxe_(erroSintaxe),
          profundidade_(profundidade) {}

    QString Instrucao(const OpcoesTraducao& opcoes);
    QString Select(bool* atualizavel, QString* comRowid,
                   const std::vector<std::optional<DefinicaoCampo>>* alvos);

private:
    // Atual never runs past the end because Avancar stops at the last token, and Proximo clamps
    // its index the same way, so lookahead near the end sees the final token again instead of
    // reading outside the vector.
    const Token& Atual() const { return t_[p_]; }
    const Token& Proximo(int n = 1) const { return t_[std::min(p_ + n, t_.size() - 1)]; }
    void Avancar() {
        if (p_ + 1 < t_.size()) ++p_;
    }
    // Consumes the token only when it matches, so callers can test optional words in sequence
    // without backtracking.
    bool Aceitar(const char* palavra) {
        if (!Atual().EhPalavra(palavra)) return false;
        Avancar();
        return true;
    }
    bool AceitarSimbolo(const char* simbolo) {
        if (!Atual().EhSimbolo(simbolo)) return false;
        Avancar();
        return true;
    }
    void Exigir(const char* palavra) {
        if (!Aceitar(palavra)) Sintaxe();
    }
    void ExigirSimbolo(const char* simbolo) {
        if (!AceitarSimbolo(simbolo)) Sintaxe();
    }
    // Raises the error number Traduzir chose for this statement kind, so a bad INSERT and a bad
    // UPDATE report different errors from the same parse code.
    [[noreturn]] void Sintaxe() const { Falhar(erroSintaxe_); }
    // A bracketed token is never reserved, which is how [Order] or [Select] can name a column or
    // table.
    bool Reservada(const Token& token) const {
        return token.tipo == Token::Tipo::Nome && !token.entreColchetes &&
               Reservadas().contains(token.texto.toUpper());
    }
    QString NomeObjeto();  // a name, bracketed or not, never a reserved word
    void AnotarTabela(const QString& nome);

    QString Insert(const OpcoesTraducao& opcoes);
    QString Update(const OpcoesTraducao& opcoes);
    QString Delete(const OpcoesTraducao& opcoes);

    // The pointer arguments are outputs shared by the FROM helpers: simples starts true and is
    // only ever cleared, tabelaUnica and listaComRowid are filled for a single plain table, and
    // limite receives the TOP value.
    QString NucleoSelect(bool* simples, QString* tabelaUnica, QString* listaComRowid,
                         const std::vector<std::optional<DefinicaoCampo>>* alvos, QString* limite);
    QString ListaFrom(bool* simples, QString* tabelaUnica, QString* apelidoUnico);
    QString TabelaOuJuncao(bool* simples, QString* tabelaUnica, QString* apelidoUnico);
    QString FonteSimples(bool* simples, QString* tabelaUnica, QString* apelidoUnico);
    QString ListaOrdem(bool ordem);
    QString SubSelect();

    Expressao Expr();
    Expressao Ou();
    Expressao E();
    Expressao Nao();
    Expressao Comparacao();
    Expressao Concatenacao();
    Expressao Soma();
    Expressao Modulo();
    Expressao DivisaoInteira();
    Expressao Produto();
    Expressao Unario();
    Expressao Potencia();
    Expressao Primario();

    // The parse position p_ is the only state that advances; everything else is read or appended
    // to.
    const std::vector<Token>& t_;
    size_t p_ = 0;
    InformacaoEsquema& esquema_;
    Traducao& saida_;
    long erroSintaxe_;
    int profundidade_;
};

// Wraps a value with the target field's type, size and empty-allowed flag: a value 'x' for a field
// of tipo 10, tamanho 50 that allows empty text becomes velmo_gravar('x',10,50,1).
QString Gravar(const QString& valor, const DefinicaoCampo& campo) {
    return QStringLiteral("velmo_gravar(") + valor + QLatin1Char(',') + QString::number(campo.tipo) +
           QLatin1Char(',') + QString::number(campo.tamanho) + QLatin1Char(',') +
           (campo.permiteVazio ? QLatin1Char('1') : QLatin1Char('0')) + QLatin1Char(')');
}

// First field whose name matches ignoring case; nullopt when none does, in which case the caller
// leaves the value unwrapped.
std::optional<DefinicaoCampo> CampoPorNome(const std::vector<DefinicaoCampo>& campos, const QString& nome) {
    for (const DefinicaoCampo& campo : campos)
        if (campo.nome.compare(nome, Qt::CaseInsensitive) == 0) return campo;
    return std::nullopt;
}

// Keeps saida_.tabelas in the order tables are first met, with names that differ only in case
// recorded once.
void Analisador::AnotarTabela(const QString& nome) {
    for (const QString& existente : saida_.tabelas)
        if (existente.compare(nome, Qt::CaseInsensitive) == 0) return;
    saida_.tabelas << nome;
}

// Accepts bracketed names and unreserved plain names only; the reference to the token stays valid
// after Avancar because the vector itself does not change.
QString Analisador::NomeObjeto() {
    const Token& token = Atual();
    if (token.tipo != Token::Tipo::Nome || Reservada(token)) Sintaxe();
    Avancar();
    return token.texto;
}

// A SELECT is recognized with or without a leading parenthesis. Only a SELECT that is updatable
// and produced a rowid variant keeps tabelaAtualizavel (which Select set); otherwise it is cleared
// so no caller edits through a query that cannot map rows back.
QString Analisador::Instrucao(const OpcoesTraducao& opcoes) {
    QString sql;
    if (Atual().EhPalavra("SELECT") || (Atual().EhSimbolo("(") && Proximo().EhPalavra("SELECT"))) {
        bool atualizavel = false;
        QString comRowid;
        sql = Select(&atualizavel, &comRowid, nullptr);
        if (atualizavel && !comRowid.isEmpty())
            saida_.sqlComRowid = comRowid;
        else
            saida_.tabelaAtualizavel.clear();
        saida_.retornaRegistros = true;
        saida_.tipo = TipoInstrucao::Select;
    } else if (Aceitar("INSERT")) {
        saida_.tipo = TipoInstrucao::Insert;
        sql = Insert(opcoes);
    } else if (Aceitar("UPDATE")) {
        saida_.tipo = TipoInstrucao::Update;
        sql = Update(opcoes);
    } else if (Aceitar("DELETE")) {
        saida_.tipo = TipoInstrucao::Delete;
        sql = Delete(opcoes);
    } else {
        Falhar(Erro::InstrucaoInvalida);
    }
    // One trailing semicolon is allowed; any other token left before the end token is a syntax
    // error, so two statements in one text are rejected.
    AceitarSimbolo(";");
    if (Atual().tipo != Token::Tipo::Fim) Sintaxe();
    return sql;
}

// SELECT ... [UNION [ALL] SELECT ...] [ORDER BY ...], with TOP as LIMIT.
QString Analisador::Select(bool* atualizavel, QString* comRowid,
                           const std::vector<std::optional<DefinicaoCampo>>* alvos) {
    // Nesting of parenthesized SELECTs and subqueries deeper than 32 levels is a syntax error; the
    // counter goes back down only at the end of a successful parse.
    if (++profundidade_ > 32) Sintaxe();
    bool parenteses = false;
    // Parentheses around the first SELECT core are dropped from the output; parentheses around
    // later UNION parts are consumed the same way.
    if (Atual().EhSimbolo("(") && Proximo().EhPalavra("SELECT")) {
        Avancar();
        parenteses = true;
    }
    bool simples = true;
    QString tabelaUnica;
    QString listaComRowid;
    QString limite;
    QString sql = NucleoSelect(&simples, &tabelaUnica, &listaComRowid, alvos, &limite);
    // The rowid variant comes from the first core only; a UNION makes it unused anyway.
    QString sqlComRowid = listaComRowid;
    if (parenteses) ExigirSimbolo(")");
    bool uniao = false;
    // Each further UNION part is parsed with throwaway flags and without write targets, so only
    // the first core decides updatability and receives INSERT conversions; uniao alone then
    // disqualifies the whole statement.
    while (Atual().EhPalavra("UNION")) {
        Avancar();
        uniao = true;
        sql += Aceitar("ALL") ? QStringLiteral(" UNION ALL ") : QStringLiteral(" UNION ");
        bool p2 = false;
        if (AceitarSimbolo("(")) p2 = true;
        if (!Atual().EhPalavra("SELECT")) Sintaxe();
        bool s2 = true;
        QString t2, l2, lim2;
        sql += NucleoSelect(&s2, &t2, &l2, nullptr, &lim2);
        if (p2) ExigirSimbolo(")");
    }
    QString ordem;
    // ORDER BY after the last part applies to the whole union.
    if (Atual().EhPalavra("ORDER") && Proximo().EhPalavra("BY")) {
        Avancar();
        Avancar();
        ordem = QStringLiteral(" ORDER BY ") + ListaOrdem(true);
    }
    QString final;
    // An empty limite means no TOP. A limite starting with '%' is TOP n PERCENT: with 25 rows and
    // TOP 10 PERCENT, (25 * 10 + 99.999999) / 100 = 3.49999999, cast to 3, the 2.5 rows rounded
    // up; the counting subquery repeats the statement without its ORDER BY.
    if (limite.isEmpty()) {
        final = sql + ordem;
    } else if (limite.startsWith(QLatin1Char('%'))) {
        // TOP n PERCENT: the count of the whole result, rounded up.
        const QString n = limite.mid(1);
        final = sql + ordem + QStringLiteral(" LIMIT (SELECT CAST((count(*) * ") + n +
                QStringLiteral(" + 99.999999) / 100 AS INTEGER) FROM (") + sql + QStringLiteral("))");
    } else {
        final = sql + ordem + QStringLiteral(" LIMIT ") + limite;
    }
    // Updatable means one plain table, no union, no join, grouping, DISTINCT or aggregate, as
    // tracked through simples.
    if (atualizavel) *atualizavel = simples && !uniao && !tabelaUnica.isEmpty();
    // The rowid variant keeps a numeric TOP as LIMIT but carries no limit for TOP PERCENT.
    if (comRowid && simples && !uniao && !tabelaUnica.isEmpty()) {
        *comRowid =
            sqlComRowid + ordem +
            (limite.isEmpty() || limite.startsWith(QLatin1Char('%')) ? QString()
                                                                     : QStringLiteral(" LIMIT ") + limite);
        saida_.tabelaAtualizavel = tabelaUnica;
    }
    --profundidade_;
    return final;
}

QString Analisador::NucleoSelect(bool* simples, QString* tabelaUnica, QString* listaComRowid,
                                 const std::vector<std::optional<DefinicaoCampo>>* alvos, QString* limite) {
    // DISTINCT changes the rows so it makes the query non-simple; DISTINCTROW and ALL are accepted
    // and emit nothing.
    Exigir("SELECT");
    QString inicio = QStringLiteral("SELECT ");
    if (Aceitar("DISTINCT")) {
        inicio += QStringLiteral("DISTINCT ");
        *simples = false;
    } else if (!Aceitar("DISTINCTROW")) {
        Aceitar("ALL");
    }
    // TOP needs a number token; without PERCENT it must be a whole number, so TOP 5.5 or TOP 1e3
    // is a syntax error, while TOP 12.5 PERCENT is allowed.
    if (Aceitar("TOP")) {
        if (Atual().tipo != Token::Tipo::Numero) Sintaxe();
        *limite = Atual().texto;
        Avancar();
        if (Aceitar("PERCENT"))
            limite->prepend(QLatin1Char('%'));
        else if (limite->contains(QLatin1Char('.')) ||
                 limite->contains(QLatin1Char('e'), Qt::CaseInsensitive))
            Sintaxe();
    }
    QString lista;
    int expressoesSemNome = 0;
    int posicao = 0;
    bool agregada = false;
    // posicao counts every item, stars included, so the n-th item lines up with the n-th target
    // column of an INSERT ... SELECT.
    do {
        if (!lista.isEmpty()) lista += QStringLiteral(", ");
        if (AceitarSimbolo("*")) {
            lista += QLatin1Char('*');
            ++posicao;
            continue;
        }
        // Recognizes t.* and t!* ahead of the expression parser, which has no rule for a star
        // after a qualifier, and emits "t".*.
        if (Atual().tipo == Token::Tipo::Nome && !Reservada(Atual()) &&
            (Proximo().EhSimbolo(".") || Proximo().EhSimbolo("!")) && Proximo(2).EhSimbolo("*")) {
            lista += Identificador(Atual().texto) + QStringLiteral(".*");
            Avancar();
            Avancar();
            Avancar();
            ++posicao;
            continue;
        }
        Expressao e = Expr();
        agregada = agregada || e.agregada;
        QString item = e.sql;
        // For INSERT ... SELECT, each item is converted for the field at its position; items past
        // the list of targets or with an unknown target stay as they are.
        if (alvos && posicao < static_cast<int>(alvos->size()) && (*alvos)[posicao])
            item = Gravar(item, *(*alvos)[posicao]);
        // An explicit alias wins. Otherwise anything that is not a plain column, including a
        // column wrapped by Gravar, is named Expr1000, Expr1001 and so on in order: SELECT a+1, b,
        // c*2 gives a+1 AS "Expr1000", b, c*2 AS "Expr1001". The counter restarts in each SELECT
        // core.
        if (Aceitar("AS")) {
            item += QStringLiteral(" AS ") + Identificador(NomeObjeto());
        } else if (!e.coluna || item != e.sql) {
            // The dialect names an unnamed expression Expr1000, Expr1001, ...
            item += QStringLiteral(" AS ") +
                    Identificador(QStringLiteral("Expr%1").arg(1000 + expressoesSemNome++));
        }
        lista += item;
        ++posicao;
    } while (AceitarSimbolo(","));

    QString resto;
    QString apelidoUnico;
    // Without FROM there is no table to update, so the query is not simple.
    if (Aceitar("FROM")) {
        resto += QStringLiteral(" FROM ") + ListaFrom(simples, tabelaUnica, &apelidoUnico);
    } else {
        *simples = false;
    }
    if (Aceitar("WHERE")) resto += QStringLiteral(" WHERE ") + Expr().sql;
    if (Atual().EhPalavra("GROUP") && Proximo().EhPalavra("BY")) {
        Avancar();
        Avancar();
        resto += QStringLiteral(" GROUP BY ") + ListaOrdem(false);
        *simples = false;
    }
    if (Aceitar("HAVING")) {
        resto += QStringLiteral(" HAVING ") + Expr().sql;
        *simples = false;
    }
    // An aggregate anywhere in the select list groups rows, so the rows no longer map to table
    // rows.
    if (agregada) *simples = false;
    // The rowid column is taken through the alias when one is given so it still resolves: SELECT a
    // FROM t AS x gives SELECT "x"._rowid_ AS "velmo_rowid", a FROM "t" AS "x".
    if (*simples && !tabelaUnica->isEmpty()) {
        const QString referencia = Identificador(apelidoUnico.isEmpty() ? *tabelaUnica : apelidoUnico);
        *listaComRowid =
            inicio + referencia + QStringLiteral("._rowid_ AS \"velmo_rowid\", ") + lista + resto;
    }
    return inicio + lista + resto;
}

// A comma between sources is a cross join and so never simple.
QString Analisador::ListaFrom(bool* simples, QString* tabelaUnica, QString* apelidoUnico) {
    QString sql = TabelaOuJuncao(simples, tabelaUnica, apelidoUnico);
    while (AceitarSimbolo(",")) {
        *simples = false;
        sql += QStringLiteral(", ") + TabelaOuJuncao(simples, tabelaUnica, apelidoUnico);
    }
    return sql;
}

// A bare JOIN means INNER JOIN and OUTER is optional after LEFT or RIGHT; every join requires ON
// and makes the query non-simple. Joins chain left to right, each adding one more source.
QString Analisador::TabelaOuJuncao(bool* simples, QString* tabelaUnica, QString* apelidoUnico) {
    QString sql = FonteSimples(simples, tabelaUnica, apelidoUnico);
    for (;;) {
        QString juncao;
        if (Aceitar("INNER")) {
            juncao = QStringLiteral(" INNER JOIN ");
        } else if (Aceitar("LEFT")) {
            Aceitar("OUTER");
            juncao = QStringLiteral(" LEFT JOIN ");
        } else if (Aceitar("RIGHT")) {
            Aceitar("OUTER");
            juncao = QStringLiteral(" RIGHT JOIN ");
        } else if (Atual().EhPalavra("JOIN")) {
            juncao = QStringLiteral(" INNER JOIN ");
        } else {
            break;
        }
        Exigir("JOIN");
        *simples = false;
        sql += juncao + FonteSimples(simples, tabelaUnica, apelidoUnico);
        Exigir("ON");
        sql += QStringLiteral(" ON ") + Expr().sql;
    }
    return sql;
}

// A parenthesized SELECT becomes an aliasable subquery and is never simple; a parenthesized join
// is returned in parentheses and takes no alias.
QString Analisador::FonteSimples(bool* simples, QString* tabelaUnica, QString* apelidoUnico) {
    if (AceitarSimbolo("(")) {
        QString sql;
        if (Atual().EhPalavra("SELECT")) {
            *simples = false;
            sql = QLatin1Char('(') + Select(nullptr, nullptr, nullptr) + QLatin1Char(')');
            ExigirSimbolo(")");
        } else {
            sql = QLatin1Char('(') + TabelaOuJuncao(simples, tabelaUnica, apelidoUnico) + QLatin1Char(')');
            ExigirSimbolo(")");
            return sql;
        }
        if (Aceitar("AS") || (Atual().tipo == Token::Tipo::Nome && !Reservada(Atual())))
            sql += QStringLiteral(" AS ") + Identificador(NomeObjeto());
        return sql;
    }
    const QString nome = NomeObjeto();
    QString apelido;
    if (Aceitar("AS") || (Atual().tipo == Token::Tipo::Nome && !Reservada(Atual()))) apelido = NomeObjeto();
    // Meeting a second plain table after one was recorded makes the query non-simple; tabelaUnica
    // then holds the last table read.
    if (!tabelaUnica->isEmpty()) *simples = false;
    QString sql;
    // A name that is not a table is looked up as a saved query; a name that is neither is emitted
    // as a table name as written.
    if (!esquema_.CamposDaTabela(nome)) {
        if (const auto consulta = esquema_.SqlDaConsulta(nome)) {
            // A saved query used as a table: its statement, translated, as a subquery.
            *simples = false;
            // The saved query is translated by its own parser into its own Traducao with the
            // nesting level raised by one; beyond 16 levels it is a syntax error, and a saved
            // query that does not start with SELECT raises OperacaoInvalida. Its tables are added
            // to this statement's list, and the subquery is aliased with the given alias or else
            // the query's own name.
            const std::vector<Token> tokens = Tokenizar(*consulta);
            Traducao interna;
            Analisador outro(tokens, esquema_, interna, Erro::SintaxeExpressao, profundidade_ + 1);
            if (profundidade_ > 16) Sintaxe();
            if (!tokens.front().EhPalavra("SELECT")) Falhar(Erro::OperacaoInvalida);
            const QString sub = outro.Select(nullptr, nullptr, nullptr);
            for (const QString& tabela : interna.tabelas) AnotarTabela(tabela);
            return QLatin1Char('(') + sub + QStringLiteral(") AS ") +
                   Identificador(apelido.isEmpty() ? nome : apelido);
        }
    }
    AnotarTabela(nome);
    *tabelaUnica = nome;
    *apelidoUnico = apelido;
    sql = Identificador(nome);
    if (!apelido.isEmpty()) sql += QStringLiteral(" AS ") + Identificador(apelido);
    return sql;
}

// Serves both ORDER BY (ordem true, allowing ASC or DESC) and GROUP BY. An ORDER BY item starting
// with a number token, as in ORDER BY 2, is left without COLLATE; every other non-column item gets
// NOCASE so text sorts and groups ignoring case.
QString Analisador::ListaOrdem(bool ordem) {
    QString sql;
    do {
        if (!sql.isEmpty()) sql += QStringLiteral(", ");
        const bool posicional = ordem && Atual().tipo == Token::Tipo::Numero;
        Expressao e = Expr();
        sql += e.sql;
        // Text ignores case: columns carry NOCASE; an expression gets it here.
        if (!e.coluna && !posicional) sql += QStringLiteral(" COLLATE NOCASE");
        if (ordem) {
            if (Aceitar("DESC"))
                sql += QStringLiteral(" DESC");
            else
                Aceitar("ASC");
        }
    } while (AceitarSimbolo(","));
    return sql;
}

// Called positioned at SELECT; the caller consumes the surrounding parentheses.
QString Analisador::SubSelect() {
    // At "SELECT" inside parentheses.
    const QString sql = Select(nullptr, nullptr, nullptr);
    return sql;
}

QString Analisador::Insert(const OpcoesTraducao& opcoes) {
    Exigir("INTO");
    const QString tabela = NomeObjeto();
    AnotarTabela(tabela);
    const auto campos = esquema_.CamposDaTabela(tabela);
    if (!campos) Falhar(Erro::ObjetoNaoEncontrado);
    std::vector<std::optional<DefinicaoCampo>> alvos;
    QString colunas;
    if (Atual().EhSimbolo("(") && !Proximo().EhPalavra("SELECT")) {
        Avancar();
        do {
            QString nome = NomeObjeto();
            if (AceitarSimbolo(".") || AceitarSimbolo("!")) nome = NomeObjeto();
            if (!colunas.isEmpty()) colunas += QStringLiteral(", ");
            colunas += Identificador(nome);
            alvos.push_back(CampoPorNome(*campos, nome));
        } while (AceitarSimbolo(","));
        ExigirSimbolo(")");
    } else {
        for (const DefinicaoCampo& campo : *campos) alvos.push_back(campo);
    }
    // Without falharEmErro the insert uses SQLite's OR IGNORE, so rows that break a constraint are
    // skipped instead of failing the statement.
    QString sql =
        opcoes.falharEmErro ? QStringLiteral("INSERT INTO ") : QStringLiteral("INSERT OR IGNORE INTO ");
    sql += Identificador(tabela);
    if (!colunas.isEmpty()) sql += QStringLiteral(" (") + colunas + QLatin1Char(')');
    // Each value at a known target position is wrapped by Gravar; values past the last target are
    // passed as written.
    if (Aceitar("VALUES")) {
        ExigirSimbolo("(");
        QString valores;
        size_t posicao = 0;
        do {
            if (!valores.isEmpty()) valores += QStringLiteral(", ");
            QString valor = Expr().sql;
            if (posicao < alvos.size() && alvos[posicao]) valor = Gravar(valor, *alvos[posicao]);
            valores += valor;
            ++posicao;
        } while (AceitarSimbolo(","));
        ExigirSimbolo(")");
        sql += QStringLiteral(" VALUES (") + valores + QLatin1Char(')');
    } else if (Atual().EhPalavra("SELECT") || (Atual().EhSimbolo("(") && Proximo().EhPalavra("SELECT"))) {
        // The targets go down to the SELECT so each of its items is converted for its column.
        sql += QLatin1Char(' ') + Select(nullptr, nullptr, &alvos);
    } else {
        Sintaxe();
    }
    return sql;
}

// As in Insert, the table must exist; the optional alias is kept in the output. SQLite's UPDATE
// names bare columns, so a t.col on the left keeps col only. Each assignment to a known field is
// wrapped by Gravar; unknown columns pass unwrapped.
QString Analisador::Update(const OpcoesTraducao& opcoes) {
    const QString tabela = NomeObjeto();
    AnotarTabela(tabela);
    const auto campos = esquema_.CamposDaTabela(tabela);
    if (!campos) Falhar(Erro::ObjetoNaoEncontrado);
    QString apelido;
    if (Aceitar("AS") || (Atual().tipo == Token::Tipo::Nome && !Reservada(Atual()))) apelido = NomeObjeto();
    Exigir("SET");
    QString sql = opcoes.falharEmErro ? QStringLiteral("UPDATE ") : QStringLiteral("UPDATE OR IGNORE ");
    sql += Identificador(tabela);
    if (!apelido.isEmpty()) sql += QStringLiteral(" AS ") + Identificador(apelido);
    sql += QStringLiteral(" SET ");
    bool primeiro = true;
    do {
        QString nome = NomeObjeto();
        // tabela.campo: SQLite names the column alone.
        if (AceitarSimbolo(".") || AceitarSimbolo("!")) nome = NomeObjeto();
        ExigirSimbolo("=");
        QString valor = Expr().sql;
        if (const auto campo = CampoPorNome(*campos, nome)) valor = Gravar(valor, *campo);
        if (!primeiro) sql += QStringLiteral(", ");
        primeiro = false;
        sql += Identificador(nome) + QStringLiteral(" = ") + valor;
    } while (AceitarSimbolo(","));
    if (Aceitar("WHERE")) sql += QStringLiteral(" WHERE ") + Expr().sql;
    return sql;
}

// Accepts DELETE FROM t, DELETE * FROM t and DELETE t.* FROM t; the name before .* is read and not
// compared with the table after FROM, and the table must exist.
QString Analisador::Delete(const OpcoesTraducao&) {
    // DELETE [*] FROM t, DELETE t.* FROM t
    if (!AceitarSimbolo("*") && !Atual().EhPalavra("FROM")) {
        NomeObjeto();
        if (!AceitarSimbolo(".") && !AceitarSimbolo("!")) Sintaxe();
        ExigirSimbolo("*");
    }
    Exigir("FROM");
    const QString tabela = NomeObjeto();
    AnotarTabela(tabela);
    if (!esquema_.CamposDaTabela(tabela)) Falhar(Erro::ObjetoNaoEncontrado);
    QString sql = QStringLiteral("DELETE FROM ") + Identificador(tabela);
    if (Aceitar("AS") || (Atual().tipo == Token::Tipo::Nome && !Reservada(Atual())))
        sql += QStringLiteral(" AS ") + Identificador(NomeObjeto());
    if (Aceitar("WHERE")) sql += QStringLiteral(" WHERE ") + Expr().sql;
    return sql;
}

// ---------------------------------------------------------------------------------------------
// Expressions, from the loosest operator to the tightest.

Expressao Analisador::Expr() {
    // OR and XOR are the loosest operators, then AND, NOT, comparison, &, + and -, MOD, \, * and
    // /, unary sign, and ^ the tightest.
    return Ou();
}

// Both operators are left-associative. XOR compares each side with zero, so any non-zero value
// counts as true: 5 XOR 0 becomes ((5) <> 0) <> ((0) <> 0), that is 1 <> 0, giving 1.
Expressao Analisador::Ou() {
    Expressao a = E();
    for (;;) {
        if (Aceitar("OR")) {
            Expressao b = E();
            a = {QLatin1Char('(') + a.sql + QStringLiteral(" OR ") + b.sql + QLatin1Char(')'),
                 false,
                 a.agregada || b.agregada,
                 {}};
        } else if (Aceitar("XOR")) {
            Expressao b = E();
            a = {QStringLiteral("((") + a.sql + QStringLiteral(") <> 0) <> ((") + b.sql +
                     QStringLiteral(") <> 0)"),
                 false,
                 a.agregada || b.agregada,
                 {}};
        } else {
            return a;
        }
    }
}

Expressao Analisador::E() {
    Expressao a = Nao();
    while (Aceitar("AND")) {
        Expressao b = Nao();
        a = {QLatin1Char('(') + a.sql + QStringLiteral(" AND ") + b.sql + QLatin1Char(')'),
             false,
             a.agregada || b.agregada,
             {}};
    }
    return a;
}

// NOT is right-recursive so NOT NOT x parses, and it binds looser than comparison: NOT a = b
// negates the whole comparison.
Expressao Analisador::Nao() {
    if (Aceitar("NOT")) {
        Expressao a = Nao();
        return {QStringLiteral("(NOT ") + a.sql + QLatin1Char(')'), false, a.agregada, {}};
    }
    return Comparacao();
}

// Text comparisons ignore case. For =, <> and the rest only the right side is wrapped in NOCASE,
// and only when neither side is a column, since SQLite uses an explicit COLLATE from either
// operand and otherwise a column's own collation; BETWEEN and IN use the wrapped left side,
// esquerda, instead.
Expressao Analisador::Comparacao() {
    Expressao a = Concatenacao();
    // The left side's text comparison ignores case: a column has NOCASE, anything else gets it.
    const QString esquerda = a.coluna ? a.sql : QLatin1Char('(') + a.sql + QStringLiteral(") COLLATE NOCASE");
    static const char* operadores[] = {"=", "<>", "<", ">", "<=", ">="};
    for (const char* op : operadores) {
        if (Atual().EhSimbolo(op)) {
            Avancar();
            Expressao b = Concatenacao();
            const QString direita = (a.coluna || b.coluna)
                                        ? b.sql
                                        : QLatin1Char('(') + b.sql + QStringLiteral(") COLLATE NOCASE");
            return {QLatin1Char('(') + a.sql + QLatin1Char(' ') + QLatin1String(op) + QLatin1Char(' ') +
                        direita + QLatin1Char(')'),
                    false,
                    a.agregada || b.agregada,
                    {}};
        }
    }
    // NOT is taken here only when LIKE, BETWEEN or IN follows, so x NOT LIKE y reaches the
    // matching branch with negar set.
    bool negar = false;
    if (Atual().EhPalavra("NOT") &&
        (Proximo().EhPalavra("LIKE") || Proximo().EhPalavra("BETWEEN") || Proximo().EhPalavra("IN"))) {
        Avancar();
        negar = true;
    }
    const QString nao = negar ? QStringLiteral("NOT ") : QString();
    // LIKE goes through velmo_like; a NOT is placed inside the parentheses before the call, giving
    // (NOT velmo_like(a, b)).
    if (Aceitar("LIKE")) {
        Expressao b = Concatenacao();
        return {QLatin1Char('(') + nao + QStringLiteral("velmo_like(") + a.sql + QStringLiteral(", ") +
                    b.sql + QStringLiteral("))"),
                false,
                a.agregada || b.agregada,
                {}};
    }
    // The bounds are parsed at the concatenation level, so the AND between them belongs to BETWEEN
    // and is never read as a logical AND.
    if (Aceitar("BETWEEN")) {
        Expressao b = Concatenacao();
        Exigir("AND");
        Expressao c = Concatenacao();
        return {QLatin1Char('(') + esquerda + QLatin1Char(' ') + nao + QStringLiteral("BETWEEN ") + b.sql +
                    QStringLiteral(" AND ") + c.sql + QLatin1Char(')'),
                false,
                a.agregada || b.agregada || c.agregada,
                {}};
    }
    // Either a subquery or a list of expressions; an aggregate in any list item marks the whole
    // test as aggregate.
    if (Aceitar("IN")) {
        ExigirSimbolo("(");
        QString lista;
        bool agregada = a.agregada;
        if (Atual().EhPalavra("SELECT")) {
            lista = SubSelect();
        } else {
            do {
                if (!lista.isEmpty()) lista += QStringLiteral(", ");
                Expressao item = Expr();
                agregada = agregada || item.agregada;
                lista += item.sql;
            } while (AceitarSimbolo(","));
        }
        ExigirSimbolo(")");
        return {QLatin1Char('(') + esquerda + QLatin1Char(' ') + nao + QStringLiteral("IN (") + lista +
                    QStringLiteral("))"),
                false,
                agregada,
                {}};
    }
    if (negar) Sintaxe();
    // Only IS NULL and IS NOT NULL are accepted; IS followed by anything else is a syntax error.
    if (Aceitar("IS")) {
        const bool naoNulo = Aceitar("NOT");
        Exigir("NULL");
        return {QLatin1Char('(') + a.sql +
                    (naoNulo ? QStringLiteral(" IS NOT NULL)") : QStringLiteral(" IS NULL)")),
                false,
                a.agregada,
                {}};
    }
    return a;
}

// & binds looser than + and -, so a & b + c concatenates a with the sum b + c.
Expressao Analisador::Concatenacao() {
    Expressao a = Soma();
    while (AceitarSimbolo("&")) {
        Expressao b = Soma();
        a = {QStringLiteral("velmo_concat(") + a.sql + QStringLiteral(", ") + b.sql + QLatin1Char(')'),
             false,
             a.agregada || b.agregada,
             {}};
    }
    return a;
}

// + goes through velmo_soma while - stays native; both are left-associative: a - b - c is (a - b)
// - c.
Expressao Analisador::Soma() {
    Expressao a = Modulo();
    for (;;) {
        if (AceitarSimbolo("+")) {
            Expressao b = Modulo();
            a = {QStringLiteral("velmo_soma(") + a.sql + QStringLiteral(", ") + b.sql + QLatin1Char(')'),
                 false,
                 a.agregada || b.agregada,
                 {}};
        } else if (AceitarSimbolo("-")) {
            Expressao b = Modulo();
            a = {QLatin1Char('(') + a.sql + QStringLiteral(" - ") + b.sql + QLatin1Char(')'),
                 false,
                 a.agregada || b.agregada,
                 {}};
        } else {
            return a;
        }
    }
}

Expressao Analisador::Modulo() {
    Expressao a = DivisaoInteira();
    while (Aceitar("MOD")) {
        Expressao b = DivisaoInteira();
        a = {QStringLiteral("velmo_mod(") + a.sql + QStringLiteral(", ") + b.sql + QLatin1Char(')'),
             false,
             a.agregada || b.agregada,
             {}};
    }
    return a;
}

Expressao Analisador::DivisaoInteira() {
    Expressao a = Produto();
    while (AceitarSimbolo("\\")) {
        Expressao b = Produto();
        a = {QStringLiteral("velmo_divint(") + a.sql + QStringLiteral(", ") + b.sql + QLatin1Char(')'),
             false,
             a.agregada || b.agregada,
             {}};
    }
    return a;
}

// / casts the left side to REAL so it never divides as integers: 7 / 2 becomes (CAST(7 AS REAL) /
// 2), giving 3.5 and not 3.
Expressao Analisador::Produto() {
    Expressao a = Unario();
    for (;;) {
        if (AceitarSimbolo("*")) {
            Expressao b = Unario();
            a = {QLatin1Char('(') + a.sql + QStringLiteral(" * ") + b.sql + QLatin1Char(')'),
                 false,
                 a.agregada || b.agregada,
                 {}};
        } else if (AceitarSimbolo("/")) {
            // The dialect's / always divides as floating point.
            Expressao b = Unario();
            a = {QStringLiteral("(CAST(") + a.sql + QStringLiteral(" AS REAL) / ") + b.sql + QLatin1Char(')'),
                 false,
                 a.agregada || b.agregada,
                 {}};
        } else {
            return a;
        }
    }
}

// A leading minus binds looser than ^: -2^2 becomes (- velmo_potencia(2, 2)), giving -4. A unary
// plus emits nothing.
Expressao Analisador::Unario() {
    if (AceitarSimbolo("-")) {
        Expressao a = Unario();
        return {QStringLiteral("(- ") + a.sql + QLatin1Char(')'), false, a.agregada, {}};
    }
    if (AceitarSimbolo("+")) return Unario();
    return Potencia();
}

// ^ is left-associative, 2^3^2 is (2^3)^2; a minus right after ^ is read as a unary sign so 2^-1
// parses.
Expressao Analisador::Potencia() {
    Expressao a = Primario();
    while (AceitarSimbolo("^")) {
        Expressao b = Atual().EhSimbolo("-") ? Unario() : Primario();
        a = {QStringLiteral("velmo_potencia(") + a.sql + QStringLiteral(", ") + b.sql + QLatin1Char(')'),
             false,
             a.agregada || b.agregada,
             {}};
    }
    return a;
}

Expressao Analisador::Primario() {
    const Token token = Atual();
    switch (token.tipo) {
        case Token::Tipo::Numero:
            Avancar();
            // Numbers are copied as written.
            return {token.texto, false, false, {}};
        case Token::Tipo::Texto:
            Avancar();
            return {LiteralTexto(token.texto), false, false, {}};
        // A #...# literal becomes its day number printed with 17 significant digits so the time
        // fraction survives the text form; a literal that cannot be read raises SintaxeExpressao
        // whatever the statement kind.
        case Token::Tipo::Data: {
            Avancar();
            const auto data = LiteralData(token.texto.trimmed());
            if (!data) Falhar(Erro::SintaxeExpressao);
            return {QString::number(DiasDeData(*data), 'g', 17), false, false, {}};
        }
        // Inside parentheses the inner flags are kept, so (col) still counts as a column for
        // collation.
        case Token::Tipo::Simbolo: {
            if (!token.EhSimbolo("(")) Sintaxe();
            Avancar();
            if (Atual().EhPalavra("SELECT")) {
                const QString sub = SubSelect();
                ExigirSimbolo(")");
                return {QLatin1Char('(') + sub + QLatin1Char(')'), false, false, {}};
            }
            Expressao dentro = Expr();
            ExigirSimbolo(")");
            dentro.sql = QLatin1Char('(') + dentro.sql + QLatin1Char(')');
            return dentro;
        }
        // Sintaxe does not return, so the end token never falls into the name case.
        case Token::Tipo::Fim:
            Sintaxe();
        case Token::Tipo::Nome:
            break;
    }
    // These words count only unbracketed; [True] or [Null] is a column. True is -1, the dialect's
    // value for truth.
    if (!token.entreColchetes) {
        if (token.EhPalavra("TRUE")) {
            Avancar();
            return {QStringLiteral("-1"), false, false, {}};
        }
        if (token.EhPalavra("FALSE")) {
            Avancar();
            return {QStringLiteral("0"), false, false, {}};
        }
        if (token.EhPalavra("NULL")) {
            Avancar();
            return {QStringLiteral("NULL"), false, false, {}};
        }
        if (token.EhPalavra("EXISTS")) {
            Avancar();
            ExigirSimbolo("(");
            const QString sub = SubSelect();
            ExigirSimbolo(")");
            return {QStringLiteral("EXISTS (") + sub + QLatin1Char(')'), false, false, {}};
        }
    }
    // A function call: the dialect's name, quoted so a keyword of SQLite (LEFT, RIGHT, REPLACE)
    // is still a call; aggregates keep SQLite's own.
    if (Proximo().EhSimbolo("(") && !token.entreColchetes) {
        const QString nome = token.texto.toUpper();
        Avancar();
        Avancar();
        const bool agregada = Agregadas().contains(nome);
        QString argumentos;
        if (agregada && AceitarSimbolo("*")) {
            argumentos = QStringLiteral("*");
        } else if (!Atual().EhSimbolo(")")) {
            if (agregada && Aceitar("DISTINCT")) argumentos = QStringLiteral("DISTINCT ");
            bool primeiro = true;
            do {
                if (!primeiro) argumentos += QStringLiteral(", ");
                primeiro = false;
                argumentos += Expr().sql;
            } while (AceitarSimbolo(","));
        }
        ExigirSimbolo(")");
        if (agregada)
            return {nome.toLower() + QLatin1Char('(') + argumentos + QLatin1Char(')'), false, true, {}};
        return {Identificador(token.texto.toLower()) + QLatin1Char('(') + argumentos + QLatin1Char(')'),
                false,
                false,
                {}};
    }
    // A remaining name is a column reference; t.c and t!c both become "t"."c", and nomeColuna
    // keeps the column part only.
    if (Reservada(token)) Sintaxe();
    Avancar();
    QString sql = Identificador(token.texto);
    QString nomeColuna = token.texto;
    if ((Atual().EhSimbolo(".") || Atual().EhSimbolo("!")) && Proximo().tipo == Token::Tipo::Nome) {
        Avancar();
        nomeColuna = Atual().texto;
        sql += QLatin1Char('.') + Identificador(nomeColuna);
        Avancar();
    }
    return {sql, true, false, nomeColuna};
}

}  // namespace

// Reads at most the first three tokens and falls back to the first token when fewer exist. CREATE
// followed by anything but INDEX or UNIQUE INDEX counts as CreateTable, and DROP followed by
// anything but INDEX counts as DropTable.
TipoInstrucao Tradutor::TipoDe(const std::vector<Token>& tokens) {
    const Token& primeiro = tokens.front();
    const Token& segundo = tokens.size() > 1 ? tokens[1] : primeiro;
    const Token& terceiro = tokens.size() > 2 ? tokens[2] : primeiro;
    if (primeiro.EhPalavra("SELECT") || (primeiro.EhSimbolo("(") && segundo.EhPalavra("SELECT")))
        return TipoInstrucao::Select;
    if (primeiro.EhPalavra("INSERT")) return TipoInstrucao::Insert;
    if (primeiro.EhPalavra("UPDATE")) return TipoInstrucao::Update;
    if (primeiro.EhPalavra("DELETE")) return TipoInstrucao::Delete;
    if (primeiro.EhPalavra("CREATE")) {
        if (segundo.EhPalavra("TABLE")) return TipoInstrucao::CreateTable;
        if (segundo.EhPalavra("INDEX") || (segundo.EhPalavra("UNIQUE") && terceiro.EhPalavra("INDEX")))
            return TipoInstrucao::CreateIndex;
        return TipoInstrucao::CreateTable;
    }
    if (primeiro.EhPalavra("DROP"))
        return segundo.EhPalavra("INDEX") ? TipoInstrucao::DropIndex : TipoInstrucao::DropTable;
    if (primeiro.EhPalavra("ALTER")) return TipoInstrucao::AlterTable;
    return TipoInstrucao::Outra;
}

// Syntax errors report SintaxeInsert for INSERT, SintaxeUpdate for UPDATE and SintaxeExpressao
// otherwise; an unrecognized statement raises InstrucaoInvalida, and DDL returns with only tipo
// set and an empty sql.
Traducao Tradutor::Traduzir(const QString& sql, const OpcoesTraducao& opcoes) {
    const std::vector<Token> tokens = Tokenizar(sql);
    Traducao traducao;
    traducao.tipo = TipoDe(tokens);
    long erroSintaxe = Erro::SintaxeExpressao;
    switch (traducao.tipo) {
        case TipoInstrucao::Insert:
            erroSintaxe = Erro::SintaxeInsert;
            break;
        case TipoInstrucao::Update:
            erroSintaxe = Erro::SintaxeUpdate;
            break;
        case TipoInstrucao::Select:
        case TipoInstrucao::Delete:
            break;
        case TipoInstrucao::Outra:
            Falhar(Erro::InstrucaoInvalida);
        default:
            return traducao;  // DDL: run by Ddl
    }
    Analisador analisador(tokens, esquema_, traducao, erroSintaxe, 0);
    traducao.sql = analisador.Instrucao(opcoes);
    return traducao;
}

}  // namespace Motor::Local
