#pragma once
// Values read the way the ERP runtime's conversions read them (CBool, CInt/CLng, the fixed-point
// number of Con_Valor) and written as its regional and SQL texts.

#include "engine/constantes.h"
#include "engine/erro.h"

#include <QString>
#include <QVariant>

#include <optional>

namespace Edicao {

// True when the value stands for the database null (an empty variant, too).
bool ValorNulo(const QVariant& valor);

// The value's text the usual way for its kind under the regional settings: texts as they are,
// numbers with the regional decimal separator and no group separators, dates in the general form
// (the regional short date with a four-digit year, the time when there is one), Booleans as
// True/False.
QString TextoRegional(const QVariant& valor);

// The value's text for a ready SQL fragment: like TextoRegional, but numbers in plain decimal
// form with a point, so that a number never splits a statement whatever the regional settings.
QString TextoSql(const QVariant& valor);

// The value converted to Boolean as the ERP's CBool does: numbers are true when not zero, texts
// "True"/"False" (also in Portuguese, any case) or numbers. Anything else raises 13.
bool ParaBooleano(const QVariant& valor);

// A text read as a number the dialect's regional way (CDBL's reading: regional decimal and group
// separators). Nothing for a text that is no number.
std::optional<double> LerNumero(const QString& texto);

// A decimal value as the text Con_Valor expects: converted to a fixed-point number with four
// decimal places and written with a decimal comma, without group separators (0.165 gives 0,165;
// 100 gives 100). Texts are read the dialect's regional way (see LerNumero).
// Raises 13 for a text that is no number and 6 outside the fixed-point range.
QString DecimalComVirgula(const QVariant& valor);

// The value as a whole number within [minimo, maximo], as the ERP's CInt/CLng convert it (halves
// to the even number). Raises 94 for null, 13 for a text that is no number, 6 outside the range.
qint64 ParaInteiro(const QVariant& valor, qint64 minimo, qint64 maximo);

// True when the text contains one of "/", "*", "-", "+" (an expression or a signed number, which
// the decimal builder passes on unchanged).
bool TextoDeExpressao(const QString& texto);

}  // namespace Edicao
