// Statements by shape: the prefix tests' index ranges give the rows of the exact test, statements
// that differ only in literals share one translation, and literals that decide a translation keep
// their own; a schema changed by another connection is seen without a query per statement.

#include "apoio.h"

#include "engine/local/banco_local.h"

#include <QRegularExpression>

namespace TesteMotor {
namespace {

using Motor::Local::BancoLocal;
using Motor::Local::Tokenizar;

class Formas : public BancoTemporario {
protected:
    void SetUp() override {
        BancoTemporario::SetUp();
        Executar(QStringLiteral("CREATE TABLE P (ID LONG, N TEXT(20), M MEMO, Q LONG)"));
        Executar(QStringLiteral("CREATE INDEX IX_N ON P (N)"));
        // Values on both sides of every bound: ASCII case, the characters LIKE folds onto k and s
        // (Kelvin sign, long s), accents, a character of two UTF-16 units, the highest character,
        // wildcard characters and the empty text.
        const QStringList valores = {
            QStringLiteral("abc"),
            QStringLiteral("ABD"),
            QStringLiteral("ab"),
            QStringLiteral("aB{"),
            QStringLiteral("ac"),
            QStringLiteral("aa\u00ff"),
            QString::fromUtf8("\u212Aelvin"),
            QStringLiteral("kelp"),
            QString::fromUtf8("\u017Fal"),
            QStringLiteral("Sal"),
            QString::fromUtf8("\u00e7ao"),
            QString::fromUtf8("\u00c7AO"),
            QString::fromUcs4(U"ab\U0001F600"),
            QString::fromUcs4(U"ab\U0010FFFFz"),
            QString::fromUcs4(U"\U0010FFFF"),
            QStringLiteral("x*y"),
            QStringLiteral("ab?"),
            QStringLiteral("84713012"),
            QStringLiteral("8471"),
            QStringLiteral("847"),
            QString(),
        };
        int id = 0;
        for (const QString& valor : valores) {
            const QString literal = QLatin1Char('\'') +
                                    QString(valor).replace(QLatin1Char('\''), QStringLiteral("''")) +
                                    QLatin1Char('\'');
            Executar(QStringLiteral("INSERT INTO P VALUES (%1, %2, %2, %1)").arg(++id).arg(literal));
        }
        Executar(QStringLiteral("INSERT INTO P VALUES (99, Null, Null, 99)"));
    }
    BancoLocal& Local() { return dynamic_cast<BancoLocal&>(*banco_); }
    // The plan SQLite chooses for the statement as the engine translates it.
    QString Plano(const QString& sql) {
        const auto traduzida = Local().TraduzirCacheado(Tokenizar(sql));
        auto instrucao =
            Local().Conexao().Preparar(QStringLiteral("EXPLAIN QUERY PLAN ") + traduzida.traducao->sql);
        for (size_t i = 0; i < traduzida.valores.size(); ++i)
            instrucao.Vincular(static_cast<int>(i) + 1, traduzida.valores[i]);
        QString plano;
        while (instrucao.Passo()) plano += instrucao.Valor(3).toString() + QLatin1Char(';');
        return plano;
    }
};

TEST_F(Formas, TestesDePrefixoDaoAsLinhasDoTesteExato) {
    // Each test against the same test on MID(column, 1), the same text but no column, so no range.
    struct Caso {
        const char* condicao;
        bool usaIndice;
    } casos[] = {
        {"N LIKE 'ab*'", true},
        {"N LIKE 'AB*'", true},
        {"N LIKE 'kel*'", false},
        {"N LIKE 'sal*'", false},
        {"N LIKE 'a*'", true},
        {"N LIKE 'ça*'", false},
        {"N LIKE '*'", false},
        {"N LIKE ''", false},
        {"N LIKE 'ab'", true},
        {"N LIKE 'ab?'", true},
        {"N LIKE 'a?c*'", true},
        {"N LIKE '[a]b*'", false},
        {"N LIKE 'x[*]*'", true},
        {"N LIKE '8471*'", true},
        {"N NOT LIKE 'ab*'", false},
        {"M LIKE 'ab*'", false},
        {"LEFT(N, 2) = 'ab'", true},
        {"LEFT(N, 2) = 'AB'", true},
        {"LEFT(N, 3) = 'ab?'", true},
        {"LEFT(N, 0) = ''", false},
        {"LEFT(N, 3) = 'çao'", true},
        {"LEFT(N, 4) = '8471'", true},
        {"LEFT(N, 9) = '8471'", true},
        {"LEFT(N, 2) = '8471'", true},
        {"NOT (LEFT(N, 2) = 'ab')", false},
    };
    for (const Caso& caso : casos) {
        const QString condicao = QString::fromUtf8(caso.condicao);
        SCOPED_TRACE(condicao.toStdString());
        QString exata = condicao;
        exata.replace(QRegularExpression(QStringLiteral("\\b([NM])\\b(?=[ ,])")),
                      QStringLiteral("MID(\\1, 1)"));
        const QString consulta = QStringLiteral("SELECT ID FROM P WHERE %1 ORDER BY ID");
        EXPECT_EQ(Consultar(consulta.arg(condicao)).toStdString(),
                  Consultar(consulta.arg(exata)).toStdString());
        EXPECT_EQ(Plano(consulta.arg(condicao)).contains(QStringLiteral("USING INDEX")), caso.usaIndice)
            << Plano(consulta.arg(condicao)).toStdString();
    }
    // In every statement: an UPDATE and a DELETE find their rows through the index too.
    EXPECT_TRUE(Plano(QStringLiteral("UPDATE P SET Q = 1 WHERE LEFT(N, 3) = '847'"))
                    .contains(QStringLiteral("USING INDEX")));
    Executar(QStringLiteral("UPDATE P SET Q = 0 WHERE LEFT(N, 3) = '847'"));
    EXPECT_EQ(banco_->RecordsAffected(), 3);
    Executar(QStringLiteral("DELETE FROM P WHERE N LIKE '8471*'"));
    EXPECT_EQ(banco_->RecordsAffected(), 2);
}

TEST_F(Formas, LiteraisDiferentesUmaTraducao) {
    const auto a =
        Local().TraduzirCacheado(Tokenizar(QStringLiteral("UPDATE P SET Q = 5, N = 'x' WHERE ID = 1")));
    const auto b =
        Local().TraduzirCacheado(Tokenizar(QStringLiteral("UPDATE P SET Q = 7.5, N = 'y' WHERE ID = 2")));
    EXPECT_EQ(a.traducao.get(), b.traducao.get());
    EXPECT_FALSE(a.traducao->sql.contains(QLatin1Char('5')));
    for (int id = 1; id <= 3; ++id)
        Executar(QStringLiteral("UPDATE P SET Q = %1, N = 'n%1' WHERE ID = %2").arg(id * 10).arg(id));
    EXPECT_EQ(Consultar(QStringLiteral("SELECT Q, N FROM P WHERE ID <= 3 ORDER BY ID")).toStdString(),
              "10|n10;20|n20;30|n30");

    // Literals that decide the translation: each value gives its own rows.
    struct Caso {
        const char* sql;
        const char* esperado;
    } casos[] = {
        {"SELECT TOP 1 ID FROM P WHERE ID < 5 ORDER BY ID", "1"},
        {"SELECT TOP 2 ID FROM P WHERE ID < 5 ORDER BY ID", "1;2"},
        {"SELECT ID, Q FROM P WHERE ID < 3 ORDER BY 1 DESC", "2|20;1|10"},
        {"SELECT Q, ID FROM P WHERE ID < 3 ORDER BY 2", "10|1;20|2"},
        {"SELECT ID FROM P WHERE N LIKE 'n1*' ORDER BY ID", "1"},
        {"SELECT ID FROM P WHERE N LIKE '*0' ORDER BY ID", "1;2;3"},
        {"SELECT ID FROM P WHERE ID = 99999999999999999999", ""},
        {"SELECT ID FROM P WHERE ID = 2", "2"},
        {"SELECT ID FROM P WHERE ID = 2.5", ""},
        {"SELECT CDBL(#1/2/2020#) + ID AS D FROM P WHERE ID = 1", "43833"},
        {"SELECT CDBL(#1/2/2020 12:00#) + ID AS D FROM P WHERE ID = 1", "43833.5"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.sql);
        EXPECT_EQ(Consultar(QString::fromUtf8(caso.sql)).toStdString(), caso.esperado);
    }
    // A date literal that is no date is still refused when its shape is cached.
    EXPECT_EQ(NumeroDoErro([&] {
                  Consultar(QStringLiteral("SELECT CDBL(#13/45/2020#) + ID AS D FROM P WHERE ID = 1"));
              }),
              Motor::Erro::SintaxeExpressao);
}

TEST_F(Formas, EsquemaMudadoPorOutraConexaoVale) {
    Executar(QStringLiteral("CREATE TABLE C (K LONG, T TEXT(3))"));
    Executar(QStringLiteral("INSERT INTO C VALUES (1, 'a')"));
    Executar(QStringLiteral("UPDATE C SET T = 'abc' WHERE K = 1"));
    // Another connection widens T; the cached statement must not keep the old size.
    auto outra = Motor::Engine().OpenDatabase(Caminho());
    outra->Execute(QStringLiteral("DROP TABLE C"), Motor::dbFailOnError);
    outra->Execute(QStringLiteral("CREATE TABLE C (K LONG, T TEXT(10))"), Motor::dbFailOnError);
    outra->Execute(QStringLiteral("INSERT INTO C VALUES (1, 'a')"), Motor::dbFailOnError);
    outra->Close();
    Executar(QStringLiteral("UPDATE C SET T = 'abcdefgh' WHERE K = 1"));
    EXPECT_EQ(banco_->RecordsAffected(), 1);
    EXPECT_EQ(Consultar(QStringLiteral("SELECT T FROM C")).toStdString(), "abcdefgh");
}

}  // namespace
}  // namespace TesteMotor
