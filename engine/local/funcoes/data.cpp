// Date functions of the dialect. Dates arrive as day numbers (or as text CVDATE can read) and
// leave as day numbers.

#include "engine/local/funcoes/comum.h"

#include <QDateTime>

#include <cmath>
#include <cstdlib>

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

// The first day of the week argument: 0 the system's, 1 Sunday .. 7 Saturday; Sunday by default.
int PrimeiroDiaDaSemana(int argc, sqlite3_value** argv, int indice) {
    if (argc <= indice || Nulo(argv[indice])) return 1;
    const long long dia = InteiroDe(argv[indice]);
    if (dia < 0 || dia > 7) ErroArgumento();
    if (dia == 0) return QLocale().firstDayOfWeek() % 7 + 1;
    return int(dia);
}

DataCivil Hoje() {
    return {QDate::currentDate(), 0};
}

QDate InicioDaSemana(const QDate& data, int primeiroDia) {
    return data.addDays(-(DiaDaSemana(data, primeiroDia) - 1));
}

QDate InicioDaPrimeiraSemana(int ano, int primeiroDia, int primeiraSemana) {
    const QDate primeiroJaneiro(ano, 1, 1);
    const QDate inicio = InicioDaSemana(primeiroJaneiro, primeiroDia);
    const int diasNoAno = 8 - DiaDaSemana(primeiroJaneiro, primeiroDia);
    if (primeiraSemana == 2 && diasNoAno < 4) return inicio.addDays(7);
    if (primeiraSemana == 3 && diasNoAno < 7) return inicio.addDays(7);
    return inicio;
}

// The first week of the year argument: 0 the system's (the week of 1 January), 1 to 3.
int PrimeiraSemanaDoAno(int argc, sqlite3_value** argv, int indice) {
    if (argc <= indice || Nulo(argv[indice])) return 1;
    const long long semana = InteiroDe(argv[indice]);
    if (semana < 0 || semana > 3) ErroArgumento();
    return semana == 0 ? 1 : int(semana);
}

// Part of the date and time of a value, or null for null.
template <typename Parte>
void ParteDaData(sqlite3_context* contexto, sqlite3_value* valor, Parte parte) {
    if (Nulo(valor)) return sqlite3_result_null(contexto);
    DataCivil data = CivilDe(valor);
    int segundos = (data.msecs + 500) / 1000;  // shown to the nearest second
    if (segundos >= 86400) {
        segundos = 0;
        data.data = data.data.addDays(1);
    }
    sqlite3_result_int(contexto, parte(data.data, segundos));
}

}  // namespace

int DiaDaSemana(const QDate& data, int primeiroDia) {
    const int domingoUm = data.dayOfWeek() % 7 + 1;  // Qt: Monday 1 .. Sunday 7
    return (domingoUm - primeiroDia + 7) % 7 + 1;
}

int SemanaDoAno(const QDate& data, int primeiroDia, int primeiraSemana) {
    int ano = data.year();
    QDate inicio = InicioDaPrimeiraSemana(ano, primeiroDia, primeiraSemana);
    if (data < inicio)
        inicio = InicioDaPrimeiraSemana(--ano, primeiroDia, primeiraSemana);
    else if (primeiraSemana != 1 && data >= InicioDaPrimeiraSemana(ano + 1, primeiroDia, primeiraSemana))
        return 1;
    return int(inicio.daysTo(data) / 7) + 1;
}

// NOW(): the date and time of the clock, to the second.
void Func_Now(sqlite3_context* contexto, int, sqlite3_value**) {
    const QDateTime agora = QDateTime::currentDateTime();
    ResultadoData(contexto, {agora.date(), agora.time().msecsSinceStartOfDay() / 1000 * 1000});
}

void Func_Date(sqlite3_context* contexto, int, sqlite3_value**) {
    ResultadoData(contexto, Hoje());
}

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
            resultado = (b.data.year() * 4LL + (b.data.month() - 1) / 3) -
                        (a.data.year() * 4LL + (a.data.month() - 1) / 3);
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
            const long long divisor = intervalo == Intervalo::Hora     ? 3600
                                      : intervalo == Intervalo::Minuto ? 60
                                                                       : 1;
            const auto piso = [&](long long s) {
                return s >= 0 ? s / divisor : -((-s + divisor - 1) / divisor);
            };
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
    // no count this large lands inside the years 100 to 9999, whatever the interval
    if (std::fabs(numero) > 1e7 && intervalo != Intervalo::Hora && intervalo != Intervalo::Minuto &&
        intervalo != Intervalo::Segundo)
        ErroArgumento();
    if (std::fabs(numero) > 1e12) ErroArgumento();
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
            const long long segundos = n * (intervalo == Intervalo::Hora     ? 3600
                                            : intervalo == Intervalo::Minuto ? 60
                                                                             : 1);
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

// TIME(): the time of the clock, to the second, as a fraction of day 0.
void Func_Time(sqlite3_context* contexto, int, sqlite3_value**) {
    ResultadoData(contexto, {DiaZero(), QTime::currentTime().msecsSinceStartOfDay() / 1000 * 1000});
}

void Func_Hour(sqlite3_context* contexto, int, sqlite3_value** argv) {
    ParteDaData(contexto, argv[0], [](const QDate&, int s) { return s / 3600; });
}

void Func_Minute(sqlite3_context* contexto, int, sqlite3_value** argv) {
    ParteDaData(contexto, argv[0], [](const QDate&, int s) { return s / 60 % 60; });
}

void Func_Second(sqlite3_context* contexto, int, sqlite3_value** argv) {
    ParteDaData(contexto, argv[0], [](const QDate&, int s) { return s % 60; });
}

// WEEKDAY(date [, first day of week]): 1..7, Sunday first unless told otherwise.
void Func_Weekday(sqlite3_context* contexto, int argc, sqlite3_value** argv) {
    const int primeiroDia = PrimeiroDiaDaSemana(argc, argv, 1);
    ParteDaData(contexto, argv[0], [&](const QDate& d, int) { return DiaDaSemana(d, primeiroDia); });
}

// DATEPART(interval, date [, first day of week [, first week of year]]).
void Func_DatePart(sqlite3_context* contexto, int argc, sqlite3_value** argv) {
    const Intervalo intervalo = IntervaloDe(argv[0]);
    const int primeiroDia = PrimeiroDiaDaSemana(argc, argv, 2);
    const int primeiraSemana = PrimeiraSemanaDoAno(argc, argv, 3);
    ParteDaData(contexto, argv[1], [&](const QDate& d, int s) {
        switch (intervalo) {
            case Intervalo::Ano:
                return d.year();
            case Intervalo::Trimestre:
                return (d.month() - 1) / 3 + 1;
            case Intervalo::Mes:
                return d.month();
            case Intervalo::DiaDoAno:
                return d.dayOfYear();
            case Intervalo::Dia:
                return d.day();
            case Intervalo::DiaDaSemana:
                return DiaDaSemana(d, primeiroDia);
            case Intervalo::Semana:
                return SemanaDoAno(d, primeiroDia, primeiraSemana);
            case Intervalo::Hora:
                return s / 3600;
            case Intervalo::Minuto:
                return s / 60 % 60;
            case Intervalo::Segundo:
                return s % 60;
        }
        return 0;
    });
}

// DATESERIAL(year, month, day): months and days past their range carry over (month 13 is January
// of the next year, day 0 the last day of the month before); years 0-29 are 2000-2029, 30-99 are
// 1930-1999.
void Func_DateSerial(sqlite3_context* contexto, int, sqlite3_value** argv) {
    if (Nulo(argv[0]) || Nulo(argv[1]) || Nulo(argv[2])) return sqlite3_result_null(contexto);
    long long ano = InteiroDe(argv[0]);
    const long long mes = InteiroDe(argv[1]), dia = InteiroDe(argv[2]);
    if (ano >= 0 && ano <= 29)
        ano += 2000;
    else if (ano >= 30 && ano <= 99)
        ano += 1900;
    if (std::llabs(ano) > 100000 || std::llabs(mes) > 1200000 || std::llabs(dia) > 100000000) ErroArgumento();
    const long long meses = ano * 12 + (mes - 1);
    const long long anoFinal = meses >= 0 ? meses / 12 : -((-meses + 11) / 12);
    const int mesFinal = int(meses - anoFinal * 12) + 1;
    const QDate primeiro(int(anoFinal), mesFinal, 1);
    if (!primeiro.isValid()) ErroArgumento();
    const QDate data = primeiro.addDays(dia - 1);
    if (!data.isValid() || data.year() < 100 || data.year() > 9999) ErroArgumento();
    ResultadoData(contexto, {data, 0});
}

// TIMESERIAL(hour, minute, second): the time as a fraction of a day, carrying past 24 hours.
void Func_TimeSerial(sqlite3_context* contexto, int, sqlite3_value** argv) {
    if (Nulo(argv[0]) || Nulo(argv[1]) || Nulo(argv[2])) return sqlite3_result_null(contexto);
    const long long segundos = InteiroDe(argv[0]) * 3600 + InteiroDe(argv[1]) * 60 + InteiroDe(argv[2]);
    if (std::llabs(segundos) > 86400LL * 3000000) ErroArgumento();
    const long long dias = segundos >= 0 ? segundos / 86400 : -((-segundos + 86399) / 86400);
    ResultadoData(contexto, {DiaZero().addDays(dias), int((segundos - dias * 86400) * 1000)});
}

// TIMEVALUE(x): the time of day of a date or of a text CVDATE can read.
void Func_TimeValue(sqlite3_context* contexto, int, sqlite3_value** argv) {
    if (Nulo(argv[0])) return sqlite3_result_null(contexto);
    ResultadoData(contexto, {DiaZero(), CivilDe(argv[0]).msecs});
}

}  // namespace Motor::Local
