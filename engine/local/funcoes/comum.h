#pragma once
// Private to the dialect's SQL functions: the value conversions they share (text, numbers and
// dates under the regional settings), the error they raise, and the functions the registration
// table lists.

#include "engine/valores_dialeto.h"

#include <QDate>
#include <QLocale>
#include <QString>
#include <QStringView>

#include <sqlite3.h>

#include <optional>
#include <string>

namespace Motor::Local {

// ---------------------------------------------------------------------------------------------
// Dates as the engine sees them (a calendar day and the milliseconds since its midnight) and the
// regional settings: the dialect's values unit.

using Dialeto::CivilDeDias;
using Dialeto::DataCivil;
using Dialeto::DiasDeCivil;
using Dialeto::DiaZero;

// A text read as CVDATE reads it (see datas.h); empty when the text is no date.
std::optional<DataCivil> TextoParaCivil(QStringView texto, const QLocale& local);
// The text of a #...# literal: month/day/year first, whatever the regional settings.
std::optional<DataCivil> LiteralParaCivil(QStringView texto);

// Day of the week 1..7 counted from primeiroDia (1 Sunday .. 7 Saturday).
int DiaDaSemana(const QDate& data, int primeiroDia);
// Week of the year: primeiraSemana 1 the week of 1 January, 2 the first week with four days of the
// year, 3 the first full week.
int SemanaDoAno(const QDate& data, int primeiroDia, int primeiraSemana);

using Dialeto::Dados;
using Dialeto::DadosLocal;

// ---------------------------------------------------------------------------------------------
// Errors raised inside a function; the registration wrapper turns them into sqlite3_result_error
// with the text "velmo:<number>:<description>" (see funcoes.h).

struct ErroFuncao {
    long numero;
    QString descricao;
};

[[noreturn]] void ErroTipo();               // 3464, data type mismatch
[[noreturn]] void ErroArgumento();          // 5, invalid procedure call or argument
[[noreturn]] void ErroEstouro();            // 6, overflow
[[noreturn]] void ErroDivisaoPorZero();     // 11, division by zero
[[noreturn]] void ErroUsoInvalidoDeNull();  // 94, invalid use of Null

// ---------------------------------------------------------------------------------------------
// Reading arguments.

inline bool Nulo(sqlite3_value* valor) {
    return sqlite3_value_type(valor) == SQLITE_NULL;
}
inline bool Numerico(sqlite3_value* valor) {
    const int tipo = sqlite3_value_type(valor);
    return tipo == SQLITE_INTEGER || tipo == SQLITE_FLOAT;
}

// The text of a value as the dialect writes it: numbers under the regional settings.
QString TextoDe(sqlite3_value* valor);
using Dialeto::TextoDeNumero;
QString TextoDeValorNumerico(sqlite3_value* valor, const DadosLocal& dados);

// A text read as a number under the regional settings (group separators, currency symbol,
// sign, parentheses, exponent, &H and &O); empty when it is not one.
using Dialeto::LerNumeroRegional;
// A number from a value: numbers as they are, text converted, anything else a type mismatch.
double NumeroDe(sqlite3_value* valor);
// A date (day number) from a value: numbers as day numbers, text as CVDATE reads it.
double DiasDe(sqlite3_value* valor);
// The day and time of a value (as DiasDe); a type mismatch outside the date range.
DataCivil CivilDe(sqlite3_value* valor);
// Currency from a value as CCUR reads it: four decimals, rounded half to even (a text the regional
// way, exact); a type mismatch for a text that is no number, an overflow outside the range.
Dialeto::Moeda MoedaDe(sqlite3_value* valor);
// A whole number from a value, rounded half to even as the dialect rounds.
long long InteiroDe(sqlite3_value* valor);

using Dialeto::ArredondarBancario;

// ---------------------------------------------------------------------------------------------
// Writing results.

void ResultadoTexto(sqlite3_context* contexto, const QString& texto);
// Refuses (3163) a result of more bytes than the connection's length limit, before a function
// builds it: a statement must not take hundreds of megabytes to fail at the end.
void ExigirTamanho(sqlite3_context* contexto, unsigned long long bytes);
// A day number, or a type mismatch when out of range.
void ResultadoData(sqlite3_context* contexto, const DataCivil& data);
inline void ResultadoBooleano(sqlite3_context* contexto, bool valor) {
    sqlite3_result_int(contexto, Dialeto::ValorVerdade(valor));
}

// ---------------------------------------------------------------------------------------------
// Values copied out of SQLite, for the operators that also run as a chain (velmo_cadeia: one
// call for a + b + c ..., left to right): the running result of a chain is no sqlite3_value.

struct Valor {
    int tipo = SQLITE_NULL;  // SQLITE_NULL, SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT or SQLITE_BLOB
    long long inteiro = 0;
    double real = 0;
    std::string bytes;  // TEXT (UTF-8) and BLOB
};
Valor LerValor(sqlite3_value* valor);
void ResultadoValor(sqlite3_context* contexto, const Valor& valor);
// NumeroDe and MoedaDe of a copied value.
double NumeroDe(const Valor& valor);
Dialeto::Moeda MoedaDe(const Valor& valor);
// The steps of the operators: + (numbers add, two texts join), + of Currency values (exact), ^.
Valor Somar(const Valor& a, const Valor& b);
Valor SomarMoeda(const Valor& a, const Valor& b);
Valor Elevar(const Valor& a, const Valor& b);

// ---------------------------------------------------------------------------------------------
// FORMAT's engine, shared by FORMAT and the conversions that use a named format.

// Formats a value with a pattern (named or custom) as the dialect's FORMAT does; an empty pattern
// gives the general form.
// primeiroDia: first day of the week, 1 Sunday .. 7 Saturday; primeiraSemana: 1 the week of
// 1 January, 2 the first week with four days, 3 the first full week.
QString Formatar(sqlite3_value* valor, QStringView padrao, const DadosLocal& dados, int primeiroDia = 1,
                 int primeiraSemana = 1);
QString FormatarData(const DataCivil& data, QStringView padrao, const DadosLocal& dados, int primeiroDia = 1,
                     int primeiraSemana = 1);
QString FormatarNumero(double numero, QStringView padrao, const DadosLocal& dados);
// The general date form: short date, long time, or both.
using Dialeto::DataComoTexto;

// ---------------------------------------------------------------------------------------------
// The functions (one signature, as SQLite calls them).

#define VELMO_FUNCAO(nome) void nome(sqlite3_context* contexto, int argc, sqlite3_value** argv)

// text
VELMO_FUNCAO(Func_Left);
VELMO_FUNCAO(Func_Right);
VELMO_FUNCAO(Func_Mid);
VELMO_FUNCAO(Func_Len);
VELMO_FUNCAO(Func_InStr);
VELMO_FUNCAO(Func_Trim);
VELMO_FUNCAO(Func_LTrim);
VELMO_FUNCAO(Func_RTrim);
VELMO_FUNCAO(Func_UCase);
VELMO_FUNCAO(Func_LCase);
VELMO_FUNCAO(Func_Replace);
VELMO_FUNCAO(Func_Space);
VELMO_FUNCAO(Func_Chr);
VELMO_FUNCAO(Func_Asc);
VELMO_FUNCAO(Func_Concat);
VELMO_FUNCAO(Func_Cadeia);
VELMO_FUNCAO(Func_Lista);
VELMO_FUNCAO(Func_Like);
// dates
VELMO_FUNCAO(Func_Now);
VELMO_FUNCAO(Func_Date);
VELMO_FUNCAO(Func_Year);
VELMO_FUNCAO(Func_Month);
VELMO_FUNCAO(Func_Day);
VELMO_FUNCAO(Func_DateDiff);
VELMO_FUNCAO(Func_DateAdd);
VELMO_FUNCAO(Func_DateValue);
VELMO_FUNCAO(Func_IsDate);
VELMO_FUNCAO(Func_Time);
VELMO_FUNCAO(Func_Hour);
VELMO_FUNCAO(Func_Minute);
VELMO_FUNCAO(Func_Second);
VELMO_FUNCAO(Func_Weekday);
VELMO_FUNCAO(Func_DatePart);
VELMO_FUNCAO(Func_DateSerial);
VELMO_FUNCAO(Func_TimeSerial);
VELMO_FUNCAO(Func_TimeValue);
// numbers
VELMO_FUNCAO(Func_Int);
VELMO_FUNCAO(Func_Abs);
VELMO_FUNCAO(Func_Round);
VELMO_FUNCAO(Func_Val);
VELMO_FUNCAO(Func_Soma);
VELMO_FUNCAO(Func_Mod);
VELMO_FUNCAO(Func_Divide);
VELMO_FUNCAO(Func_Potencia);
VELMO_FUNCAO(Func_DivInt);
VELMO_FUNCAO(Func_IsNumeric);
VELMO_FUNCAO(Func_Fix);
VELMO_FUNCAO(Func_Sgn);
// Currency arithmetic (moeda.cpp)
VELMO_FUNCAO(Func_MoedaSoma);
VELMO_FUNCAO(Func_MoedaDiferenca);
VELMO_FUNCAO(Func_MoedaProduto);
VELMO_FUNCAO(Func_SomaMoedaPasso);
void Func_SomaMoedaFinal(sqlite3_context* contexto);
void Func_MediaMoedaFinal(sqlite3_context* contexto);
// conversions and logic
VELMO_FUNCAO(Func_CDbl);
VELMO_FUNCAO(Func_CLng);
VELMO_FUNCAO(Func_CInt);
VELMO_FUNCAO(Func_CStr);
VELMO_FUNCAO(Func_CCur);
VELMO_FUNCAO(Func_CSng);
VELMO_FUNCAO(Func_CBool);
VELMO_FUNCAO(Func_CByte);
VELMO_FUNCAO(Func_CVDate);
VELMO_FUNCAO(Func_CDate);
VELMO_FUNCAO(Func_Str);
VELMO_FUNCAO(Func_Nz);
VELMO_FUNCAO(Func_IsNull);
VELMO_FUNCAO(Func_IIf);
VELMO_FUNCAO(Func_Choose);
VELMO_FUNCAO(Func_Data);
VELMO_FUNCAO(Func_TextoData);
VELMO_FUNCAO(Func_Compara);
// FORMAT
VELMO_FUNCAO(Func_Format);

#undef VELMO_FUNCAO

}  // namespace Motor::Local
