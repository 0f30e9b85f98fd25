#pragma once
// Dates of the dialect read from text (the day numbers themselves live in the dialect's values
// unit). Conversions from text follow the regional settings.

#include "engine/valores_dialeto.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <optional>

namespace Motor::Local {

using Dialeto::DataDeDias;
using Dialeto::DiasDeData;

// A text read as a date the way CVDATE reads it: the locale's day/month order first (then the
// other order when that is impossible), ISO year-month-day, month names, an optional time.
std::optional<QDateTime> TextoParaData(const QString& texto, const QLocale& local = QLocale());

// The contents of a #...# literal of a statement: month/day/year or year-month-day, optional time.
std::optional<QDateTime> LiteralData(const QString& conteudo);

}  // namespace Motor::Local
