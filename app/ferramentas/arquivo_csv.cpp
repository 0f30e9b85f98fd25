/*
 * Turns values into the fields of ";"-separated text lines and reads them back. Each writer has a
 * matching reader: Campo and Linha build a line that LerLinha splits, Numero pairs with LerNumero,
 * and Data with LerData. A null value is written as an empty text, and an empty text reads back as
 * an invalid QVariant. The functions share no state and may be called in any order.
 */
#include "app/ferramentas/arquivo_csv.h"

#include <QLocale>

#include <algorithm>

namespace ArquivoCSV {

QString Campo(const QString& texto) {
    // One pass over the text: most fields need no quotes, and a journal writes millions of them.
    const auto especial = [](QChar c) {
        return c == QLatin1Char(';') || c == QLatin1Char('"') || c == QLatin1Char('\n') ||
               c == QLatin1Char('\r');
    };
    if (std::none_of(texto.cbegin(), texto.cend(), especial)) return texto;
    // Quotes are doubled before the field is wrapped: a"b;c becomes "a""b;c".
    QString dobrado = texto;
    dobrado.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + dobrado + QLatin1Char('"');
}

QString Linha(const QStringList& campos) {
    QStringList escritos;
    escritos.reserve(campos.size());
    for (const QString& campo : campos) escritos << Campo(campo);
    return escritos.join(QLatin1Char(';'));
}

std::optional<QStringList> LerLinha(const QString& linha) {
    QStringList campos;
    QString atual;
    bool entreAspas = false;
    // A quote opens quoted mode anywhere in a field, not only at its start. Inside it, "" gives
    // one quote and ";" is kept as text, so "a;""b";c reads as a;"b and c.
    for (qsizetype i = 0; i < linha.size(); ++i) {
        const QChar c = linha[i];
        if (entreAspas) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < linha.size() && linha[i + 1] == QLatin1Char('"')) {
                    atual += c;
                    ++i;
                } else {
                    entreAspas = false;
                }
            } else {
                atual += c;
            }
        } else if (c == QLatin1Char('"')) {
            entreAspas = true;
        } else if (c == QLatin1Char(';')) {
            campos << atual;
            atual.clear();
        } else {
            atual += c;
        }
    }
    if (entreAspas) return std::nullopt;
    // The last field is always added, even when empty: "a;" gives two fields.
    campos << atual;
    return campos;
}

QString Numero(const QVariant& valor) {
    if (!valor.isValid() || valor.isNull()) return {};
    bool numero = false;
    const double lido = valor.toDouble(&numero);
    // A value that does not convert to a double is written as its own text.
    if (!numero) return valor.toString();
    // The C locale's shortest exact form, then the comma: the same text whatever the system's
    // regional settings.
    QString texto = QLocale::c().toString(lido, 'g', QLocale::FloatingPointShortest);
    // For example, 0.65 gives "0,65", and 1e20 keeps its exponent as "1e+20".
    texto.replace(QLatin1Char('.'), QLatin1Char(','));
    return texto;
}

QString Data(const QVariant& valor) {
    if (!valor.isValid() || valor.isNull()) return {};
    const QDateTime quando = valor.toDateTime();
    if (!quando.isValid()) return valor.toString();
    if (quando.time() == QTime(0, 0)) return quando.date().toString(QStringLiteral("dd/MM/yyyy"));
    return quando.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

std::optional<QVariant> LerNumero(const QString& texto) {
    const QString limpo = texto.trimmed();
    if (limpo.isEmpty()) return QVariant();
    QString ponto = limpo;
    // "1.234,5" becomes "1.234.5", which the C locale rejects, so it gives nullopt.
    ponto.replace(QLatin1Char(','), QLatin1Char('.'));
    bool numero = false;
    const double lido = QLocale::c().toDouble(ponto, &numero);
    if (!numero) return std::nullopt;
    return QVariant(lido);
}

std::optional<QVariant> LerData(const QString& texto) {
    const QString limpo = texto.trimmed();
    if (limpo.isEmpty()) return QVariant();
    // The full date and time is tried first; a date alone reads as that day at midnight, the form
    // Data writes for midnight.
    QDateTime quando = QDateTime::fromString(limpo, QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    if (!quando.isValid()) {
        const QDate dia = QDate::fromString(limpo, QStringLiteral("dd/MM/yyyy"));
        if (!dia.isValid()) return std::nullopt;
        quando = QDateTime(dia, QTime(0, 0));
    }
    return QVariant(quando);
}

}  // namespace ArquivoCSV
