#pragma once
// Text files a Brazilian spreadsheet opens as they are: UTF-8 with a byte-order mark, ";" between
// fields, a decimal comma, dates as day/month/year, CRLF line ends. Used by the product export and
// by the journals of the update runs, which the undo reads back, so every value written here reads
// back to the same value.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace ArquivoCSV {

inline constexpr char kBOM[] = "\xEF\xBB\xBF";

// One field: quoted when it holds ";", a quote or a line break (quotes inside doubled).
QString Campo(const QString& texto);
// Fields joined by ";", without the line end.
QString Linha(const QStringList& campos);
// The fields of one line; nullopt when a quoted field is not closed on the line.
std::optional<QStringList> LerLinha(const QString& linha);

// A number with a decimal comma and every digit it needs to read back the same; a null is empty.
QString Numero(const QVariant& valor);
// A date as dd/MM/yyyy, with " HH:mm:ss" when it has a time of day; a null is empty.
QString Data(const QVariant& valor);
// The reverse readings: nullopt for a text that is not a number or date; an empty text is a null
// value (an invalid QVariant).
std::optional<QVariant> LerNumero(const QString& texto);
std::optional<QVariant> LerData(const QString& texto);

}  // namespace ArquivoCSV
