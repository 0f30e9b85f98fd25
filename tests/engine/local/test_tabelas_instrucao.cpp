// The tables a statement names, read from its tokens, and link names rewritten into source names.

#include "engine/local/tabelas_instrucao.h"

#include <gtest/gtest.h>

using namespace Motor::Local;

namespace {

// Each case pairs a statement with the table names LerTabelas must read from its tokens, in the
// order they appear, since QStringList equality is order-sensitive. The first case shows that a
// FROM inside a quoted literal adds no table. Brackets are dropped ("[TABELA B]" gives TABELA B),
// while a schema prefix such as dbo. stays part of the name.
TEST(TabelasInstrucao, TabelasDaInstrucao) {
    struct Caso {
        const char* sql;
        QStringList tabelas;
        // Expected select flag: true for the plain SELECT cases and false for UPDATE, INSERT,
        // DELETE and SELECT ... INTO, which creates a table.
        bool select;
        // Expected somenteLeitura flag. The cases alone fix it: for example, false for a one-table
        // SELECT with WHERE and for SELECT 1, but true for DISTINCT over that same table.
        bool somenteLeitura;
    } casos[] = {
        {"SELECT * FROM TABELA_PRO WHERE PRO_CODIGO = 'FROM X'", {"TABELA_PRO"}, true, false},
        {"select a.x, b.y from TABELA_A a, [TABELA B] AS b where a.id = b.id",
         {"TABELA_A", "TABELA B"},
         true,
         true},
        {"SELECT * FROM TABELA_A INNER JOIN TABELA_B ON TABELA_A.ID = TABELA_B.ID",
         {"TABELA_A", "TABELA_B"},
         true,
         true},
        {"SELECT * FROM TABELA_A WITH (NOLOCK) WHERE X IN (SELECT X FROM TABELA_C)",
         {"TABELA_A", "TABELA_C"},
         true,
         true},
        {"UPDATE TABELA_PRO SET PRO_NOME = 'x' WHERE PRO_CODIGO = 1", {"TABELA_PRO"}, false, false},
        {"INSERT INTO TABELA_PRO (A) SELECT A FROM TABELA_TMP", {"TABELA_PRO", "TABELA_TMP"}, false, true},
        {"DELETE FROM dbo.TABELA_PRO WHERE 1 = 0", {"dbo.TABELA_PRO"}, false, false},
        {"SELECT DISTINCT NCM FROM TABELA_PRO", {"TABELA_PRO"}, true, true},
        {"SELECT * INTO TABELA_COPIA FROM TABELA_PRO", {"TABELA_COPIA", "TABELA_PRO"}, false, true},
        {"SELECT 1", {}, true, false},
    };
    for (const auto& caso : casos) {
        // The loop runs every case inside one test, so the statement text is attached to any
        // failure to show which case broke.
        SCOPED_TRACE(caso.sql);
        const auto a = LerTabelas(Tokenizar(QString::fromUtf8(caso.sql)));
        EXPECT_EQ(a.nomes, caso.tabelas);
        EXPECT_EQ(a.select, caso.select);
        EXPECT_EQ(a.somenteLeitura, caso.somenteLeitura);
    }
}

// TrocarNomes rewrites a mapped link name only where it is used as a table, matching without
// regard to case. That covers the FROM item, its use as a column qualifier and a bracketed name.
// It leaves the same word alone inside a string literal, as a column after SET, and as a column
// qualified by another alias (x.TABELA_PRO).
TEST(TabelasInstrucao, NomesDeVinculoViramNomesDaOrigem) {
    // The map pairs a link name with its source name. A pair whose two sides are equal leaves that
    // table's text as written.
    const std::vector<std::pair<QString, QString>> mapa = {
        {QStringLiteral("TABELA_PRO"), QStringLiteral("dbo.PRODUTOS")},
        {QStringLiteral("TABELA_CONFIG"), QStringLiteral("TABELA_CONFIG")},
    };
    struct Caso {
        const char* sql;
        const char* esperado;
    } casos[] = {
        {"SELECT tabela_pro.PRO_NOME FROM tabela_pro WHERE PRO_NOME = 'TABELA_PRO'",
         "SELECT dbo.PRODUTOS.PRO_NOME FROM dbo.PRODUTOS WHERE PRO_NOME = 'TABELA_PRO'"},
        {"UPDATE [TABELA_PRO] SET TABELA_PRO = 1", "UPDATE dbo.PRODUTOS SET TABELA_PRO = 1"},
        {"SELECT P.X FROM TABELA_PRO P, TABELA_CONFIG", "SELECT P.X FROM dbo.PRODUTOS P, TABELA_CONFIG"},
        {"SELECT x.TABELA_PRO FROM outra x", "SELECT x.TABELA_PRO FROM outra x"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.sql);
        const QString sql = QString::fromUtf8(caso.sql);
        const auto tokens = Tokenizar(sql);
        // The same token list feeds both LerTabelas and TrocarNomes. Comparing as std::string
        // makes gtest print both texts on a mismatch.
        EXPECT_EQ(TrocarNomes(sql, tokens, LerTabelas(tokens), mapa).toStdString(),
                  std::string(caso.esperado));
    }
}

}  // namespace
