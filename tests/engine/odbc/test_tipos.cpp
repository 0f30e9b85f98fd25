// Values written to a field of a link, without a server: a text written to a Date field.

#include "engine/constantes.h"
#include "engine/erro.h"
#include "engine/odbc/tipos.h"
#include "tests/comum/local_regional.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

using Motor::Odbc::ConverterParaTipo;
using teste_comum::LocalRegional;

QDateTime Data(const char* texto) {
    return ConverterParaTipo(QString::fromUtf8(texto), Motor::dbDate).toDateTime();
}

TEST(TiposOdbc, TextoParaDataDoServidorOuDaRegiao) {
    LocalRegional brasil(QLocale(QLocale::Portuguese, QLocale::Brazil));
    // the server's invariant form, with a fraction of a second
    EXPECT_EQ(Data("2024-02-29 13:14:15.250"), QDateTime(QDate(2024, 2, 29), QTime(13, 14, 15, 250)));
    EXPECT_EQ(Data("2024-02-29T13:14"), QDateTime(QDate(2024, 2, 29), QTime(13, 14)));
    EXPECT_EQ(Data("13:14:15"), QDateTime(QDate(1899, 12, 30), QTime(13, 14, 15)));
    // a caller's text: read as the dialect reads it, as the local engine does
    EXPECT_EQ(Data("5/1/2020"), QDateTime(QDate(2020, 1, 5), QTime(0, 0)));
    EXPECT_EQ(Data("25 de dezembro de 2020 14:05"), QDateTime(QDate(2020, 12, 25), QTime(14, 5)));
    {
        LocalRegional eua(QLocale(QLocale::English, QLocale::UnitedStates));
        EXPECT_EQ(Data("12/5/2020 2:05 PM"), QDateTime(QDate(2020, 12, 5), QTime(14, 5)));
    }
    for (const char* texto : {"abc", "31/02/2020", "2024-02-30 10:00"}) {
        try {
            Data(texto);
            ADD_FAILURE() << texto;
        } catch (const Motor::ErroEngine& erro) {
            EXPECT_EQ(erro.Number(), Motor::Erro::ConversaoDeTipo) << texto;
        }
    }
}

}  // namespace
