// Day numbers and dates read from text, as the engine stores and reads them.

#include "engine/local/dialeto/datas.h"

#include <gtest/gtest.h>

namespace {

using Motor::Local::DataDeDias;
using Motor::Local::DiasDeData;
using Motor::Local::LiteralData;
using Motor::Local::TextoParaData;

QDateTime Em(int ano, int mes, int dia, int h = 0, int m = 0, int s = 0) {
    return QDateTime(QDate(ano, mes, dia), QTime(h, m, s));
}

// Day 0 is 30 Dec 1899; before it the time counts backwards from the day (-1.25 is 29 Dec 1899
// 06:00), as the dialect stores dates.
TEST(DiasDeData, IdaEVoltaComOsDiasDoDialeto) {
    struct Caso {
        QDateTime data;
        double dias;
    };
    const Caso casos[] = {
        {Em(1899, 12, 30), 0},
        {Em(1899, 12, 31), 1},
        {Em(1899, 12, 30, 12), 0.5},
        {Em(1899, 12, 29), -1},
        {Em(1899, 12, 29, 6), -1.25},
        {Em(1800, 1, 1, 18), -36522.75},
        {Em(2020, 12, 25), 44190},
        {Em(2020, 12, 25, 10, 30, 15), 44190 + (10 * 3600 + 30 * 60 + 15) / 86400.0},
        {Em(100, 1, 1), -657434},
        {Em(9999, 12, 31, 23, 59, 59), 2958465 + 86399 / 86400.0},
    };
    for (const Caso& caso : casos) {
        EXPECT_DOUBLE_EQ(DiasDeData(caso.data), caso.dias) << caso.data.toString(Qt::ISODate).toStdString();
        const QDateTime volta = DataDeDias(caso.dias);
        EXPECT_EQ(volta.date(), caso.data.date()) << caso.dias;
        EXPECT_EQ(volta.time(), caso.data.time()) << caso.dias;
    }
    // binary noise in the fraction never shows as 23:59:59.999 of the day before
    EXPECT_EQ(DataDeDias(44191 - 1e-10).date(), QDate(2020, 12, 26));
    EXPECT_EQ(DataDeDias(44191 - 1e-10).time(), QTime(0, 0));
    // outside the dialect's years there is no date
    EXPECT_FALSE(DataDeDias(-700000).isValid());
    EXPECT_FALSE(DataDeDias(3000000).isValid());
    EXPECT_FALSE(DataDeDias(std::numeric_limits<double>::quiet_NaN()).isValid());
}

// A date the layer writes as day/month/year text reads back as that date on any locale where the
// text is unambiguous; an ambiguous one follows the locale's order.
TEST(TextoParaData, DiaMesAnoEmQualquerLocal) {
    const QLocale brasil("pt_BR"), eua("en_US"), alemanha("de_DE"), japao("ja_JP");
    for (const QLocale& local : {brasil, eua, alemanha, japao}) {
        EXPECT_EQ(TextoParaData("25/12/2020", local), Em(2020, 12, 25)) << local.name().toStdString();
        EXPECT_EQ(TextoParaData("25/12/2020 10:30:15", local), Em(2020, 12, 25, 10, 30, 15));
        EXPECT_EQ(TextoParaData("2020-12-25", local), Em(2020, 12, 25));
        EXPECT_EQ(TextoParaData("2020/12/25 23:59", local), Em(2020, 12, 25, 23, 59));
        EXPECT_EQ(TextoParaData("2020-12-25T10:30:15", local), Em(2020, 12, 25, 10, 30, 15));
        EXPECT_FALSE(TextoParaData("31/02/2020", local).has_value());
        EXPECT_FALSE(TextoParaData("", local).has_value());
        EXPECT_FALSE(TextoParaData("2020", local).has_value());
        EXPECT_FALSE(TextoParaData("25/12/2020 25:00", local).has_value());
        EXPECT_FALSE(TextoParaData("abc", local).has_value());
    }
    EXPECT_EQ(TextoParaData("05/12/2020", brasil), Em(2020, 12, 5));
    EXPECT_EQ(TextoParaData("05/12/2020", eua), Em(2020, 5, 12));
    EXPECT_EQ(TextoParaData("05.12.2020", alemanha), Em(2020, 12, 5));
    EXPECT_EQ(TextoParaData("sexta-feira, 25 de dezembro de 2020", brasil), Em(2020, 12, 25));
    EXPECT_EQ(TextoParaData("Friday, December 25, 2020 10:30 PM", eua), Em(2020, 12, 25, 22, 30));
    EXPECT_EQ(TextoParaData("12:00 AM", eua), Em(1899, 12, 30, 0, 0));
    EXPECT_EQ(TextoParaData("29/02/2020", brasil), Em(2020, 2, 29));
    EXPECT_FALSE(TextoParaData("29/02/2021", brasil).has_value());
}

// #...# literals are month/day/year (or year-month-day) whatever the regional settings.
TEST(LiteralData, MesDiaAnoSempre) {
    QLocale::setDefault(QLocale("pt_BR"));
    EXPECT_EQ(LiteralData("12/25/2020"), Em(2020, 12, 25));
    EXPECT_EQ(LiteralData("05/12/2020"), Em(2020, 5, 12));
    EXPECT_EQ(LiteralData("2020-12-25 10:30:15"), Em(2020, 12, 25, 10, 30, 15));
    EXPECT_EQ(LiteralData("1/2/2021 6:05:00 PM"), Em(2021, 1, 2, 18, 5));
    EXPECT_EQ(LiteralData("25-Dec-2020"), Em(2020, 12, 25));
    EXPECT_FALSE(LiteralData("13/13/2020").has_value());
    EXPECT_FALSE(LiteralData("x").has_value());
    QLocale::setDefault(QLocale::c());
}

}  // namespace
