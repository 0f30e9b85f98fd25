#pragma once
// An arithmetic expression of the Access dialect (a decimal value written as an expression, such
// as "10/4") rewritten so that it means on SQL Server what it means in the dialect.

#include <QString>

namespace Construtores {

// The dialect's "/" always divides in floating point and "^" raises to a power; on the server "/"
// between whole numbers divides as whole numbers and "^" is an exclusive or. An expression that
// uses either is rewritten ("10/4" gives "(CAST(10 AS FLOAT)/4)", "2^3" gives
// "POWER(CAST(2 AS FLOAT),3)"); one without them is returned as it stands, as + - * mean the
// same on both. The dialect's whole-number division "\" and Mod round their operands half to even
// first, which the server has no operator for: such an expression raises Motor::ErroEngine 5, as
// does an expression with "/" or "^" that cannot be read (texts, unknown signs, unbalanced
// parentheses), rather than reaching the server with another meaning.
QString AritmeticaServidor(const QString& expressao);

}  // namespace Construtores
