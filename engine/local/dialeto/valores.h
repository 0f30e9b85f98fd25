#pragma once
// Conversions between the engine's values (QVariant, as the object model hands them out) and what
// SQLite stores, by the dialect's field type. Used by recordset fields and, through the SQL
// function velmo_gravar, by INSERT and UPDATE statements, so both paths check alike.

#include "engine/local/esquema/catalogo.h"

#include <QVariant>

struct sqlite3;
struct sqlite3_value;

namespace Motor::Local {

// The value to store for a field: converted to the field's type, checked against its size and
// range. Raises 3163 (text too long), 3315 (zero-length not allowed), 3421 (cannot convert),
// 6 (overflow of Byte/Integer/Long). Null stays null (NOT NULL is checked by SQLite: 3314).
// emInstrucao: the value comes from a SQL statement (a mismatch is 3464 and an overflow 3349
// there, 3421 and 6 through a recordset field).
QVariant ValorParaGravar(const DefinicaoCampo& campo, const QVariant& valor, bool emInstrucao = false);

// A stored SQLite value read back as the field's type: Date gives QDateTime, Boolean bool,
// Byte/Integer/Long int, Currency the double of its four decimals, Text QString ...
QVariant ValorLido(int tipo, const QVariant& bruto);

// A value as SQLite holds it: qlonglong, double, QString, QByteArray, or null.
QVariant ValorBruto(sqlite3_value* valor);

// The engine type of a result column with no catalog entry, from its SQLite value.
int TipoDoValorBruto(const QVariant& bruto);

// Registers velmo_gravar(valor, tipo, tamanho, permite_vazio) on the connection; raises when the
// registration fails.
void RegistrarFuncoesMotor(sqlite3* conexao);

}  // namespace Motor::Local
