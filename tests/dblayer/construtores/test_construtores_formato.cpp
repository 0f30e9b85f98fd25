// Golden outputs of the date, number and money formatting builders, Access and SQL Server side by
// side, and the date values they write under several regional settings.

#include "ambiente_construtores.h"

#include <QDate>
#include <QDateTime>

#include "engine/erro.h"

namespace teste_construtores {
namespace {

using C = Camada_BaseDados;

// One row of the golden table: a Con_Format code with the exact fragment expected from the Access
// side (dialect 0) and from the SQL Server side (dialect 1). The leading and trailing blanks are
// part of each fragment because the comparison is exact.
struct CasoFormato {
    int codigo;
    QString access;
    QString sqlServer;
};

// Every Con_Format code for the expression DT.
const std::vector<CasoFormato>& CasosFormat() {
    // This fragment maps months 1 to 12 onto two-month periods 1 to 6, so month m gives (m+1)/2,
    // and month 7 gives 4. Codes 11 and 27 share it. It must agree item by item with the Access
    // CHOOSE list on the same rows.
    static const QString bimestre = QStringLiteral(
        "CONVERT(VARCHAR,(CASE CONVERT(VARCHAR,DATEPART(MONTH,DT)) WHEN 1 THEN 1 WHEN 2 THEN 1 WHEN 3 THEN 2 "
        "WHEN 4 "
        "THEN 2 WHEN 5 THEN 3 WHEN 6 THEN 3 WHEN 7 THEN 4 WHEN 8 THEN 4 WHEN 9 THEN 5 WHEN 10 THEN 5 WHEN 11 "
        "THEN 6 "
        "WHEN 12 THEN 6 END))");
    // The month names of the dialect under pt_BR, not the server session's (English) names.
    static const QString meses = QStringLiteral(
        "(CASE DATEPART(MONTH,DT) WHEN 1 THEN N'janeiro' WHEN 2 THEN N'fevereiro' WHEN 3 THEN N'março' "
        "WHEN 4 THEN N'abril' WHEN 5 THEN N'maio' WHEN 6 THEN N'junho' WHEN 7 THEN N'julho' WHEN 8 THEN "
        "N'agosto' WHEN 9 THEN N'setembro' WHEN 10 THEN N'outubro' WHEN 11 THEN N'novembro' WHEN 12 THEN "
        "N'dezembro' END)");
    // Codes 0 to 27 each produce a fragment. Codes 28, -1 and 1000 lie outside that range and
    // expect an empty text on both dialects, so out-of-range codes are pinned too. The vector is
    // built once and handed out by reference.
    static const std::vector<CasoFormato> casos = {
        {0, " FORMAT(DT,'DD') ", " DATEPART(DAY,DT) "},
        {1, " FORMAT(DT,'W') ", " DATEPART(WEEKDAY,DT) "},
        {2, " FORMAT(DT,'WW') ", " DATEPART(WEEK,DT) "},
        {3, " FORMAT(DT,'MM/DD') ", " RIGHT(CONVERT(VARCHAR,DT, 111),5) "},
        {4, " FORMAT(DT,'MMDD') ", " RIGHT(CONVERT(VARCHAR,DT, 112),4) "},
        {5, " FORMAT(DT,'MM') ", " LEFT(CONVERT(VARCHAR,DT, 110),2) "},
        {6, " FORMAT(DT,'MM/YYYY') ", " RIGHT(CONVERT(VARCHAR,DT, 103),7) "},
        {7, " FORMAT(DT,'MMMM/YYYY') ", " CONVERT(NVARCHAR," + meses + " + '/' + DATENAME(YEAR,DT)) "},
        {8, " FORMAT(DT,'YYYY') ", " CONVERT(VARCHAR,DATEPART(YEAR,DT)) "},
        {9, " FORMAT(DT,'YYYY/MM') ", " CONVERT(VARCHAR(7),DT, 111) "},
        {10, " FORMAT(DT,'YYYYMM') ", " CONVERT(VARCHAR(6),DT, 112) "},
        {11, " FORMAT(DT,'YYYY/') & CHOOSE(FORMAT(DT,'M'),1,1,2,2,3,3,4,4,5,5,6,6) ",
         " CONVERT(VARCHAR,DATEPART(YEAR,DT)) + '/' + " + bimestre + " "},
        {12, " FORMAT(DT,'YYYY/Q') ",
         " CONVERT(VARCHAR,DATEPART(YEAR,DT)) + '/' + CONVERT(VARCHAR,DATEPART(QUARTER,DT)) "},
        {13, " FORMAT(DT,'YYYY/') & IIF(FORMAT(DT,'Q') <= 2, 1, 2) ",
         " CONVERT(VARCHAR,DATEPART(YEAR,DT)) + '/' + CONVERT(VARCHAR,(CASE WHEN "
         "CONVERT(VARCHAR,DATEPART(QUARTER,DT)) "
         "<= 2 THEN '1' ELSE '2' END)) "},
        {14, " FORMAT(DT,'Q') ", " CONVERT(VARCHAR,DATEPART(QUARTER,DT)) "},
        {15, " FORMAT(DT,'Q/YYYY') ",
         " CONVERT(VARCHAR,DATEPART(QUARTER,DT)) + '/' + CONVERT(VARCHAR,DATEPART(YEAR,DT)) "},
        {16, " FORMAT(DT,'DD/MM/YYYY') ", " CONVERT(VARCHAR,DT, 103) "},
        {17, " FORMAT(DT,'YYYY/MM/DD') ", " CONVERT(VARCHAR,DT, 111) "},
        {18, " FORMAT(DT,'DD/MM/YYYY HH:MM:SS') ",
         " CONVERT(VARCHAR,DT, 103) + ' ' + CONVERT(VARCHAR,DT, 08) "},
        {19, " FORMAT(DT,'YYYY/MM/DD HH:MM:SS') ",
         " CONVERT(VARCHAR,DT, 111) + ' ' + CONVERT(VARCHAR,DT, 08) "},
        {20, " FORMAT(DT,'HH') ", " DATEPART(HOUR,DT) "},
        {21, " FORMAT(DT,'HH:MM:SS') ", " CONVERT(VARCHAR,DT, 08) "},
        {22, " FORMAT(DT,'0') ", " CONVERT(INT,DT) "},
        {23, " FORMAT(DT,'STANDARD') ", " CONVERT(MONEY,DT) "},
        {24, " FORMAT(DT,'CURRENCY') ", " CONVERT(MONEY,DT) "},
        {25, " FORMAT(DT,'MMMM') ", " " + meses + " "},
        {26, " IIF(FORMAT(DT,'Q') <= 2, 1, 2) ",
         " CONVERT(VARCHAR,(CASE WHEN CONVERT(VARCHAR,DATEPART(QUARTER,DT)) <= 2 THEN '1' ELSE '2' END)) "},
        {27, " CHOOSE(FORMAT(DT,'M'),1,1,2,2,3,3,4,4,5,5,6,6) ", " " + bimestre + " "},
        {28, "", ""},
        {-1, "", ""},
        {1000, "", ""},
    };
    // The reference stays valid for the whole run because the vector is a function-local static.
    return casos;
}

// For each code, the fragment is rendered through Saida under dialect 0 and dialect 1 and compared
// with the row. The SQL Server text must also pass Equilibrado.
TEST_F(TesteConstrutores, TabelaOuroDoFormat) {
    for (const CasoFormato& caso : CasosFormat()) {
        // One test walks every row, so the trace puts the failing code number into each failure
        // message.
        SCOPED_TRACE(caso.codigo);
        // The lambda captures the row by reference. It is used only within this iteration.
        auto construtor = [&](C& c) { return c.Con_Format("DT", caso.codigo); };
        EXPECT_EQ(Saida(camada_, 0, construtor), caso.access);
        // The text is kept so that the same string feeds both checks and is printed when
        // Equilibrado fails.
        const QString sqlServer = Saida(camada_, 1, construtor);
        EXPECT_EQ(sqlServer, caso.sqlServer);
        EXPECT_TRUE(Equilibrado(sqlServer)) << sqlServer.toStdString();
    }
}

// The regional settings change what the engine writes, never the fragment.
TEST_F(TesteConstrutores, FormatNaoDependeDaRegiao) {
    // Under month/day/year settings, code 16 still yields the day/month/year pattern. The regional
    // order matters only when the engine evaluates the fragment, not when it is built.
    LocalRegional regional(kEstadosUnidos);
    EXPECT_EQ(camada_.Con_Format("DT", 16), " FORMAT(DT,'DD/MM/YYYY') ");
}

// The builder is stored as any callable taking the layer, so builders with different signatures
// can share one table.
struct CasoOuro {
    const char* nome;
    std::function<QString(C&)> construtor;
    QString access;
    QString sqlServer;
};

TEST_F(TesteConstrutores, TabelaOuroDosNumeros) {
    // Worked rows. Con_FormatZero with width 3 adds N to 1000 as a number and keeps 3 characters
    // from position 2, so N=7 gives 1007 and then '007'. Con_FormatTextoEmValor strips '.'
    // thousand marks, casts to MONEY, divides by 10 to the power of the digits (2 gives /100, 0
    // gives no division), writes ',' as the decimal mark and adds 'R$' when monetary. Con_Data
    // trims blanks, reads a short text with '/' as day/month/year ("5/1/2020" becomes '05/01/2020'
    // or ISO 2020-01-05), and keeps a longer text with '/' as an expression.
    const std::vector<CasoOuro> casos = {
        {"FormatZero 3", [](C& c) { return c.Con_FormatZero("N", 3); }, " FORMAT(N,'000') ",
         " SUBSTRING(CONVERT(VARCHAR,'1000' + CONVERT(DECIMAL(38,0),N)),2,3) "},
        {"FormatZero 1", [](C& c) { return c.Con_FormatZero("N", 1); }, " FORMAT(N,'0') ",
         " SUBSTRING(CONVERT(VARCHAR,'10' + CONVERT(DECIMAL(38,0),N)),2,1) "},
        {"FormatCasasDecimais 2", [](C& c) { return c.Con_FormatCasasDecimais("N", 2); },
         " FORMAT(N,'0.00') ", " CAST (N AS NUMERIC(12,2) ) "},
        {"FormatCasasDecimais 4", [](C& c) { return c.Con_FormatCasasDecimais("N", 4); },
         " FORMAT(N,'0.0000') ", " CAST (N AS NUMERIC(12,4) ) "},
        {"TextoEmValor monetario /100", [](C& c) { return c.Con_FormatTextoEmValor("T", true, 2); },
         " FORMAT(T/100,'CURRENCY') ",
         " 'R$' +  REPLACE(CAST( CAST(REPLACE(T, '.', '') AS MONEY)/100 AS NUMERIC(10, 2)), '.', ',') "},
        {"TextoEmValor padrao /1000", [](C& c) { return c.Con_FormatTextoEmValor("T", false, 3); },
         " FORMAT(T/1000,'STANDARD') ",
         " REPLACE(CAST( CAST(REPLACE(T, '.', '') AS MONEY)/1000 AS NUMERIC(10, 2)), '.', ',') "},
        {"TextoEmValor sem divisor", [](C& c) { return c.Con_FormatTextoEmValor("T", false, 0); },
         " FORMAT(T,'STANDARD') ",
         " REPLACE(CAST( CAST(REPLACE(T, '.', '') AS MONEY) AS NUMERIC(10, 2)), '.', ',') "},
        {"TextoEmValor monetario sem divisor", [](C& c) { return c.Con_FormatTextoEmValor("T", true, 0); },
         " FORMAT(T,'CURRENCY') ",
         " 'R$' +  REPLACE(CAST( CAST(REPLACE(T, '.', '') AS MONEY) AS NUMERIC(10, 2)), '.', ',') "},
        {"Money", [](C& c) { return c.Con_Money("V"); }, "V", " CONVERT(MONEY,V) "},
        {"Data de coluna", [](C& c) { return c.Con_Data("DT_EMISSAO_NOTA", ""); },
         "DateValue(DT_EMISSAO_NOTA)", "CAST(DT_EMISSAO_NOTA AS DATE)"},
        {"Data de coluna curta sem barra", [](C& c) { return c.Con_Data(" DT ", "DIA"); },
         "DateValue(DT) AS DIA", "CAST(DT AS DATE) AS DIA"},
        {"Data de texto", [](C& c) { return c.Con_Data("25/12/2020", ""); },
         "DateValue(CDBL(CVDATE('25/12/2020')))", "CAST('2020-12-25T00:00:00' AS DATE)"},
        {"Data de texto com alias", [](C& c) { return c.Con_Data("5/1/2020", "D"); },
         "DateValue(CDBL(CVDATE('05/01/2020'))) AS D", "CAST('2020-01-05T00:00:00' AS DATE) AS D"},
        {"Data de expressao longa com barra", [](C& c) { return c.Con_Data("DT + 30 / 2", ""); },
         "DateValue(DT + 30 / 2)", "CAST(DT + 30 / 2 AS DATE)"},
    };
    // This is the same loop as the Con_Format table, traced by case name instead of by code.
    for (const CasoOuro& caso : casos) {
        SCOPED_TRACE(caso.nome);
        EXPECT_EQ(Saida(camada_, 0, caso.construtor), caso.access);
        const QString sqlServer = Saida(camada_, 1, caso.construtor);
        EXPECT_EQ(sqlServer, caso.sqlServer);
        EXPECT_TRUE(Equilibrado(sqlServer)) << sqlServer.toStdString();
    }
}

// Mirrors Con_DataHora's arguments in call order: the value, then the flags for time, formatting,
// apostrophes and time only. The two expected texts follow.
struct CasoDataHora {
    const char* nome;
    QVariant valor;
    bool comHora;
    bool comFormatacao;
    bool comApostrofe;
    bool soHora;
    QString access;
    QString sqlServer;
};

// The regional tests share this check so each lists only its cases. It takes the layer as an
// argument because it is a free function, not a fixture member.
void ConferirDataHora(Camada_BaseDados& camada, const std::vector<CasoDataHora>& casos) {
    for (const CasoDataHora& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Saida calls this lambda once per dialect. It forwards all five arguments unchanged.
        auto construtor = [&](C& c) {
            return c.Con_DataHora(caso.valor, caso.comHora, caso.comFormatacao, caso.comApostrofe,
                                  caso.soHora);
        };
        EXPECT_EQ(Saida(camada, 0, construtor), caso.access);
        const QString sqlServer = Saida(camada, 1, construtor);
        EXPECT_EQ(sqlServer, caso.sqlServer);
        EXPECT_TRUE(Equilibrado(sqlServer)) << sqlServer.toStdString();
    }
}

// Day/month/year settings: Access gets the day first, SQL Server the year first.
TEST_F(TesteConstrutores, DataHoraNoBrasil) {
    // The datetime 25 Dec 2020 14:05:09 serves as a QDateTime value in several rows.
    const QDateTime natal(QDate(2020, 12, 25), QTime(14, 5, 9));
    // Notable rows. Without the time flag, a time-only call on a text or a full datetime writes
    // the whole date and time, while a lone QTime lands on 30/12/1899. The value -1.25 is day -1
    // (29/12/1899) plus a quarter day counted forward from midnight, so 06:00. An apostrophe in
    // the value is doubled so the literal does not close early.
    ConferirDataHora(
        camada_,
        {
            {"texto, so data", QStringLiteral("25/12/2020"), false, true, true, false,
             " CDBL(CVDATE('25/12/2020')) ", " '2020-12-25T00:00:00' "},
            {"texto com hora", QStringLiteral("25/12/2020 14:05:09"), true, true, true, false,
             " CDBL(CVDATE('25/12/2020 14:05:09')) ", " '2020-12-25T14:05:09' "},
            {"texto sem hora, pedida a hora", QStringLiteral("25/12/2020"), true, true, true, false,
             " CDBL(CVDATE('25/12/2020 00:00:00')) ", " '2020-12-25T00:00:00' "},
            {"texto curto", QStringLiteral("5/1/20"), false, true, true, false,
             " CDBL(CVDATE('05/01/2020')) ", " '2020-01-05T00:00:00' "},
            {"sem formatacao", QStringLiteral("5/1/2020"), false, false, true, false,
             " CDBL(CVDATE('5/1/2020')) ", " '2020-01-05T00:00:00' "},
            {"sem apostrofo", QStringLiteral("5/1/2020"), false, true, false, false,
             " CDBL(CVDATE(05/01/2020)) ", " 2020-01-05T00:00:00 "},
            {"coluna sem formatacao", QStringLiteral("DT"), false, false, false, false, " CDBL(CVDATE(DT)) ",
             " DT "},
            {"so hora", QStringLiteral("25/12/2020 14:05:09"), true, true, true, true,
             " CDBL(CVDATE('14:05:09')) ", " '1899-12-30T14:05:09' "},
            {"so hora, padrao vazio: texto lido como data", QStringLiteral("25/12/2020 14:05:09"), false,
             true, true, true, " CDBL(CVDATE('25/12/2020 14:05:09')) ", " '2020-12-25T14:05:09' "},
            {"so hora, padrao vazio: data na forma geral", natal, false, true, true, true,
             " CDBL(CVDATE('25/12/2020 14:05:09')) ", " '2020-12-25T14:05:09' "},
            {"so hora, padrao vazio: hora sozinha", QTime(14, 5, 9), false, true, true, true,
             " CDBL(CVDATE('14:05:09')) ", " '1899-12-30T14:05:09' "},
            {"data", QDate(2020, 12, 5), false, true, true, false, " CDBL(CVDATE('05/12/2020')) ",
             " '2020-12-05T00:00:00' "},
            {"data e hora", natal, true, true, true, false, " CDBL(CVDATE('25/12/2020 14:05:09')) ",
             " '2020-12-25T14:05:09' "},
            {"data sem formatacao: forma geral", natal, false, false, true, false,
             " CDBL(CVDATE('25/12/2020 14:05:09')) ", " '2020-12-25T00:00:00' "},
            {"texto ISO", QStringLiteral("2020-12-05"), false, true, true, false,
             " CDBL(CVDATE('05/12/2020')) ", " '2020-12-05T00:00:00' "},
            // read as the engine's CVDATE reads it: month names, blanks between the parts
            {"texto com o mes por extenso", QStringLiteral("5 de dezembro de 2020"), false, true, true, false,
             " CDBL(CVDATE('05/12/2020')) ", " '2020-12-05T00:00:00' "},
            {"dia antes do dia 0: a hora conta da meia-noite", -1.25, true, true, true, false,
             " CDBL(CVDATE('29/12/1899 06:00:00')) ", " '1899-12-29T06:00:00' "},
            {"apostrofo no valor nao fecha o texto", QStringLiteral("1/1/2020') OR ('1"), false, false, true,
             false, " CDBL(CVDATE('1/1/2020'') OR (''1')) ", " '1/1/2020'') OR (''1' "},
        });
}

// Month/day/year settings: the Access text follows the order the engine reads back.
TEST_F(TesteConstrutores, DataHoraNosEstadosUnidos) {
    // With month/day/year settings the Access text puts the month first. "25/12/2020" cannot have
    // 25 as a month, so it is read day-first and written as 12/25/2020. "2:05:09 PM" becomes
    // 14:05:09.
    LocalRegional regional(kEstadosUnidos);
    ConferirDataHora(
        camada_, {
                     {"data", QDate(2020, 12, 5), false, true, true, false, " CDBL(CVDATE('12/05/2020')) ",
                      " '2020-12-05T00:00:00' "},
                     {"texto regional", QStringLiteral("12/5/2020"), false, true, true, false,
                      " CDBL(CVDATE('12/05/2020')) ", " '2020-12-05T00:00:00' "},
                     {"texto com hora em 12 horas", QStringLiteral("12/5/2020 2:05:09 PM"), true, true, true,
                      false, " CDBL(CVDATE('12/05/2020 14:05:09')) ", " '2020-12-05T14:05:09' "},
                     {"dia impossivel como mes", QStringLiteral("25/12/2020"), false, true, true, false,
                      " CDBL(CVDATE('12/25/2020')) ", " '2020-12-25T00:00:00' "},
                 });
}

// The C locale writes no numeric short date: the layer and the engine both take day/month/year
// with "/".
TEST_F(TesteConstrutores, DataHoraNoLocalC) {
    // The C locale has no numeric short date, so the output falls back to day/month/year with '/',
    // the same as the Brazilian rows.
    LocalRegional regional(QLocale::c());
    ConferirDataHora(camada_, {
                                  {"data", QDate(2020, 12, 5), false, true, true, false,
                                   " CDBL(CVDATE('05/12/2020')) ", " '2020-12-05T00:00:00' "},
                              });
}

// The regional separators stand for "/" and ":" on Access; the server's form keeps its own.
TEST_F(TesteConstrutores, DataHoraComSeparadorRegional) {
    // Under German settings the Access text uses the regional '.' separator. The SQL Server text
    // stays in its ISO form.
    LocalRegional regional(kAlemanha);
    ConferirDataHora(
        camada_, {
                     {"data", QDate(2020, 12, 5), false, true, true, false, " CDBL(CVDATE('05.12.2020')) ",
                      " '2020-12-05T00:00:00' "},
                     {"texto regional com hora", QStringLiteral("5.12.2020 14:05:09"), true, true, true,
                      false, " CDBL(CVDATE('05.12.2020 14:05:09')) ", " '2020-12-05T14:05:09' "},
                 });
}

// A time alone is stored on the dialect's day 0 whichever form writes it: the time-only form and
// the date-and-time form of the same time give the same server text, which the server stores as
// the one value 30 Dec 1899 14:05:09 (not 1 Jan 1900, its own day 0).
TEST_F(TesteConstrutores, HoraSozinhaNoDiaZeroEmTodasAsFormas) {
    // The test selects the SQL Server dialect directly instead of going through Saida, because it
    // also inspects the queued field values.
    camada_.TipoBancoDados = 1;
    const QString esperado = QStringLiteral(" '1899-12-30T14:05:09' ");
    // The same time is tried as a QTime and as a text, so both input kinds must reach day 0.
    for (const QVariant& hora : {QVariant(QTime(14, 5, 9)), QVariant(QStringLiteral("14:05:09"))}) {
        SCOPED_TRACE(hora.toString().toStdString());
        // These three flag combinations (time only with and without the time flag, and date with
        // time) must all give the same day-0 text.
        EXPECT_EQ(camada_.Con_DataHora(hora, true, true, true, true), esperado);
        EXPECT_EQ(camada_.Con_DataHora(hora, false, true, true, true), esperado);
        EXPECT_EQ(camada_.Con_DataHora(hora, true, true, true, false), esperado);
        // Type code 4 queues a date-and-time field. The value it queues must match the builder's
        // text.
        camada_.EDITAR_CampoValor(QStringLiteral("H"), hora, 4);
        // back() is the entry queued by the call just above.
        EXPECT_EQ(camada_.EditarCampoValor.back()->comValor, esperado);
    }
}

// No date is refused on the server side as a blank text is (3464): a null value, an invalid date,
// date and time or time never reach a server that would store 1 Jan 1900. A null value queued for
// a field is still the field's NULL.
TEST_F(TesteConstrutores, SemDataERecusadaNoServidor) {
    camada_.TipoBancoDados = 1;
    // The values are a null QVariant, an invalid QDate, an invalid QDateTime, an invalid QTime and
    // a blank text.
    const QVariant valores[] = {QVariant(), QVariant(QDate()), QVariant(QDateTime()), QVariant(QTime()),
                                QVariant(QStringLiteral(" "))};
    for (const QVariant& valor : valores) {
        SCOPED_TRACE(valor.typeName() ? valor.typeName() : "invalido");
        // Each value is tried with all four combinations of the time flag and the time-only flag,
        // giving 20 calls in all.
        for (const bool comHora : {false, true}) {
            for (const bool soHora : {false, true}) {
                try {
                    camada_.Con_DataHora(valor, comHora, true, true, soHora);
                    // Reaching this line means Con_DataHora returned text instead of throwing.
                    ADD_FAILURE() << "no error";
                } catch (const Motor::ErroEngine& erro) {
                    // Every refusal must carry the number 3464. Any other number fails the case.
                    EXPECT_EQ(erro.Number(), 3464);
                }
            }
        }
    }
    // A null value queued under code 3 does not throw: it becomes the bare NULL keyword.
    camada_.EDITAR_CampoValor(QStringLiteral("D"), QVariant(), 3);
    EXPECT_EQ(camada_.EditarCampoValor.back()->comValor, "NULL");
}

// A date literal is made a date before it is formatted: CONVERT with a style ignores the style for
// a text and would cut the text itself. Every date code over the literal Con_DataHora writes reads
// the date; the number codes and every code over a column stay as they were.
TEST_F(TesteConstrutores, FormatDeLiteralDeData) {
    camada_.TipoBancoDados = 1;
    // This is the server literal Con_DataHora writes for 5 Dec 2020, with its own quotes and
    // blanks.
    const QString literal = camada_.Con_DataHora(QDate(2020, 12, 5), false, true, true);
    // This is the form the builders must substitute for that literal before formatting, a real
    // DATETIME converted with ISO style 126.
    const QString data = QStringLiteral("CONVERT(DATETIME, '2020-12-05T00:00:00', 126)");
    for (int codigo = 0; codigo <= 27; ++codigo) {
        SCOPED_TRACE(codigo);
        const QString coluna = camada_.Con_Format(QStringLiteral("DT"), codigo);
        const QString sobreLiteral = camada_.Con_Format(literal, codigo);
        // Codes 22 to 24 are number conversions (INT, MONEY), so the literal goes in unchanged.
        // The other codes get the DATETIME form.
        if (codigo >= 22 && codigo <= 24) {
            // The expectation is built by swapping DT in the column fragment for the literal or
            // its DATETIME form.
            EXPECT_EQ(sobreLiteral, QString(coluna).replace(QStringLiteral("DT"), literal));
        } else {
            EXPECT_EQ(sobreLiteral, QString(coluna).replace(QStringLiteral("DT"), data));
            // The raw literal must never appear as a CONVERT argument: ",'2020" would mean the
            // style was applied to a text.
            EXPECT_FALSE(sobreLiteral.contains(QLatin1String(",'2020"))) << sobreLiteral.toStdString();
        }
        EXPECT_TRUE(Equilibrado(sobreLiteral));
    }
    // A regional date text and a Unicode literal are dates too; a text that is no date is not.
    EXPECT_EQ(camada_.Con_Format(QStringLiteral("'25/12/2020'"), 6),
              " RIGHT(CONVERT(VARCHAR,CONVERT(DATETIME, '2020-12-25T00:00:00', 126), 103),7) ");
    // A Unicode literal with surrounding blanks is also recognised as a date.
    EXPECT_EQ(camada_.Con_Format(QStringLiteral(" N'2020-12-25T14:05:09' "), 21),
              " CONVERT(VARCHAR,CONVERT(DATETIME, '2020-12-25T14:05:09', 126), 08) ");
    // Texts that are not dates, and expressions joining texts, are passed through untouched.
    EXPECT_EQ(camada_.Con_Format(QStringLiteral("'abc'"), 6), " RIGHT(CONVERT(VARCHAR,'abc', 103),7) ");
    EXPECT_EQ(camada_.Con_Format(QStringLiteral("'a' + 'b'"), 6),
              " RIGHT(CONVERT(VARCHAR,'a' + 'b', 103),7) ");
    // Back on the Access side, the literal goes into FORMAT unchanged.
    camada_.TipoBancoDados = 0;
    EXPECT_EQ(camada_.Con_Format(literal, 6),
              QStringLiteral(" FORMAT(") + literal + QStringLiteral(",'MM/YYYY') "));
}

}  // namespace
}  // namespace teste_construtores
