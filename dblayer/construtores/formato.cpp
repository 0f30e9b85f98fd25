// Date, number and money formatting builders for the Access dialect (TipoBancoDados 0) and
// Transact-SQL (TipoBancoDados 1). The fragments carry their own spaces, which are part of the
// output.
//
// Date values: on Access a date is written as the engine's conversion of a text into a date, turned
// into a day number (" CDBL(CVDATE('...')) "); the text is written in the regional order of day and
// month, the order the engine reads it in, so the same date comes back on any regional setting. On
// SQL Server a date is a quoted ISO 8601 text with its time ("2020-12-25T00:00:00"), which the
// server reads the same under any language and DATEFORMAT.

#include "dblayer/camada_basedados.h"
#include "dblayer/construtores/datas_regionais.h"
#include "dblayer/construtores/valores_sql.h"
#include "engine/constantes.h"
#include "engine/descricoes.h"
#include "engine/erro.h"
#include "engine/valores_dialeto.h"

#include <array>

namespace {

// One row per Con_Format code: the text before and after the expression. Where the expression
// appears more than once the row is written whole with "%E" standing for it.
struct FormatoCodigo {
    const char* access;
    const char* sqlServer;
};

constexpr const char* kBimestreSqlServer =
    "CONVERT(VARCHAR,(CASE CONVERT(VARCHAR,DATEPART(MONTH,%E)) WHEN 1 THEN 1 WHEN 2 THEN 1 WHEN 3 THEN 2 "
    "WHEN 4 THEN 2 WHEN 5 THEN 3 WHEN 6 THEN 3 WHEN 7 THEN 4 WHEN 8 THEN 4 WHEN 9 THEN 5 WHEN 10 THEN 5 "
    "WHEN 11 THEN 6 WHEN 12 THEN 6 END))";

const std::array<FormatoCodigo, 28> kFormatos = {{
    {" FORMAT(%E,'DD') ", " DATEPART(DAY,%E) "},
    {" FORMAT(%E,'W') ", " DATEPART(WEEKDAY,%E) "},
    {" FORMAT(%E,'WW') ", " DATEPART(WEEK,%E) "},
    {" FORMAT(%E,'MM/DD') ", " RIGHT(CONVERT(VARCHAR,%E, 111),5) "},
    {" FORMAT(%E,'MMDD') ", " RIGHT(CONVERT(VARCHAR,%E, 112),4) "},
    {" FORMAT(%E,'MM') ", " LEFT(CONVERT(VARCHAR,%E, 110),2) "},
    {" FORMAT(%E,'MM/YYYY') ", " RIGHT(CONVERT(VARCHAR,%E, 103),7) "},
    {" FORMAT(%E,'MMMM/YYYY') ", " CONVERT(VARCHAR,DATENAME(MONTH,%E) + '/' + DATENAME(YEAR,%E)) "},
    {" FORMAT(%E,'YYYY') ", " CONVERT(VARCHAR,DATEPART(YEAR,%E)) "},
    {" FORMAT(%E,'YYYY/MM') ", " CONVERT(VARCHAR(7),%E, 111) "},
    {" FORMAT(%E,'YYYYMM') ", " CONVERT(VARCHAR(6),%E, 112) "},
    {" FORMAT(%E,'YYYY/') & CHOOSE(FORMAT(%E,'M'),1,1,2,2,3,3,4,4,5,5,6,6) ", nullptr},  // SQL Server below
    {" FORMAT(%E,'YYYY/Q') ",
     " CONVERT(VARCHAR,DATEPART(YEAR,%E)) + '/' + CONVERT(VARCHAR,DATEPART(QUARTER,%E)) "},
    {" FORMAT(%E,'YYYY/') & IIF(FORMAT(%E,'Q') <= 2, 1, 2) ",
     " CONVERT(VARCHAR,DATEPART(YEAR,%E)) + '/' + CONVERT(VARCHAR,(CASE WHEN "
     "CONVERT(VARCHAR,DATEPART(QUARTER,%E)) <= 2 THEN '1' ELSE '2' END)) "},
    {" FORMAT(%E,'Q') ", " CONVERT(VARCHAR,DATEPART(QUARTER,%E)) "},
    {" FORMAT(%E,'Q/YYYY') ",
     " CONVERT(VARCHAR,DATEPART(QUARTER,%E)) + '/' + CONVERT(VARCHAR,DATEPART(YEAR,%E)) "},
    {" FORMAT(%E,'DD/MM/YYYY') ", " CONVERT(VARCHAR,%E, 103) "},
    {" FORMAT(%E,'YYYY/MM/DD') ", " CONVERT(VARCHAR,%E, 111) "},
    {" FORMAT(%E,'DD/MM/YYYY HH:MM:SS') ", " CONVERT(VARCHAR,%E, 103) + ' ' + CONVERT(VARCHAR,%E, 08) "},
    {" FORMAT(%E,'YYYY/MM/DD HH:MM:SS') ", " CONVERT(VARCHAR,%E, 111) + ' ' + CONVERT(VARCHAR,%E, 08) "},
    {" FORMAT(%E,'HH') ", " DATEPART(HOUR,%E) "},
    {" FORMAT(%E,'HH:MM:SS') ", " CONVERT(VARCHAR,%E, 08) "},
    {" FORMAT(%E,'0') ", " CONVERT(INT,%E) "},
    {" FORMAT(%E,'STANDARD') ", " CONVERT(MONEY,%E) "},
    {" FORMAT(%E,'CURRENCY') ", " CONVERT(MONEY,%E) "},
    {" FORMAT(%E,'MMMM') ", " DATENAME(MONTH,%E) "},
    {" IIF(FORMAT(%E,'Q') <= 2, 1, 2) ",
     " CONVERT(VARCHAR,(CASE WHEN CONVERT(VARCHAR,DATEPART(QUARTER,%E)) <= 2 THEN '1' ELSE '2' END)) "},
    {" CHOOSE(FORMAT(%E,'M'),1,1,2,2,3,3,4,4,5,5,6,6) ", nullptr},  // SQL Server below
}};

// Puts the expression in every place of a row. The expression is inserted as it is; a "%E" inside
// it is not looked at again.
QString PreencherFormato(const QString& modelo, const QString& expressao) {
    const QString marca = QStringLiteral("%E");
    QString saida;
    qsizetype inicio = 0;
    for (qsizetype posicao = modelo.indexOf(marca); posicao >= 0; posicao = modelo.indexOf(marca, inicio)) {
        saida += modelo.mid(inicio, posicao - inicio) + expressao;
        inicio = posicao + marca.size();
    }
    return saida + modelo.mid(inicio);
}

// A date value as SQL Server reads it under any language and DATEFORMAT of the session: the ISO
// form with the "T" ("2020-12-25T14:05:09"; midnight for a date without time), which the local
// engine also reads when a statement runs through the linked tables. A time alone falls on the
// dialect's day 0 ("1899-12-30T14:05:09"), the day the dialect gives a time without a date, so
// that the same time is stored as one value whichever builder wrote it. The date and time
// separators are fixed, whatever the regional settings say.
QString DataServidor(const QVariant& valor, bool comHora, bool soHora) {
    // No date at all (an empty text, a null value, an invalid date or time) is refused as the
    // Access side refuses it, instead of reaching the server, which would store it as 1 Jan 1900.
    const auto tipo = valor.typeId();
    const bool semData = !valor.isValid() || valor.isNull() ||
                         (tipo == QMetaType::QString && valor.toString().trimmed().isEmpty()) ||
                         (tipo == QMetaType::QDate && !valor.toDate().isValid()) ||
                         (tipo == QMetaType::QDateTime && !valor.toDateTime().isValid()) ||
                         (tipo == QMetaType::QTime && !valor.toTime().isValid());
    if (semData)
        throw Motor::ErroEngine(Motor::Erro::TipoIncompativel,
                                Motor::DescricaoErro(Motor::Erro::TipoIncompativel));
    const auto data = Construtores::ValorComoData(valor);
    if (!data) return Construtores::TextoDoValor(valor);
    const QString hora = data->time().toString(QStringLiteral("HH:mm:ss"));
    const QString dia = data->date().toString(QStringLiteral("yyyy-MM-dd"));
    const QString diaZero = QStringLiteral("1899-12-30T");
    if (soHora) {
        if (comHora) return diaZero + hora;
        // The general form: the time alone on day 0, else the date with its time.
        if (data->date() == QDate(1899, 12, 30) && data->time() != QTime(0, 0)) return diaZero + hora;
        return dia + QStringLiteral("T") + hora;
    }
    return dia + QStringLiteral("T") + (comHora ? hora : QStringLiteral("00:00:00"));
}

// A date written as a text literal ('2020-12-05T00:00:00', as Con_DataHora writes it, or a
// regional date text) made a date for the server: CONVERT with a style formats a date but ignores
// the style for a text, which it would copy as it stands. Any other expression is returned as it
// is.
QString DataDeLiteral(const QString& expressao) {
    QString literal = expressao.trimmed();
    if (literal.startsWith(QLatin1String("N'"), Qt::CaseInsensitive)) literal = literal.mid(1);
    if (literal.size() < 2 || !literal.startsWith(QLatin1Char('\'')) || !literal.endsWith(QLatin1Char('\'')))
        return expressao;
    const QString conteudo = literal.mid(1, literal.size() - 2);
    if (conteudo.contains(QLatin1Char('\''))) return expressao;  // more than one literal
    QDateTime data = QDateTime::fromString(conteudo, Qt::ISODate);
    if (!data.isValid()) {
        const auto lida = Construtores::LerData(conteudo);
        if (!lida) return expressao;
        data = *lida;
    }
    return QStringLiteral("CONVERT(DATETIME, '") + data.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")) +
           QStringLiteral("', 126)");
}

// The regional month name of %E's month, as a server expression.
QString NomesDosMeses() {
    QString caso = QStringLiteral("(CASE DATEPART(MONTH,%E)");
    const auto& dados = Motor::Dialeto::Dados();
    for (int mes = 1; mes <= 12; ++mes) {
        QString nome = dados.meses[mes - 1];
        nome.replace(QLatin1Char('\''), QStringLiteral("''"));
        caso += QStringLiteral(" WHEN %1 THEN N'%2'").arg(mes).arg(nome);
    }
    return caso + QStringLiteral(" END)");
}

QString Zeros(qint16 quantidade) {
    return QString(qMax<qint16>(quantidade, 0), QLatin1Char('0'));
}

}  // namespace

QString Camada_BaseDados::Con_Format(const QString& vExpressao, qint32 vTipoFormatacao) {
    if (vTipoFormatacao < 0 || vTipoFormatacao >= static_cast<qint32>(kFormatos.size())) return {};
    const FormatoCodigo& linha = kFormatos[static_cast<std::size_t>(vTipoFormatacao)];
    if (!BancoSqlServer()) return PreencherFormato(QLatin1String(linha.access), vExpressao);

    // The date codes take a date; the number codes (22 to 24) are left to the server's reading.
    const bool codigoNumerico = vTipoFormatacao >= 22 && vTipoFormatacao <= 24;
    const QString expressao = codigoNumerico ? vExpressao : DataDeLiteral(vExpressao);

    const QString bimestre = QLatin1String(kBimestreSqlServer);
    // Month names as the dialect writes them under the regional settings ("dezembro" under pt_BR),
    // not as the server's session language would (English under the read's language line).
    if (vTipoFormatacao == 7) {
        return PreencherFormato(QStringLiteral(" CONVERT(NVARCHAR,") + NomesDosMeses() +
                                    QStringLiteral(" + '/' + DATENAME(YEAR,%E)) "),
                                expressao);
    }
    if (vTipoFormatacao == 25)
        return PreencherFormato(QStringLiteral(" ") + NomesDosMeses() + QStringLiteral(" "), expressao);
    if (vTipoFormatacao == 11) {
        return PreencherFormato(
            QStringLiteral(" CONVERT(VARCHAR,DATEPART(YEAR,%E)) + '/' + ") + bimestre + QStringLiteral(" "),
            expressao);
    }
    if (vTipoFormatacao == 27)
        return PreencherFormato(QStringLiteral(" ") + bimestre + QStringLiteral(" "), expressao);
    return PreencherFormato(QLatin1String(linha.sqlServer), expressao);
}

QString Camada_BaseDados::Con_FormatZero(const QString& vExpressao, qint16 vQtdZeros) {
    // SQL Server pads on the left by adding the number to 1 followed by the zeros and cutting the
    // leading 1 off. The expression is made a number first: a text column would be joined to the
    // text '1000' instead of added to it.
    if (BancoSqlServer()) {
        return QStringLiteral(" SUBSTRING(CONVERT(VARCHAR,'1") + Zeros(vQtdZeros) +
               QStringLiteral("' + CONVERT(DECIMAL(38,0),") + vExpressao + QStringLiteral(")),2,") +
               QString::number(vQtdZeros) + QStringLiteral(") ");
    }
    return QStringLiteral(" FORMAT(") + vExpressao + QStringLiteral(",'") + Zeros(vQtdZeros) +
           QStringLiteral("') ");
}

QString Camada_BaseDados::Con_FormatCasasDecimais(const QString& vExpressao, qint16 vQtdCasas) {
    if (BancoSqlServer()) {
        return QStringLiteral(" CAST (") + vExpressao + QStringLiteral(" AS NUMERIC(12,") +
               QString::number(vQtdCasas) + QStringLiteral(") ) ");
    }
    return QStringLiteral(" FORMAT(") + vExpressao + QStringLiteral(",'0.") + Zeros(vQtdCasas) +
           QStringLiteral("') ");
}

QString Camada_BaseDados::Con_FormatTextoEmValor(const QString& vExpressao, bool vMonetario,
                                                 qint16 vDivisor) {
    // The text column holds the number in units of 1/10^n without points; it is divided back.
    const QString divisao = vDivisor > 0 ? QStringLiteral("/1") + Zeros(vDivisor) : QString();
    if (BancoSqlServer()) {
        return (vMonetario ? QStringLiteral(" 'R$' + ") : QString()) +
               QStringLiteral(" REPLACE(CAST( CAST(REPLACE(") + vExpressao +
               QStringLiteral(", '.', '') AS MONEY)") + divisao +
               QStringLiteral(" AS NUMERIC(10, 2)), '.', ',') ");
    }
    return QStringLiteral(" FORMAT(") + vExpressao + divisao +
           (vMonetario ? QStringLiteral(",'CURRENCY') ") : QStringLiteral(",'STANDARD') "));
}

QString Camada_BaseDados::Con_Money(const QString& vExpressao) {
    if (BancoSqlServer()) return QStringLiteral(" CONVERT(MONEY,") + vExpressao + QStringLiteral(") ");
    return vExpressao;
}

QString Camada_BaseDados::Con_Data(QString vExpressao, QString vAlias) {
    QString s = vExpressao;
    // A short text with a date separator is a date text, written as a date value; anything else is
    // an expression.
    if (s.size() <= 10 && s.contains(QLatin1Char('/'))) s = Con_DataHora(s, false, true, true, false);
    if (BancoSqlServer()) {
        s = QStringLiteral("CAST(") + s.trimmed() + QStringLiteral(" AS DATE)");
    } else {
        s = QStringLiteral("DateValue(") + s.trimmed() + QStringLiteral(")");
    }
    if (!vAlias.isEmpty()) s += QStringLiteral(" AS ") + vAlias;
    return s;
}

QString Camada_BaseDados::Con_DataHora(const QVariant& vExpressao, bool vComHora, bool vComFormatacao,
                                       bool vComApostrofe, bool vSoHora) {
    const QString aspa = vComApostrofe ? QStringLiteral("'") : QString();
    const bool sqlServer = BancoSqlServer();

    if (sqlServer) {
        QString texto = DataServidor(vExpressao, vComHora, vSoHora);
        if (vComApostrofe) texto.replace(QLatin1Char('\''), QStringLiteral("''"));
        return QStringLiteral(" ") + aspa + texto + aspa + QStringLiteral(" ");
    }

    QString padrao;
    if (vSoHora) {
        if (vComHora) padrao = QStringLiteral("HH:MM:SS");
    } else {
        // Access reads the text back in the regional order of day and month (day/month/year on a
        // Brazilian system).
        padrao = Construtores::PadraoDataRegional();
        if (vComHora) padrao += QStringLiteral(" HH:MM:SS");
    }

    QString texto = vComFormatacao ? Construtores::FormatarData(vExpressao, padrao)
                                   : Construtores::FormatarData(vExpressao, QString());
    // Between apostrophes the value is a literal: an apostrophe of its own is doubled so that it
    // cannot end the literal early.
    if (vComApostrofe) texto.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QStringLiteral(" CDBL(CVDATE(") + aspa + texto + aspa + QStringLiteral(")) ");
}
