// Hostile statements end in an error number: deep nesting, long flat chains, huge texts. Long
// chains of one operator (+, &, ^) are no nesting: they run, whatever their length.

#include "apoio.h"

#include <QFile>
#include <QLocale>

namespace TesteMotor {
namespace {

// Builds the hostile inputs by concatenating `parte` `vezes` times; for example, 1200 copies of
// "(" followed by "1" and 1200 copies of ")" gives a balanced expression 1200 levels deep.
QString Repetir(const QString& parte, int vezes) {
    return parte.repeated(vezes);
}

// Every query here returns one line because T holds a single row. The sums below rely on that row:
// ID 7 gives 20000 × 7 = 140000 and 300 × 7 = 2100, and the four letters of 'sete' give 20000 × 4
// = 80000.
class Hostis : public BancoTemporario {
protected:
    void SetUp() override {
        BancoTemporario::SetUp();
        Executar(QStringLiteral("CREATE TABLE T (ID LONG, NOME TEXT(50))"));
        Executar(QStringLiteral("INSERT INTO T VALUES (7, 'sete')"));
    }
};

// Each case nests past what the engine accepts and must end in ConsultaComplexa. Prefix NOT and
// unary minus count as nesting here, unlike the binary chains tested further down, so the engine
// rejects them rather than running them.
TEST_F(Hostis, AninhamentoProfundoEConsultaComplexaDemais) {
    const struct {
        const char* caso;
        QString sql;
    } casos[] = {
        {"1200 parenteses", QStringLiteral("SELECT ") + Repetir(QStringLiteral("("), 1200) +
                                QStringLiteral("1") + Repetir(QStringLiteral(")"), 1200) +
                                QStringLiteral(" FROM T")},
        {"10000 NOT", QStringLiteral("SELECT * FROM T WHERE ") + Repetir(QStringLiteral("NOT "), 10000) +
                          QStringLiteral("ID = 1")},
        {"20000 menos",
         QStringLiteral("SELECT ") + Repetir(QStringLiteral("-"), 20000) + QStringLiteral("1 FROM T")},
        {"funcoes aninhadas", QStringLiteral("SELECT ") + Repetir(QStringLiteral("ABS("), 5000) +
                                  QStringLiteral("1") + Repetir(QStringLiteral(")"), 5000) +
                                  QStringLiteral(" FROM T")},
        {"parenteses no FROM", QStringLiteral("SELECT * FROM ") + Repetir(QStringLiteral("("), 3000) +
                                   QStringLiteral("T") + Repetir(QStringLiteral(")"), 3000)},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(NumeroDoErro([&] { Consultar(caso.sql); }), Motor::Erro::ConsultaComplexa) << caso.caso;
    // Nesting a person writes still works.
    EXPECT_EQ(Consultar(QStringLiteral("SELECT ((((ID + 1)) * 2)) AS X FROM T WHERE NOT NOT (ID = 7)")),
              QStringLiteral("16"));
}

// Six hundred terms of each kind, all on IDs from 1000 to 1599 that T does not hold. The OR chain
// finds the row only through its last term, while every inequality in the AND chain is true for ID
// 7.
TEST_F(Hostis, CadeiasPlanasDeOrEAndSemAninhar) {
    QStringList ou, e;
    for (int i = 0; i < 600; ++i) {
        ou << QStringLiteral("ID = %1").arg(1000 + i);
        e << QStringLiteral("ID <> %1").arg(1000 + i);
    }
    // Appended last, so the chain returns 'sete' only if it is evaluated to its end.
    ou << QStringLiteral("ID = 7");
    EXPECT_EQ(Consultar(QStringLiteral("SELECT NOME FROM T WHERE ") + ou.join(QStringLiteral(" OR "))),
              QStringLiteral("sete"));
    EXPECT_EQ(Consultar(QStringLiteral("SELECT NOME FROM T WHERE ") + e.join(QStringLiteral(" AND "))),
              QStringLiteral("sete"));
    // Mixed with XOR and NOT, precedence stays the dialect's.
    EXPECT_EQ(
        Consultar(QStringLiteral("SELECT NOME FROM T WHERE ID = 1 OR ID = 7 AND NOME = 'sete' XOR ID = 2")),
        QStringLiteral("sete"));
    // True comes back as -1 and false as 0, the dialect's boolean values.
    EXPECT_EQ(Consultar(QStringLiteral("SELECT (ID = 1 OR ID = 7) AS A, (ID = 7 AND ID = 1) AS B FROM T")),
              QStringLiteral("-1|0"));
}

// Each case asks for more text than the limit: 200 million, 20 million, 100 million (10000 spaces
// each replaced by 10000), again with an accent, and 18 million. The Memo case below, at 1 million
// characters, passes, so the limit lies between 1 million and 18 million characters.
TEST_F(Hostis, TextosEnormesTemLimite) {
    const struct {
        const char* caso;
        QString sql;
    } casos[] = {
        {"SPACE & SPACE", QStringLiteral("SELECT SPACE(100000000) & SPACE(100000000) FROM T")},
        {"SPACE grande", QStringLiteral("SELECT LEN(SPACE(20000000)) FROM T")},
        {"REPLACE que cresce", QStringLiteral("SELECT LEN(REPLACE(SPACE(10000),' ',SPACE(10000))) FROM T")},
        {"REPLACE com acento",
         QStringLiteral("SELECT LEN(REPLACE(SPACE(10000) & 'é',' ',SPACE(10000))) FROM T")},
        {"& que dobra", QStringLiteral("SELECT LEN(SPACE(9000000) & SPACE(9000000)) FROM T")},
    };
    // Every case must fail with TextoLongoDemais, whichever function builds the text, rather than
    // run out of memory or return a cut text.
    for (const auto& caso : casos)
        EXPECT_EQ(NumeroDoErro([&] { Consultar(caso.sql); }), Motor::Erro::TextoLongoDemais) << caso.caso;
    // A large Memo is fine.
    EXPECT_EQ(Consultar(QStringLiteral("SELECT LEN(REPLACE(SPACE(1000),' ',SPACE(1000))) FROM T")),
              QStringLiteral("1000000"));
}

// A chain of one operator gives what the same chain nested in pairs from the left gives, on values
// of every kind: Currency steps exact, texts joined by +, numbers in text, Null, dates as text.
TEST_F(Hostis, CadeiaDaOMesmoQueOsParesAninhados) {
    // Numbers and dates as text the Brazilian way.
    class LocalBrasil {
    public:
        // Sets pt_BR as the default locale for the rest of this test. The destructor restores the
        // previous one even when the scope is left through an exception.
        LocalBrasil() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }
        ~LocalBrasil() { QLocale::setDefault(antes_); }

    private:
        // antes_ is initialized before the constructor body runs, so it captures the default
        // locale in effect before pt_BR is set.
        QLocale antes_;
    } local;
    // One row mixes every kind of value: M is Currency 0.1, N is 3, D is 0.25, X is the text '1',
    // Y is '2,5' (a number written with the Brazilian comma) and DT is a date.
    Executar(
        QStringLiteral("CREATE TABLE V (M CURRENCY, N LONG, D DOUBLE, X TEXT(20), Y TEXT(20), DT DATETIME)"));
    Executar(QStringLiteral("INSERT INTO V VALUES (0.1, 3, 0.25, '1', '2,5', #12/25/2020#)"));
    // Worked values: X + X + N joins the texts to '11' and then adds 3 for 14. N + X + X is 3 + 1
    // + 1 = 5. X + Y + X stays text, '12,51'. N + Y + D reads '2,5' as 2.5, giving 5.75. -N ^ 2 ^
    // 3 is -(9 ^ 3) = -729, so ^ binds tighter than unary minus.
    const struct {
        const char* cadeia;
        const char* aninhada;
        const char* esperado;
    } casos[] = {
        {"M + M + M + M + M + M + M + M + M + M", "((((((((M + M) + M) + M) + M) + M) + M) + M) + M) + M",
         "1"},
        {"M + N + M + N", "((M + N) + M) + N", "6.2"},
        {"M + D + M", "(M + D) + M", "0.45"},
        {"X + X + N", "(X + X) + N", "14"},
        {"N + X + X", "(N + X) + X", "5"},
        {"X + Y + X", "(X + Y) + X", "12,51"},
        {"N + Y + D", "(N + Y) + D", "5.75"},
        {"Null + X + N", "(Null + X) + N", "\\N"},
        {"N + 1 - 2 + N + 0.5", "((N + 1) - 2) + N + 0.5", "5.5"},
        {"X & Null & N & D & DT", "(((X & Null) & N) & D) & DT", "130,2525/12/2020"},
        {"Null & Null & Null", "(Null & Null) & Null", "\\N"},
        {"2 ^ 3 ^ 2", "(2 ^ 3) ^ 2", "64"},
        {"N ^ 2 ^ -1", "(N ^ 2) ^ -1", "0.111111111111111"},
        {"-N ^ 2 ^ 3", "-(N ^ 2) ^ 3", "-729"},
    };
    // The flat chain is checked against the expected text first. The left-nested form must then
    // give the identical string, which pins chain evaluation to pairwise, left-to-right semantics.
    for (const auto& caso : casos) {
        const QString cadeia = Consultar(QStringLiteral("SELECT ") + QString::fromUtf8(caso.cadeia) +
                                         QStringLiteral(" AS R FROM V"));
        EXPECT_EQ(cadeia, QString::fromUtf8(caso.esperado)) << caso.cadeia;
        EXPECT_EQ(Consultar(QStringLiteral("SELECT ") + QString::fromUtf8(caso.aninhada) +
                            QStringLiteral(" AS R FROM V")),
                  cadeia)
            << caso.aninhada;
    }
    // Errors keep their numbers: a text that is no number, a zero to a negative power.
    EXPECT_EQ(NumeroDoErro([&] { Consultar(QStringLiteral("SELECT N + 'abc' + 1 FROM V")); }),
              Motor::Erro::TipoIncompativel);
    // Evaluated as (0 ^ -1) ^ 2, so the error comes from 0 ^ -1 before the squaring is reached.
    EXPECT_EQ(NumeroDoErro([&] { Consultar(QStringLiteral("SELECT 0 ^ -1 ^ 2 FROM V")); }),
              Motor::Erro::DivisaoPorZero);
}

// Builds a table of 17 TEXT(10) columns and one row, then joins every column with ';' in a single
// & chain.
TEST_F(Hostis, CadeiasLongasDeUmOperadorRodam) {
    // An export line of 17 fields joined with ';'.
    QStringList campos, definicoes, valores;
    for (int i = 1; i <= 17; ++i) {
        campos << QStringLiteral("C%1").arg(i);
        definicoes << QStringLiteral("C%1 TEXT(10)").arg(i);
        // C5 is Null, and & treats Null as empty text, which is why the expected line has ";;"
        // between v4 and v6.
        valores << (i == 5 ? QStringLiteral("Null") : QStringLiteral("'v%1'").arg(i));
    }
    Executar(QStringLiteral("CREATE TABLE LINHA (") + definicoes.join(QStringLiteral(", ")) +
             QLatin1Char(')'));
    Executar(QStringLiteral("INSERT INTO LINHA VALUES (") + valores.join(QStringLiteral(", ")) +
             QLatin1Char(')'));
    EXPECT_EQ(Consultar(QStringLiteral("SELECT ") + campos.join(QStringLiteral(" & ';' & ")) +
                        QStringLiteral(" AS L FROM LINHA")),
              QStringLiteral("v1;v2;v3;v4;;v6;v7;v8;v9;v10;v11;v12;v13;v14;v15;v16;v17"));
    // 20,000 terms, and columns whose type decides each step.
    EXPECT_EQ(Consultar(QStringLiteral("SELECT ") +
                        QStringList(20000, QStringLiteral("ID")).join(QStringLiteral(" + ")) +
                        QStringLiteral(" AS S FROM T")),
              QStringLiteral("140000"));
    EXPECT_EQ(Consultar(QStringLiteral("SELECT LEN(") +
                        QStringList(20000, QStringLiteral("NOME")).join(QStringLiteral(" & ")) +
                        QStringLiteral(") AS L FROM T")),
              QStringLiteral("80000"));
    EXPECT_EQ(Consultar(QStringLiteral("SELECT ") +
                        QStringList(20000, QStringLiteral("1")).join(QStringLiteral(" ^ ")) +
                        QStringLiteral(" AS P FROM T")),
              QStringLiteral("1"));
    // Past the first 2,000 literals the rest stay in the statement's text: two statements that
    // differ only there are not taken for one.
    const QString muitos = QStringList(2500, QStringLiteral("1")).join(QStringLiteral(" + "));
    // The sum of the first 2500 terms is 2500, so the results are 2501 and 2507. Each final
    // literal is the 2501st, past the first 2,000. The second result, 2507, shows the second
    // statement did not reuse the first statement's cached translation.
    EXPECT_EQ(Consultar(QStringLiteral("SELECT ") + muitos + QStringLiteral(" + 1 AS S FROM T")),
              QStringLiteral("2501"));
    EXPECT_EQ(Consultar(QStringLiteral("SELECT ") + muitos + QStringLiteral(" + 7 AS S FROM T")),
              QStringLiteral("2507"));
    // The Currency value 0.1 added 20000 times must equal exactly 2000, so the comparison returns
    // -1 (true); a Double sum would carry binary noise.
    Executar(QStringLiteral("CREATE TABLE PRECO (M CURRENCY)"));
    Executar(QStringLiteral("INSERT INTO PRECO VALUES (0.1)"));
    EXPECT_EQ(Consultar(QStringLiteral("SELECT ") +
                        QStringList(20000, QStringLiteral("M")).join(QStringLiteral(" + ")) +
                        QStringLiteral(" = 2000 AS EXATO FROM PRECO")),
              QStringLiteral("-1"));
    // In a WHERE clause and an UPDATE as well.
    EXPECT_EQ(Consultar(QStringLiteral("SELECT NOME FROM T WHERE ") +
                        QStringList(300, QStringLiteral("ID")).join(QStringLiteral(" + ")) +
                        QStringLiteral(" = 2100")),
              QStringLiteral("sete"));
    // Forty 'a' texts joined with & give a length of 40, which fits the TEXT(50) column.
    Executar(QStringLiteral("UPDATE T SET NOME = ") +
             QStringList(40, QStringLiteral("'a'")).join(QStringLiteral(" & ")));
    EXPECT_EQ(Consultar(QStringLiteral("SELECT LEN(NOME) AS L FROM T")), QStringLiteral("40"));
}

// A byte of the file's header damaged: the open (or the first read) says the file is damaged or of
// an unknown format (3049, 3343), never that a statement is wrong; or the byte did not matter.
TEST_F(Hostis, CabecalhoDanificadoEArquivoDanificado) {
    // A valid file of 50 rows, closed before its bytes are read, serves as the base for every
    // damaged copy.
    const QString original = Caminho(QStringLiteral("original.mdb"));
    {
        auto banco = Motor::Engine().CreateDatabase(original);
        banco->Execute(QStringLiteral("CREATE TABLE P (ID LONG, NOME TEXT(50))"), Motor::dbFailOnError);
        for (int i = 0; i < 50; ++i)
            banco->Execute(QStringLiteral("INSERT INTO P VALUES (%1, 'produto %1')").arg(i),
                           Motor::dbFailOnError);
        banco->Close();
    }
    QFile arquivo(original);
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    const QByteArray bytes = arquivo.readAll();
    arquivo.close();
    int danificados = 0;
    // Each of the first 100 bytes is inverted (XOR 0xff) in its own copy and file. The copy must
    // then either count 50 rows or fail with one of the two file errors.
    for (int posicao = 0; posicao < 100; ++posicao) {
        QByteArray copia = bytes;
        copia[posicao] = char(copia[posicao] ^ 0xff);
        const QString caminho = Caminho(QStringLiteral("dano%1.mdb").arg(posicao));
        QFile destino(caminho);
        ASSERT_TRUE(destino.open(QIODevice::WriteOnly));
        destino.write(copia);
        destino.close();
        const long numero = NumeroDoErro([&] {
            auto banco = Motor::Engine().OpenDatabase(caminho);
            auto registros =
                banco->OpenRecordset(QStringLiteral("SELECT COUNT(*) AS N FROM P"), Motor::dbOpenSnapshot);
            // This check runs only when neither the open nor the query has thrown, so an
            // undetected flip must not change the data.
            EXPECT_EQ(registros->Campo(0)->Value().toInt(), 50) << "byte " << posicao;
            registros->Close();
            banco->Close();
        });
        // Counts the copies in which the damage was detected.
        if (numero != 0) ++danificados;
        EXPECT_TRUE(numero == 0 || numero == Motor::Erro::NaoEBancoDeDados ||
                    numero == Motor::Erro::FormatoNaoReconhecido)
            << "byte " << posicao << ": erro " << numero;
    }
    // At least one of the 100 flipped bytes must be detected, so the header is actually being
    // checked.
    EXPECT_GT(danificados, 0);
    // The schema format number (byte 47) in particular is an unknown format.
    QByteArray copia = bytes;
    // XOR 0x01 changes the value by only one, yet the file must still be rejected as an
    // unrecognized format.
    copia[47] = char(copia[47] ^ 0x01);
    QFile destino(Caminho(QStringLiteral("formato.mdb")));
    ASSERT_TRUE(destino.open(QIODevice::WriteOnly));
    destino.write(copia);
    destino.close();
    // The lambda only opens the file, so FormatoNaoReconhecido must be raised by OpenDatabase
    // itself, before any read.
    EXPECT_EQ(NumeroDoErro([&] { Motor::Engine().OpenDatabase(destino.fileName()); }),
              Motor::Erro::FormatoNaoReconhecido);
}

}  // namespace
}  // namespace TesteMotor
