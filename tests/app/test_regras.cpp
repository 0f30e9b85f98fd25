// The built-in rules and the item texts they become.

#include "app/regras_ncm.h"

#include <QCryptographicHash>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

namespace {

// Builds one item text per rule in table order, so index i holds row i + 1, the numbering used by
// every test below.
QStringList Itens() {
    QStringList itens;
    for (const RegraNCM& regra : RegrasNCM()) itens << TextoItemRegra(regra);
    return itens;
}

// Numbers rows from 1 in table order and returns those whose keywords, read as UTF-8, satisfy the
// predicate; a set keeps the result sorted for direct comparison with the expected rows.
std::set<int> Linhas(bool (*condicao)(const QString& palavrasChave)) {
    std::set<int> linhas;
    int linha = 0;
    for (const RegraNCM& regra : RegrasNCM()) {
        ++linha;
        if (condicao(QString::fromUtf8(regra.palavrasChave))) linhas.insert(linha);
    }
    return linhas;
}

TEST(RegrasNCM, TabelaInteiraComoAsLojasConhecem) {
    const QStringList itens = Itens();
    ASSERT_EQ(itens.size(), 128);
    EXPECT_EQ(itens.first(), QStringLiteral("03034600 | BACALHAU"));
    // The item text is the code, " | ", then the keywords, and the separator is kept even when the
    // keywords are empty.
    EXPECT_EQ(itens.last(), QStringLiteral("49030000 | "));
    EXPECT_EQ(itens[6], QStringLiteral("04032000 | IOG;IOGURTE;BEB LACT;DANONINHO;GREGO;CHAMYTO"));
    EXPECT_EQ(itens[23],
              QStringLiteral("07108000 | MANDIOCA CONG;BROCOLIS CONG;CENOURA CONG;COUVE CONG;ASPARGOS;300"));
    EXPECT_EQ(itens[110],
              QStringLiteral("22029900 | BEB LACTEA;YOPRO;IOGURTE;IOG;ACHO 200ML;DANETTE 1L;ACHOC LIQ;"
                             "BEBIDA LACT;ACHOC 200ML;ACHOC 1L"));
    // Any change of a character, a space or the order shows up here.
    const QByteArray resumo =
        QCryptographicHash::hash(itens.join(QLatin1Char('\n')).toUtf8(), QCryptographicHash::Sha1).toHex();
    // The digest is the hex SHA-1 of all item texts joined by newlines, so any intended edit to
    // the table must update this value along with the size and sampled rows.
    EXPECT_EQ(resumo, QByteArray("fd8ea9e750d279a5f762e14e3158da23ae13a118"));
}

TEST(RegrasNCM, PeculiaridadesDaTabela) {
    // Row 128 is the empty-keyword row whose text is checked as the last item above.
    EXPECT_EQ(Linhas([](const QString& p) { return p.isEmpty(); }),
              (std::set<int>{12, 109, 110, 112, 113, 114, 116, 128}));
    EXPECT_EQ(Linhas([](const QString& p) { return p.endsWith(QLatin1Char(';')); }), (std::set<int>{37, 40}));
    // Trailing spaces are stored as they are; row 10 is read back in the next test to show where
    // they survive and where they are trimmed.
    EXPECT_EQ(Linhas([](const QString& p) { return p.endsWith(QLatin1Char(' ')); }),
              (std::set<int>{10, 46, 96, 97, 106, 117}));

    // Three codes have two rows; every code is eight digits; only rows 113 and 114 break the order.
    std::map<QString, std::vector<int>> porCodigo;
    // Starting empty means the first row can never count as out of order.
    QString anterior;
    std::vector<int> foraDeOrdem;
    int linha = 0;
    for (const RegraNCM& regra : RegrasNCM()) {
        ++linha;
        const QString codigo = QString::fromUtf8(regra.codigo);
        // Streaming the row number makes a failure name the offending row.
        EXPECT_EQ(codigo.size(), 8) << linha;
        EXPECT_TRUE(std::all_of(codigo.begin(), codigo.end(), [](QChar c) { return c.isDigit(); })) << linha;
        porCodigo[codigo].push_back(linha);
        // With every code eight digits, string order matches numeric order; only a row that drops
        // below its predecessor is recorded, so the 113–114 break shows up as 114 alone.
        if (codigo < anterior) foraDeOrdem.push_back(linha);
        anterior = codigo;
    }
    std::map<QString, std::vector<int>> repetidos;
    // Row lists are already ascending because rows are appended in loop order.
    for (const auto& [codigo, linhas] : porCodigo)
        if (linhas.size() > 1) repetidos[codigo] = linhas;
    EXPECT_EQ(repetidos, (std::map<QString, std::vector<int>>{
                             {QStringLiteral("07102900"), {20, 21}},
                             {QStringLiteral("07122000"), {29, 30}},
                             {QStringLiteral("12099900"), {86, 87}},
                         }));
    EXPECT_EQ(foraDeOrdem, std::vector<int>{114});
}

TEST(RegrasNCM, LeituraDoTextoDoItem) {
    const QStringList itens = Itens();
    struct Caso {
        int linha;
        QString codigo;
        QString palavrasChave;
        QStringList palavras;
    };
    // Row 59 shows that commas do not split keywords, row 37 that a trailing ';' yields a final
    // empty word, row 12 that empty keywords give no words, and row 10 that the trailing space is
    // kept in the keywords but trimmed from the split word.
    const Caso casos[] = {
        {59, QStringLiteral("08029100"), QStringLiteral("PINHAO, NABO"), {QStringLiteral("PINHAO, NABO")}},
        {37,
         QStringLiteral("07131090"),
         QStringLiteral("ERVILHA PARTIDA;ERVILHA 500;ERVILHA 400;"),
         {QStringLiteral("ERVILHA PARTIDA"), QStringLiteral("ERVILHA 500"), QStringLiteral("ERVILHA 400"),
          QString()}},
        {12, QStringLiteral("04079000"), QString(), {}},
        {10,
         QStringLiteral("04049000"),
         QStringLiteral("HYDRA;HIDRA;COMPOSTO LACTEO "),
         {QStringLiteral("HYDRA"), QStringLiteral("HIDRA"), QStringLiteral("COMPOSTO LACTEO")}},
    };
    for (const Caso& caso : casos) {
        // Case rows are 1-based, hence the minus one.
        const QString& texto = itens[caso.linha - 1];
        EXPECT_EQ(CodigoDoItem(texto), caso.codigo) << caso.linha;
        EXPECT_EQ(PalavrasChaveDoItem(texto), caso.palavrasChave) << caso.linha;
        EXPECT_EQ(SepararPalavrasChave(PalavrasChaveDoItem(texto)), caso.palavras) << caso.linha;
    }
    // A result appended by a run stays after the keywords; the code reads back the same.
    EXPECT_EQ(CodigoDoItem(itens[0] + QStringLiteral(" - 3 localizado(s)")), QStringLiteral("03034600"));
    // No separator: the whole text is the code and there are no keywords.
    EXPECT_EQ(CodigoDoItem(QStringLiteral("03034600")), QStringLiteral("03034600"));
    EXPECT_EQ(PalavrasChaveDoItem(QStringLiteral("03034600")), QString());
}

}  // namespace
