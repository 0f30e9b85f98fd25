#pragma once
// Splits a statement of the dialect into tokens. Strings ('...', N'...' and "...", doubled quotes
// inside), #date# literals, [bracketed names] and numbers are recognised here, so the translator
// never looks at raw text.

#include <QString>

#include <vector>

namespace Motor::Local {

struct Token {
    enum class Tipo {
        Nome,     // identifier or keyword (texto as written; [x] gives x with entreColchetes)
        Numero,   // 12, 1.5, 1E3
        Texto,    // string literal; texto holds the value without quotes
        Data,     // #...#; texto holds the contents
        Simbolo,  // ( ) , . ; * + - / \ & = <> < > <= >= ^ ! ?
        Fim,
    };
    Tipo tipo = Tipo::Fim;
    QString texto;
    int posicao = 0;  // offset in the statement
    bool entreColchetes = false;

    bool EhSimbolo(const char* s) const;
    // Keyword test, ignoring case; never true for a [bracketed] name.
    bool EhPalavra(const char* palavra) const;
};

// Raises 3075 (or the statement's syntax number) for an unterminated string, date or bracket.
std::vector<Token> Tokenizar(const QString& sql);

}  // namespace Motor::Local
