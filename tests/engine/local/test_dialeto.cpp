// The dialect as data: each row is a statement and what it must give on a small product database.

#include "apoio.h"

#include <QLocale>

namespace TesteMotor {
namespace {

// Fixture for the dialect tests: it switches the process-wide default locale to Brazilian
// Portuguese, then seeds three small tables. Product 3 has a Null date and product 4 a Null NCM.
// Group 3 is the lowercase 'bebidas', so an ORDER BY that ignores case puts it first. NOMES holds
// 'abc', 'ABC', 'Abc' and 'x', so grouping that ignores case gives counts 1 and 3, and DISTINCT
// gives 2 values.
class Dialeto : public BancoTemporario {
protected:
    void SetUp() override {
        // QLocale::setDefault is process-wide. The previous default is kept so TearDown can
        // restore it and later tests are not affected.
        localAnterior_ = QLocale();
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        BancoTemporario::SetUp();
        // The date literals use both accepted forms: #month/day/year# and #year-month-day time#.
        for (const char* sql : {
                 "CREATE TABLE GRUPO (CODIGO SHORT CONSTRAINT PK PRIMARY KEY, NOME TEXT(30))",
                 "CREATE TABLE PRODUTO (CODIGO TEXT(10) CONSTRAINT PK PRIMARY KEY, DESCRICAO TEXT(50), NCM "
                 "TEXT(10), "
                 "GRUPO SHORT, PRECO CURRENCY, QTD LONG, ATIVO YESNO, DATA DATETIME)",
                 "CREATE TABLE MARCA (GRUPO SHORT, MARCA TEXT(20))",
                 "CREATE TABLE NOMES (N TEXT(10))",
                 "INSERT INTO GRUPO VALUES (1, 'Laticinios')",
                 "INSERT INTO GRUPO VALUES (2, 'Peixes')",
                 "INSERT INTO GRUPO VALUES (3, 'bebidas')",
                 "INSERT INTO PRODUTO VALUES ('1', 'Iogurte Grego', '04032000', 1, 10.5, 3, True, "
                 "#12/25/2020#)",
                 "INSERT INTO PRODUTO VALUES ('2', 'Salmao fresco', '03044100', 2, 49.9, 10, False, "
                 "#2020-01-15 10:30:00#)",
                 "INSERT INTO PRODUTO VALUES ('3', 'Bacalhau', '03055100', 2, 80, 0, True, Null)",
                 "INSERT INTO PRODUTO VALUES ('4', 'Agua 500ml', Null, 3, 1.25, 100, False, #1/1/2021#)",
                 "INSERT INTO MARCA VALUES (1, 'Danone')",
                 "INSERT INTO MARCA VALUES (2, 'Noruega')",
                 "INSERT INTO NOMES VALUES ('abc')",
                 "INSERT INTO NOMES VALUES ('ABC')",
                 "INSERT INTO NOMES VALUES ('Abc')",
                 "INSERT INTO NOMES VALUES ('x')",
             })
            Executar(QString::fromUtf8(sql));
    }
    void TearDown() override {
        // The base teardown runs first; the locale is restored after it.
        BancoTemporario::TearDown();
        QLocale::setDefault(localAnterior_);
    }
    QLocale localAnterior_;
};

// Expected text is in the query helper's form, as the strings show: rows joined by ';', columns by
// '|', and Null written as \N. A null esperado means the query must fail with ObjetoNaoEncontrado.
struct CasoConsulta {
    const char* sql;
    const char* esperado;
};

TEST_F(Dialeto, ConsultasDoDialeto) {
    // Worked values from the seed data: TOP 50 PERCENT of 4 rows gives 2 rows. INSTR(5,
    // '04032000', '0') finds the '0' at position 6. CDBL(#1/1/1900 12:00#) is 2.5, because day 0
    // is 30 Dec 1899 and 12:00 is half a day. NOT 5 is -6, as bitwise NOT. DATEDIFF gives 10 days:
    // 6 left in December plus 4. DATEADD of one month from 31 Jan gives 28 Feb 2021. SUM(PRECO) is
    // 10.5 + 49.9 + 80 + 1.25 = 141.65. CHOOSE maps month 12 to the 12th choice, which is 6.
    const CasoConsulta casos[] = {
        // text comparison, LIKE and its wildcards ignore case
        {"SELECT CODIGO FROM PRODUTO WHERE DESCRICAO = 'iogurte grego'", "1"},
        {"SELECT CODIGO FROM PRODUTO WHERE UCASE(DESCRICAO) = 'bacalhau'", "3"},
        {"SELECT CODIGO FROM PRODUTO WHERE DESCRICAO Like '*GREGO*'", "1"},
        {"SELECT CODIGO FROM PRODUTO WHERE DESCRICAO LIKE 'b?calhau'", "3"},
        {"SELECT CODIGO FROM PRODUTO WHERE DESCRICAO LIKE '[A-B]*' ORDER BY CODIGO", "3;4"},
        {"SELECT CODIGO FROM PRODUTO WHERE DESCRICAO LIKE '[!A-B]*' ORDER BY CODIGO", "1;2"},
        {"SELECT CODIGO FROM PRODUTO WHERE DESCRICAO LIKE '*#*'", "4"},
        {"SELECT CODIGO FROM PRODUTO WHERE DESCRICAO NOT LIKE '*a*'", "1"},
        {"SELECT CODIGO FROM PRODUTO WHERE [DESCRICAO] = \"Bacalhau\"", "3"},
        {"SELECT COUNT(*) AS N FROM PRODUTO WHERE CODIGO = 'x''y'", "0"},
        // operators and literals
        {"SELECT 'a' & NULL & 'b' AS X", "ab"},
        {"SELECT 1 + 2 AS A, 'a' + 'b' AS B, 'a' + NULL AS C", "3|ab|\\N"},
        {"SELECT 7 MOD 3 AS A, 7 \\ 2 AS B, 7 / 2 AS C, 2 ^ 3 AS D", "1|3|3.5|8"},
        {"SELECT 1 + 2 * 3 AS A, 'x' & 1 + 2 AS B, -QTD AS C FROM PRODUTO WHERE CODIGO = '1'", "7|x3|-3"},
        {"SELECT True AS V, False AS F", "-1|0"},
        {"SELECT CODIGO FROM PRODUTO WHERE ATIVO = True ORDER BY CODIGO", "1;3"},
        {"SELECT CODIGO FROM PRODUTO WHERE ATIVO = False ORDER BY CODIGO", "2;4"},
        {"SELECT ATIVO FROM PRODUTO WHERE CODIGO = '1'", "True"},
        // dates: month/day/year and year-month-day literals, day numbers underneath
        {"SELECT CODIGO FROM PRODUTO WHERE DATA = #12/25/2020#", "1"},
        {"SELECT CODIGO FROM PRODUTO WHERE DATA = #2020-12-25#", "1"},
        {"SELECT CODIGO FROM PRODUTO WHERE DATA BETWEEN #1/1/2020# AND #12/31/2020# ORDER BY CODIGO", "1;2"},
        {"SELECT DATA FROM PRODUTO WHERE CODIGO = '2'", "2020-01-15 10:30:00"},
        {"SELECT CDBL(#12/30/1899#) AS D0, CDBL(#1/1/1900 12:00#) AS D1", "0|2.5"},
        // nulls, IN, subqueries, EXISTS
        {"SELECT CODIGO FROM PRODUTO WHERE DATA Is Null", "3"},
        {"SELECT COUNT(*) AS N FROM PRODUTO WHERE NCM Is Not Null", "3"},
        {"SELECT CODIGO FROM PRODUTO WHERE GRUPO IN (1,3) ORDER BY CODIGO", "1;4"},
        {"SELECT CODIGO FROM PRODUTO WHERE GRUPO NOT IN (2) ORDER BY CODIGO", "1;4"},
        {"SELECT CODIGO FROM PRODUTO WHERE GRUPO IN (SELECT CODIGO FROM GRUPO WHERE NOME = 'PEIXES') ORDER "
         "BY CODIGO",
         "2;3"},
        {"SELECT CODIGO FROM PRODUTO WHERE EXISTS (SELECT * FROM MARCA WHERE MARCA.GRUPO = PRODUTO.GRUPO) "
         "ORDER BY CODIGO",
         "1;2;3"},
        // joins in the dialect's parenthesised form, grouping, ordering
        {"SELECT P.CODIGO, G.NOME FROM PRODUTO AS P INNER JOIN GRUPO AS G ON P.GRUPO = G.CODIGO WHERE "
         "P.CODIGO = '3'",
         "3|Peixes"},
        {"SELECT P.CODIGO, G.NOME, M.MARCA FROM (PRODUTO P INNER JOIN GRUPO G ON P.GRUPO = G.CODIGO) "
         "LEFT JOIN MARCA M ON M.GRUPO = G.CODIGO ORDER BY P.CODIGO",
         "1|Laticinios|Danone;2|Peixes|Noruega;3|Peixes|Noruega;4|bebidas|\\N"},
        {"SELECT G.NOME, COUNT(P.CODIGO) AS N FROM GRUPO AS G LEFT JOIN PRODUTO AS P ON P.GRUPO = G.CODIGO "
         "GROUP BY G.NOME HAVING COUNT(P.CODIGO) > 1",
         "Peixes|2"},
        {"SELECT NOME FROM GRUPO ORDER BY NOME", "bebidas;Laticinios;Peixes"},
        {"SELECT NOME FROM GRUPO ORDER BY UCASE(NOME) DESC", "Peixes;Laticinios;bebidas"},
        {"SELECT COUNT(*) AS Q FROM NOMES GROUP BY N ORDER BY COUNT(*)", "1;3"},
        {"SELECT COUNT(*) AS Q FROM (SELECT DISTINCT N FROM NOMES)", "2"},
        {"SELECT TOP 2 CODIGO FROM PRODUTO ORDER BY PRECO DESC", "3;2"},
        {"SELECT TOP 50 PERCENT CODIGO FROM PRODUTO ORDER BY CODIGO", "1;2"},
        {"SELECT DISTINCT GRUPO FROM PRODUTO ORDER BY GRUPO", "1;2;3"},
        {"SELECT DISTINCTROW CODIGO FROM PRODUTO WHERE GRUPO = 1", "1"},
        {"SELECT CODIGO FROM PRODUTO WHERE CODIGO = '1' UNION SELECT CODIGO FROM PRODUTO WHERE CODIGO = '2'",
         "1;2"},
        {"SELECT PRODUTO.* FROM PRODUTO WHERE CODIGO = '3'", "3|Bacalhau|03055100|2|80|0|True|\\N"},
        {"SELECT NCM, COUNT(CODIGO) AS QUANTOS FROM TABELA_X WHERE  1 = 0 GROUP BY NCM", nullptr},
        // functions the layer's builders emit
        {"SELECT IIF(QTD > 5, 'muito', 'pouco') AS X FROM PRODUTO ORDER BY CODIGO",
         "pouco;muito;pouco;muito"},
        {"SELECT NZ(NCM, 'sem') AS X FROM PRODUTO WHERE CODIGO = '4'", "sem"},
        {"SELECT LEFT(NCM, 4) AS A, RIGHT(NCM, 2) AS B, MID(NCM, 3, 2) AS C, LEN(NCM) AS D, INSTR(NCM, '32') "
         "AS E, "
         "INSTR(5, NCM, '0') AS F FROM PRODUTO WHERE CODIGO = '1'",
         "0403|00|03|8|4|6"},
        {"SELECT FORMAT(DATA, 'DD/MM/YYYY') AS A, FORMAT(DATA, 'YYYY/') & "
         "CHOOSE(FORMAT(DATA,'M'),1,1,2,2,3,3,4,4,5,5,6,6) AS B "
         "FROM PRODUTO WHERE CODIGO = '1'",
         "25/12/2020|2020/6"},
        {"SELECT UCASE(DESCRICAO) AS A, TRIM('  x  ') AS B, VAL('12abc') AS C, INT(-2.5) AS D, ABS(-3) AS E "
         "FROM PRODUTO WHERE CODIGO = '3'",
         "BACALHAU|x|12|-3|3"},
        {"SELECT ISNULL(DATA) AS A, ISDATE('31/12/2020') AS B, ISNUMERIC('12,5') AS C FROM PRODUTO WHERE "
         "CODIGO = '3'",
         "-1|-1|-1"},
        {"SELECT DATEDIFF('D', #12/25/2020#, #1/4/2021#) AS A, DATEADD('M', 1, #1/31/2021#) AS B",
         "10|2021-02-28"},
        // truth values read as values are -1/0, as the dialect's (conditions stay SQLite's own);
        // NOT is bitwise
        {"SELECT NOT ISNULL(NCM) AS A, NOT ISNULL(DATA) AS B, ISNUMERIC('12,5') = TRUE AS C, QTD > 5 AS D, "
         "NOT (QTD > 5) AS E FROM PRODUTO WHERE CODIGO = '3'",
         "-1|0|-1|0|-1"},
        {"SELECT NOT 0 AS A, NOT -1 AS B, NOT 5 AS C, NOT NULL AS D, (1 = 1) AND (2 > 1) AS E, "
         "1 = 2 OR 1 = 1 AS F, 'a' LIKE 'A' AS G, 'a' NOT LIKE 'A' AS H, 3 IN (1, 3) AS I, "
         "2 BETWEEN 3 AND 4 AS J, NULL IS NULL AS K, EXISTS (SELECT * FROM GRUPO) AS L, (1 < 2) * 5 AS M",
         "-1|0|-6|\\N|-1|-1|-1|0|-1|0|-1|-1|-5"},
        {"SELECT CODIGO FROM PRODUTO WHERE NOT ISNULL(DATA) AND NOT ATIVO ORDER BY CODIGO", "2;4"},
        // date functions, and choices among dates, give Date fields
        {"SELECT CVDATE('25/12/2020') AS A, CDATE('31/01/2021') AS B, DATEVALUE(DATA) AS C, "
         "DATESERIAL(2021, 2, 3) AS D, TIMESERIAL(13, 45, 10) AS E, TIMEVALUE('13:45:10') AS F, "
         "DATEADD('D', 1, DATA) FROM PRODUTO WHERE CODIGO = '2'",
         "2020-12-25|2021-01-31|2020-01-15|2021-02-03|1899-12-30 13:45:10|1899-12-30 13:45:10|"
         "2020-01-16 10:30:00"},
        {"SELECT IIF(DATA Is Null, DATESERIAL(2000, 1, 1), DATA) AS A, NZ(P.DATA, #1/2/2000#) AS B "
         "FROM PRODUTO AS P ORDER BY CODIGO",
         "2020-12-25|2020-12-25;2020-01-15 10:30:00|2020-01-15 10:30:00;2000-01-01|2000-01-02;"
         "2021-01-01|2021-01-01"},
        {"SELECT MAX(P.DATA) AS A, NZ(MIN(DATA), NOW()) AS B, CDBL(MAX(DATA)) AS C FROM PRODUTO AS P",
         "2021-01-01|2020-01-15 10:30:00|44197"},
        // a text against a number compares as numbers (SQLite would put the text above)
        {"SELECT IIF(FORMAT(DATA,'Q') <= 2, 1, 2) AS A, FORMAT(DATA, 'M') < 9 AS B, LEFT(NCM, 4) = 304 AS C, "
         "FORMAT(DATA, 'M') BETWEEN 1 AND 6 AS D, FORMAT(DATA, 'M') IN (1, 12) AS E, "
         "FORMAT(DATA, 'M') NOT IN (1, 12) AS F, FORMAT(DATA, 'M') = '01' AS G "
         "FROM PRODUTO WHERE CODIGO = '2'",
         "1|-1|-1|-1|-1|0|0"},
        {"SELECT CODIGO FROM PRODUTO WHERE FORMAT(DATA, 'YYYY') = 2020 ORDER BY CODIGO", "1;2"},
        // IIF runs only the part it chooses
        {"SELECT IIF(QTD <> 0, 30 \\ QTD, 0) AS A, IIF(NULL, 1, 2) AS B, IIF(ATIVO, 'sim', 'nao') AS C, "
         "IIF(NOT ATIVO, 'sim', 'nao') AS D, IIF('True', 1, 2) AS E FROM PRODUTO WHERE CODIGO = '3'",
         "0|2|sim|nao|1"},
        {"SELECT CODIGO FROM PRODUTO WHERE IIF(QTD = 0, 0, 100 \\ QTD) > 10 ORDER BY CODIGO", "1"},
        // money keeps four decimals
        {"SELECT PRECO FROM PRODUTO WHERE CODIGO = '4'", "1.25"},
        {"SELECT SUM(PRECO) AS S FROM PRODUTO", "141.65"},
    };
    // Every case runs even after one fails. Errors are caught and reported with their SQL, so a
    // single break does not hide the rest.
    for (const CasoConsulta& caso : casos) {
        const QString sql = QString::fromUtf8(caso.sql);
        if (!caso.esperado) {
            // Only the TABELA_X case takes this path; the statement refers to a table that does
            // not exist.
            EXPECT_EQ(NumeroDoErro([&] { Consultar(sql); }), Motor::Erro::ObjetoNaoEncontrado) << caso.sql;
            continue;
        }
        // Consultar throws ErroEngine when a statement fails. The catch turns that into a test
        // failure that shows the engine's number and description instead of aborting the test.
        try {
            EXPECT_EQ(Consultar(sql).toStdString(), caso.esperado) << caso.sql;
        } catch (const Motor::ErroEngine& erro) {
            ADD_FAILURE() << caso.sql << " -> erro " << erro.Number() << ": "
                          << erro.Description().toStdString();
        }
    }
}

// The cases run in order on one database, so each sees the changes of those before it. afetados is
// the expected RecordsAffected value. esperado is only read when verificacao is set.
struct CasoComando {
    const char* sql;
    long afetados;
    const char* verificacao;  // a query and its expected result after the command, or nullptr
    const char* esperado;
};

TEST_F(Dialeto, ComandosContamEGravamComOTipoDaColuna) {
    // Traced through the order: the INSERT ... SELECT with CODIGO > 2 picks 'bebidas' and the
    // 'Carnes' added just before, giving 2 rows. Code 3's price doubles from 80 to 160. Code 4
    // gets QTD 12 from text, and PRECO 1.23456 is rounded to 1.2346. Then QTD + 1 on 3, 10, 0 and
    // 12 sums to 29. Deleting group 3 leaves 3 brands, and 'carnes' matches 'Carnes' regardless of
    // case, leaving 2. (GRUPO = 2) is written as -1.
    const CasoComando casos[] = {
        {"INSERT INTO GRUPO (CODIGO, NOME) VALUES (4, 'Carnes')", 1,
         "SELECT NOME FROM GRUPO WHERE CODIGO = 4", "Carnes"},
        {"INSERT INTO MARCA (GRUPO, MARCA) SELECT CODIGO, NOME FROM GRUPO WHERE CODIGO > 2", 2,
         "SELECT MARCA FROM MARCA WHERE GRUPO > 2 ORDER BY GRUPO", "bebidas;Carnes"},
        {"UPDATE PRODUTO SET PRECO = PRECO * 2, DATA = CDBL(CVDATE('25/12/2020')) WHERE GRUPO = 2", 2,
         "SELECT PRECO, DATA FROM PRODUTO WHERE CODIGO = '3'", "160|2020-12-25"},
        {"UPDATE PRODUTO SET DATA = '31/01/2021' WHERE CODIGO = '4'", 1,
         "SELECT DATA FROM PRODUTO WHERE CODIGO = '4'", "2021-01-31"},
        {"UPDATE PRODUTO SET PRECO = 1.23456, QTD = '12', ATIVO = 1 WHERE CODIGO = '4'", 1,
         "SELECT PRECO, QTD, ATIVO FROM PRODUTO WHERE CODIGO = '4'", "1.2346|12|True"},
        {"UPDATE PRODUTO SET DESCRICAO = DESCRICAO & ' (kg)' WHERE DESCRICAO LIKE 'BAC*'", 1,
         "SELECT DESCRICAO FROM PRODUTO WHERE CODIGO = '3'", "Bacalhau (kg)"},
        {"UPDATE PRODUTO SET QTD = QTD + 1", 4, "SELECT SUM(QTD) AS S FROM PRODUTO", "29"},
        {"DELETE * FROM MARCA WHERE GRUPO = 3", 1, "SELECT COUNT(*) AS N FROM MARCA", "3"},
        {"DELETE MARCA.* FROM MARCA WHERE MARCA = 'carnes'", 1, "SELECT COUNT(*) AS N FROM MARCA", "2"},
        {"DELETE FROM PRODUTO WHERE CODIGO = 'zz'", 0, nullptr, nullptr},
        {"UPDATE PRODUTO SET QTD = 0 WHERE 1 = 0", 0, nullptr, nullptr},
        {"INSERT INTO NOMES (N) SELECT N FROM NOMES WHERE 1 = 0", 0, nullptr, nullptr},
        // truth values written are -1/0
        {"UPDATE PRODUTO SET QTD = (GRUPO = 2), ATIVO = NOT ATIVO WHERE CODIGO = '2'", 1,
         "SELECT QTD, ATIVO FROM PRODUTO WHERE CODIGO = '2'", "-1|True"},
        {"INSERT INTO MARCA (GRUPO, MARCA) VALUES (1 < 2, 'verdade')", 1,
         "SELECT GRUPO FROM MARCA WHERE MARCA = 'verdade'", "-1"},
    };
    for (const CasoComando& caso : casos) {
        try {
            // dbFailOnError makes a failing command throw, so the catch below reports it with its
            // SQL.
            banco_->Execute(QString::fromUtf8(caso.sql), Motor::dbFailOnError);
            // Commands that match no row must report 0, not the count left over from the previous
            // command.
            EXPECT_EQ(banco_->RecordsAffected(), caso.afetados) << caso.sql;
            if (caso.verificacao) {
                EXPECT_EQ(Consultar(QString::fromUtf8(caso.verificacao)).toStdString(), caso.esperado)
                    << caso.sql;
            }
        } catch (const Motor::ErroEngine& erro) {
            ADD_FAILURE() << caso.sql << " -> erro " << erro.Number() << ": "
                          << erro.Description().toStdString();
        }
    }
}

// Pairs a statement with the engine error number it must raise.
struct CasoErro {
    const char* sql;
    long numero;
};

TEST_F(Dialeto, ErrosTemOsNumerosDoMotor) {
    // 51 characters is one more than the TEXT(50) DESCRICAO column holds.
    const QString longo = QString(51, QLatin1Char('x'));
    // Some expectations depend on the seed: products 2 and 3 share group 2, so a unique index on
    // GRUPO is refused as a duplicate key. PK is already the name of PRODUTO's primary-key
    // constraint. Column names that differ only in case count as defined twice. 40000 is outside
    // the SHORT range, hence the overflow.
    const CasoErro casos[] = {
        {"SELECT * FROM NAOEXISTE", Motor::Erro::ObjetoNaoEncontrado},
        {"SELECT NAOEXISTE FROM PRODUTO", Motor::Erro::PoucosParametros},
        {"UPDATE PRODUTO SET QTD = 1 WHERE NAOEXISTE = 2", Motor::Erro::PoucosParametros},
        {"SELECT CODIGO FROM PRODUTO WHERE", Motor::Erro::SintaxeExpressao},
        {"SELECT CODIGO FROM PRODUTO WHERE DATA = #31/31/2020#", Motor::Erro::SintaxeExpressao},
        {"SELECT CODIGO FROM PRODUTO WHERE DESCRICAO = 'aberto", Motor::Erro::SintaxeExpressao},
        {"INSERT INTO PRODUTO (CODIGO) VALUE ('9')", Motor::Erro::SintaxeInsert},
        {"INSERT INTO PRODUTO (CODIGO, NCM) VALUES ('9')", Motor::Erro::SintaxeInsert},
        {"UPDATE PRODUTO SET WHERE CODIGO = '1'", Motor::Erro::SintaxeUpdate},
        {"FROBNICATE PRODUTO", Motor::Erro::InstrucaoInvalida},
        {"INSERT INTO PRODUTO (CODIGO) VALUES ('1')", Motor::Erro::ChaveDuplicada},
        {"INSERT INTO PRODUTO (DESCRICAO) VALUES ('sem codigo')", Motor::Erro::CampoObrigatorio},
        {"UPDATE PRODUTO SET GRUPO = 40000 WHERE CODIGO = '1'", Motor::Erro::EstouroCampoNumerico},
        {"UPDATE PRODUTO SET DATA = 'abc' WHERE CODIGO = '1'", Motor::Erro::TipoIncompativel},
        {"SELECT NAOFUNCAO(1) AS X", Motor::Erro::FuncaoNaoDefinida},
        {"SELECT * FROM PRODUTO", Motor::Erro::SelectEmExecute},
        {"CREATE TABLE PRODUTO (A TEXT)", Motor::Erro::TabelaJaExiste},
        {"CREATE TABLE X (A FOO)", Motor::Erro::SintaxeCreateTable},
        {"CREATE TABLE Y (A TEXT, a LONG)", Motor::Erro::CampoDefinidoMaisDeUmaVez},
        {"DROP TABLE NAOEXISTE", Motor::Erro::TabelaNaoExiste},
        {"CREATE UNIQUE INDEX IX_GRUPO ON PRODUTO (GRUPO)", Motor::Erro::ChaveDuplicada},
        {"CREATE INDEX PK ON PRODUTO (NCM)", Motor::Erro::IndiceJaExiste},
        {"CREATE INDEX IX ON PRODUTO (NCM) WITH PRIMARY", Motor::Erro::ChavePrimariaJaExiste},
        {"CREATE INDEX IX ON NAOEXISTE (NCM)", Motor::Erro::ObjetoInexistente},
    };
    for (const CasoErro& caso : casos) {
        // Each statement goes through Execute with dbFailOnError, so it throws instead of being
        // ignored.
        const long numero =
            NumeroDoErro([&] { banco_->Execute(QString::fromUtf8(caso.sql), Motor::dbFailOnError); });
        EXPECT_EQ(numero, caso.numero) << caso.sql;
        // Besides the thrown number, the engine's error collection must hold the same number at
        // its front.
        ASSERT_FALSE(Motor::Engine().Errors().empty());
        EXPECT_EQ(Motor::Engine().Errors().front().Number, numero) << caso.sql;
    }
    EXPECT_EQ(
        NumeroDoErro([&] {
            // The over-long text is built with arg() so the value is exactly 51 characters.
            Executar(QStringLiteral("INSERT INTO PRODUTO (CODIGO, DESCRICAO) VALUES ('9', '%1')").arg(longo));
        }),
        Motor::Erro::TextoLongoDemais);
    // A failed statement changes nothing.
    EXPECT_EQ(Consultar(QStringLiteral("SELECT COUNT(*) AS N FROM PRODUTO")), QStringLiteral("4"));
}

// COPIA starts with '2'. Copying the four product codes therefore adds 3 rows and silently skips
// the duplicate '2'.
TEST_F(Dialeto, SemFalharEmErroIgnoraAsLinhasQueViolamRestricoes) {
    // Without option 128 the dialect skips the rows a key refuses and keeps the others.
    Executar(QStringLiteral("CREATE TABLE COPIA (CODIGO TEXT(10) CONSTRAINT PK PRIMARY KEY)"));
    Executar(QStringLiteral("INSERT INTO COPIA VALUES ('2')"));
    banco_->Execute(QStringLiteral("INSERT INTO COPIA (CODIGO) SELECT CODIGO FROM PRODUTO"));
    EXPECT_EQ(banco_->RecordsAffected(), 3);
    EXPECT_EQ(Consultar(QStringLiteral("SELECT CODIGO FROM COPIA ORDER BY CODIGO")),
              QStringLiteral("1;2;3;4"));
    // The same statement sent through Executar fails on the first duplicate key instead.
    EXPECT_EQ(NumeroDoErro(
                  [&] { Executar(QStringLiteral("INSERT INTO COPIA (CODIGO) SELECT CODIGO FROM PRODUTO")); }),
              Motor::Erro::ChaveDuplicada);
}

// Columns computed from date functions, including an IIF whose branches are dates, must come back
// typed as dbDate with QDateTime values, while CDBL of a date stays a double.
TEST_F(Dialeto, ColunasCalculadasDeDataSaoCamposDeData) {
    auto registros = banco_->OpenRecordset(
        QStringLiteral("SELECT NOW() AS A, DATE() AS B, TIME() AS C, IIF(DATA Is Null, NOW(), DATA) AS D, "
                       "CDBL(DATA) AS E FROM PRODUTO WHERE CODIGO = '1'"),
        Motor::dbOpenDynaset);
    ASSERT_FALSE(registros->Eof());
    for (const char* nome : {"A", "B", "C", "D"}) {
        const auto campo = registros->Fields().Item(QLatin1String(nome));
        EXPECT_EQ(campo->Type(), Motor::dbDate) << nome;
        EXPECT_EQ(campo->Value().typeId(), QMetaType::QDateTime) << nome;
    }
    EXPECT_EQ(registros->Fields().Item(QStringLiteral("E"))->Type(), Motor::dbDouble);
    // Product 1's DATA is not Null, so IIF returns it, giving 2020-12-25.
    EXPECT_EQ(Texto(registros->Valor(QStringLiteral("D"))), QStringLiteral("2020-12-25"));
}

// Both locales are tried in turn. TearDown restores the locale that was in effect before the
// fixture.
TEST_F(Dialeto, DataEscritaComoDiaMesAnoVoltaIgualEmQualquerLocal) {
    const QLocale locais[] = {QLocale(QLocale::Portuguese, QLocale::Brazil),
                              QLocale(QLocale::English, QLocale::UnitedStates)};
    for (const QLocale& local : locais) {
        QLocale::setDefault(local);
        // Day 25 can only be a day, so CVDATE must give 25 December whichever locale is current.
        Executar(QStringLiteral("UPDATE PRODUTO SET DATA = CDBL(CVDATE('25/12/2020')) WHERE CODIGO = '2'"));
        EXPECT_EQ(Consultar(QStringLiteral("SELECT DATA FROM PRODUTO WHERE CODIGO = '2'")),
                  QStringLiteral("2020-12-25"))
            << local.name().toStdString();
        // A #...# literal is read as month/day in every locale: #2/3/2021# is 3 February.
        Executar(QStringLiteral("UPDATE PRODUTO SET DATA = #2/3/2021 13:45:10# WHERE CODIGO = '2'"));
        EXPECT_EQ(Consultar(QStringLiteral("SELECT DATA FROM PRODUTO WHERE CODIGO = '2'")),
                  QStringLiteral("2021-02-03 13:45:10"))
            << local.name().toStdString();
    }
}

// '05/12/2020' fits either order. The Brazilian default set in SetUp makes it day first, so 5
// December.
TEST_F(Dialeto, TextoDeUmaDataGravadoNumaColunaDeDataSegueOLocal) {
    // Text written into a Date column is read as CVDATE reads it: day first on a Brazilian system.
    Executar(QStringLiteral("UPDATE PRODUTO SET DATA = '05/12/2020' WHERE CODIGO = '2'"));
    EXPECT_EQ(Consultar(QStringLiteral("SELECT DATA FROM PRODUTO WHERE CODIGO = '2'")),
              QStringLiteral("2020-12-05"));
}

// Creating IX on both PRODUTO and GRUPO must succeed, because each index name is scoped to its own
// table.
TEST_F(Dialeto, DdlCriaIndicesPorTabelaEExcluiTabela) {
    // Index names belong to their table: two tables may each have an index named IX.
    Executar(QStringLiteral("CREATE INDEX IX ON PRODUTO (NCM)"));
    Executar(QStringLiteral("CREATE INDEX IX ON GRUPO (NOME DESC)"));
    // The unique index on MARCA refuses 'danone' because 'Danone' already exists and the
    // comparison ignores case.
    Executar(QStringLiteral("CREATE UNIQUE INDEX IX2 ON MARCA (MARCA) WITH IGNORE NULL"));
    EXPECT_EQ(NumeroDoErro([&] { Executar(QStringLiteral("INSERT INTO MARCA VALUES (9, 'danone')")); }),
              Motor::Erro::ChaveDuplicada);
    // Recreating IX on PRODUTO right after DROP INDEX shows the drop removed only that table's
    // index.
    Executar(QStringLiteral("DROP INDEX IX ON PRODUTO"));
    Executar(QStringLiteral("CREATE INDEX IX ON PRODUTO (DESCRICAO)"));
    Executar(QStringLiteral(
        "CREATE TABLE CONTADOR (ID COUNTER CONSTRAINT PK PRIMARY KEY, NOME TEXT(10) NOT NULL DEFAULT 'x', "
        "VALOR CURRENCY DEFAULT 0)"));
    Executar(QStringLiteral("INSERT INTO CONTADOR (NOME) VALUES ('a')"));
    Executar(QStringLiteral("INSERT INTO CONTADOR (NOME) VALUES ('b')"));
    // ID 2 is deleted so the next insert can show the counter moves on to 3 instead of reusing 2.
    Executar(QStringLiteral("DELETE FROM CONTADOR WHERE ID = 2"));
    Executar(QStringLiteral("INSERT INTO CONTADOR (VALOR) VALUES (3)"));
    // Counters are never reused; defaults fill what the INSERT leaves out.
    EXPECT_EQ(Consultar(QStringLiteral("SELECT ID, NOME, VALOR FROM CONTADOR ORDER BY ID")),
              QStringLiteral("1|a|0;3|x|3"));
    // After the drop, reading the table reports it as not found.
    Executar(QStringLiteral("DROP TABLE CONTADOR"));
    EXPECT_EQ(NumeroDoErro([&] { Consultar(QStringLiteral("SELECT * FROM CONTADOR")); }),
              Motor::Erro::ObjetoNaoEncontrado);
    // Creating the name again, even in lower case, must succeed, which shows DROP TABLE left
    // nothing behind.
    Executar(QStringLiteral("CREATE TABLE contador (ID LONG)"));
}

}  // namespace
}  // namespace TesteMotor
