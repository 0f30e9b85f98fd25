/*
 * Converts variant values the way the ERP runtime does: reads them as Boolean, whole or
 * fixed-point numbers, and writes them as regional or SQL text. Each conversion first sorts the
 * value by type id with two local helpers, whole numbers against Double/Float. Number parsing,
 * number writing and the fixed-point type all come from the dialect module. Failures are raised as
 * ErroExecucao carrying the runtime's codes for incompatible types, overflow and invalid use of
 * null.
 */
#include "dblayer/dados/conversoes.h"

#include "dblayer/construtores/datas_regionais.h"
#include "dblayer/erros_execucao.h"
#include "engine/valores_dialeto.h"

#include <cmath>
#include <optional>

namespace Edicao {

using Camada::ErroEstouro;
using Camada::ErroExecucao;
using Camada::ErroTiposIncompativeis;
using Camada::ErroUsoInvalidoNull;

namespace {

// Only Double and Float count as fractional; every other numeric type the dialect accepts is
// handled as a whole number.
bool Fracionario(const QVariant& valor) {
    return valor.typeId() == QMetaType::Double || valor.typeId() == QMetaType::Float;
}

bool Inteiro(const QVariant& valor) {
    return Motor::Dialeto::TipoNumerico(valor) && !Fracionario(valor);
}

}  // namespace

std::optional<double> LerNumero(const QString& texto) {
    return Motor::Dialeto::LerNumeroRegional(texto);
}

// Both an invalid variant, with nothing stored, and a typed null count as null.
bool ValorNulo(const QVariant& valor) {
    return !valor.isValid() || valor.isNull();
}

QString TextoRegional(const QVariant& valor) {
    if (ValorNulo(valor)) return {};
    if (valor.typeId() == QMetaType::Bool)
        return valor.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    if (Inteiro(valor)) return valor.toString();
    if (Fracionario(valor)) return Motor::Dialeto::TextoDeNumero(valor.toDouble(), Motor::Dialeto::Dados());
    if (Motor::Dialeto::TipoData(valor)) return Construtores::FormatarData(valor, QString());
    return valor.toString();
}

QString TextoSql(const QVariant& valor) {
    // Only fractional values differ from the regional text: 2.5 is always written 2.5, even where
    // the regional separator is a comma.
    if (Fracionario(valor)) return Motor::Dialeto::TextoDeNumero(valor.toDouble(), QLatin1Char('.'));
    return TextoRegional(valor);
}

bool ParaBooleano(const QVariant& valor) {
    if (valor.typeId() == QMetaType::Bool) return valor.toBool();
    // Any nonzero number is true, so 0.1 gives true and 0 gives false.
    if (Inteiro(valor) || Fracionario(valor)) return valor.toDouble() != 0;
    if (valor.typeId() == QMetaType::QString) {
        if (const auto verdade = Motor::Dialeto::TextoComoVerdade(valor.toString())) return *verdade;
    }
    // Texts the dialect cannot read as true or false end here, as do dates, nulls and every other
    // type.
    throw ErroExecucao(ErroTiposIncompativeis);
}

QString DecimalComVirgula(const QVariant& valor) {
    // Four decimal places, rounded half to even as the ERP's fixed-point conversion (CCUR) does.
    std::optional<Motor::Dialeto::Moeda> fixo;
    if (valor.typeId() == QMetaType::Bool) {
        fixo = Motor::Dialeto::Moeda::DeNumero(Motor::Dialeto::ValorVerdade(valor.toBool()));
    } else if (Inteiro(valor) || Fracionario(valor)) {
        fixo = Motor::Dialeto::Moeda::DeNumero(valor.toDouble());
    } else if (valor.typeId() == QMetaType::QString) {
        // The text must parse as a number first, so a non-number raises 13 rather than the
        // overflow that an empty fixed-point result would raise.
        if (!LerNumero(valor.toString())) throw ErroExecucao(ErroTiposIncompativeis);
        fixo = Motor::Dialeto::Moeda::DeTexto(valor.toString());
    } else {
        throw ErroExecucao(ErroTiposIncompativeis);
    }
    if (!fixo) throw ErroExecucao(ErroEstouro);
    // The invariant text uses a point, which is swapped for a comma: 0.165 gives 0,165.
    return fixo->TextoInvariante().replace(QLatin1Char('.'), QLatin1Char(','));
}

qint64 ParaInteiro(const QVariant& valor, qint64 minimo, qint64 maximo) {
    if (ValorNulo(valor)) throw ErroExecucao(ErroUsoInvalidoNull);
    double numero = 0;
    if (valor.typeId() == QMetaType::Bool) {
        // True counts as -1, as in the runtime, so a range whose minimo is above -1 raises
        // overflow for true.
        numero = valor.toBool() ? -1 : 0;
    } else if (Inteiro(valor)) {
        // Whole numbers are range-checked as integers without passing through double, so large
        // 64-bit values keep every digit.
        const qint64 inteiro = valor.toLongLong();
        if (inteiro < minimo || inteiro > maximo) throw ErroExecucao(ErroEstouro);
        return inteiro;
    } else if (Fracionario(valor)) {
        numero = valor.toDouble();
    } else if (valor.typeId() == QMetaType::QString) {
        auto lido = LerNumero(valor.toString());
        if (!lido) throw ErroExecucao(ErroTiposIncompativeis);
        numero = *lido;
    } else {
        throw ErroExecucao(ErroTiposIncompativeis);
    }
    // Two examples: 2.5 gives 2, and 3.5 gives 4.
    const double arredondado = std::nearbyint(numero);  // halves to the even number
    // The finiteness test catches NaN, which fails every comparison and would otherwise pass the
    // range check.
    if (!std::isfinite(arredondado) || arredondado < static_cast<double>(minimo) ||
        arredondado > static_cast<double>(maximo))
        throw ErroExecucao(ErroEstouro);
    return static_cast<qint64>(arredondado);
}

bool TextoDeExpressao(const QString& texto) {
    // A leading minus counts too, so a plain signed number such as -3 is reported as an
    // expression.
    for (QChar c : texto) {
        if (c == QLatin1Char('/') || c == QLatin1Char('*') || c == QLatin1Char('-') || c == QLatin1Char('+'))
            return true;
    }
    return false;
}

}  // namespace Edicao
