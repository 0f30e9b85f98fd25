#pragma once
// Helpers shared by the query, command, editing, counter and record-copy routines of the layer:
// the ERP runtime's errors the layer raises itself, trimming as the ERP does it, and reading values
// the way the ERP's conversions did (text, Boolean, fixed-point number).

#include "engine/constantes.h"
#include "engine/erro.h"

#include <QString>
#include <QVariant>

#include <optional>

namespace Edicao {

// Numbers of the ERP runtime's own errors, raised as Motor::ErroEngine like every failure.
inline constexpr long ErroArgumentoInvalido = Motor::Erro::ArgumentoInvalido;
inline constexpr long ErroEstouro = Motor::Erro::EstouroNumerico;
inline constexpr long ErroSubscrito = Motor::Erro::Subscrito;
inline constexpr long ErroTiposIncompativeis = Motor::Erro::TiposIncompativeis;
inline constexpr long ErroObjetoNaoDefinido = Motor::Erro::ObjetoNaoDefinido;
inline constexpr long ErroUsoInvalidoNull = Motor::Erro::UsoInvalidoNull;
inline constexpr long ErroArgumentoInvalidoMotor = Motor::Erro::ArgumentoInvalidoMotor;

// The error with its number and its Portuguese description (the one catalogue, Motor::DescricaoErro).
Motor::ErroEngine ErroExecucao(long numero);

// Removes leading and trailing blanks (spaces only, as the ERP's Trim does).
QString Aparar(const QString& texto);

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

// Apostrophes doubled, for a value spliced between apostrophes.
QString DobrarApostrofos(const QString& texto);

}  // namespace Edicao
