/*
 * Turns values into text and writes lines for the velmo-sql commands. EscreverLinha writes UTF-8
 * plus a newline to standard output without flushing, and leaves flushing to its callers.
 * FormatarValor chooses a text form by the value's type and sends text through EscaparTexto, so
 * one value stays on one output line.
 */
#include "tools/velmo-sql/comandos.h"

#include <QDateTime>

#include <charconv>
#include <cstdio>

namespace VelmoSql {

void EscreverLinha(const QString& linha) {
    const QByteArray bytes = linha.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
}

QString EscaparTexto(const QString& texto) {
    QString saida;
    saida.reserve(texto.size());
    for (const QChar c : texto) {
        // The backslash itself is doubled, so data holding a real backslash followed by t prints
        // as \\t and is not read as a tab.
        switch (c.unicode()) {
            case '\\':
                saida += QStringLiteral("\\\\");
                break;
            case '\t':
                saida += QStringLiteral("\\t");
                break;
            case '\n':
                saida += QStringLiteral("\\n");
                break;
            case '\r':
                saida += QStringLiteral("\\r");
                break;
            default:
                saida += c;
        }
    }
    return saida;
}

QString FormatarValor(const QVariant& valor) {
    if (!valor.isValid() || valor.isNull()) return QStringLiteral("\\N");
    switch (valor.typeId()) {
        case QMetaType::Bool:
            return valor.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        case QMetaType::QDateTime: {
            const QDateTime data = valor.toDateTime();
            // A date-time at exactly midnight prints as the date alone, so dates held as
            // date-times lose no text.
            if (data.time() == QTime(0, 0)) return data.toString(QStringLiteral("yyyy-MM-dd"));
            return data.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        }
        case QMetaType::QDate:
            return valor.toDate().toString(QStringLiteral("yyyy-MM-dd"));
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
            // Each integer type prints through toLongLong, in plain decimal.
            return QString::number(valor.toLongLong());
        case QMetaType::Double:
        case QMetaType::Float: {
            // The shortest text that reads back as the same double.
            char texto[64];
            // to_chars without a format gives the shortest text that round-trips. 0.1 prints "0.1"
            // and 1e20 prints "1e+20". A Float is widened first, so 0.1f prints
            // "0.10000000149011612".
            const auto resultado = std::to_chars(texto, texto + sizeof texto, valor.toDouble());
            return QString::fromLatin1(texto, static_cast<int>(resultado.ptr - texto));
        }
        case QMetaType::QByteArray:
            // Byte arrays are shown decoded as UTF-8 and then escaped like text.
            return EscaparTexto(QString::fromUtf8(valor.toByteArray()));
        default:
            return EscaparTexto(valor.toString());
    }
}

}  // namespace VelmoSql
