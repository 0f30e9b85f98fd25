#pragma once
// The dialect's SQL functions and operators, registered on every connection the engine opens.

struct sqlite3;

namespace Motor::Local {

// Registers every function of the dialect (and the helpers the translator emits for its
// operators) on the connection; raises Motor::ErroEngine when a registration fails.
//
// Values: a date is a REAL day number (day 0 = 30 Dec 1899, the time as the fraction), True is -1
// and False 0, text is TEXT, null is NULL.
//
// Operator helpers for the translator: velmo_concat(a, b) for & (null only when both are null),
// velmo_soma(a, b) for +, velmo_divide(a, b) for /, velmo_potencia(a, b) for ^, velmo_mod(a, b)
// for Mod, velmo_divint(a, b) for \; velmo_cadeia(operation, level, ...) for a chain of one of +, &, ^
// of any length, its long argument lists packed by velmo_lista (cadeia.cpp); for Currency operands (Currency
// or whole numbers, one of them Currency) velmo_moeda_soma, velmo_moeda_diferenca and velmo_moeda_produto,
// exact on four decimals, and the aggregates velmo_soma_moeda and velmo_media_moeda for SUM and AVG;
// velmo_like(text, pattern) for Like (-1/0, NULL for a NULL operand), velmo_data(x) for a value written to a
// Date column, velmo_texto_data(x) for a Date value where text is expected, and velmo_compara(a, b), -1/0/1
// (NULL for a NULL operand) as the dialect compares two values: texts ignoring case, a text against a number
// as the number it writes (so FORMAT(d,'Q') <= 2 compares numbers, as the dialect does).
//
// Errors: a function that fails sets the SQLite error text "velmo:<number>:<description>", where
// <number> is the dialect's error number to raise: 3464 type mismatch (text that is no number or
// date), 3421 conversion error (velmo_data), 5 invalid argument, 6 overflow, 11 division by zero,
// 93 invalid LIKE pattern, 94 invalid use of Null (the C... conversions of a null).
void RegistrarFuncoesDialeto(sqlite3* conexao);

}  // namespace Motor::Local
