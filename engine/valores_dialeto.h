#pragma once
// The dialect's values, one home for the local engine, the ODBC path and the layer: numbers read
// from text and written as text, dates as day numbers and as text, the regional settings they
// follow, truth values and Currency.
//
// Nothing here goes through the C library's locale (strtod, printf and friends change with
// LC_NUMERIC, which the programs take from LANG at start-up); the regional settings come from
// QLocale and numbers are read and written with <charconv>.
//
// Two readings of a number from text:
// - the invariant one, with a point, that literals of a statement and VAL use;
// - the regional one, with the locale's decimal and group separators, currency symbol, sign and
//   parentheses, that CDBL, CCUR, CSNG, ISNUMERIC, a text assigned to a number field and the
//   layer's numeric codes use.

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringView>
#include <QVariant>

#include <optional>

namespace Motor::Dialeto {

// ---------------------------------------------------------------------------------------------
// Dates: a day number counts days from day 0 (30 Dec 1899) with the time of day as the fraction;
// before day 0 the fraction still counts forward from midnight (-1.25 is 29 Dec 1899, 06:00).

struct DataCivil {
    QDate data;
    int msecs = 0;  // 0 .. 86,399,999
};

inline QDate DiaZero() {
    return QDate(1899, 12, 30);
}

// The day number of a day and time.
double DiasDeCivil(const DataCivil& data);
// The day and time of a day number; empty outside the years 100 to 9999 or for NaN.
std::optional<DataCivil> CivilDeDias(double dias);
// The same with QDateTime (local wall clock, no time zone shift); an invalid QDateTime when out
// of range.
double DiasDeData(const QDateTime& data);
QDateTime DataDeDias(double dias);
QDateTime DataHoraDeCivil(const DataCivil& civil);

// ---------------------------------------------------------------------------------------------
// What the regional settings say, computed once per locale and thread (functions run per row).

struct DadosLocal {
    QLocale local;
    QChar separadorDecimal;
    QChar separadorMilhar;
    QChar separadorData;  // "/" where the locale writes no numeric short date (the C locale)
    QChar separadorHora;
    enum Ordem { DMA, MDA, AMD } ordem = DMA;  // order of day, month and year in the short date
    QString formatoDataCurta;                  // Qt pattern, numeric, four-digit year
    QString formatoDataLonga;                  // Qt pattern
    QString formatoHoraLonga;                  // Qt pattern, no time zone
    QString meses[12];                         // long names, as the locale writes them
    QString mesesAbreviados[12];               // short names without the trailing point
    QString dias[7];                           // long weekday names, Sunday first
    QString diasAbreviados[7];
    QString am, pm;
    QString simboloMoeda;
    QString moedaPositiva;  // currency pattern with %1 where the number goes
    QString moedaNegativa;
    bool portugues = false;
};

// The data of the given locale (usually QLocale(), the regional settings).
const DadosLocal& Dados(const QLocale& local = QLocale());

// ---------------------------------------------------------------------------------------------
// Numbers.

// The invariant reading: optional blanks, sign, digits with an optional point and fraction, an
// optional exponent (E or D); the whole text must be the number.
std::optional<double> LerNumeroInvariante(QStringView texto);
// The invariant reading of the longest number at the start of an ASCII text (VAL's reading; the
// caller drops the blanks first). Sets *digitos to whether a digit was read.
double LerPrefixoInvariante(const char* inicio, const char* fim, bool* digitos);
// The regional reading (group separators skipped wherever they stand in the whole part,
// currency symbol, sign before or after, parentheses for negative, exponent, &H and &O).
std::optional<double> LerNumeroRegional(QStringView texto, const DadosLocal& dados = Dados());

// The text of a number as the dialect writes it: whole numbers plainly, others with up to 15
// significant digits and the given decimal separator; exponents as E+15, E-05.
QString TextoDeNumero(double numero, QChar separadorDecimal);
inline QString TextoDeNumero(double numero, const DadosLocal& dados) {
    return TextoDeNumero(numero, dados.separadorDecimal);
}

// Rounds half to even, the dialect's rounding of CINT, CLNG, ROUND and CCUR.
double ArredondarBancario(double valor);
// Rounds half to even at `casas` decimals, reading the scaled number with 15 significant digits
// as the dialect's decimal view of a double does (2.675 * 100 is 267.49999999999997, seen as
// 267.5, so ROUND(2.675, 2) is 2.68). Numbers too large to carry the decimals come back as they are.
double ArredondarCasas(double numero, int casas);
// The number as its nearest value with `digitos` significant digits (CSNG shows 7).
double ComDigitos(double numero, int digitos);

// A value of a numeric type (integers of any width, floating point); Bool, dates and text are not.
bool TipoNumerico(const QVariant& valor);
// A value of a date type (QDate, QDateTime, QTime).
bool TipoData(const QVariant& valor);

// ---------------------------------------------------------------------------------------------
// Dates read from text (valores_dialeto_datas.cpp).

// The dialect's reading of a date text, one for CVDATE, CDATE, a text assigned to a Date field
// (local engine and links) and the layer's date values: day, month and year in the regional
// order (the other order of day and month when the first gives no date), the year first when it
// looks like one (ISO year-month-day among them), month names of the locale or English, weekday
// names and "de" skipped, two-digit years 00-29 in this century; an optional time
// h:m[:s[.fff]] with AM/PM. A time alone falls on day 0; day and month alone (or a month name and
// a day) take the current year, anoCorrente's (the system clock's when null).
std::optional<DataCivil> LerDataRegional(QStringView texto, const DadosLocal& dados = Dados(),
                                         int (*anoCorrente)() = nullptr);
// The contents of a #...# literal of a statement: month/day/year first, whatever the region.
std::optional<DataCivil> LerDataLiteral(QStringView texto);
// The invariant text servers send: yyyy-MM-dd, optionally followed by T or a blank and
// HH:mm[:ss[.fff]] (and Z), or that time alone (on day 0); nothing regional.
std::optional<DataCivil> LerDataInvariante(QStringView texto);

// ---------------------------------------------------------------------------------------------
// Dates as text.

// A date where text is expected: the regional short date, the long time after it when it is not
// midnight, the time alone on day 0; seconds rounded.
QString DataComoTexto(const DataCivil& data, const DadosLocal& dados = Dados());
QString DataComoTexto(const QDateTime& data, const DadosLocal& dados = Dados());

// ---------------------------------------------------------------------------------------------
// Truth values: True is -1, False 0.

constexpr int ValorVerdade(bool verdade) {
    return verdade ? -1 : 0;
}
// A text read as a truth value: a number (non-zero is True), True/False, Verdadeiro/Falso;
// empty when it is none of them.
std::optional<bool> TextoComoVerdade(QStringView texto, const DadosLocal& dados = Dados());

// ---------------------------------------------------------------------------------------------
// Currency: a 64-bit integer of ten-thousandths (four decimals), exact for sums, differences and
// products by whole numbers.

// A signed 128-bit integer, for Currency products and running totals beyond 64 bits.
__extension__ typedef __int128 Inteiro128;

class Moeda {
public:
    static constexpr qint64 Escala = 10000;

    constexpr Moeda() = default;
    static constexpr Moeda DeEscalado(qint64 escalado) {
        Moeda m;
        m.escalado_ = escalado;
        return m;
    }
    // The number rounded half to even at the fourth decimal of the decimal it shows with 15
    // significant digits; empty outside the Currency range or for NaN.
    static std::optional<Moeda> DeNumero(double numero);
    // The regional reading of a text, kept exact to the fourth decimal (rounded half to even
    // beyond it); empty when the text is no number or out of range.
    static std::optional<Moeda> DeTexto(QStringView texto, const DadosLocal& dados = Dados());
    // A decimal text with a point ("-12.3456"), as servers send exact numerics.
    static std::optional<Moeda> DeTextoInvariante(QStringView texto);

    constexpr qint64 Escalado() const { return escalado_; }
    double Numero() const { return double(escalado_) / double(Escala); }
    // "-12.3456" with the trailing zeros of the fraction dropped ("12.5", "3").
    QString TextoInvariante() const;

    // Exact arithmetic; empty on overflow. A product of two Currency values and a quotient are
    // rounded half to even at the fourth decimal.
    std::optional<Moeda> Mais(Moeda outra) const;
    std::optional<Moeda> Menos(Moeda outra) const;
    std::optional<Moeda> Vezes(qint64 inteiro) const;
    std::optional<Moeda> Vezes(Moeda outra) const;
    std::optional<Moeda> Dividido(qint64 divisor) const;
    // A sum kept beyond 64 bits (an aggregate's running total) as Currency; empty when it does not fit.
    static std::optional<Moeda> DeSoma(Inteiro128 escalado);

    friend constexpr bool operator==(Moeda a, Moeda b) { return a.escalado_ == b.escalado_; }

private:
    qint64 escalado_ = 0;
};

}  // namespace Motor::Dialeto
