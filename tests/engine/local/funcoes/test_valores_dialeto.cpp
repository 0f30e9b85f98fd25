// The dialect's values unit: the two readings of a number, its text, Currency, truth values and the
// regional data, whatever the C library's locale says.

#include "engine/valores_dialeto.h"

#include <gtest/gtest.h>

#include <clocale>
#include <limits>
#include <optional>
#include <string>

namespace {

using namespace Motor::Dialeto;

const DadosLocal& Brasil() {
    return Dados(QLocale(QLocale::Portuguese, QLocale::Brazil));
}
const DadosLocal& C() {
    return Dados(QLocale::c());
}

// Runs the body under a C library locale with a decimal comma, the way LANG=pt_BR.UTF-8 sets it in
// the programs; the unit must give the same answers there.
class ValoresDialeto : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        anterior_ = std::setlocale(LC_ALL, nullptr);
        if (!std::setlocale(LC_ALL, GetParam())) GTEST_SKIP() << GetParam() << " is not installed";
    }
    void TearDown() override { std::setlocale(LC_ALL, anterior_.c_str()); }
    std::string anterior_;
};

TEST_P(ValoresDialeto, LeituraInvarianteComPonto) {
    EXPECT_EQ(LerNumeroInvariante(u"12.5"), 12.5);
    EXPECT_EQ(LerNumeroInvariante(u" -1.5e3 "), -1500);
    EXPECT_EQ(LerNumeroInvariante(u"2D2"), 200);
    EXPECT_EQ(LerNumeroInvariante(u".5"), 0.5);
    for (const char16_t* texto : {u"1,5", u"1.2.3", u"", u"e5", u"1e", u"abc", u"1 2"})
        EXPECT_FALSE(LerNumeroInvariante(texto)) << QString::fromUtf16(texto).toStdString();
    const std::string val = "1234.5678xyz";
    bool digitos = false;
    EXPECT_EQ(LerPrefixoInvariante(val.data(), val.data() + val.size(), &digitos), 1234.5678);
    EXPECT_TRUE(digitos);
}

TEST_P(ValoresDialeto, LeituraRegional) {
    EXPECT_EQ(LerNumeroRegional(u"1.234,5", Brasil()), 1234.5);
    EXPECT_EQ(LerNumeroRegional(u"0.165", Brasil()), 165);  // the point groups thousands there
    EXPECT_EQ(LerNumeroRegional(u"(R$ 1,5)", Brasil()), -1.5);
    EXPECT_EQ(LerNumeroRegional(u"1,5-", Brasil()), -1.5);
    EXPECT_EQ(LerNumeroRegional(u"&HFF", Brasil()), 255);
    EXPECT_EQ(LerNumeroRegional(u"1,234.5", C()), 1234.5);
    EXPECT_EQ(LerNumeroRegional(u"1.5", C()), 1.5);
    // French groups with a narrow no-break space
    EXPECT_EQ(LerNumeroRegional(u"-1\u202F234,5", Dados(QLocale(QLocale::French, QLocale::France))), -1234.5);
    EXPECT_FALSE(LerNumeroRegional(u"1,5,3x", Brasil()));
    EXPECT_FALSE(LerNumeroRegional(u"12/25/2020", C()));
}

TEST_P(ValoresDialeto, TextoDeNumeroEArredondamento) {
    EXPECT_EQ(TextoDeNumero(1.5, Brasil()), QStringLiteral("1,5"));
    EXPECT_EQ(TextoDeNumero(1.5, C()), QStringLiteral("1.5"));
    EXPECT_EQ(TextoDeNumero(-3, Brasil()), QStringLiteral("-3"));
    EXPECT_EQ(TextoDeNumero(1e20, Brasil()), QStringLiteral("1E+20"));
    EXPECT_EQ(TextoDeNumero(0.1 + 0.2, QLatin1Char('.')), QStringLiteral("0.3"));
    EXPECT_EQ(ArredondarCasas(1234.5678, 1), 1234.6);
    EXPECT_EQ(ArredondarCasas(2.675, 2), 2.68);
    EXPECT_EQ(ArredondarCasas(0.125, 2), 0.12);
    EXPECT_EQ(ComDigitos(double(float(1.1)), 7), 1.1);
}

TEST_P(ValoresDialeto, MoedaExataEmQuatroCasas) {
    // half to even at the fourth decimal of the decimal the double shows
    EXPECT_EQ(Moeda::DeNumero(1.23456)->Escalado(), 12346);
    EXPECT_EQ(Moeda::DeNumero(1.00005)->Escalado(), 10000);
    EXPECT_EQ(Moeda::DeNumero(1.00015)->Escalado(), 10002);
    EXPECT_EQ(Moeda::DeNumero(-2.5)->Escalado(), -25000);
    EXPECT_FALSE(Moeda::DeNumero(1e16));
    // sums, differences and products by whole numbers are exact
    const Moeda dezCentavos = *Moeda::DeNumero(0.1), vinteCentavos = *Moeda::DeNumero(0.2);
    EXPECT_EQ(*dezCentavos.Mais(vinteCentavos), *Moeda::DeNumero(0.3));
    EXPECT_EQ(dezCentavos.Vezes(3)->Escalado(), 3000);
    EXPECT_EQ(Moeda::DeNumero(0.3)->Menos(dezCentavos)->Escalado(), 2000);
    EXPECT_FALSE(Moeda::DeEscalado(std::numeric_limits<qint64>::max()).Mais(dezCentavos));
    // two Currency values and a quotient: half to even at the fourth decimal, signs alike
    EXPECT_EQ(Moeda::DeEscalado(12345).Vezes(Moeda::DeEscalado(11000))->Escalado(), 13580);
    EXPECT_EQ(Moeda::DeEscalado(1).Vezes(Moeda::DeEscalado(5000))->Escalado(), 0);
    EXPECT_EQ(Moeda::DeEscalado(-3).Vezes(Moeda::DeEscalado(5000))->Escalado(), -2);
    EXPECT_FALSE(Moeda::DeEscalado(std::numeric_limits<qint64>::max()).Vezes(Moeda::DeEscalado(20000)));
    EXPECT_EQ(Moeda::DeEscalado(25).Dividido(2)->Escalado(), 12);
    EXPECT_EQ(Moeda::DeEscalado(35).Dividido(-2)->Escalado(), -18);
    EXPECT_FALSE(Moeda::DeEscalado(1).Dividido(0));
    EXPECT_FALSE(Moeda::DeSoma(Inteiro128(std::numeric_limits<qint64>::max()) + 1));
    // a stored value reads back as its own count, also near the range's end
    EXPECT_EQ(Moeda::DeNumero(123456789.0123)->Escalado(), 1234567890123);
    EXPECT_EQ(Moeda::DeNumero(-0.0001)->Escalado(), -1);
    // texts keep every digit, also beyond what a double carries
    EXPECT_EQ(Moeda::DeTexto(u"922.337.203.685.477,5807", Brasil())->Escalado(),
              std::numeric_limits<qint64>::max());
    EXPECT_EQ(Moeda::DeTextoInvariante(u"-123456789012.34565")->Escalado(), -1234567890123456);
    EXPECT_EQ(Moeda::DeTextoInvariante(u"0.00015")->Escalado(), 2);
    EXPECT_FALSE(Moeda::DeTextoInvariante(u"922337203685478"));
    EXPECT_FALSE(Moeda::DeTexto(u"abc", Brasil()));
    EXPECT_EQ(Moeda::DeEscalado(-1234500).TextoInvariante(), QStringLiteral("-123.45"));
    EXPECT_EQ(Moeda::DeEscalado(30000).TextoInvariante(), QStringLiteral("3"));
}

TEST_P(ValoresDialeto, VerdadeEDatasComoTexto) {
    EXPECT_EQ(ValorVerdade(true), -1);
    EXPECT_EQ(ValorVerdade(false), 0);
    EXPECT_EQ(TextoComoVerdade(u" Verdadeiro ", Brasil()), true);
    EXPECT_EQ(TextoComoVerdade(u"false", Brasil()), false);
    EXPECT_EQ(TextoComoVerdade(u"0,0", Brasil()), false);
    EXPECT_EQ(TextoComoVerdade(u"-1", C()), true);
    EXPECT_FALSE(TextoComoVerdade(u"talvez", Brasil()));

    const QDateTime natal(QDate(2020, 12, 25), QTime(14, 5, 9));
    EXPECT_EQ(DataComoTexto(natal, Brasil()), QStringLiteral("25/12/2020 14:05:09"));
    EXPECT_EQ(DataComoTexto(natal.date().startOfDay(), Brasil()), QStringLiteral("25/12/2020"));
    EXPECT_EQ(DataComoTexto(QDateTime(DiaZero(), QTime(6, 0)), Brasil()), QStringLiteral("06:00:00"));
    // the C locale names the month in its short date; the dialect writes numbers and "/" there
    EXPECT_EQ(C().separadorData, QLatin1Char('/'));
    EXPECT_EQ(C().formatoDataCurta, QStringLiteral("dd/MM/yyyy"));
    EXPECT_EQ(DataComoTexto(natal, C()), QStringLiteral("25/12/2020 14:05:09"));
}

// One regional reading of a date text for the engine, the links and the layer; the invariant one
// for what servers send.
TEST_P(ValoresDialeto, DatasLidasDeTexto) {
    const auto em = [](int a, int m, int d, int msecs = 0) { return DataCivil{QDate(a, m, d), msecs}; };
    const auto igual = [](const std::optional<DataCivil>& lida, const DataCivil& esperada) {
        return lida && lida->data == esperada.data && lida->msecs == esperada.msecs;
    };
    const auto ano2031 = [] { return 2031; };
    EXPECT_TRUE(igual(LerDataRegional(u"25/12", Brasil(), ano2031), em(2031, 12, 25)));
    EXPECT_TRUE(igual(LerDataRegional(u"5 dez", Brasil(), ano2031), em(2031, 12, 5)));
    EXPECT_TRUE(igual(LerDataRegional(u"25/12/20 2:05 PM", Brasil()), em(2020, 12, 25, 50'700'000)));
    EXPECT_TRUE(igual(LerDataRegional(u"25/12/2020", C()), em(2020, 12, 25)));
    EXPECT_FALSE(LerDataRegional(u"1/1/2020') OR ('1", Brasil()));
    EXPECT_TRUE(igual(LerDataLiteral(u"12/5/2020"), em(2020, 12, 5)));

    EXPECT_TRUE(igual(LerDataInvariante(u"2020-12-25"), em(2020, 12, 25)));
    EXPECT_TRUE(igual(LerDataInvariante(u" 2020-12-25 14:05:09.5 "), em(2020, 12, 25, 50'709'500)));
    EXPECT_TRUE(igual(LerDataInvariante(u"2020-12-25T14:05Z"), em(2020, 12, 25, 50'700'000)));
    EXPECT_TRUE(igual(LerDataInvariante(u"00:00:01"), em(1899, 12, 30, 1000)));
    for (const char16_t* texto :
         {u"25/12/2020", u"2020-13-01", u"2020-12-25 24:00", u"2020-12-25x", u"1:2:3", u""})
        EXPECT_FALSE(LerDataInvariante(texto)) << QString::fromUtf16(texto).toStdString();
}

TEST_P(ValoresDialeto, TiposDeValor) {
    EXPECT_TRUE(TipoNumerico(QVariant(1)));
    EXPECT_TRUE(TipoNumerico(QVariant(1.5)));
    EXPECT_TRUE(TipoNumerico(QVariant(qint64(1))));
    EXPECT_FALSE(TipoNumerico(QVariant(true)));
    EXPECT_FALSE(TipoNumerico(QVariant(QStringLiteral("1"))));
    EXPECT_FALSE(TipoNumerico(QVariant(QDateTime::currentDateTime())));
    EXPECT_TRUE(TipoData(QVariant(QDate(2020, 1, 1))));
    EXPECT_FALSE(TipoData(QVariant(44190.0)));
}

INSTANTIATE_TEST_SUITE_P(LocaisDaBibliotecaC, ValoresDialeto, ::testing::Values("C.UTF-8", "pt_BR.UTF-8"));

}  // namespace
