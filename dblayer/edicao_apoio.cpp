/*
 * Implements the Edicao helpers: runtime errors with Portuguese descriptions, space-only trimming,
 * the null test, and conversions of a variant to regional or SQL text, a Boolean, fixed-point
 * decimal text or a bounded integer. The private predicates Inteiro, Fracionario and Data sort a
 * variant by type id, and each conversion branches on them. LerNumero is the one text-to-number
 * reader, so ParaBooleano, DecimalComVirgula and ParaInteiro accept numeric text the same way.
 * Failures are raised as the Motor::ErroEngine that ErroExecucao builds.
 */
#include "dblayer/edicao_apoio.h"

#include "dblayer/construtores_apoio.h"
#include "dblayer/engine/descricoes.h"

#include <QLocale>

#include <cmath>
#include <limits>
#include <optional>

namespace Edicao {

namespace {

// The integer type ids; a value of any of them takes the whole-number branch of each conversion
// below.
bool Inteiro(const QVariant& valor) {
    switch (valor.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
            return true;
        default:
            return false;
    }
}

bool Fracionario(const QVariant& valor) {
    return valor.typeId() == QMetaType::Double || valor.typeId() == QMetaType::Float;
}

bool Data(const QVariant& valor) {
    return valor.typeId() == QMetaType::QDate || valor.typeId() == QMetaType::QDateTime ||
           valor.typeId() == QMetaType::QTime;
}

}  // namespace

// The regional reading is tried first and the C locale only when it fails, so a text both accept
// takes its regional meaning; surrounding whitespace is ignored, and an empty text is no number.
std::optional<double> LerNumero(const QString& texto) {
    const QString t = texto.trimmed();
    if (t.isEmpty()) return std::nullopt;
    bool ok = false;
    double numero = QLocale().toDouble(t, &ok);
    if (ok) return numero;
    numero = QLocale::c().toDouble(t, &ok);
    if (ok) return numero;
    return std::nullopt;
}

// Known layer errors get fixed texts; any other number takes the engine catalogue's description.
// The source is always "Camada_BaseDados".
Motor::ErroEngine ErroExecucao(long numero) {
    QString descricao;
    switch (numero) {
        case ErroArgumentoInvalido:
            descricao = QStringLiteral("Chamada de procedimento ou argumento inválido");
            break;
        case ErroSubscrito:
            descricao = QStringLiteral("Subscrito fora do intervalo");
            break;
        case ErroTiposIncompativeis:
            descricao = QStringLiteral("Tipos incompatíveis");
            break;
        case ErroObjetoNaoDefinido:
            descricao = QStringLiteral("Variável de objeto ou variável do bloco With não definida");
            break;
        case ErroUsoInvalidoNull:
            descricao = QStringLiteral("Uso inválido de Null");
            break;
        case ErroArgumentoInvalidoMotor:
            descricao = QStringLiteral("Argumento inválido.");
            break;
        default:
            descricao = Motor::DescricaoErro(numero);
            break;
    }
    return Motor::ErroEngine(numero, descricao, QStringLiteral("Camada_BaseDados"));
}

// Only the space character is removed, so "  a\t " gives "a\t"; LerNumero and ParaBooleano use
// trimmed(), which also drops tabs and line breaks.
QString Aparar(const QString& texto) {
    qsizetype inicio = 0;
    qsizetype fim = texto.size();
    while (inicio < fim && texto.at(inicio) == QLatin1Char(' ')) ++inicio;
    while (fim > inicio && texto.at(fim - 1) == QLatin1Char(' ')) --fim;
    return texto.mid(inicio, fim - inicio);
}

// An invalid (empty) variant and a typed null both count as null.
bool ValorNulo(const QVariant& valor) {
    return !valor.isValid() || valor.isNull();
}

QString TextoRegional(const QVariant& valor) {
    if (ValorNulo(valor)) return {};
    if (valor.typeId() == QMetaType::Bool)
        return valor.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    if (Inteiro(valor)) return valor.toString();
    // Fifteen significant digits with no group separator: 1234.5 under a comma-decimal locale
    // gives "1234,5".
    if (Fracionario(valor)) {
        QLocale regional;
        regional.setNumberOptions(QLocale::OmitGroupSeparator);
        return regional.toString(valor.toDouble(), 'g', 15);
    }
    if (Data(valor)) return Construtores::FormatarData(valor, QString());
    return valor.toString();
}

QString TextoSql(const QVariant& valor) {
    // Only Double and Float differ from TextoRegional: 0.1 gives "0.1" and 1e20 gives "1e+20"
    // under any locale.
    if (Fracionario(valor)) return QString::number(valor.toDouble(), 'g', 15);
    return TextoRegional(valor);
}

bool ParaBooleano(const QVariant& valor) {
    if (valor.typeId() == QMetaType::Bool) return valor.toBool();
    if (Inteiro(valor) || Fracionario(valor)) return valor.toDouble() != 0;
    // A string is compared after trimming, so " true " is true; a numeric text is true when not
    // zero.
    if (valor.typeId() == QMetaType::QString) {
        const QString t = valor.toString().trimmed();
        if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 ||
            t.compare(QLatin1String("Verdadeiro"), Qt::CaseInsensitive) == 0)
            return true;
        if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 ||
            t.compare(QLatin1String("Falso"), Qt::CaseInsensitive) == 0)
            return false;
        if (auto numero = LerNumero(t)) return *numero != 0;
    }
    // Any other type, or a text none of the branches accepts, is a type mismatch.
    throw ErroExecucao(ErroTiposIncompativeis);
}

QString DecimalComVirgula(const QVariant& valor) {
    double numero = 0;
    if (valor.typeId() == QMetaType::Bool) {
        // True becomes -1, as the ERP's Boolean-to-number conversion gives.
        numero = valor.toBool() ? -1 : 0;
    } else if (Inteiro(valor) || Fracionario(valor)) {
        numero = valor.toDouble();
    } else if (valor.typeId() == QMetaType::QString) {
        auto lido = LerNumero(valor.toString());
        if (!lido) throw ErroExecucao(ErroTiposIncompativeis);
        numero = *lido;
    } else {
        throw ErroExecucao(ErroTiposIncompativeis);
    }
    // Four decimal places, rounded half to even as the ERP's fixed-point conversion does.
    const double escalado = std::nearbyint(numero * 10000.0);
    // The bound keeps the cast to qint64 defined. Traced: 0.165 scales to 1650, the whole part is
    // 0, the fraction "1650" loses its trailing zero, giving "0,165".
    if (!std::isfinite(escalado) || std::fabs(escalado) >= 9.2e18) throw ErroExecucao(ErroEstouro);
    const qint64 fixo = static_cast<qint64>(escalado);
    // Division and remainder work on the magnitude and the sign is added last, so -0.5 gives
    // "-0,5" rather than "0,-5000".
    const qint64 absoluto = fixo < 0 ? -fixo : fixo;
    QString texto = QString::number(absoluto / 10000);
    if (const qint64 fracao = absoluto % 10000; fracao != 0) {
        // Padding to four digits keeps leading zeros: 0.0005 gives fraction 5, written "0005",
        // trimmed to "0,0005".
        QString casas = QStringLiteral("%1").arg(fracao, 4, 10, QLatin1Char('0'));
        while (casas.endsWith(QLatin1Char('0'))) casas.chop(1);
        texto += QLatin1Char(',') + casas;
    }
    if (fixo < 0) texto.prepend(QLatin1Char('-'));
    return texto;
}

qint64 ParaInteiro(const QVariant& valor, qint64 minimo, qint64 maximo) {
    if (ValorNulo(valor)) throw ErroExecucao(ErroUsoInvalidoNull);
    double numero = 0;
    if (valor.typeId() == QMetaType::Bool) {
        numero = valor.toBool() ? -1 : 0;
    } else if (Inteiro(valor)) {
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
    const double arredondado = std::nearbyint(numero);  // halves to the even number
    if (!std::isfinite(arredondado) || arredondado < static_cast<double>(minimo) ||
        arredondado > static_cast<double>(maximo))
        throw ErroExecucao(ErroEstouro);
    return static_cast<qint64>(arredondado);
}

// A leading minus counts too, so "-3" is passed on unchanged like an expression.
bool TextoDeExpressao(const QString& texto) {
    for (QChar c : texto) {
        if (c == QLatin1Char('/') || c == QLatin1Char('*') || c == QLatin1Char('-') || c == QLatin1Char('+'))
            return true;
    }
    return false;
}

// Only apostrophes change: "d'agua" becomes "d''agua".
QString DobrarApostrofos(const QString& texto) {
    QString resultado = texto;
    return resultado.replace(QLatin1Char('\''), QStringLiteral("''"));
}

}  // namespace Edicao
