// Expression builders: SQL fragments that differ between the Access dialect (TipoBancoDados 0) and
// Transact-SQL (TipoBancoDados 1). The fragments carry their own spaces; callers join them as they
// are, so every space here is part of the output.

#include "dblayer/camada_basedados.h"
#include "dblayer/construtores/aritmetica_servidor.h"
#include "dblayer/construtores/valores_sql.h"
#include "engine/constantes.h"
#include "engine/descricoes.h"
#include "engine/erro.h"

namespace {

// Writes a value of an untyped argument (Con_Mid's start, Con_DateDiff's dates): texts and numbers
// as themselves; a date as the layer writes date values, so the fragment stays valid SQL.
QString TextoArgumento(Camada_BaseDados& camada, const QVariant& valor) {
    // A time alone is the time-only value (its text would be "14:05:09.000", no SQL at all).
    if (valor.typeId() == QMetaType::QTime) return camada.Con_DataHora(valor, true, true, true, true);
    if (Construtores::ValorData(valor)) {
        const bool comHora =
            valor.typeId() == QMetaType::QDateTime && valor.toDateTime().time() != QTime(0, 0);
        return camada.Con_DataHora(valor, comHora, true, true);
    }
    return Construtores::TextoDoValor(valor);
}

// A text literal for SQL Server: N'...' so that the server keeps every character in its NVARCHAR
// columns. A backslash right before a line break would be taken as a line continuation and vanish
// with the break, so the literal is closed after such a backslash and a new one is joined on.
// Literals joined with "+" are typed by their pieces (NVARCHAR(4000) at most) and the server
// would cut a sum longer than 4,000 characters: then the first piece is made NVARCHAR(MAX), which
// carries the whole sum. Shorter texts keep the plain form, which the local engine also reads when
// a statement runs through the linked tables.
QString LiteralServidor(const QString& texto) {
    const bool longo = texto.size() > 4000;
    QString literal = QStringLiteral("N'");
    bool dividido = false;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        literal += texto.at(i);
        const bool quebraSegue = i + 1 < texto.size() && (texto.at(i + 1) == QLatin1Char('\r') ||
                                                          texto.at(i + 1) == QLatin1Char('\n'));
        if (texto.at(i) == QLatin1Char('\\') && quebraSegue) {
            literal +=
                dividido || !longo ? QStringLiteral("' + N'") : QStringLiteral("' AS NVARCHAR(MAX)) + N'");
            dividido = true;
        }
    }
    literal += QStringLiteral("'");
    return dividido && longo ? QStringLiteral("CAST(") + literal : literal;
}

}  // namespace

QString Camada_BaseDados::Con_Boolean(bool vTrue) {
    if (BancoSqlServer()) return vTrue ? QStringLiteral(" 1 ") : QStringLiteral(" 0 ");
    return vTrue ? QStringLiteral(" TRUE ") : QStringLiteral(" FALSE ");
}

QString Camada_BaseDados::Con_Not(const QString& vCampo) {
    if (BancoSqlServer()) return QStringLiteral(" ~ ") + vCampo + QStringLiteral(" ");
    return QStringLiteral(" NOT ") + vCampo + QStringLiteral(" ");
}

QString Camada_BaseDados::Con_IsNull(const QString& vExpressao, bool vNot) {
    const QString negacao = vNot ? QStringLiteral(" NOT ") : QString();
    if (BancoSqlServer()) {
        return QStringLiteral(" ") + vExpressao + QStringLiteral(" IS ") + negacao + QStringLiteral(" NULL ");
    }
    return negacao + QStringLiteral(" ISNULL(") + vExpressao + QStringLiteral(") ");
}

QString Camada_BaseDados::Con_IIf(const QString& vExpressao, const QString& vParteVerdadeira,
                                  const QString& vParteFalsa, bool vNaoFinalizar) {
    // Left open on request, so that the caller can nest another IIf as the false part.
    if (BancoSqlServer()) {
        return QStringLiteral(" (CASE WHEN ") + vExpressao + QStringLiteral(" THEN ") + vParteVerdadeira +
               QStringLiteral(" ELSE ") + vParteFalsa +
               (vNaoFinalizar ? QString() : QStringLiteral(" END) "));
    }
    return QStringLiteral(" IIF(") + vExpressao + QStringLiteral(",") + vParteVerdadeira +
           QStringLiteral(",") + vParteFalsa + (vNaoFinalizar ? QString() : QStringLiteral(") "));
}

QString Camada_BaseDados::Con_IsDate(const QString& vExpressao) {
    return QStringLiteral(" ISDATE(") + vExpressao + QStringLiteral(") ");
}

QString Camada_BaseDados::Con_Valor(QVariant& vValor, bool vDivisao) {
    if (vValor.isNull())
        throw Motor::ErroEngine(Motor::Erro::UsoInvalidoNull,
                                Motor::DescricaoErro(Motor::Erro::UsoInvalidoNull));

    // A text written with a decimal comma; points beside a comma are thousands separators, and the
    // caller's variable keeps the text without them. Numbers are written in plain decimal form.
    QString texto = Construtores::TextoDoValor(vValor);
    if (texto.contains(QLatin1Char(',')) && texto.contains(QLatin1Char('.'))) {
        texto.remove(QLatin1Char('.'));
        vValor = texto;
    }
    QString numero = texto;
    numero.replace(QLatin1Char(','), QLatin1Char('.'));
    if (BancoSqlServer()) {
        if (vDivisao) {
            numero = QStringLiteral("'") + numero + QStringLiteral("'");
        } else {
            // An expression keeps the dialect's meaning: "/" divides in floating point there.
            numero = Construtores::AritmeticaServidor(numero);
        }
        return QStringLiteral("(") + numero + QStringLiteral(")");
    }
    return numero;
}

QString Camada_BaseDados::Con_Texto(const QString& vExpressao) {
    QString texto = vExpressao;
    texto.replace(QLatin1Char('\''), QStringLiteral("''"));
    if (BancoSqlServer()) return QStringLiteral(" ") + LiteralServidor(texto) + QStringLiteral(" ");
    return QStringLiteral(" '") + texto + QStringLiteral("' ");
}

QString Camada_BaseDados::Con_Inteiro(const QString& vExpressao) {
    if (BancoSqlServer()) return QStringLiteral(" CONVERT(INT,(") + vExpressao + QStringLiteral("), 1) ");
    return QStringLiteral(" Int(") + vExpressao + QStringLiteral(") ");
}

QString Camada_BaseDados::Con_Val(const QString& vExpressao) {
    if (BancoSqlServer()) {
        return QStringLiteral(" CONVERT(INT, LEFT(") + vExpressao + QStringLiteral(",PATINDEX('%[^0-9]%',") +
               vExpressao + QStringLiteral("+' ')-1)) ");
    }
    return QStringLiteral(" VAL(") + vExpressao + QStringLiteral(") ");
}

QString Camada_BaseDados::Con_Mid(const QString& vExpressao, const QVariant& vStart,
                                  const QVariant& vLength) {
    const QString argumentos = vExpressao + QStringLiteral(",") + TextoArgumento(*this, vStart) +
                               QStringLiteral(",") + TextoArgumento(*this, vLength) + QStringLiteral(") ");
    if (BancoSqlServer()) return QStringLiteral(" SUBSTRING(") + argumentos;
    return QStringLiteral(" MID(") + argumentos;
}

QString Camada_BaseDados::Con_InStr(const QString& vExpressao, const QString& vProcurarPor, qint16 vStart) {
    // The searched text goes between apostrophes; apostrophes of its own are dropped.
    QString procurado = vProcurarPor;
    procurado.remove(QLatin1Char('\''));
    const QString inicio = QString::number(vStart);
    if (BancoSqlServer()) {
        return QStringLiteral(" CHARINDEX(") + LiteralServidor(procurado) + QStringLiteral(",") + vExpressao +
               (vStart > 0 ? QStringLiteral(",") + inicio : QString()) + QStringLiteral(") ");
    }
    return QStringLiteral(" INSTR(") + (vStart > 0 ? inicio + QStringLiteral(",") : QString()) + vExpressao +
           QStringLiteral(",'") + procurado + QStringLiteral("') ");
}

QString Camada_BaseDados::Con_IsNumeric(const QString& vExpressao, bool vNumerico) {
    const QString verdade = BancoSqlServer() ? (vNumerico ? QStringLiteral("1") : QStringLiteral("0"))
                                             : (vNumerico ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
    return QStringLiteral(" ISNUMERIC(") + vExpressao + QStringLiteral(") = ") + verdade;
}

QString Camada_BaseDados::Con_ASC(const QString& vExpressao) {
    if (BancoSqlServer()) return QStringLiteral(" ASCII(") + vExpressao + QStringLiteral(") ");
    return QStringLiteral(" ASC(") + vExpressao + QStringLiteral(") ");
}

namespace {

// The opening of DATEDIFF/DATEADD for a difference code (0 days, 1 months, 2 years); empty for
// any other code.
QString PrefixoIntervalo(const QString& funcao, bool sqlServer, qint32 codigo) {
    static const char* const access[] = {"'D',", "'M',", "'YYYY',"};
    static const char* const servidor[] = {"DAY,", "MONTH,", "YEAR,"};
    if (codigo < 0 || codigo > 2) return {};
    return QStringLiteral(" ") + funcao + QStringLiteral("(") +
           QLatin1String(sqlServer ? servidor[codigo] : access[codigo]);
}

}  // namespace

QString Camada_BaseDados::Con_DateDiff(qint32 vTipoDiferenca, const QVariant& vData1,
                                       const QVariant& vData2) {
    const QString prefixo = PrefixoIntervalo(QStringLiteral("DATEDIFF"), BancoSqlServer(), vTipoDiferenca);
    if (prefixo.isEmpty()) return {};
    return prefixo + TextoArgumento(*this, vData1) + QStringLiteral(",") + TextoArgumento(*this, vData2) +
           QStringLiteral(") ");
}

QString Camada_BaseDados::Con_DateAdd(qint32 vTipoDiferenca, const QVariant& vData1, const QVariant& vData2) {
    const QString prefixo = PrefixoIntervalo(QStringLiteral("DATEADD"), BancoSqlServer(), vTipoDiferenca);
    if (prefixo.isEmpty()) return {};
    return prefixo + TextoArgumento(*this, vData1) + QStringLiteral(",") + TextoArgumento(*this, vData2) +
           QStringLiteral(") ");
}

QString Camada_BaseDados::Con_Now() {
    return BancoSqlServer() ? QStringLiteral(" GETDATE() ") : QStringLiteral(" NOW() ");
}

QString Camada_BaseDados::Con_Idioma() {
    // SQL Server reads dates and month names in English under this setting.
    return BancoSqlServer() ? QStringLiteral(" SET LANGUAGE 'English' ") : QString();
}

QString Camada_BaseDados::Con_Trim(const QString& vExpressao) {
    if (BancoSqlServer()) return QStringLiteral(" LTrim(RTrim(") + vExpressao + QStringLiteral(")) ");
    return QStringLiteral(" Trim(") + vExpressao + QStringLiteral(") ");
}

QString Camada_BaseDados::Con_Ucase(const QString& vExpressao) {
    if (BancoSqlServer()) return QStringLiteral(" UPPER(") + vExpressao + QStringLiteral(") ");
    return QStringLiteral(" UCASE(") + vExpressao + QStringLiteral(") ");
}

QString Camada_BaseDados::Con_Str(const QString& vExpressao) {
    if (BancoSqlServer()) return QStringLiteral(" Str(") + vExpressao + QStringLiteral(") ");
    return QStringLiteral(" ") + vExpressao + QStringLiteral(" ");
}

QString Camada_BaseDados::Con_CaracterEspecial(const QString& vExpressao) {
    // LIKE wildcards: the Access "*" and "?" are SQL Server's "%" and "_". Inside a set ("[*]",
    // "[?]") they are characters, not wildcards, and a set means the same in both dialects, so it
    // is kept as it is; translating it would make "[*]" match a "%" on the server.
    if (!BancoSqlServer()) return vExpressao;
    QString padrao;
    padrao.reserve(vExpressao.size());
    for (qsizetype i = 0; i < vExpressao.size(); ++i) {
        const QChar c = vExpressao.at(i);
        if (c == QLatin1Char('[')) {
            const qsizetype fim = vExpressao.indexOf(QLatin1Char(']'), i + 1);
            if (fim > i) {
                padrao += QStringView(vExpressao).mid(i, fim - i + 1);
                i = fim;
                continue;
            }
        }
        if (c == QLatin1Char('*'))
            padrao += QLatin1Char('%');
        else if (c == QLatin1Char('?'))
            padrao += QLatin1Char('_');
        else
            padrao += c;
    }
    return padrao;
}
