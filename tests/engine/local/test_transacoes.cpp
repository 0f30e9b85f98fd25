// Transactions of the object model: commit, rollback, nesting, an error inside one, what a second
// user sees meanwhile, and what cannot be part of one.

#include "apoio.h"

namespace TesteMotor {
namespace {

class Transacoes : public BancoTemporario {
protected:
    void SetUp() override {
        BancoTemporario::SetUp();
        Executar(
            QStringLiteral("CREATE TABLE ITENS (ID LONG, NOME TEXT(20), CONSTRAINT PK PRIMARY KEY (ID))"));
        Executar(QStringLiteral("INSERT INTO ITENS (ID, NOME) VALUES (1, 'um')"));
    }
    // The rows as a second user of the file sees them.
    QString VistoPorOutro() {
        auto outro = Motor::Engine().OpenDatabase(Caminho());
        auto registros = outro->OpenRecordset(QStringLiteral("SELECT ID, NOME FROM ITENS ORDER BY ID"),
                                              Motor::dbOpenSnapshot);
        const QString linhas = Linhas(*registros);
        registros->Close();
        outro->Close();
        return linhas;
    }
    QString Itens() { return Consultar(QStringLiteral("SELECT ID, NOME FROM ITENS ORDER BY ID")); }
};

TEST_F(Transacoes, ConfirmarDesfazerEAninhar) {
    banco_->BeginTrans();
    Executar(QStringLiteral("INSERT INTO ITENS (ID, NOME) VALUES (2, 'dois')"));
    Executar(QStringLiteral("UPDATE ITENS SET NOME = 'UM' WHERE ID = 1"));
    // The changes are seen inside the transaction, not by another user until the commit.
    EXPECT_EQ(Itens(), QStringLiteral("1|UM;2|dois"));
    EXPECT_EQ(VistoPorOutro(), QStringLiteral("1|um"));
    banco_->CommitTrans();
    EXPECT_EQ(VistoPorOutro(), QStringLiteral("1|UM;2|dois"));

    banco_->BeginTrans();
    Executar(QStringLiteral("DELETE FROM ITENS WHERE ID = 2"));
    auto registros = banco_->OpenRecordset(QStringLiteral("ITENS"), Motor::dbOpenDynaset);
    registros->AddNew();
    registros->Campo(QStringLiteral("ID"))->setValue(9);
    registros->Update();
    registros->Close();
    Executar(QStringLiteral("CREATE TABLE PROVISORIA (X LONG)"));
    banco_->Rollback();
    EXPECT_EQ(Itens(), QStringLiteral("1|UM;2|dois"));
    EXPECT_EQ(NumeroDoErro([&] { Consultar(QStringLiteral("SELECT * FROM PROVISORIA")); }),
              Motor::Erro::ObjetoNaoEncontrado);

    // Nested: each call ends the innermost; only the outermost commit writes.
    banco_->BeginTrans();
    Executar(QStringLiteral("INSERT INTO ITENS (ID, NOME) VALUES (3, 'tres')"));
    banco_->BeginTrans();
    Executar(QStringLiteral("INSERT INTO ITENS (ID, NOME) VALUES (4, 'quatro')"));
    banco_->Rollback();
    banco_->BeginTrans();
    Executar(QStringLiteral("INSERT INTO ITENS (ID, NOME) VALUES (5, 'cinco')"));
    banco_->CommitTrans();
    EXPECT_EQ(VistoPorOutro(), QStringLiteral("1|UM;2|dois"));
    banco_->CommitTrans();
    EXPECT_EQ(VistoPorOutro(), QStringLiteral("1|UM;2|dois;3|tres;5|cinco"));

    EXPECT_EQ(NumeroDoErro([&] { banco_->CommitTrans(); }), Motor::Erro::SemTransacao);
    EXPECT_EQ(NumeroDoErro([&] { banco_->Rollback(); }), Motor::Erro::SemTransacao);

    // Closing with a transaction open rolls it back.
    banco_->BeginTrans();
    Executar(QStringLiteral("INSERT INTO ITENS (ID, NOME) VALUES (6, 'seis')"));
    banco_->Close();
    banco_ = Motor::Engine().OpenDatabase(Caminho());
    EXPECT_EQ(Itens(), QStringLiteral("1|UM;2|dois;3|tres;5|cinco"));
}

TEST_F(Transacoes, ErroDentroDaTransacaoDeixaAEscolhaAoPrograma) {
    // A failed statement changes nothing and leaves the transaction open, with what ran before it.
    banco_->BeginTrans();
    Executar(QStringLiteral("INSERT INTO ITENS (ID, NOME) VALUES (2, 'dois')"));
    EXPECT_EQ(
        NumeroDoErro([&] { Executar(QStringLiteral("INSERT INTO ITENS (ID, NOME) VALUES (1, 'de novo')")); }),
        Motor::Erro::ChaveDuplicada);
    EXPECT_EQ(NumeroDoErro([&] { Executar(QStringLiteral("UPDATE NENHUMA SET X = 1")); }),
              Motor::Erro::ObjetoNaoEncontrado);
    banco_->CommitTrans();
    EXPECT_EQ(VistoPorOutro(), QStringLiteral("1|um;2|dois"));

    banco_->BeginTrans();
    Executar(QStringLiteral("INSERT INTO ITENS (ID, NOME) VALUES (3, 'tres')"));
    EXPECT_NE(NumeroDoErro([&] { Executar(QStringLiteral("INSERT INTO ITENS (ID, NOME) VALUES (2, 'x')")); }),
              0);
    banco_->Rollback();
    EXPECT_EQ(Itens(), QStringLiteral("1|um;2|dois"));

    // Another writer waits the bounded wait and gets a lock error; the transaction goes on.
    banco_->BeginTrans();
    Executar(QStringLiteral("INSERT INTO ITENS (ID, NOME) VALUES (4, 'quatro')"));
    {
        auto outro = Motor::Engine().OpenDatabase(Caminho());
        const long erro = NumeroDoErro([&] {
            outro->Execute(QStringLiteral("INSERT INTO ITENS (ID, NOME) VALUES (7, 'outro')"),
                           Motor::dbFailOnError);
        });
        EXPECT_TRUE(erro == Motor::Erro::RegistroBloqueado || erro == Motor::Erro::BloqueadoPorOutro ||
                    erro == Motor::Erro::BancoBloqueado)
            << erro;
        outro->Close();
    }
    banco_->CommitTrans();
    EXPECT_EQ(VistoPorOutro(), QStringLiteral("1|um;2|dois;4|quatro"));

    // What runs on a server, and a password change, cannot be undone with the file's transaction.
    banco_->BeginTrans();
    auto passagem = banco_->CreateQueryDef({});
    passagem->setConnect(QStringLiteral("ODBC;DRIVER={Nenhum};SERVER=127.0.0.1"));
    passagem->setReturnsRecords(false);
    passagem->setSQL(QStringLiteral("UPDATE ITENS SET NOME = 'x'"));
    EXPECT_EQ(NumeroDoErro([&] { passagem->Execute(); }), Motor::Erro::NaoSuportadoEmTransacao);
    EXPECT_EQ(NumeroDoErro([&] { banco_->NewPassword({}, QStringLiteral("nova")); }),
              Motor::Erro::NaoSuportadoEmTransacao);
    banco_->Rollback();
}

TEST_F(Transacoes, VersaoDosDadosMudaSoComOutraConexao) {
    const qint64 inicial = banco_->VersaoDados();
    // This connection's own changes, alone or in a transaction, leave it as it was.
    Executar(QStringLiteral("INSERT INTO ITENS (ID, NOME) VALUES (2, 'dois')"));
    banco_->BeginTrans();
    Executar(QStringLiteral("UPDATE ITENS SET NOME = 'DOIS' WHERE ID = 2"));
    EXPECT_EQ(banco_->VersaoDados(), inicial);
    banco_->CommitTrans();
    EXPECT_EQ(banco_->VersaoDados(), inicial);

    // Another connection's commit moves it; reading it again does not.
    auto outro = Motor::Engine().OpenDatabase(Caminho());
    outro->Execute(QStringLiteral("UPDATE ITENS SET NOME = 'outro' WHERE ID = 1"), Motor::dbFailOnError);
    const qint64 depois = banco_->VersaoDados();
    EXPECT_NE(depois, inicial);
    EXPECT_EQ(banco_->VersaoDados(), depois);
    // Nor does a transaction the other one rolls back.
    outro->BeginTrans();
    outro->Execute(QStringLiteral("DELETE FROM ITENS"), Motor::dbFailOnError);
    outro->Rollback();
    EXPECT_EQ(banco_->VersaoDados(), depois);
    outro->Close();

    banco_->Close();
    EXPECT_EQ(NumeroDoErro([&] { banco_->VersaoDados(); }), Motor::Erro::ObjetoInvalido);
}

}  // namespace
}  // namespace TesteMotor
