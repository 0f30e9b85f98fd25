#pragma once
// The kind of a value and its text as it is spliced into SQL.

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>

namespace Construtores {

// The text of a value as it is spliced into SQL: texts as they are, numbers in plain decimal form
// with a point, Booleans as True/False.
QString TextoDoValor(const QVariant& valor);

bool ValorNumerico(const QVariant& valor);
bool ValorData(const QVariant& valor);

}  // namespace Construtores
