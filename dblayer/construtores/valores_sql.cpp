/*
 * Decides whether a value is numeric or a date, and gives its text for splicing into SQL. Number
 * writing goes to the dialect module, always with a point separator.
 */
#include "dblayer/construtores/valores_sql.h"

#include "engine/valores_dialeto.h"

#include <QRegularExpression>
#include <QStringList>

namespace Construtores {

bool ValorNumerico(const QVariant& valor) {
    return Motor::Dialeto::TipoNumerico(valor);
}

bool ValorData(const QVariant& valor) {
    return valor.typeId() == QMetaType::QDate || valor.typeId() == QMetaType::QDateTime;
}

QString TextoDoValor(const QVariant& valor) {
    // A null value of any type gives an empty text, before its type is examined.
    if (valor.isNull()) return {};
    switch (valor.typeId()) {
        case QMetaType::Bool:
            return valor.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        case QMetaType::Double:
        case QMetaType::Float:
            return Motor::Dialeto::TextoDeNumero(valor.toDouble(), QLatin1Char('.'));
        default:
            return valor.toString();
    }
}

}  // namespace Construtores
