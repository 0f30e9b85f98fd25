// Golden outputs of the expression builders, Access and SQL Server side by side. The expected texts
// are written out in full, spaces included, as the statements the ERP builds depend on them.

#include "ambiente_construtores.h"

#include "engine/erro.h"

#include <cstring>

#include <QDate>
#include <QTime>

namespace teste_construtores {
namespace {

struct CasoOuro {
    const char* nome;
    Construtor construtor;
    QString access;
    QString sqlServer;
    bool aberto = false;  // left open on purpose (Con_IIf with vNaoFinalizar)
};

using C = Camada_BaseDados;

const std::vector<CasoOuro>& CasosExpressao() {
    static const std::vector<CasoOuro> casos = {
        {"Boolean verdadeiro", [](C& c) { return c.Con_Boolean(true); }, " TRUE ", " 1 "},
        {"Boolean falso", [](C& c) { return c.Con_Boolean(false); }, " FALSE ", " 0 "},
        {"Not", [](C& c) { return c.Con_Not("ATIVO"); }, " NOT ATIVO ", " ~ ATIVO "},
        {"IsNull", [](C& c) { return c.Con_IsNull("X"); }, " ISNULL(X) ", " X IS  NULL "},
        {"IsNull negado", [](C& c) { return c.Con_IsNull("X", true); }, " NOT  ISNULL(X) ",
         " X IS  NOT  NULL "},
        {"IIf", [](C& c) { return c.Con_IIf("A>1", "'S'", "'N'"); }, " IIF(A>1,'S','N') ",
         " (CASE WHEN A>1 THEN 'S' ELSE 'N' END) "},
        {"IIf aberto", [](C& c) { return c.Con_IIf("A>1", "'S'", "'N'", true); }, " IIF(A>1,'S','N'",
         " (CASE WHEN A>1 THEN 'S' ELSE 'N'", true},
        {"IIf aninhado e fechado pelo chamador",
         [](C& c) {
             return c.Con_IIf("A>1", "'S'", c.Con_IIf("A>0", "'Z'", "'N'"), true) +
                    (c.TipoBancoDados == 1 ? " END) " : ") ");
         },
         " IIF(A>1,'S', IIF(A>0,'Z','N') ) ",
         " (CASE WHEN A>1 THEN 'S' ELSE  (CASE WHEN A>0 THEN 'Z' ELSE 'N' END)  END) "},
        {"IsDate", [](C& c) { return c.Con_IsDate("X"); }, " ISDATE(X) ", " ISDATE(X) "},
        {"Texto com apostrofo", [](C& c) { return c.Con_Texto("O'Brien"); }, " 'O''Brien' ", " N'O''Brien' "},
        {"Texto vazio", [](C& c) { return c.Con_Texto(""); }, " '' ", " N'' "},
        {"Inteiro", [](C& c) { return c.Con_Inteiro("X"); }, " Int(X) ", " CONVERT(INT,(X), 1) "},
        {"Val", [](C& c) { return c.Con_Val("X"); }, " VAL(X) ",
         " CONVERT(INT, LEFT(X,PATINDEX('%[^0-9]%',X+' ')-1)) "},
        {"Mid", [](C& c) { return c.Con_Mid("X", 2, 3); }, " MID(X,2,3) ", " SUBSTRING(X,2,3) "},
        {"Mid com textos", [](C& c) { return c.Con_Mid("X", QStringLiteral("I"), QStringLiteral("LEN(X)")); },
         " MID(X,I,LEN(X)) ", " SUBSTRING(X,I,LEN(X)) "},
        {"InStr sem inicio, apostrofo removido", [](C& c) { return c.Con_InStr("X", "a'b"); },
         " INSTR(X,'ab') ", " CHARINDEX(N'ab',X) "},
        {"InStr com inicio 3", [](C& c) { return c.Con_InStr("X", "c", 3); }, " INSTR(3,X,'c') ",
         " CHARINDEX(N'c',X,3) "},
        {"InStr com inicio negativo", [](C& c) { return c.Con_InStr("X", "c", -2); }, " INSTR(X,'c') ",
         " CHARINDEX(N'c',X) "},
        {"IsNumeric", [](C& c) { return c.Con_IsNumeric("X"); }, " ISNUMERIC(X) = TRUE", " ISNUMERIC(X) = 1"},
        {"IsNumeric falso", [](C& c) { return c.Con_IsNumeric("X", false); }, " ISNUMERIC(X) = FALSE",
         " ISNUMERIC(X) = 0"},
        {"ASC", [](C& c) { return c.Con_ASC("X"); }, " ASC(X) ", " ASCII(X) "},
        {"DateDiff dias", [](C& c) { return c.Con_DateDiff(0, "D1", "D2"); }, " DATEDIFF('D',D1,D2) ",
         " DATEDIFF(DAY,D1,D2) "},
        {"DateDiff meses", [](C& c) { return c.Con_DateDiff(1, "D1", "D2"); }, " DATEDIFF('M',D1,D2) ",
         " DATEDIFF(MONTH,D1,D2) "},
        {"DateDiff anos", [](C& c) { return c.Con_DateDiff(2, "D1", "D2"); }, " DATEDIFF('YYYY',D1,D2) ",
         " DATEDIFF(YEAR,D1,D2) "},
        // A time alone is written as the time-only value, not as its text.
        {"DateDiff de uma hora", [](C& c) { return c.Con_DateDiff(0, QTime(14, 5, 9), "D2"); },
         " DATEDIFF('D', CDBL(CVDATE('14:05:09')) ,D2) ", " DATEDIFF(DAY, '1899-12-30T14:05:09' ,D2) "},
        {"DateDiff codigo 5", [](C& c) { return c.Con_DateDiff(5, "D1", "D2"); }, "", ""},
        {"DateDiff codigo -1", [](C& c) { return c.Con_DateDiff(-1, "D1", "D2"); }, "", ""},
        {"DateDiff com data", [](C& c) { return c.Con_DateDiff(0, QDate(2020, 12, 5), "D2"); },
         " DATEDIFF('D', CDBL(CVDATE('05/12/2020')) ,D2) ", " DATEDIFF(DAY, '2020-12-05T00:00:00' ,D2) "},
        {"DateAdd dias", [](C& c) { return c.Con_DateAdd(0, 5, "D"); }, " DATEADD('D',5,D) ",
         " DATEADD(DAY,5,D) "},
        {"DateAdd meses", [](C& c) { return c.Con_DateAdd(1, -1, "D"); }, " DATEADD('M',-1,D) ",
         " DATEADD(MONTH,-1,D) "},
        {"DateAdd anos", [](C& c) { return c.Con_DateAdd(2, "N", "D"); }, " DATEADD('YYYY',N,D) ",
         " DATEADD(YEAR,N,D) "},
        {"DateAdd codigo 3", [](C& c) { return c.Con_DateAdd(3, 1, "D"); }, "", ""},
        {"Now", [](C& c) { return c.Con_Now(); }, " NOW() ", " GETDATE() "},
        {"Idioma", [](C& c) { return c.Con_Idioma(); }, "", " SET LANGUAGE 'English' "},
        {"Trim", [](C& c) { return c.Con_Trim("X"); }, " Trim(X) ", " LTrim(RTrim(X)) "},
        {"Ucase", [](C& c) { return c.Con_Ucase("X"); }, " UCASE(X) ", " UPPER(X) "},
        {"Str", [](C& c) { return c.Con_Str("X"); }, " X ", " Str(X) "},
        {"CaracterEspecial", [](C& c) { return c.Con_CaracterEspecial("*A?B*C"); }, "*A?B*C", "%A_B%C"},
        {"CaracterEspecial sem curingas", [](C& c) { return c.Con_CaracterEspecial("%AB_"); }, "%AB_",
         "%AB_"},
        // A set holds characters, not wildcards: "[*]" is a star in both dialects.
        {"CaracterEspecial com conjuntos", [](C& c) { return c.Con_CaracterEspecial("*[*]A[?][[]*[a-c]?["); },
         "*[*]A[?][[]*[a-c]?[", "%[*]A[?][[]%[a-c]_["},
    };
    return casos;
}

TEST_F(TesteConstrutores, NovoObjetoEscreveAccess) {
    EXPECT_EQ(camada_.TipoBancoDados, 0);
    EXPECT_EQ(camada_.Con_Boolean(true), " TRUE ");
    EXPECT_EQ(camada_.Con_Now(), " NOW() ");
}

TEST_F(TesteConstrutores, TabelaOuroDasExpressoes) {
    for (const CasoOuro& caso : CasosExpressao()) {
        SCOPED_TRACE(caso.nome);
        EXPECT_EQ(Saida(camada_, 0, caso.construtor), caso.access);
        const QString sqlServer = Saida(camada_, 1, caso.construtor);
        EXPECT_EQ(sqlServer, caso.sqlServer);
        if (!caso.aberto) {
            EXPECT_TRUE(Equilibrado(sqlServer)) << sqlServer.toStdString();
        }
    }
}

// Con_Valor writes a number typed with a decimal comma, and rewrites its caller's variable when it
// drops thousands points.
TEST_F(TesteConstrutores, ValorReescreveAVariavelDoChamador) {
    struct Caso {
        const char* nome;
        QVariant valor;
        bool divisao;
        QString access;
        QString sqlServer;
        QVariant depois;
    };
    const Caso casos[] = {
        {"milhar e virgula", QStringLiteral("1.234,56"), false, "1234.56", "(1234.56)",
         QStringLiteral("1234,56")},
        {"so ponto", QStringLiteral("12.5"), false, "12.5", "(12.5)", QStringLiteral("12.5")},
        {"so ponto com divisao", QStringLiteral("12.5"), true, "12.5", "('12.5')", QStringLiteral("12.5")},
        {"so virgula", QStringLiteral("0,165"), false, "0.165", "(0.165)", QStringLiteral("0,165")},
        {"dois milhares", QStringLiteral("1.234.567,8"), false, "1234567.8", "(1234567.8)",
         QStringLiteral("1234567,8")},
        {"negativo", QStringLiteral("-5"), false, "-5", "(-5)", QStringLiteral("-5")},
        {"expressao", QStringLiteral("A/B"), true, "A/B", "('A/B')", QStringLiteral("A/B")},
        {"numero decimal", 0.165, false, "0.165", "(0.165)", 0.165},
        {"numero inteiro", 100, false, "100", "(100)", 100},
        {"numero em double inteiro", 100.0, false, "100", "(100)", 100.0},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        for (int tipo : {0, 1}) {
            QVariant valor = caso.valor;
            camada_.TipoBancoDados = tipo;
            EXPECT_EQ(camada_.Con_Valor(valor, caso.divisao), tipo == 0 ? caso.access : caso.sqlServer);
            EXPECT_EQ(valor, caso.depois);
        }
    }
}

// A number is written with a point on any regional setting.
TEST_F(TesteConstrutores, ValorDeNumeroIndependeDaRegiao) {
    for (const QLocale& local : {kBrasil, kEstadosUnidos, kAlemanha}) {
        LocalRegional regional(local);
        QVariant valor = 1234.5;
        EXPECT_EQ(camada_.Con_Valor(valor), "1234.5") << local.name().toStdString();
    }
}

TEST_F(TesteConstrutores, ValorNuloEUmErro) {
    QVariant nulo;
    try {
        camada_.Con_Valor(nulo);
        FAIL() << "no error";
    } catch (const Motor::ErroEngine& erro) {
        EXPECT_EQ(erro.Number(), 94);
    }
}

// A decimal value written as an expression means on the server what it means in the dialect:
// "/" divides in floating point (2.5 for 10/4, not 2), "^" raises to a power (not an exclusive
// or). Expressions without them go as they stand; the whole-number division and Mod, whose
// rounding the server has no operator for, are refused rather than sent with another meaning.
TEST_F(TesteConstrutores, ExpressaoDecimalDivideComoODialeto) {
    struct Caso {
        const char* valor;
        QString access;
        QString sqlServer;  // empty: refused with 5
    };
    const Caso casos[] = {
        {"10/4", "10/4", "((CAST(10 AS FLOAT)/4))"},
        {"1/3", "1/3", "((CAST(1 AS FLOAT)/3))"},
        {"A / B * 2", "A / B * 2", "(((CAST(A AS FLOAT)/B)*2))"},
        {"(A+B)/-2", "(A+B)/-2", "((CAST(((A+B)) AS FLOAT)/(-2)))"},
        {"2^3", "2^3", "(POWER(CAST(2 AS FLOAT),3))"},
        {"-2^2", "-2^2", "((-POWER(CAST(2 AS FLOAT),2)))"},
        {"ABS(PRECO)/3", "ABS(PRECO)/3", "((CAST(ABS(PRECO) AS FLOAT)/3))"},
        {"10,5/2", "10.5/2", "((CAST(10.5 AS FLOAT)/2))"},
        {"-5", "-5", "(-5)"},
        {"A*1.1+2", "A*1.1+2", "(A*1.1+2)"},
        {"10\\4", "10\\4", ""},
        {"7 Mod 2", "7 Mod 2", ""},
        {"'1'/2", "'1'/2", ""},
        {"(10/4", "(10/4", ""},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.valor);
        camada_.TipoBancoDados = 0;
        QVariant valor = QString::fromUtf8(caso.valor);
        EXPECT_EQ(camada_.Con_Valor(valor), caso.access);
        camada_.TipoBancoDados = 1;
        valor = QString::fromUtf8(caso.valor);
        try {
            EXPECT_EQ(camada_.Con_Valor(valor), caso.sqlServer);
            EXPECT_FALSE(caso.sqlServer.isEmpty()) << "accepted";
        } catch (const Motor::ErroEngine& erro) {
            EXPECT_TRUE(caso.sqlServer.isEmpty()) << "refused";
            EXPECT_EQ(erro.Number(), 5);
        }
    }
    // Through the INSERT/UPDATE builder's decimal code, as the ERP's callers write it.
    camada_.EDITAR_CampoValor(QStringLiteral("A"), QStringLiteral("10/4"), 2);
    ASSERT_EQ(camada_.EditarCampoValor.size(), 1u);
    EXPECT_EQ(camada_.EditarCampoValor.back()->comValor, "((CAST(10 AS FLOAT)/4))");
}

// The pieces of a server text literal joined back: what the server stores.
QString TextoDoLiteral(const QString& literal, bool& maximo) {
    QString sql = literal.trimmed();
    maximo = sql.startsWith(QLatin1String("CAST(N'"));
    if (maximo) sql = sql.mid(5);
    QString texto;
    qsizetype i = 0;
    while (i < sql.size()) {
        if (sql.mid(i, 2) != QLatin1String("N'")) return QStringLiteral("<no N' at %1>").arg(i);
        i += 2;
        for (;;) {
            if (i >= sql.size()) return QStringLiteral("<unterminated>");
            if (sql[i] == QLatin1Char('\'')) {
                if (i + 1 < sql.size() && sql[i + 1] == QLatin1Char('\'')) {
                    texto += QLatin1Char('\'');
                    i += 2;
                    continue;
                }
                ++i;
                break;
            }
            texto += sql[i++];
        }
        for (const char* junta : {" AS NVARCHAR(MAX)) + ", " + "}) {
            if (sql.mid(i).startsWith(QLatin1String(junta))) {
                i += qsizetype(strlen(junta));
                break;
            }
        }
    }
    return texto;
}

// A text split at a backslash before a line break keeps every character however long it is: the
// pieces of a text over 4,000 characters are joined as NVARCHAR(MAX), which the server does not cut.
TEST_F(TesteConstrutores, TextoLongoDivididoGuardaCadaCaractere) {
    const QString tres = QString(2999, QLatin1Char('a')) + QStringLiteral("\\");
    const QString casos[] = {
        tres + QStringLiteral("\r\n") + tres,
        QString(3000, QLatin1Char('x')) + QStringLiteral("\\\n") + QString(2999, QChar(0x00E7)) +
            QStringLiteral("'") + QStringLiteral("\\\r\n") + QString(3000, QLatin1Char('z')),
        QString(9000, QLatin1Char('m')),
        QStringLiteral("C:\\pasta\\\r\nfim"),
    };
    camada_.TipoBancoDados = 1;
    for (const QString& texto : casos) {
        SCOPED_TRACE(texto.size());
        const QString literal = camada_.Con_Texto(texto);
        bool maximo = false;
        EXPECT_EQ(TextoDoLiteral(literal, maximo), texto);
        EXPECT_TRUE(Equilibrado(literal));
        // Split literals of more than 4,000 characters start as NVARCHAR(MAX); a single literal is
        // typed by its own length, and a shorter sum is not cut.
        const bool dividido = literal.contains(QLatin1String("' + N'")) ||
                              literal.contains(QLatin1String("' AS NVARCHAR(MAX)) + N'"));
        EXPECT_EQ(maximo, dividido && texto.size() > 4000);
        EXPECT_EQ(literal.contains(QLatin1String("\\\r")) || literal.contains(QLatin1String("\\\n")), false)
            << "a backslash still ends a line inside a literal";
    }
}

}  // namespace
}  // namespace teste_construtores
