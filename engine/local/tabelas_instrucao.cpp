/*
 * Collects the tables a tokenized statement names and rewrites those names for a data source,
 * working on token positions in the original text. LerTabelas scans for FROM, JOIN, UPDATE and
 * INTO and walks each table reference: its dotted parts, its alias and any WITH (...) hint. It
 * records the token index of each single-part name in posicoes. TrocarNomes uses those indexes,
 * plus column qualifiers, to splice new names into the text, so it must receive the result
 * LerTabelas built from the same token vector.
 */
#include "engine/local/tabelas_instrucao.h"

#include <QSet>

#include <algorithm>

namespace Motor::Local {

namespace {

// Words that end a table reference (so they are never taken for an alias).
bool Reservada(const Token& token) {
    static const QSet<QString> palavras = {
        QStringLiteral("WHERE"),  QStringLiteral("GROUP"),  QStringLiteral("ORDER"),
        QStringLiteral("HAVING"), QStringLiteral("INNER"),  QStringLiteral("LEFT"),
        QStringLiteral("RIGHT"),  QStringLiteral("FULL"),   QStringLiteral("OUTER"),
        QStringLiteral("CROSS"),  QStringLiteral("JOIN"),   QStringLiteral("ON"),
        QStringLiteral("UNION"),  QStringLiteral("WITH"),   QStringLiteral("SET"),
        QStringLiteral("VALUES"), QStringLiteral("SELECT"), QStringLiteral("AND"),
        QStringLiteral("OR"),     QStringLiteral("NOT"),    QStringLiteral("IN"),
        QStringLiteral("FROM"),   QStringLiteral("INTO"),   QStringLiteral("AS"),
        QStringLiteral("UPDATE"), QStringLiteral("DELETE"), QStringLiteral("INSERT"),
    };
    // A bracketed name is never reserved, so [Order] can still be a table or an alias.
    return token.tipo == Token::Tipo::Nome && !token.entreColchetes &&
           palavras.contains(token.texto.toUpper());
}

bool Nome(const Token& token) {
    return token.tipo == Token::Tipo::Nome;
}

bool Ponto(const Token& token) {
    return token.EhSimbolo(".") || token.EhSimbolo("!");
}

// One past the token's last character in the statement.
qsizetype Fim(const Token& token) {
    // The brackets are not in texto: [Minha Tabela] at posicao 5 has texto of 12 characters and
    // ends at 5 + 12 + 2 = 19.
    return token.posicao + token.texto.size() + (token.entreColchetes ? 2 : 0);
}

}  // namespace

TabelasDaInstrucao LerTabelas(const std::vector<Token>& tokens) {
    TabelasDaInstrucao r;
    QSet<QString> vistas;
    bool selectInto = false;
    const size_t n = tokens.size();
    for (size_t i = 0; i < n; ++i) {
        const Token& t = tokens[i];
        // These words make the statement read-only wherever they appear, subqueries included.
        if (t.EhPalavra("DISTINCT") || t.EhPalavra("GROUP") || t.EhPalavra("UNION") || t.EhPalavra("JOIN"))
            r.somenteLeitura = true;
        const bool lista = t.EhPalavra("FROM");
        if (!(lista || t.EhPalavra("JOIN") || t.EhPalavra("UPDATE") || t.EhPalavra("INTO"))) continue;
        // An INTO not preceded by INSERT marks SELECT ... INTO, which later keeps select false.
        if (t.EhPalavra("INTO") && i > 0 && !tokens[i - 1].EhPalavra("INSERT")) selectInto = true;
        size_t j = i + 1;
        for (;;) {
            // Each pass reads one table reference. Only a FROM list goes on after a comma; the
            // walk stops at anything that is not a non-reserved name.
            if (j >= n || !Nome(tokens[j]) || Reservada(tokens[j])) break;
            // A name, possibly dotted (schema.table).
            const size_t inicio = j;
            QStringList partes{tokens[j].texto};
            // Only "." joins the parts here, although Ponto also accepts "!".
            while (j + 2 < n && tokens[j + 1].EhSimbolo(".") && Nome(tokens[j + 2])) {
                j += 2;
                partes << tokens[j].texto;
            }
            const QString nome = partes.join(QLatin1Char('.'));
            // Duplicates are compared without case, and the first spelling seen is kept.
            if (!vistas.contains(nome.toUpper())) {
                vistas.insert(nome.toUpper());
                r.nomes << nome;
            }
            if (partes.size() == 1) r.posicoes.push_back(inicio);
            ++j;
            // Alias: "AS x" or a bare name that is not a keyword.
            if (j < n && tokens[j].EhPalavra("AS"))
                j += 2;
            else if (j < n && Nome(tokens[j]) && !Reservada(tokens[j]))
                ++j;
            // Table hints: WITH (NOLOCK).
            if (j + 1 < n && tokens[j].EhPalavra("WITH") && tokens[j + 1].EhSimbolo("(")) {
                // nivel tracks nested parentheses; the walk resumes after the matching ")", or at
                // the end if it is never closed.
                int nivel = 0;
                for (; j < n; ++j) {
                    if (tokens[j].EhSimbolo("(")) ++nivel;
                    if (tokens[j].EhSimbolo(")") && --nivel == 0) {
                        ++j;
                        break;
                    }
                }
            }
            if (lista && j < n && tokens[j].EhSimbolo(",")) {
                ++j;
                continue;
            }
            break;
        }
    }
    // Two or more distinct table names make the statement read-only.
    if (r.nomes.size() > 1) r.somenteLeitura = true;
    // The first token that is not "(" decides, so "(SELECT ...)" counts as a row-returning SELECT.
    for (const Token& t : tokens) {
        if (t.EhSimbolo("(")) continue;
        r.select = t.EhPalavra("SELECT") && !selectInto;
        break;
    }
    return r;
}

QString TrocarNomes(const QString& sql, const std::vector<Token>& tokens, const TabelasDaInstrucao& tabelas,
                    const std::vector<std::pair<QString, QString>>& nomes) {
    if (nomes.empty()) return sql;
    auto origem = [&](const QString& nome) -> const QString* {
        for (const auto& [local, fonte] : nomes)
            if (local.compare(nome, Qt::CaseInsensitive) == 0) return &fonte;
        return nullptr;
    };
    QString saida;
    qsizetype copiado = 0;
    const size_t n = tokens.size();
    for (size_t i = 0; i < n; ++i) {
        const Token& t = tokens[i];
        if (!Nome(t)) continue;
        // Tokens after "." or "!" are column names or trailing parts of a dotted name and are
        // never replaced.
        if (i > 0 && Ponto(tokens[i - 1])) continue;  // a column or the last part of a dotted name
        const bool tabela =
            std::find(tabelas.posicoes.begin(), tabelas.posicoes.end(), i) != tabelas.posicoes.end();
        // TABELA.CAMPO, but not the schema of schema.table.column.
        const bool qualificador =
            i + 1 < n && Ponto(tokens[i + 1]) && !(i + 3 < n && Nome(tokens[i + 2]) && Ponto(tokens[i + 3]));
        if (!tabela && !qualificador) continue;
        const QString* fonte = origem(t.texto);
        if (!fonte) continue;
        // Copies the text since the last replacement, then the source name. copiado moves past any
        // brackets, so the whole [X] is replaced.
        saida += QStringView(sql).mid(copiado, t.posicao - copiado);
        saida += *fonte;
        copiado = Fim(t);
    }
    // Appends whatever follows the last replaced name.
    saida += QStringView(sql).mid(copiado);
    return saida;
}

}  // namespace Motor::Local
