// The demo database: it passes the tool's checks, the generator's own count of qualifying products
// agrees with an independent reading of the file, and the count run agrees with it rule by rule.

#include "ambiente_converte.h"

#include "app/demo_banco.h"
#include "app/rotinas_converte.h"

#include <QProcess>

namespace {

using namespace TesteConverte;

// Reads back what the demo generator wrote through the layer's open database and checks it with
// the same rule test the tool uses.
class BancoDemo : public AmbienteConverte {
protected:
    // Every product as stored, read back through the layer's open database.
    std::vector<Produto> LerProdutos() {
        // Every product in TABELA_PRO with its code, NCM, PIS situation and description, read by
        // column name.
        std::vector<Produto> produtos;
        auto registros = BaseDados().BancoDados->OpenRecordset(
            QStringLiteral("SELECT CODIGO, NCM, SITUACAO_TRIBUTARIA_PIS, DESCRICAO FROM TABELA_PRO"),
            Motor::dbOpenSnapshot);
        while (!registros->Eof()) {
            produtos.push_back({registros->Valor(QStringLiteral("CODIGO")).toString(),
                                registros->Valor(QStringLiteral("NCM")),
                                registros->Valor(QStringLiteral("SITUACAO_TRIBUTARIA_PIS")).toInt(),
                                registros->Valor(QStringLiteral("DESCRICAO"))});
            registros->MoveNext();
        }
        registros->Close();
        return produtos;
    }

    // True as soon as any of the built-in rules selects the product, checked with RegraSeleciona
    // on the rule's code and keywords.
    static bool AlgumaRegraSeleciona(const Produto& produto) {
        for (const RegraNCM& regra : RegrasNCM())
            if (RegraSeleciona(QString::fromUtf8(regra.codigo), QString::fromUtf8(regra.palavrasChave),
                               produto))
                return true;
        return false;
    }
};

TEST_F(BancoDemo, PassaAsVerificacoesEContaComoOCalculoIndependente) {
    OpcoesDemo opcoes;
    opcoes.produtos = 400;
    opcoes.semente = 3;
    const ResumoDemo resumo = CriarBancoDemo(Banco(), opcoes);
    EXPECT_EQ(resumo.produtos, 400);

    RotinasConverte rotinas;
    // Form_Load and Form_Activate are run on the demo file; no message box may appear and
    // bHabilita9141 must end up true.
    rotinas.aoFinalizar = [](const QString&) {};
    rotinas.Form_Load();
    rotinas.Form_Activate();
    EXPECT_TRUE(plataforma->caixas.empty());
    EXPECT_TRUE(rotinas.bHabilita9141);

    const std::vector<Produto> produtos = LerProdutos();
    ASSERT_EQ(produtos.size(), 400u);
    const auto qualificados = std::count_if(produtos.begin(), produtos.end(), AlgumaRegraSeleciona);
    EXPECT_EQ(qualificados, resumo.qualificados);
    // Between 80 and 320 of the 400 products qualify, that is between 20% and 80%.
    EXPECT_GT(qualificados, 80);
    EXPECT_LT(qualificados, 320);
    // The products that do not qualify include each kind the tool must pass over.
    auto existe = [&produtos](auto condicao) {
        return std::any_of(produtos.begin(), produtos.end(), condicao);
    };
    // The non-qualifying kinds: a null description, a PIS situation other than 6, an NCM that is
    // null or shorter than 8 characters, and a PIS-6 product with a description that matches no
    // rule; a ten-digit NCM that qualifies must also exist.
    EXPECT_TRUE(existe([](const Produto& p) { return p.descricao.isNull() && !AlgumaRegraSeleciona(p); }));
    EXPECT_TRUE(existe([](const Produto& p) { return p.situacaoPIS != 6; }));
    EXPECT_TRUE(existe([](const Produto& p) { return p.ncm.isNull() || p.ncm.toString().size() < 8; }));
    EXPECT_TRUE(
        existe([](const Produto& p) { return p.ncm.toString().size() == 10 && AlgumaRegraSeleciona(p); }));
    EXPECT_TRUE(existe([](const Produto& p) {
        return p.situacaoPIS == 6 && !p.descricao.isNull() && !AlgumaRegraSeleciona(p);
    }));

    // Marks all 128 rules and runs the count. Each entry must end with the number QuantosSeleciona
    // gives for that item over the products read back; a failure names the item from 1.
    rotinas.mnu_Marcar_Todos_Click();
    rotinas.pAtualizar(false);
    int regrasComProdutos = 0;
    for (int item = 0; item < 128; ++item) {
        const int esperado = QuantosSeleciona(item, produtos);
        EXPECT_TRUE(
            rotinas.lstTabelas.Texto(item).endsWith(QStringLiteral(" - %1 localizado(s)").arg(esperado)))
            << item + 1;
        if (esperado > 0) ++regrasComProdutos;
    }
    EXPECT_GT(regrasComProdutos, 50);

    // Indexed as the ERP has them: the code is unique and the NCM has its index; the counter tables
    // stand beside.
    auto falha = [](const QString& sql) {
        try {
            BaseDados().BancoDados->Execute(sql, Motor::dbFailOnError);
        } catch (const Motor::ErroEngine& erro) {
            return erro.Number();
        }
        return 0L;
    };
    // Inserting a second product coded '1' fails because CODIGO is unique; creating an index named
    // NCM fails because the table already has one.
    EXPECT_EQ(falha(QStringLiteral("INSERT INTO TABELA_PRO (CODIGO) VALUES ('1')")), 3022);
    EXPECT_EQ(falha(QStringLiteral("CREATE INDEX NCM ON TABELA_PRO (NCM)")), 3375);
    // Each counter table exists: a COUNT(*) on it opens without throwing.
    for (const char* tabela : {"TABELA_FLUXO", "TABELA_MOV", "TABELA_MOV_BANCARIA", "TABELA_CHEQUE",
                               "TABELA_CREDITOS", "TABELA_USO_SENHA", "TABELA_USO_CUPONS"})
        EXPECT_NO_THROW(BaseDados().BancoDados->OpenRecordset(
            QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(tabela), Motor::dbOpenSnapshot))
            << tabela;
}

TEST_F(BancoDemo, QuantidadeExataDeQualificadosEArquivoExistente) {
    OpcoesDemo opcoes;
    opcoes.produtos = 150;
    opcoes.qualificados = 40;
    // Asked for exactly 40 qualifying products out of 150, the generator reports 40.
    EXPECT_EQ(CriarBancoDemo(Banco(), opcoes).qualificados, 40);
    try {
        // A second generation on the same path must throw engine error 58 instead of overwriting
        // the file.
        CriarBancoDemo(Banco(), opcoes);
        ADD_FAILURE() << "an existing file must not be overwritten";
    } catch (const Motor::ErroEngine& erro) {
        EXPECT_EQ(erro.Number(), 58);
    }
    QString local = Banco();
    // Points the layer at the new file with its password, so LerProdutos reads that file; 40
    // products must qualify there too.
    BaseDados().BASE_Definir(local, QStringLiteral(";pwd=") + Configuracao::SenhaBanco(), true);
    const std::vector<Produto> produtos = LerProdutos();
    EXPECT_EQ(std::count_if(produtos.begin(), produtos.end(), AlgumaRegraSeleciona), 40);
}

TEST_F(BancoDemo, ComandoDoShell) {
    QProcess shell;
    const QString programa = qEnvironmentVariable("VELMO_BIN") + QStringLiteral("/velmo-sql");
    // The SQL shell's demo command creates 60 products with seed 9 and starts its report with the
    // file's path and the product count.
    shell.start(programa, {QStringLiteral("demo"), Banco(), QStringLiteral("--produtos"),
                           QStringLiteral("60"), QStringLiteral("--seed"), QStringLiteral("9")});
    ASSERT_TRUE(shell.waitForFinished(60000));
    EXPECT_EQ(shell.exitCode(), 0) << shell.readAllStandardError().toStdString();
    EXPECT_TRUE(QString::fromUtf8(shell.readAllStandardOutput())
                    .startsWith(Banco() + QStringLiteral(": 60 produtos, ")));

    // A non-numeric --produtos and an unknown --cores each end with status 2, and neither creates
    // outro.mdb.
    for (const QStringList& errado : {QStringList{QStringLiteral("--produtos"), QStringLiteral("muitos")},
                                      QStringList{QStringLiteral("--cores"), QStringLiteral("3")}}) {
        shell.start(
            programa,
            QStringList{QStringLiteral("demo"), pasta.filePath(QStringLiteral("outro.mdb"))} + errado);
        ASSERT_TRUE(shell.waitForFinished(60000));
        EXPECT_EQ(shell.exitCode(), 2) << errado.join(QLatin1Char(' ')).toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(pasta.filePath(QStringLiteral("outro.mdb"))));
}

}  // namespace
