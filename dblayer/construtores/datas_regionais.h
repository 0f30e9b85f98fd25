#pragma once
// Dates under the regional settings, as the dialect builders write them: the separators and the
// order of the short date, a text read as a date the way the ERP runtime reads it, a value written
// with a date pattern.
//
// The regional settings are the default QLocale (the system's, or the one a test sets).

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>

namespace Construtores {

// Order of day, month and year in the regional short date.
enum class OrdemData { DiaMesAno, MesDiaAno, AnoMesDia };

QString SeparadorData();
QString SeparadorHora();
OrdemData OrdemDataRegional();
// "DD/MM/YYYY" with day, month and year in the regional order ("MM/DD/YYYY", "YYYY/MM/DD").
QString PadraoDataRegional();

// A text read as a date and time under the regional settings, as the dialect reads it
// (Motor::Dialeto::LerDataRegional): day, month and year in the regional order (the other order
// of day and month when the first is impossible), year first when it looks like one; an optional
// time (hours:minutes[:seconds], with AM/PM). A time alone falls on day 0 (30 Dec 1899); day and
// month alone take the year of the platform's clock.
std::optional<QDateTime> LerData(const QString& texto);

// A value as a date: dates as they are, numbers as day numbers (day 0 = 30 Dec 1899, the fraction
// the time), texts read by LerData, or by their number when they are one. Nothing for null and for
// anything else.
std::optional<QDateTime> ValorComoData(const QVariant& valor);

// The value written with a date pattern of DD, MM (minutes right after HH), YYYY, HH, SS, where
// "/" and ":" stand for the regional date and time separators and anything else is copied.
// The empty pattern writes the general form: the date in the regional order with a four-digit
// year, and the time (24 hours) when there is one; a time alone when the day is day 0.
// A value that is not a date is written as its own text.
QString FormatarData(const QVariant& valor, const QString& padrao);

}  // namespace Construtores
