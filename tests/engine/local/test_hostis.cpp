// Hostile statements end in an error number: deep nesting, long flat chains, huge texts.

#include "apoio.h"

namespace TesteMotor {
namespace {

QString Repetir(const QString& parte, int vezes) {
    return parte.repeated(vezes);
}

class Hostis : public BancoTemporario {
protected:
    void SetUp() override {
        BancoTemporario::SetUp();
        Executar(QStringLiteral("CREATE TABLE T (ID LONG, NOME TEXT(50))"));
        Executar(QStringLiteral("INSERT INTO T VALUES (7, 'sete')"));
    }
};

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

TEST_F(Hostis, CadeiasPlanasDeOrEAndSemAninhar) {
    QStringList ou, e;
    for (int i = 0; i < 600; ++i) {
        ou << QStringLiteral("ID = %1").arg(1000 + i);
        e << QStringLiteral("ID <> %1").arg(1000 + i);
    }
    ou << QStringLiteral("ID = 7");
    EXPECT_EQ(Consultar(QStringLiteral("SELECT NOME FROM T WHERE ") + ou.join(QStringLiteral(" OR "))),
              QStringLiteral("sete"));
    EXPECT_EQ(Consultar(QStringLiteral("SELECT NOME FROM T WHERE ") + e.join(QStringLiteral(" AND "))),
              QStringLiteral("sete"));
    // Mixed with XOR and NOT, precedence stays the dialect's.
    EXPECT_EQ(
        Consultar(QStringLiteral("SELECT NOME FROM T WHERE ID = 1 OR ID = 7 AND NOME = 'sete' XOR ID = 2")),
        QStringLiteral("sete"));
    EXPECT_EQ(Consultar(QStringLiteral("SELECT (ID = 1 OR ID = 7) AS A, (ID = 7 AND ID = 1) AS B FROM T")),
              QStringLiteral("-1|0"));
}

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
    for (const auto& caso : casos)
        EXPECT_EQ(NumeroDoErro([&] { Consultar(caso.sql); }), Motor::Erro::TextoLongoDemais) << caso.caso;
    // A large Memo is fine.
    EXPECT_EQ(Consultar(QStringLiteral("SELECT LEN(REPLACE(SPACE(1000),' ',SPACE(1000))) FROM T")),
              QStringLiteral("1000000"));
}

}  // namespace
}  // namespace TesteMotor
