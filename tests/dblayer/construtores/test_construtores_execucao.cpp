// The Access outputs of the builders run on the local engine: each fragment is spliced into a
// statement over a one-row table and must give the value the ERP's engine gives.

#include "ambiente_construtores.h"

#include "engine/erro.h"
#include "engine/objetos.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <cmath>

namespace teste_construtores {
namespace {

using C = Camada_BaseDados;

// One row: DT Friday 25 Dec 2020 14:05:09, DT2 Friday 5 Mar 2021 08:00:00, N 1234.56,
// S "abcdef", V "123456" (a money text in cents), ID 7, NADA null.
class TesteExecucao : public TesteConstrutores {
protected:
    // Every test that needs the table calls this first. DataHoraGravaAMesmaDataEmQualquerRegiao
    // deletes the file before calling it again.
    void Abrir() {
        ASSERT_TRUE(pasta_.isValid());
        banco_ = Motor::Engine().CreateDatabase(pasta_.filePath(QStringLiteral("construtores.mdb")));
        banco_->Execute(
            QStringLiteral("CREATE TABLE T (ID INTEGER, DT DATETIME, DT2 DATETIME, D DATETIME, "
                           "N DOUBLE, S TEXT(50), V TEXT(20), NADA TEXT(10))"));
        // D and NADA are left out of the insert, so both start null; NADA serves as the null value
        // for the IsNull cases. The date literals put the month first, so #3/5/2021# is 5 March.
        banco_->Execute(
            QStringLiteral("INSERT INTO T (ID, DT, DT2, N, S, V) VALUES (7, #12/25/2020 14:05:09#, "
                           "#3/5/2021 08:00:00#, 1234.56, 'abcdef', '123456')"));
    }
    // Tests that never call Abrir leave banco_ empty, hence the check.
    void TearDown() override {
        if (banco_) banco_->Close();
    }

    // Wraps the expression in SELECT ... AS R FROM T. Since T has one row, the snapshot yields
    // exactly one value for R.
    QVariant Valor(const QString& expressao) {
        auto registros = banco_->OpenRecordset(
            QStringLiteral("SELECT ") + expressao + QStringLiteral(" AS R FROM T"), Motor::dbOpenSnapshot);
        QVariant valor = registros->Valor(QStringLiteral("R"));
        registros->Close();
        return valor;
    }

    // The date the engine stores in D for a date value the layer wrote.
    QDateTime Gravada(const QString& fragmento) {
        // The UPDATE has no WHERE clause, so it writes the single row. D is then read back as the
        // engine stored it.
        banco_->Execute(QStringLiteral("UPDATE T SET D = ") + fragmento);
        return Valor(QStringLiteral("D")).toDateTime();
    }

    struct Caso {
        const char* nome;
        Construtor construtor;
        QVariant esperado;
    };

    // Runs the Access output of every case and compares it with the expected value: texts exactly,
    // numbers (truth values are -1 and 0) by value, dates and times exactly.
    void Conferir(const std::vector<Caso>& casos) {
        // Every case is built in the Access dialect, whatever the previous test left set.
        camada_.TipoBancoDados = 0;
        for (const Caso& caso : casos) {
            const QString fragmento = caso.construtor(camada_);
            SCOPED_TRACE(std::string(caso.nome) + ": SELECT" + fragmento.toStdString());
            QVariant obtido;
            try {
                obtido = Valor(fragmento);
            } catch (const Motor::ErroEngine& erro) {
                ADD_FAILURE() << "engine error " << erro.Number() << " " << erro.Description().toStdString();
                continue;
            }
            ConferirValor(obtido, caso.esperado);
        }
    }

    // The kind of comparison is chosen by the expected value's type. For example, an expected 61
    // is an int, so it falls into the numeric branch.
    static void ConferirValor(const QVariant& obtido, const QVariant& esperado) {
        SCOPED_TRACE(std::string("got ") + (obtido.isNull() ? "null" : obtido.typeName()) + " " +
                     obtido.toString().toStdString());
        switch (esperado.typeId()) {
            case QMetaType::QString:
                EXPECT_EQ(obtido.typeId(), QMetaType::QString) << obtido.typeName();
                EXPECT_EQ(obtido.toString(), esperado.toString());
                break;
            case QMetaType::QDate:
                // An expected QDate stands for midnight of that day.
                EXPECT_EQ(obtido.toDateTime(), QDateTime(esperado.toDate(), QTime(0, 0)));
                break;
            case QMetaType::QDateTime:
                EXPECT_EQ(obtido.toDateTime(), esperado.toDateTime());
                break;
            default: {
                bool ok = false;
                double numero = obtido.toDouble(&ok);
                // A Bool result is mapped to -1 or 0, the way the engine writes truth. For
                // example, IsNull of NADA being true compares as -1.
                if (obtido.typeId() == QMetaType::Bool) numero = obtido.toBool() ? -1 : 0;
                EXPECT_TRUE(ok || obtido.typeId() == QMetaType::Bool) << obtido.toString().toStdString();
                // The 1e-9 tolerance lets floating-point values such as 1234.56 or 0.165 compare
                // equal.
                EXPECT_NEAR(numero, esperado.toDouble(), 1e-9) << obtido.toString().toStdString();
            }
        }
    }

    // Turns a date text into the layer's Access date value, for use by the DateDiff and DateAdd
    // cases.
    QString Data(const QString& texto) { return camada_.Con_DataHora(texto, false, true, true); }

    QTemporaryDir pasta_;
    Motor::DatabasePtr banco_;
};

// kNatal is the same moment stored in DT, so DateAdd expectations are computed from it.
const QDateTime kNatal(QDate(2020, 12, 25), QTime(14, 5, 9));

TEST_F(TesteExecucao, ExpressoesNoMotorLocal) {
    Abrir();
    // Con_Inteiro of -2.5 gives -3 because Int rounds down. Val stops at the first non-numeric
    // character, so '12abc' gives 12. InStr on 'abcabc' starting at position 4 finds the second c
    // at 6. The nested IIf is left open and closed by the ") " the caller appends.
    Conferir({
        {"Boolean verdadeiro", [](C& c) { return c.Con_Boolean(true); }, -1},
        {"Boolean falso", [](C& c) { return c.Con_Boolean(false); }, 0},
        {"Not", [](C& c) { return c.Con_Not("(N > 5)"); }, 0},
        {"IsNull de nulo", [](C& c) { return c.Con_IsNull("NADA"); }, -1},
        {"IsNull de texto", [](C& c) { return c.Con_IsNull("S"); }, 0},
        {"IsNull negado", [](C& c) { return c.Con_IsNull("S", true); }, -1},
        {"IIf", [](C& c) { return c.Con_IIf("N > 1000", "'grande'", "'pequeno'"); },
         QStringLiteral("grande")},
        {"IIf aninhado",
         [](C& c) { return c.Con_IIf("N > 5000", "'a'", c.Con_IIf("N > 1000", "'b'", "'c'"), true) + ") "; },
         QStringLiteral("b")},
        {"IsDate de data", [](C& c) { return c.Con_IsDate("'25/12/2020'"); }, -1},
        {"IsDate de dia impossivel", [](C& c) { return c.Con_IsDate("'31/02/2020'"); }, 0},
        {"Valor com milhar",
         [](C& c) {
             // A thousands point and a decimal comma are both present: the value must come out as
             // 1234.56.
             QVariant v = QStringLiteral("1.234,56");
             return c.Con_Valor(v);
         },
         1234.56},
        {"Valor com virgula",
         [](C& c) {
             // With only a comma present, it is read as the decimal separator: 0.165, not 165.
             QVariant v = QStringLiteral("0,165");
             return c.Con_Valor(v);
         },
         0.165},
        {"Texto com apostrofo", [](C& c) { return c.Con_Texto("O'Brien"); }, QStringLiteral("O'Brien")},
        {"Inteiro de negativo", [](C& c) { return c.Con_Inteiro("-2.5"); }, -3},
        {"Inteiro de coluna", [](C& c) { return c.Con_Inteiro("N"); }, 1234},
        {"Val com letras", [](C& c) { return c.Con_Val("'12abc'"); }, 12},
        {"Val com ponto", [](C& c) { return c.Con_Val("'12.5x'"); }, 12.5},
        {"Mid", [](C& c) { return c.Con_Mid("S", 2, 3); }, QStringLiteral("bcd")},
        {"InStr", [](C& c) { return c.Con_InStr("S", "cd"); }, 3},
        {"InStr com inicio", [](C& c) { return c.Con_InStr("'abcabc'", "c", 4); }, 6},
        {"IsNumeric com virgula", [](C& c) { return c.Con_IsNumeric("'12,5'"); }, -1},
        {"IsNumeric de letras", [](C& c) { return c.Con_IsNumeric("'abc'"); }, 0},
        {"IsNumeric falso", [](C& c) { return c.Con_IsNumeric("'abc'", false); }, -1},
        {"ASC", [](C& c) { return c.Con_ASC("'A'"); }, 65},
        {"Trim", [](C& c) { return c.Con_Trim("'  a b  '"); }, QStringLiteral("a b")},
        {"Ucase", [](C& c) { return c.Con_Ucase(QStringLiteral("'ação'")); }, QStringLiteral("AÇÃO")},
        {"Str", [](C& c) { return c.Con_Str("N"); }, 1234.56},
    });
}

TEST_F(TesteExecucao, DiferencasESomasDeDatas) {
    Abrir();
    // Worked numbers for the expectations below. From 25 Oct to 25 Dec 2020 is 31 + 30 = 61 days.
    // From 31 Oct to DT crosses two month boundaries, giving 2. From 31 Dec 2019 to 1 Jan 2020 is
    // one day but crosses a year boundary, giving 1. From 1 Dec to 25 Dec is 24 days. Adding a
    // month to 31 Jan 2020 gives 29 Feb, the last day of February in that leap year.
    Conferir({
        {"DateDiff dias", [this](C& c) { return c.Con_DateDiff(0, Data("25/10/2020"), "DT"); }, 61},
        {"DateDiff meses", [this](C& c) { return c.Con_DateDiff(1, Data("31/10/2020"), "DT"); }, 2},
        {"DateDiff anos", [this](C& c) { return c.Con_DateDiff(2, Data("31/12/2019"), Data("01/01/2020")); },
         1},
        {"DateDiff de valor data", [](C& c) { return c.Con_DateDiff(0, QDate(2020, 12, 1), "DT"); }, 24},
        {"DateAdd dias", [](C& c) { return c.Con_DateAdd(0, 5, "DT"); }, kNatal.addDays(5)},
        {"DateAdd mes no fim de janeiro", [this](C& c) { return c.Con_DateAdd(1, 1, Data("31/01/2020")); },
         QDate(2020, 2, 29)},
        {"DateAdd anos", [](C& c) { return c.Con_DateAdd(2, -1, "DT"); }, kNatal.addYears(-1)},
    });
}

TEST_F(TesteExecucao, NowEAHoraDoRelogio) {
    Abrir();
    camada_.TipoBancoDados = 0;
    // The one-second margin on each side absorbs the clock reading being cut to whole seconds.
    const QDateTime antes = QDateTime::currentDateTime().addSecs(-1);
    const QVariant valor = Valor(camada_.Con_Now());
    ASSERT_EQ(valor.typeId(), QMetaType::QDateTime)
        << valor.typeName() << " " << valor.toString().toStdString();
    const QDateTime agora = valor.toDateTime();
    const QDateTime depois = QDateTime::currentDateTime().addSecs(1);
    EXPECT_TRUE(agora >= antes && agora <= depois) << agora.toString().toStdString();
}

TEST_F(TesteExecucao, CoringasDoLike) {
    Abrir();
    camada_.TipoBancoDados = 0;
    // Counts the rows of T whose S matches the pattern the layer wrote, which can only be 0 or 1.
    auto registros = [&](const QString& padrao) {
        auto rs = banco_->OpenRecordset(QStringLiteral("SELECT COUNT(*) AS R FROM T WHERE S LIKE '") +
                                            camada_.Con_CaracterEspecial(padrao) + QStringLiteral("'"),
                                        Motor::dbOpenSnapshot);
        const int n = rs->Valor(QStringLiteral("R")).toInt();
        rs->Close();
        return n;
    };
    // For "abcdef", "a?c*" matches: a, any one character (b), c, then the rest.
    EXPECT_EQ(registros(QStringLiteral("a?c*")), 1);
    // "?c*" needs c as the second character, but S has b there, so no row matches.
    EXPECT_EQ(registros(QStringLiteral("?c*")), 0);
}

// Worked values from DT (Friday 25 Dec 2020) and DT2 (5 Mar 2021). Code 1 gives 6 for Friday,
// counting Sunday as 1. Code 11 gives bimester 6 for December and 2 for March. Code 13 gives
// semester 2 for December and 1 for March. Code 22 rounds 1234.56 to 1235. Codes 26 and 27 return
// numbers, not texts.
TEST_F(TesteExecucao, FormatNoBrasil) {
    Abrir();
    auto f = [](const char* e, int codigo) { return [=](C& c) { return c.Con_Format(e, codigo); }; };
    auto s = [](const char* texto) { return QVariant(QString::fromUtf8(texto)); };
    Conferir({
        {"0 dia", f("DT", 0), s("25")},
        {"1 dia da semana", f("DT", 1), s("6")},
        {"2 semana do ano", f("DT", 2), s("52")},
        {"3 mes/dia", f("DT", 3), s("12/25")},
        {"4 mes e dia", f("DT", 4), s("1225")},
        {"5 mes", f("DT", 5), s("12")},
        {"6 mes/ano", f("DT", 6), s("12/2020")},
        {"7 nome do mes/ano", f("DT", 7), s("dezembro/2020")},
        {"8 ano", f("DT", 8), s("2020")},
        {"9 ano/mes", f("DT", 9), s("2020/12")},
        {"10 ano e mes", f("DT", 10), s("202012")},
        {"11 ano/bimestre", f("DT", 11), s("2020/6")},
        {"11 ano/bimestre de marco", f("DT2", 11), s("2021/2")},
        {"12 ano/trimestre", f("DT", 12), s("2020/4")},
        {"13 ano/semestre", f("DT", 13), s("2020/2")},
        {"13 ano/semestre de marco", f("DT2", 13), s("2021/1")},
        {"14 trimestre", f("DT", 14), s("4")},
        {"15 trimestre/ano", f("DT", 15), s("4/2020")},
        {"16 dia/mes/ano", f("DT", 16), s("25/12/2020")},
        {"17 ano/mes/dia", f("DT", 17), s("2020/12/25")},
        {"18 dia/mes/ano e hora", f("DT", 18), s("25/12/2020 14:05:09")},
        {"19 ano/mes/dia e hora", f("DT", 19), s("2020/12/25 14:05:09")},
        {"20 hora", f("DT2", 20), s("08")},
        {"21 hora", f("DT", 21), s("14:05:09")},
        {"22 inteiro", f("N", 22), s("1235")},
        {"23 padrao", f("N", 23), s("1.234,56")},
        {"24 moeda", f("N", 24), s("R$ 1.234,56")},
        {"25 nome do mes", f("DT2", 25), s("março")},
        {"26 semestre", f("DT", 26), 2},
        {"26 semestre de marco", f("DT2", 26), 1},
        {"27 bimestre", f("DT", 27), 6},
        {"27 bimestre de marco", f("DT2", 27), 2},
    });
}

// Month names and number separators follow the US region, yet code 16 still puts the day first.
TEST_F(TesteExecucao, FormatNosEstadosUnidos) {
    LocalRegional regional(kEstadosUnidos);
    Abrir();
    auto f = [](const char* e, int codigo) { return [=](C& c) { return c.Con_Format(e, codigo); }; };
    auto s = [](const char* texto) { return QVariant(QString::fromUtf8(texto)); };
    Conferir({
        {"7 nome do mes/ano", f("DT", 7), s("December/2020")},
        {"16 dia/mes/ano", f("DT", 16), s("25/12/2020")},
        {"23 padrao", f("N", 23), s("1,234.56")},
        {"24 moeda", f("N", 24), s("$1,234.56")},
        {"25 nome do mes", f("DT2", 25), s("March")},
    });
}

// FormatZero pads ID 7 to 00007. TextoEmValor with divisor 2 reads "123456" as 1234.56, while
// divisor 0 keeps 123456 whole. Con_Data of the column DT drops the time 14:05:09 and keeps
// midnight.
TEST_F(TesteExecucao, NumerosEDatasFormatados) {
    Abrir();
    Conferir({
        {"FormatZero", [](C& c) { return c.Con_FormatZero("ID", 5); }, QStringLiteral("00007")},
        {"FormatCasasDecimais", [](C& c) { return c.Con_FormatCasasDecimais("N", 1); },
         QStringLiteral("1234,6")},
        {"TextoEmValor moeda", [](C& c) { return c.Con_FormatTextoEmValor("V", true, 2); },
         QStringLiteral("R$ 1.234,56")},
        {"TextoEmValor padrao sem divisor", [](C& c) { return c.Con_FormatTextoEmValor("V", false, 0); },
         QStringLiteral("123.456,00")},
        {"Money", [](C& c) { return c.Con_Money("N"); }, 1234.56},
        {"Data de texto", [](C& c) { return c.Con_Data("25/12/2020", ""); }, QDate(2020, 12, 25)},
        {"Data de coluna", [](C& c) { return c.Con_Data("DT", ""); }, QDate(2020, 12, 25)},
    });
}

// A date value the layer writes is stored as that very date whatever the order of day and month
// in the regional settings (5 Dec is also a possible 12 May).
TEST_F(TesteExecucao, DataHoraGravaAMesmaDataEmQualquerRegiao) {
    struct Regiao {
        QLocale local;
        QString textoRegional;
        QString textoComHora;
    };
    const Regiao regioes[] = {
        {kBrasil, QStringLiteral("05/12/2020"), QStringLiteral("5/12/2020 14:05:09")},
        {kEstadosUnidos, QStringLiteral("12/05/2020"), QStringLiteral("12/5/2020 2:05:09 PM")},
    };
    // Both regions must store 5 Dec 2020. The US texts put the month first.
    const QDateTime esperada(QDate(2020, 12, 5), QTime(0, 0));
    const QDateTime esperadaComHora(QDate(2020, 12, 5), QTime(14, 5, 9));
    for (const Regiao& regiao : regioes) {
        SCOPED_TRACE(regiao.local.name().toStdString());
        LocalRegional regional(regiao.local);
        Abrir();
        camada_.TipoBancoDados = 0;
        EXPECT_EQ(Gravada(camada_.Con_DataHora(regiao.textoRegional, false, true, true)), esperada);
        EXPECT_EQ(Gravada(camada_.Con_DataHora(regiao.textoRegional, false, false, true)), esperada);
        EXPECT_EQ(Gravada(camada_.Con_DataHora(QDate(2020, 12, 5), false, true, true)), esperada);
        EXPECT_EQ(Gravada(camada_.Con_DataHora(QDate(2020, 12, 5), false, false, true)), esperada);
        EXPECT_EQ(Gravada(camada_.Con_DataHora(regiao.textoComHora, true, true, true)), esperadaComHora);
        EXPECT_EQ(Gravada(camada_.Con_DataHora(esperadaComHora, true, true, true)), esperadaComHora);
        // When the extra flag is true, only the time is stored, on day zero of the engine, 30 Dec
        // 1899.
        EXPECT_EQ(Gravada(camada_.Con_DataHora(esperadaComHora, true, true, true, true)),
                  QDateTime(QDate(1899, 12, 30), QTime(14, 5, 9)));
        // 44170 is the number of days from 30 Dec 1899 to 5 Dec 2020. 1 Jan 2020 is 43831, and 5
        // Dec is the 340th day of that leap year, so 43831 + 339 = 44170.
        EXPECT_DOUBLE_EQ(Valor(camada_.Con_DataHora(QDate(2020, 12, 5), false, true, true)).toDouble(),
                         44170.0);
        // The server's form is read as the same date by the local engine too (a statement run
        // through the linked tables).
        camada_.TipoBancoDados = 1;
        EXPECT_EQ(Gravada(camada_.Con_DataHora(regiao.textoRegional, false, true, true)), esperada);
        EXPECT_EQ(Gravada(camada_.Con_DataHora(regiao.textoComHora, true, true, true)), esperadaComHora);
        // The file is closed, released and deleted, so Abrir creates a fresh one for the next
        // region.
        banco_->Close();
        banco_.reset();
        ASSERT_TRUE(QFile::remove(pasta_.filePath(QStringLiteral("construtores.mdb"))));
    }
}

// An empty date text, or no value at all, fails the same way on both kinds of database: the Access engine
// refuses the converted text, and the server's form is refused before it reaches a server that would store 1
// Jan 1900.
TEST_F(TesteExecucao, DataVaziaFalhaNosDoisDialetos) {
    Abrir();
    // Three kinds of empty value are tried: a null string, a blank string, and a QVariant holding
    // no value.
    for (const QVariant& vazio : {QVariant(QString()), QVariant(QStringLiteral("   ")), QVariant()}) {
        camada_.TipoBancoDados = 0;
        long numeroAccess = 0;
        QString descricaoAccess;
        try {
            banco_->Execute(
                QStringLiteral("UPDATE T SET D = ") + camada_.Con_DataHora(vazio, false, true, true),
                Motor::dbFailOnError);
        } catch (const Motor::ErroEngine& erro) {
            numeroAccess = erro.Number();
            descricaoAccess = erro.Description();
        }
        // 3464 is the number the Access engine raises for the converted empty text. The server
        // form must throw the same number and description without any statement being run.
        EXPECT_EQ(numeroAccess, 3464);
        camada_.TipoBancoDados = 1;
        for (const bool comHora : {false, true}) {
            try {
                camada_.Con_DataHora(vazio, comHora, true, true);
                ADD_FAILURE() << "no error on SQL Server";
            } catch (const Motor::ErroEngine& erro) {
                EXPECT_EQ(erro.Number(), numeroAccess);
                EXPECT_EQ(erro.Description(), descricaoAccess);
            }
        }
    }
}

// An apostrophe inside a date text cannot end the literal: the statement fails as a bad date and
// the table is left as it was.
TEST_F(TesteExecucao, ApostrofoNaDataNaoMudaOComando) {
    Abrir();
    camada_.TipoBancoDados = 0;
    // The text tries to close the date literal and also set S to 'x'.
    const QString fragmento =
        camada_.Con_DataHora(QStringLiteral("1/1/2020')), S = ('x"), false, false, true);
    EXPECT_THROW(banco_->Execute(QStringLiteral("UPDATE T SET D = ") + fragmento), Motor::ErroEngine);
    // S still holds its inserted value, showing that the apostrophe did not change the statement.
    EXPECT_EQ(Valor(QStringLiteral("S")).toString(), QStringLiteral("abcdef"));
}

}  // namespace
}  // namespace teste_construtores
