// The dialect's values under the regional settings of the environment, as the programs see them:
// test.sh runs this table under LANG=pt_BR.UTF-8 and again under LANG=C.UTF-8. Each case gives
// the Brazilian answer and, where the answer depends on the region, the one under C.

#include "apoio.h"

#include "engine/constantes.h"

#include <QLocale>

namespace TesteMotor {
namespace {

class DialetoRegiao : public BancoTemporario {
protected:
    void SetUp() override {
        // The regional settings the environment gives (a test before may have changed them).
        localAnterior_ = QLocale();
        QLocale::setDefault(QLocale::system());
        BancoTemporario::SetUp();
        for (const char* sql : {
                 "CREATE TABLE T (S TEXT(30), N LONG, D DATETIME, P CURRENCY, X DOUBLE)",
                 "INSERT INTO T VALUES ('abc', 5, #12/25/2020 14:05:00#, 1.25, 1.5)",
             })
            Executar(QString::fromUtf8(sql));
    }
    void TearDown() override {
        BancoTemporario::TearDown();
        QLocale::setDefault(localAnterior_);
    }
    // The answer of a query, or "erro N" for the engine error it raises.
    QString Resposta(const QString& sql) {
        try {
            return Consultar(sql);
        } catch (const Motor::ErroEngine& erro) {
            return QStringLiteral("erro %1").arg(erro.Number());
        }
    }
    QLocale localAnterior_;
};

struct CasoRegiao {
    const char* sql;
    const char* brasil;
    const char* c;  // nullptr: the same as in Brazil
};

bool Brasileiro() {
    return QLocale::system().language() == QLocale::Portuguese;
}

TEST_F(DialetoRegiao, MesmasRespostasOndeNaoDependemDaRegiao) {
    const CasoRegiao casos[] = {
        // numbers: literals and VAL read with a point, rounding half to even on the decimal
        {"SELECT ROUND(1234.5678, 1) AS A, ROUND(2.675, 2) AS B, ROUND(2.5) AS C", "1234.6|2.68|2", nullptr},
        {"SELECT CCUR(1.23456) AS A, CCUR(1.00005) AS B, CCUR(1.00015) AS C, CSNG(1.5) AS D",
         "1.2346|1|1.0002|1.5", nullptr},
        {"SELECT VAL('12.5') AS A, VAL(' 1 2.5e1x') AS B, VAL('1,5') AS C", "12.5|125|1", nullptr},
        // the regional reading: CDBL, CCUR and ISNUMERIC
        {"SELECT CDBL('1,5') AS A, CDBL('1.5') AS B, ISNUMERIC('1,5') AS C", "1.5|15|-1", "15|1.5|-1"},
        {"SELECT CDBL('R$ 1.234,50') AS A", "1234.5", "erro 3464"},
        {"SELECT CCUR('1.234,56789') AS A", "1234.5679", "erro 3464"},
        // a number where text is expected: the regional decimal separator
        {"SELECT 1.5 & '' AS A, CSTR(0.25) AS B", "1,5|0,25", "1.5|0.25"},
        // a date where text is expected is the regional short date; a date is not numeric
        {"SELECT MID(D, 1, 2) AS A, D & '' AS B, CSTR(D) AS C, LEN(D) AS E FROM T",
         "25|25/12/2020 14:05:00|25/12/2020 14:05:00|19", nullptr},
        {"SELECT COUNT(*) AS A FROM T WHERE D LIKE '25*'", "1", nullptr},
        {"SELECT ISNUMERIC(D) AS A, ISNUMERIC(N) AS B, ISNUMERIC(#1/2/2021#) AS C FROM T", "0|-1|0", nullptr},
        {"SELECT #1/2/2021# & '' AS A, UCASE(DATESERIAL(2021, 2, 3)) AS B", "02/01/2021|03/02/2021", nullptr},
        {"SELECT FORMAT(D, 'MM/DD') AS A, FORMAT(D, 'Short Date') AS B FROM T", "12/25|25/12/2020", nullptr},
        // day numbers before day 0 count the time forward from midnight
        {"SELECT CVDATE(-1.25) AS A, CDBL(#12/29/1899 06:00#) AS B", "1899-12-29 06:00:00|-1.25", nullptr},
        // a column against a literal of another kind is a type mismatch
        {"SELECT S FROM T WHERE D < '01/01/2020'", "erro 3464", nullptr},
        {"SELECT S FROM T WHERE N = '5'", "erro 3464", nullptr},
        {"SELECT S FROM T WHERE S = 1", "erro 3464", nullptr},
        {"SELECT S FROM T WHERE S IN ('x', 2)", "erro 3464", nullptr},
        {"SELECT S FROM T WHERE N BETWEEN '1' AND 9", "erro 3464", nullptr},
        {"SELECT S FROM T WHERE D > #1/1/2020# AND N = 5 AND S = 'ABC' AND P < 2 AND D > 40000", "abc",
         nullptr},
        // the same through a derived table: its plain columns (and their aliases) keep their types
        {"SELECT MID(Q.QUANDO, 1, 2) AS A, Q.D & '' AS B FROM (SELECT D, D AS QUANDO FROM T) AS Q",
         "25|25/12/2020 14:05:00", nullptr},
        {"SELECT S FROM (SELECT D AS QUANDO, S FROM T) AS Q WHERE Q.QUANDO < '01/01/2020'", "erro 3464",
         nullptr},
        {"SELECT Q.S FROM (SELECT * FROM (SELECT * FROM T) AS R) AS Q WHERE Q.N = '5'", "erro 3464", nullptr},
        {"SELECT Q.S FROM (SELECT S, N * 2 AS M FROM T) AS Q WHERE Q.M = 10", "abc", nullptr},
        // division by zero
        {"SELECT 10 / 0 AS A", "erro 11", nullptr},
        {"SELECT 10 / 4 AS A, 2 ^ 10 AS B, NULL / 0 AS C", "2.5|1024|\\N", nullptr},
        {"SELECT 0 ^ -1 AS A", "erro 11", nullptr},
        // Currency keeps four decimals exactly
        {"SELECT P FROM T", "1.25", nullptr},
    };
    const bool brasil = Brasileiro();
    for (const CasoRegiao& caso : casos) {
        const char* esperado = brasil || !caso.c ? caso.brasil : caso.c;
        EXPECT_EQ(Resposta(QString::fromUtf8(caso.sql)).toStdString(), esperado)
            << caso.sql << (brasil ? " (pt_BR)" : " (C)");
    }
}

TEST_F(DialetoRegiao, MoedaExataNasInstrucoes) {
    // Currency is a count of ten-thousandths: sums, differences and products with Currency values
    // or whole numbers carry no binary noise; with a Double they are the Double's arithmetic.
    Executar(QStringLiteral("CREATE TABLE M (P CURRENCY, Q LONG, X DOUBLE)"));
    for (int i = 1; i <= 10; ++i)
        Executar(QStringLiteral("INSERT INTO M VALUES (%1, %2, %1)")
                     .arg(i % 2 ? QStringLiteral("0.1") : QStringLiteral("0.7"))
                     .arg(i));
    const CasoRegiao casos[] = {
        // 1000 values of 0.1 and 0.7: the Currency sum is exact (the Double one is not)
        {"SELECT SUM(A.P) AS S, SUM(A.P) - 400 AS D, SUM(A.X) = 400 AS E FROM M AS A, M AS B, M AS C",
         "400|0|0", nullptr},
        {"SELECT SUM(P) AS S, AVG(P) AS M, SUM(P * Q) AS PQ, SUM(DISTINCT P) AS D, MIN(P) + MAX(P) AS E FROM "
         "M",
         "4|0.4|23.5|0.8|0.8", nullptr},
        // products by whole numbers, sums and differences; the same with the Double column
        {"SELECT P * 3 - 0.3 AS A, X * 3 - 0.3 AS B, P + P + P - 0.3 AS C, -P * 3 + 0.3 AS D FROM M WHERE Q "
         "= 1",
         "0|5.55111512312578e-17|0|0", nullptr},
        {"SELECT COUNT(*) AS N FROM M WHERE P * 3 = 0.3 OR P * Q = 1.4", "6", nullptr},
        {"SELECT COUNT(*) AS N FROM M WHERE P - CCUR(0.3) = 0.4", "5", nullptr},
        // a literal of the same place but not whole: the translation depends on it
        {"SELECT P * 1.5 - 0.15 AS A FROM M WHERE Q = 1", "2.77555756156289e-17", nullptr},
        {"SELECT P * 3 - 0.3 AS A FROM M WHERE Q = 1", "0", nullptr},
        // a derived table's Currency column
        {"SELECT Z.PRECO * 3 - 0.3 AS A, PRECO + PRECO + PRECO - 0.3 AS B FROM (SELECT P AS PRECO FROM M "
         "WHERE Q = 1) "
         "AS Z",
         "0|0", nullptr},
        // two Currency values: rounded half to even at the fourth decimal; beyond the range: 6
        {"SELECT CCUR(1.2345) * CCUR(1.1) AS A, CCUR(0.0001) * CCUR(0.5) AS B, NZ(P, 0) * 3 AS C FROM M "
         "WHERE Q = 1",
         "1.358|0|0.3", nullptr},
        {"SELECT CCUR(922337203685477) * 10 AS A", "erro 6", nullptr},
        {"SELECT SUM(P) AS S FROM M WHERE Q > 10", "\\N", nullptr},
    };
    const bool brasil = Brasileiro();
    for (const CasoRegiao& caso : casos) {
        const char* esperado = brasil || !caso.c ? caso.brasil : caso.c;
        EXPECT_EQ(Resposta(QString::fromUtf8(caso.sql)).toStdString(), esperado)
            << caso.sql << (brasil ? " (pt_BR)" : " (C)");
    }
    // Written back, the exact value is stored
    Executar(QStringLiteral("UPDATE M SET X = P * 3 WHERE Q = 1"));
    EXPECT_EQ(Resposta(QStringLiteral("SELECT X - 0.3 FROM M WHERE Q = 1")).toStdString(), "0");
}

TEST_F(DialetoRegiao, GravacaoConverteNaAtribuicao) {
    // INSERT and UPDATE still convert where they can: the field's type decides.
    Executar(QStringLiteral("UPDATE T SET X = ROUND(1.26, 1), N = '7', S = D, P = '2,5'"));
    EXPECT_EQ(Resposta(QStringLiteral("SELECT X, N, S, P FROM T")).toStdString(),
              Brasileiro() ? "1.3|7|25/12/2020 14:05:00|2.5" : "1.3|7|25/12/2020 14:05:00|25");
    EXPECT_EQ(NumeroDoErro([&] { Executar(QStringLiteral("INSERT INTO T (N) VALUES (10 / 0)")); }),
              Motor::Erro::DivisaoPorZero);
    EXPECT_EQ(Resposta(QStringLiteral("SELECT COUNT(*) FROM T")).toStdString(), "1");

    Executar(QStringLiteral("INSERT INTO T (S, P) VALUES (#1/2/2021#, 1234567.8912)"));
    EXPECT_EQ(Resposta(QStringLiteral("SELECT S, P FROM T WHERE N Is Null")).toStdString(),
              "02/01/2021|1234567.8912");
}

}  // namespace
}  // namespace TesteMotor
