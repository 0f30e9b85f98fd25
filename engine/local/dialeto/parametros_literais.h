#pragma once
// A statement's literals as parameters. Statements that differ only in their literals share one
// translation and one prepared statement: the translator writes ?N where a literal stands and
// records where the value of ?N comes from (ParametroLiteral); each run binds its own literals.
// Where a translation depends on more than the kind of a literal (a TOP count, an ORDER BY
// position, whether a LIKE pattern has a fixed start, whether a number is whole) the translator records that
// too (DependenciaLiteral), and a cached translation serves only statements whose literals agree.

#include "engine/local/dialeto/tokenizador.h"

#include <QString>
#include <QVariant>

#include <vector>

namespace Motor::Local {

// How a parameter's value comes from its literal.
enum class ConversaoLiteral : unsigned char {
    Texto,             // the text
    Numero,            // an integer, or a double for 1.5 and 1E3, as SQLite reads the literal
    Data,              // #...#: the day number; 3075 for a date that is none
    InicioFaixaIgual,  // the range of LEFT(col, n) = 'text' (faixa_prefixo.h)
    FimFaixaIgual,
    InicioFaixaLike,  // the range of col LIKE 'text*'
    FimFaixaLike,
};

struct ParametroLiteral {
    size_t token;  // the literal's position in the statement's tokens
    ConversaoLiteral conversao;
    bool operator==(const ParametroLiteral&) const = default;
};

struct DependenciaLiteral {
    enum class Tipo : unsigned char {
        Valor,         // the value itself is in the SQL
        PrefixoIgual,  // whether LEFT(col, n) = 'text' has a range
        PrefixoLike,   // whether the LIKE pattern has a range
        Inteiro,       // whether a number is whole (Currency arithmetic with it stays exact)
    };
    size_t token;
    Tipo tipo;
    QString assinatura;  // what the translation saw (Assinatura)
    bool operator==(const DependenciaLiteral&) const = default;
};

QString Assinatura(DependenciaLiteral::Tipo tipo, const Token& literal);
// A number literal that is bound as a whole number (a 64-bit integer).
bool NumeroInteiro(const QString& texto);

// The shape of a statement: its tokens with each literal replaced by its kind. Two statements of
// one shape differ only in the values of their literals.
QString ChaveDaForma(const std::vector<Token>& tokens);

// A number that SQLite reads as an integer too large for 64 bits (it becomes a double, or the
// smallest integer after a minus): kept in the SQL text, as its own kind of literal.
bool NumeroForaDeFaixa(const QString& texto);

// The values to bind, ?1 first.
std::vector<QVariant> ValoresDosParametros(const std::vector<ParametroLiteral>& parametros,
                                           const std::vector<Token>& tokens);

}  // namespace Motor::Local
