/*
 * Turns a statement's text into a flat vector of tokens in one left-to-right pass. Whitespace is
 * skipped, and the first character of each token picks its kind: string, bracketed name, #date#,
 * number, name or symbol. Each token records the offset where it starts. A final Fim token at the
 * text's length always closes the vector, so even a blank statement yields one token. An unclosed
 * quote, bracket or #, or a character outside the symbol set, fails with Erro::SintaxeExpressao.
 */
#include "engine/local/dialeto/tokenizador.h"

#include "engine/constantes.h"
#include "engine/local/erros_sqlite.h"

namespace Motor::Local {

// Exact text match: after the two-character forms are read as one token, EhSimbolo("<") is false
// for "<=", and EhSimbolo("!=") is never true because != is stored as <>.
bool Token::EhSimbolo(const char* s) const {
    return tipo == Tipo::Simbolo && texto == QLatin1String(s);
}

// Only Nome tokens qualify, so a string literal 'AND' is never read as the keyword.
bool Token::EhPalavra(const char* palavra) const {
    return tipo == Tipo::Nome && !entreColchetes &&
           texto.compare(QLatin1String(palavra), Qt::CaseInsensitive) == 0;
}

namespace {

// Any code unit above 127 counts, letter or not, so non-ASCII names need no brackets. A digit
// can't start a name, so 1abc reads as the number 1 followed by the name abc.
bool InicioDeNome(QChar c) {
    return c.isLetter() || c == QLatin1Char('_') || c.unicode() > 127;
}
bool ParteDeNome(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c.unicode() > 127;
}

}  // namespace

std::vector<Token> Tokenizar(const QString& sql) {
    std::vector<Token> tokens;
    const int n = static_cast<int>(sql.size());
    int i = 0;
    while (i < n) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        Token token;
        // For N'...' the offset is that of the N.
        token.posicao = i;
        // N'...': the server's national-text prefix, which the layer writes for SQL Server and which
        // reaches this engine in statements run on a front-end's own tables. The text is the same.
        const bool nacional =
            (c == QLatin1Char('N') || c == QLatin1Char('n')) && i + 1 < n && sql[i + 1] == QLatin1Char('\'');
        if (nacional || c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // A string; the quote doubled inside stands for itself.
            const QChar aspa = nacional ? sql[i + 1] : c;
            QString valor;
            int j = nacional ? i + 2 : i + 1;
            bool fechada = false;
            while (j < n) {
                if (sql[j] == aspa) {
                    // Worked: 'it''s' gives it's, and the scan resumes after the pair.
                    if (j + 1 < n && sql[j + 1] == aspa) {
                        valor += aspa;
                        j += 2;
                        continue;
                    }
                    fechada = true;
                    ++j;
                    break;
                }
                valor += sql[j++];
            }
            // Reaching the end of the text before a closing quote is the unterminated case.
            if (!fechada) Falhar(Erro::SintaxeExpressao);
            token.tipo = Token::Tipo::Texto;
            token.texto = valor;
            i = j;
        } else if (c == QLatin1Char('[')) {
            // There is no escape inside brackets: the name ends at the first ], so [a]]b] gives
            // the name a followed by a ] that no branch accepts.
            const int fim = sql.indexOf(QLatin1Char(']'), i + 1);
            if (fim < 0) Falhar(Erro::SintaxeExpressao);
            token.tipo = Token::Tipo::Nome;
            token.texto = sql.mid(i + 1, fim - i - 1);
            token.entreColchetes = true;
            i = fim + 1;
        } else if (c == QLatin1Char('#')) {
            // The contents are taken as written, spaces included; whether they form a date is
            // judged by the reader of the token, not here.
            const int fim = sql.indexOf(QLatin1Char('#'), i + 1);
            if (fim < 0) Falhar(Erro::SintaxeExpressao);
            token.tipo = Token::Tipo::Data;
            token.texto = sql.mid(i + 1, fim - i - 1);
            i = fim + 1;
        } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && sql[i + 1].isDigit())) {
            int j = i;
            while (j < n && sql[j].isDigit()) ++j;
            if (j < n && sql[j] == QLatin1Char('.')) {
                ++j;
                while (j < n && sql[j].isDigit()) ++j;
            }
            // The exponent is taken only when a digit follows e and its optional sign: 1e+5 is one
            // number, but 1e stays the number 1 followed by the name e.
            if (j < n && (sql[j] == QLatin1Char('e') || sql[j] == QLatin1Char('E'))) {
                int k = j + 1;
                if (k < n && (sql[k] == QLatin1Char('+') || sql[k] == QLatin1Char('-'))) ++k;
                if (k < n && sql[k].isDigit()) {
                    while (k < n && sql[k].isDigit()) ++k;
                    j = k;
                }
            }
            token.tipo = Token::Tipo::Numero;
            token.texto = sql.mid(i, j - i);
            i = j;
        } else if (InicioDeNome(c)) {
            int j = i + 1;
            while (j < n && ParteDeNome(sql[j])) ++j;
            token.tipo = Token::Tipo::Nome;
            token.texto = sql.mid(i, j - i);
            i = j;
        } else {
            token.tipo = Token::Tipo::Simbolo;
            // Two-character operators are tried first so that <= isn't split into < and =; != is
            // stored as <> so later code meets one spelling.
            const QString dois = sql.mid(i, 2);
            if (dois == QLatin1String("<>") || dois == QLatin1String("<=") || dois == QLatin1String(">=") ||
                dois == QLatin1String("!=")) {
                token.texto = dois == QLatin1String("!=") ? QStringLiteral("<>") : dois;
                i += 2;
            } else if (QStringLiteral("(),.;*+-/\\&=<>^!?").contains(c)) {
                token.texto = QString(c);
                ++i;
            } else {
                Falhar(Erro::SintaxeExpressao);
            }
        }
        tokens.push_back(std::move(token));
    }
    // The closing Fim token: its posicao is the text's length, and a statement of only whitespace
    // yields it alone.
    Token fim;
    fim.posicao = n;
    tokens.push_back(fim);
    return tokens;
}

}  // namespace Motor::Local
