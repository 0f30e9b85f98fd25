// Date functions of the dialect. Dates arrive as day numbers (or as text CVDATE can read) and
// leave as day numbers.

#include "dblayer/engine/local/funcoes_comum.h"

#include <QDateTime>

#include <cmath>

namespace Motor::Local {

namespace {

constexpr qint64 MsecsPorDia = 86'400'000;

// Intervals of DATEDIFF and DATEADD.
enum class Intervalo { Ano, Trimestre, Mes, DiaDoAno, Dia, DiaDaSemana, Semana, Hora, Minuto, Segundo };

Intervalo IntervaloDe(sqlite3_value* valor) {
    if (Nulo(valor)) ErroUsoInvalidoDeNull();
    const QString texto = TextoDe(valor).trimmed().toLower();
    if (texto == QLatin1String("yyyy")) return Intervalo::Ano;
    if (texto == QLatin1String("q")) return Intervalo::Trimestre;
    if (texto == QLatin1String("m")) return Intervalo::Mes;
    if (texto == QLatin1String("y")) return Intervalo::DiaDoAno;
    if (texto == QLatin1String("d")) return Intervalo::Dia;
    if (texto == QLatin1String("w")) return Intervalo::DiaDaSemana;
    if (texto == QLatin1String("ww")) return Intervalo::Semana;
    if (texto == QLatin1String("h")) return Intervalo::Hora;
    if (texto == QLatin1String("n")) return Intervalo::Minuto;
    if (texto == QLatin1String("s")) return Intervalo::Segundo;
    ErroArgumento();
}

// Seconds on one line through every day, for the time intervals.
long long SegundosLineares(const DataCivil& data) {
    return DiaZero().daysTo(data.data) * 86'400LL + data.msecs / 1000;
}

// Day of the week 1..7 counted from the first day of the week (1 Sunday .. 7 Saturday).
int DiaDaSemana(const QDate& data, int primeiroDia) {
    const int domingoUm = data.dayOfWeek() % 7 + 1;  // Qt: Monday 1 .. Sunday 7
    return (domingoUm - primeiroDia + 7) % 7 + 1;
}

// The first day of the week argument: 0 the system's, 1 Sunday .. 7 Saturday; Sunday by default.
int PrimeiroDiaDaSemana(int argc, sqlite3_value** argv, int indice) {
    if (argc <= indice || Nulo(argv[indice])) return 1;
    const long long dia = InteiroDe(argv[indice]);
    if (dia < 0 || dia > 7) ErroArgumento();
    if (dia == 0) return QLocale().firstDayOfWeek() % 7 + 1;
    return int(dia);
}

DataCivil Hoje() { return {QDate::currentDate(), 0}; }

}  // namespace

// NOW(): the date and time of the clock, to the second.
void Func_Now(sqlite3_context* contexto, int, sqlite3_value**) {
    const QDateTime agora = QDateTime::currentDateTime();
    ResultadoData(contexto, {agora.date(), agora.time().msecsSinceStartOfDay() / 1000 * 1000});
}

void Func_Date(sqlite3_context* contexto, int, sqlite3_value**) { ResultadoData(contexto, Hoje()); }

void Func_Year(sqlite3_context* contexto, int, sqlite3_value** argv) {
    if (Nulo(argv[0])) return sqlite3_result_null(contexto);
    sqlite3_result_int(contexto, CivilDe(argv[0]).data.year());
}

void Func_Month(sqlite3_context* contexto, int, sqlite3_value** argv) {
    if (Nulo(argv[0])) return sqlite3_result_null(contexto);
    sqlite3_result_int(contexto, CivilDe(argv[0]).data.month());
}

void Func_Day(sqlite3_context* contexto, int, sqlite3_value** argv) {
    if (Nulo(argv[0])) return sqlite3_result_null(contexto);
    sqlite3_result_int(contexto, CivilDe(argv[0]).data.day());
}

// DATEDIFF(interval, d1, d2 [, first day of week [, first week of year]]): how many interval
// boundaries lie between d1 and d2 (months count calendar months, not 30-day spans); negative
// when d2 comes first.
void Func_DateDiff(sqlite3_context* contexto, int argc, sqlite3_value** argv) {
    const Intervalo intervalo = IntervaloDe(argv[0]);
    if (Nulo(argv[1]) || Nulo(argv[2])) return sqlite3_result_null(contexto);
    const DataCivil a = CivilDe(argv[1]), b = CivilDe(argv[2]);
    const int primeiroDia = PrimeiroDiaDaSemana(argc, argv, 3);
    if (argc > 4 && !Nulo(argv[4])) {
        const long long primeiraSemana = InteiroDe(argv[4]);
        if (primeiraSemana < 0 || primeiraSemana > 3) ErroArgumento();
    }
    long long resultado = 0;
    const long long dias = a.data.daysTo(b.data);
    switch (intervalo) {
        case Intervalo::Ano:
            resultado = b.data.year() - a.data.year();
            break;
        case Intervalo::Trimestre:
            resultado = (b.data.year() * 4LL + (b.data.month() - 1) / 3) - (a.data.year() * 4LL + (a.data.month() - 1) / 3);
            break;
        case Intervalo::Mes:
            resultado = (b.data.year() * 12LL + b.data.month()) - (a.data.year() * 12LL + a.data.month());
            break;
        case Intervalo::DiaDoAno:
        case Intervalo::Dia:
            resultado = dias;
            break;
        case Intervalo::DiaDaSemana:
            resultado = dias / 7;  // whole weeks, truncated
            break;
        case Intervalo::Semana: {
            // first days of the week crossed: d2's counts, d1's does not
            const QDate inicioA = a.data.addDays(-(DiaDaSemana(a.data, primeiroDia) - 1));
            const QDate inicioB = b.data.addDays(-(DiaDaSemana(b.data, primeiroDia) - 1));
            resultado = inicioA.daysTo(inicioB) / 7;
            break;
        }
        case Intervalo::Hora:
        case Intervalo::Minuto:
        case Intervalo::Segundo: {
            const long long divisor =
                intervalo == Intervalo::Hora ? 3600 : intervalo == Intervalo::Minuto ? 60 : 1;
            const auto piso = [&](long long s) { return s >= 0 ? s / divisor : -((-s + divisor - 1) / divisor); };
            resultado = piso(SegundosLineares(b)) - piso(SegundosLineares(a));
            break;
        }
    }
    sqlite3_result_int64(contexto, resultado);
}

// DATEADD(interval, number, date): the date moved by number intervals (number truncated to a whole
// number); adding months keeps the day unless the month is shorter (31 Jan + 1 month = 28/29 Feb).
void Func_DateAdd(sqlite3_context* contexto, int, sqlite3_value** argv) {
    const Intervalo intervalo = IntervaloDe(argv[0]);
    if (Nulo(argv[1]) || Nulo(argv[2])) return sqlite3_result_null(contexto);
    const double numero = std::trunc(NumeroDe(argv[1]));
    if (std::fabs(numero) > 1e9) ErroArgumento();
    const long long n = static_cast<long long>(numero);
    DataCivil data = CivilDe(argv[2]);
    switch (intervalo) {
        case Intervalo::Ano:
            data.data = data.data.addYears(int(n));
            break;
        case Intervalo::Trimestre:
            data.data = data.data.addMonths(int(n * 3));
            break;
        case Intervalo::Mes:
            data.data = data.data.addMonths(int(n));
            break;
        case Intervalo::DiaDoAno:
        case Intervalo::Dia:
        case Intervalo::DiaDaSemana:
            data.data = data.data.addDays(n);
            break;
        case Intervalo::Semana:
            data.data = data.data.addDays(n * 7);
            break;
        case Intervalo::Hora:
        case Intervalo::Minuto:
        case Intervalo::Segundo: {
            const long long segundos =
                n * (intervalo == Intervalo::Hora ? 3600 : intervalo == Intervalo::Minuto ? 60 : 1);
            long long total = DiaZero().daysTo(data.data) * MsecsPorDia + data.msecs + segundos * 1000;
            long long dias = total >= 0 ? total / MsecsPorDia : -((-total + MsecsPorDia - 1) / MsecsPorDia);
            data.data = DiaZero().addDays(dias);
            data.msecs = int(total - dias * MsecsPorDia);
            break;
        }
    }
    if (!data.data.isValid() || data.data.year() < 100 || data.data.year() > 9999) ErroArgumento();
    ResultadoData(contexto, data);
}

// DATEVALUE(x): the date part of a date or of a text CVDATE can read.
void Func_DateValue(sqlite3_context* contexto, int, sqlite3_value** argv) {
    if (Nulo(argv[0])) return sqlite3_result_null(contexto);
    ResultadoData(contexto, {CivilDe(argv[0]).data, 0});
}

// ISDATE(x): True for a text CVDATE can read and for a day number within the dialect's dates
// (the engine keeps dates as numbers, so a Date column's value must count as a date).
void Func_IsDate(sqlite3_context* contexto, int, sqlite3_value** argv) {
    switch (sqlite3_value_type(argv[0])) {
        case SQLITE_INTEGER:
        case SQLITE_FLOAT:
            return ResultadoBooleano(contexto, CivilDeDias(sqlite3_value_double(argv[0])).has_value());
        case SQLITE_TEXT:
            return ResultadoBooleano(contexto, TextoParaCivil(TextoDe(argv[0]), QLocale()).has_value());
        default:
            return ResultadoBooleano(contexto, false);
    }
}

}  // namespace Motor::Local
