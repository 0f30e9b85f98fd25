#pragma once
// Dates of the dialect: a date is a day number (day 0 = 30 Dec 1899) with the time of day as the
// fraction, the way the engine stores it. Conversions from text follow the regional settings.

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <optional>

namespace Motor::Local {

double DiasDeData(const QDateTime& data);
QDateTime DataDeDias(double dias);

// A text read as a date the way CVDATE reads it: the locale's day/month order first (then the
// other order when that is impossible), ISO year-month-day, month names, an optional time.
std::optional<QDateTime> TextoParaData(const QString& texto, const QLocale& local = QLocale());

// The contents of a #...# literal of a statement: month/day/year or year-month-day, optional time.
std::optional<QDateTime> LiteralData(const QString& conteudo);

}  // namespace Motor::Local
