/*
 * Splits a SQL statement into pieces (names, quoted names, string and date literals, numbers and
 * one-character symbols), skipping whitespace and both comment forms. It then walks the pieces to
 * collect the tables named after FROM, JOIN, UPDATE and INTO. AnalisarInstrucao reports those
 * tables, whether the statement is a row-returning SELECT, and whether it is read-only.
 * MapearNomes reuses the same pieces and analysis: each piece keeps its offsets in the original
 * text, so text between replaced names is copied verbatim.
 */
#include "dblayer/engine/odbc/roteamento.h"

#include <QSet>

namespace Motor::Odbc {

namespace {

// One token of the statement; inicio and fim are offsets into the original text, which lets
// MapearNomes splice a replacement over exactly the token's span.
struct Peca {
    enum class Tipo { Nome, NomeCitado, Texto, Numero, Simbolo } tipo = Tipo::Simbolo;
    QString valor;  // a name without its quotes; the symbol itself
    qsizetype inicio = 0;
    qsizetype fim = 0;  // one past the last character

    // Quoted names count as names in table lists and dotted chains, but Palavra matches only
    // unquoted names, so a quoted [FROM] is never read as a keyword.
    bool Nome() const { return tipo == Tipo::Nome || tipo == Tipo::NomeCitado; }
    bool Palavra(const char* p) const {
        return tipo == Tipo::Nome && valor.compare(QLatin1String(p), Qt::CaseInsensitive) == 0;
    }
    bool Simbolo(char c) const {
        return tipo == Tipo::Simbolo && valor.size() == 1 && valor[0] == QLatin1Char(c);
    }
};

// '@' and '#' may start a name, so @variables and #temporary names form a single piece; '$' is
// accepted only after the first character.
bool InicioNome(QChar c) {
    return c.isLetter() || c == QLatin1Char('_') || c == QLatin1Char('@') || c == QLatin1Char('#');
}
bool ParteNome(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('@') || c == QLatin1Char('#') ||
           c == QLatin1Char('$');
}

// Reads a quoted run starting at i (the opening quote) up to its closing one; a doubled closing
// quote stands for itself. An unterminated run ends with the text.
qsizetype Citado(const QString& sql, qsizetype i, QChar fecha, QString& valor) {
    qsizetype j = i + 1;
    while (j < sql.size()) {
        if (sql[j] == fecha) {
            // Example: for 'it''s' the doubled quote adds one quote to valor, and the return value
            // is the index just past the final quote (7).
            if (j + 1 < sql.size() && sql[j + 1] == fecha) {
                valor += fecha;
                j += 2;
                continue;
            }
            return j + 1;
        }
        valor += sql[j++];
    }
    return j;
}

std::vector<Peca> Pecas(const QString& sql) {
    std::vector<Peca> pecas;
    qsizetype i = 0;
    const qsizetype n = sql.size();
    while (i < n) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        // A line comment stops at the newline, which the next pass skips as space; on the last
        // line it runs to the end of the text.
        if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            while (i < n && sql[i] != QLatin1Char('\n')) ++i;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const qsizetype fim = sql.indexOf(QLatin1String("*/"), i + 2);
            i = fim < 0 ? n : fim + 2;
            continue;
        }
        Peca p;
        p.inicio = i;
        if (c == QLatin1Char('\'')) {
            p.tipo = Peca::Tipo::Texto;
            i = Citado(sql, i, c, p.valor);
        } else if (c == QLatin1Char('"') || c == QLatin1Char('`')) {
            p.tipo = Peca::Tipo::NomeCitado;
            i = Citado(sql, i, c, p.valor);
        } else if (c == QLatin1Char('[')) {
            p.tipo = Peca::Tipo::NomeCitado;
            i = Citado(sql, i, QLatin1Char(']'), p.valor);
        } else if (c == QLatin1Char('#') && i + 1 < n && sql[i + 1].isDigit()) {
            // A date literal of the dialect (#12/31/2024#); a temporary table name starts with # too.
            p.tipo = Peca::Tipo::Texto;
            // An unterminated date literal runs to the end; unlike quoted pieces, valor keeps both
            // '#' marks.
            const qsizetype fim = sql.indexOf(QLatin1Char('#'), i + 1);
            i = fim < 0 ? n : fim + 1;
            p.valor = sql.mid(p.inicio, i - p.inicio);
        } else if (InicioNome(c)) {
            p.tipo = Peca::Tipo::Nome;
            while (i < n && ParteNome(sql[i])) ++i;
            p.valor = sql.mid(p.inicio, i - p.inicio);
        } else if (c.isDigit()) {
            p.tipo = Peca::Tipo::Numero;
            while (i < n && (sql[i].isLetterOrNumber() || sql[i] == QLatin1Char('.'))) ++i;
            p.valor = sql.mid(p.inicio, i - p.inicio);
        } else {
            p.tipo = Peca::Tipo::Simbolo;
            // Every other character is its own piece, so <= becomes two symbols.
            p.valor = QString(c);
            ++i;
        }
        p.fim = i;
        pecas.push_back(std::move(p));
    }
    return pecas;
}

// Words that end a table reference (so they are never taken for an alias).
bool PalavraReservada(const Peca& p) {
    static const QSet<QString> palavras = {
        QStringLiteral("WHERE"),     QStringLiteral("GROUP"),   QStringLiteral("ORDER"),
        QStringLiteral("HAVING"),    QStringLiteral("INNER"),   QStringLiteral("LEFT"),
        QStringLiteral("RIGHT"),     QStringLiteral("FULL"),    QStringLiteral("OUTER"),
        QStringLiteral("CROSS"),     QStringLiteral("JOIN"),    QStringLiteral("ON"),
        QStringLiteral("UNION"),     QStringLiteral("WITH"),    QStringLiteral("SET"),
        QStringLiteral("VALUES"),    QStringLiteral("SELECT"),  QStringLiteral("LIMIT"),
        QStringLiteral("OFFSET"),    QStringLiteral("FETCH"),   QStringLiteral("FOR"),
        QStringLiteral("OPTION"),    QStringLiteral("EXCEPT"),  QStringLiteral("INTERSECT"),
        QStringLiteral("NATURAL"),   QStringLiteral("USING"),   QStringLiteral("PIVOT"),
        QStringLiteral("UNPIVOT"),   QStringLiteral("AND"),     QStringLiteral("OR"),
        QStringLiteral("NOT"),       QStringLiteral("IN"),      QStringLiteral("OUTPUT"),
        QStringLiteral("RETURNING"), QStringLiteral("DEFAULT"), QStringLiteral("FROM"),
        QStringLiteral("INTO"),      QStringLiteral("AS"),      QStringLiteral("UPDATE"),
        QStringLiteral("DELETE"),    QStringLiteral("INSERT"),  QStringLiteral("GO"),
    };
    // The set is compared in upper case. Quoted names are never reserved, so [Order] can be a
    // table or an alias.
    return p.tipo == Peca::Tipo::Nome && palavras.contains(p.valor.toUpper());
}

// posicoes indexes the piece vector that was passed to Analisar, so it is only meaningful together
// with that same vector.
struct Referencias {
    QStringList tabelas;
    std::vector<size_t> posicoes;  // the pieces that hold a table name (single-part names)
    bool somenteLeitura = false;
    bool select = false;
};

Referencias Analisar(const std::vector<Peca>& pecas) {
    Referencias r;
    QSet<QString> vistas;
    bool temInto = false;
    for (size_t i = 0; i < pecas.size(); ++i) {
        const Peca& p = pecas[i];
        // These words anywhere, subqueries included, make the whole statement read-only.
        if (p.Palavra("DISTINCT") || p.Palavra("GROUP") || p.Palavra("UNION") || p.Palavra("JOIN"))
            r.somenteLeitura = true;
        const bool lista = p.Palavra("FROM");
        if (!(lista || p.Palavra("JOIN") || p.Palavra("UPDATE") || p.Palavra("INTO"))) continue;
        // INTO not preceded by INSERT is SELECT ... INTO; it later clears the select flag.
        if (p.Palavra("INTO") && i > 0 && !pecas[i - 1].Palavra("INSERT")) temInto = true;
        size_t j = i + 1;
        for (;;) {
            // A '(' here (a subquery) ends the list; the subquery's own FROM is reached later by
            // the outer loop.
            if (j >= pecas.size() || !pecas[j].Nome() || PalavraReservada(pecas[j])) break;
            // A name, possibly dotted (schema.table).
            const size_t inicio = j;
            QStringList partes{pecas[j].valor};
            // Example: db.dbo.T gives partes [db, dbo, T], and j stops on T.
            while (j + 2 < pecas.size() && pecas[j + 1].Simbolo('.') && pecas[j + 2].Nome()) {
                j += 2;
                partes << pecas[j].valor;
            }
            const QString nome = partes.join(QLatin1Char('.'));
            // Duplicates are found case-insensitively; the first spelling is kept.
            if (!vistas.contains(nome.toUpper())) {
                vistas.insert(nome.toUpper());
                r.tabelas << nome;
            }
            // Only single-part names are recorded, so MapearNomes never renames a dotted table
            // reference as a table.
            if (partes.size() == 1) r.posicoes.push_back(inicio);
            ++j;
            // Alias: "AS x" or a bare name that is not a keyword.
            if (j < pecas.size() && pecas[j].Palavra("AS"))
                j += 2;
            else if (j < pecas.size() && pecas[j].Nome() && !PalavraReservada(pecas[j]))
                ++j;
            // Table hints: WITH (NOLOCK).
            if (j + 1 < pecas.size() && pecas[j].Palavra("WITH") && pecas[j + 1].Simbolo('(')) {
                int nivel = 0;
                for (; j < pecas.size(); ++j) {
                    if (pecas[j].Simbolo('(')) ++nivel;
                    if (pecas[j].Simbolo(')') && --nivel == 0) {
                        ++j;
                        break;
                    }
                }
            }
            // Only a FROM list continues after a comma; JOIN, UPDATE and INTO take one table.
            if (lista && j < pecas.size() && pecas[j].Simbolo(',')) {
                ++j;
                continue;
            }
            break;
        }
    }
    if (r.tabelas.size() > 1) r.somenteLeitura = true;
    // Leading '(' pieces are skipped, so (SELECT ...) counts; any other first piece, such as WITH
    // for a CTE, leaves select false.
    for (const Peca& p : pecas) {
        if (p.Simbolo('(')) continue;
        r.select = p.Palavra("SELECT") && !temInto;
        break;
    }
    return r;
}

}  // namespace

AnaliseInstrucao AnalisarInstrucao(const QString& sql) {
    const Referencias r = Analisar(Pecas(sql));
    return {r.tabelas, r.select, r.somenteLeitura};
}

QString MapearNomes(const QString& sql, const std::vector<std::pair<QString, QString>>& nomes) {
    // An empty map returns the text without tokenising.
    if (nomes.empty()) return sql;
    const std::vector<Peca> pecas = Pecas(sql);
    const Referencias r = Analisar(pecas);
    const QSet<size_t> posicoes(r.posicoes.begin(), r.posicoes.end());
    // Linear search; with duplicate local names, the first pair in the vector wins.
    auto origem = [&](const QString& nome) -> const QString* {
        for (const auto& [local, fonte] : nomes)
            if (local.compare(nome, Qt::CaseInsensitive) == 0) return &fonte;
        return nullptr;
    };
    QString saida;
    qsizetype copiado = 0;
    for (size_t i = 0; i < pecas.size(); ++i) {
        const Peca& p = pecas[i];
        if (!p.Nome()) continue;
        if (i > 0 && pecas[i - 1].Simbolo('.')) continue;  // a column or the last part of a dotted name
        const bool tabela = posicoes.contains(i);
        // A name followed by '.' is a qualifier unless another name and '.' follow. For
        // Clientes.Nome, Clientes qualifies; for dbo.Clientes.Nome, dbo does not, and Clientes is
        // skipped because it follows a dot.
        const bool qualificador = i + 1 < pecas.size() && pecas[i + 1].Simbolo('.') &&
                                  !(i + 2 < pecas.size() && pecas[i + 2].Nome() && i + 3 < pecas.size() &&
                                    pecas[i + 3].Simbolo('.'));
        if (!tabela && !qualificador) continue;
        const QString* fonte = origem(p.valor);
        if (!fonte) continue;
        // The span covers the quotes, so [Clientes] is replaced whole by the source name, brackets
        // included.
        saida += sql.mid(copiado, p.inicio - copiado);
        saida += *fonte;
        copiado = p.fim;
    }
    // Copies the text after the last replacement, or the whole statement when nothing matched.
    saida += sql.mid(copiado);
    return saida;
}

}  // namespace Motor::Odbc
