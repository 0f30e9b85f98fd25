// Saved query definitions of the local engine: created and saved at once, read by name or
// position, opened and executed, used as a table name, renamed, changed and deleted; a change made
// by one database is seen by another one on the same file.

#include "tests/engine/local/esquema/apoio_esquema.h"

namespace TesteEsquema {
namespace {

class Consultas : public BancoNovo {
protected:
    void SetUp() override {
        BancoNovo::SetUp();
        Executar(QStringLiteral("CREATE TABLE PRODUTOS (CODIGO LONG, NOME TEXT(20), PRECO CURRENCY)"));
        Executar(QStringLiteral("INSERT INTO PRODUTOS VALUES (1, 'ARROZ', 5)"));
        Executar(QStringLiteral("INSERT INTO PRODUTOS VALUES (2, 'FEIJAO', 8)"));
        Executar(QStringLiteral("INSERT INTO PRODUTOS VALUES (3, 'CAFE', 12)"));
    }
};

TEST_F(Consultas, CriadaSalvaEUsadaComoTabela) {
    Motor::QueryDefPtr caros = banco_->CreateQueryDef(
        QStringLiteral("Caros"), QStringLiteral("SELECT CODIGO, NOME FROM PRODUTOS WHERE PRECO > 6"));
    EXPECT_EQ(caros->Name(), QStringLiteral("Caros"));
    EXPECT_TRUE(caros->Connect().isEmpty());
    EXPECT_TRUE(caros->ReturnsRecords());
    EXPECT_EQ(
        NumeroDoErro([&] { banco_->CreateQueryDef(QStringLiteral("CAROS"), QStringLiteral("SELECT 1")); }),
        Motor::Erro::NomeJaExiste);
    Reabrir();
    Motor::Colecao<Motor::QueryDef>& consultas = banco_->QueryDefs();
    ASSERT_EQ(consultas.Count(), 1);
    EXPECT_EQ(consultas.Item(0)->SQL(), QStringLiteral("SELECT CODIGO, NOME FROM PRODUTOS WHERE PRECO > 6"));
    // Opened by itself, by name as a source, and named in a statement like a table.
    Motor::RecordsetPtr pelaDefinicao = consultas.Item(QStringLiteral("caros"))->OpenRecordset();
    EXPECT_EQ(pelaDefinicao->RecordCount(), 1);
    pelaDefinicao->Close();
    EXPECT_EQ(Linhas(QStringLiteral("Caros")), QStringLiteral("2|FEIJAO;3|CAFE"));
    EXPECT_EQ(
        Linhas(QStringLiteral("SELECT C.NOME FROM Caros AS C INNER JOIN PRODUTOS P ON C.CODIGO = P.CODIGO "
                              "WHERE P.PRECO < 10")),
        QStringLiteral("FEIJAO"));

    // A new SQL is saved at once and seen by another database on the file (its translations of
    // statements naming the query start over).
    Motor::DatabasePtr outro = Motor::Engine().OpenDatabase(Caminho());
    EXPECT_EQ(TesteEsquema::Linhas(*outro, QStringLiteral("SELECT NOME FROM Caros")),
              QStringLiteral("FEIJAO;CAFE"));
    consultas.Item(QStringLiteral("Caros"))
        ->setSQL(QStringLiteral("SELECT CODIGO, NOME FROM PRODUTOS WHERE PRECO > 10"));
    EXPECT_EQ(TesteEsquema::Linhas(*outro, QStringLiteral("SELECT NOME FROM Caros")), QStringLiteral("CAFE"));
    outro->Close();

    // Renamed and deleted.
    consultas.Item(QStringLiteral("Caros"))->setName(QStringLiteral("MaisCaros"));
    EXPECT_EQ(Linhas(QStringLiteral("MaisCaros")), QStringLiteral("3|CAFE"));
    EXPECT_EQ(NumeroDoErro([&] { consultas.Item(QStringLiteral("Caros")); }), Motor::Erro::ItemNaoEncontrado);
    EXPECT_EQ(NumeroDoErro(
                  [&] { consultas.Item(QStringLiteral("MaisCaros"))->setName(QStringLiteral("produtos")); }),
              Motor::Erro::NomeJaExiste);
    consultas.Delete(QStringLiteral("maiscaros"));
    EXPECT_EQ(consultas.Count(), 0);
    EXPECT_EQ(NumeroDoErro([&] { consultas.Delete(QStringLiteral("maiscaros")); }),
              Motor::Erro::ItemNaoEncontrado);
    EXPECT_EQ(NumeroDoErro([&] { banco_->OpenRecordset(QStringLiteral("MaisCaros")); }),
              Motor::Erro::ObjetoNaoEncontrado);
}

TEST_F(Consultas, AcaoExecutadaETemporariaAnexada) {
    Motor::QueryDefPtr reajuste = banco_->CreateQueryDef(
        QStringLiteral("Reajuste"), QStringLiteral("UPDATE PRODUTOS SET PRECO = PRECO * 2 WHERE PRECO < 10"));
    reajuste->Execute(Motor::dbFailOnError);
    EXPECT_EQ(reajuste->RecordsAffected(), 2);
    EXPECT_EQ(Linhas(QStringLiteral("SELECT PRECO FROM PRODUTOS ORDER BY CODIGO")),
              QStringLiteral("10;16;12"));
    // A query that returns records is opened, not executed.
    Motor::QueryDefPtr lista =
        banco_->CreateQueryDef(QStringLiteral("Lista"), QStringLiteral("SELECT * FROM PRODUTOS"));
    EXPECT_EQ(NumeroDoErro([&] { lista->Execute(); }), Motor::Erro::SelectEmExecute);
    EXPECT_EQ(NumeroDoErro([&] { lista->OpenRecordset(Motor::dbOpenTable); }), Motor::Erro::OperacaoInvalida);

    // Without a name it is temporary: it runs, and it is saved only when named and appended.
    Motor::QueryDefPtr temporaria =
        banco_->CreateQueryDef(QString(), QStringLiteral("SELECT NOME FROM PRODUTOS WHERE CODIGO = 2"));
    EXPECT_EQ(banco_->QueryDefs().Count(), 2);
    Motor::RecordsetPtr registros = temporaria->OpenRecordset(Motor::dbOpenSnapshot);
    EXPECT_EQ(registros->Valor(QStringLiteral("NOME")).toString(), QStringLiteral("FEIJAO"));
    registros->Close();
    temporaria->setODBCTimeout(30);
    temporaria->setName(QStringLiteral("lista"));
    EXPECT_EQ(NumeroDoErro([&] { banco_->QueryDefs().Append(temporaria); }), Motor::Erro::NomeJaExiste);
    temporaria->setName(QStringLiteral("Segundo"));
    banco_->QueryDefs().Append(temporaria);
    EXPECT_EQ(NumeroDoErro([&] { banco_->QueryDefs().Append(temporaria); }), Motor::Erro::NomeJaExiste);
    Reabrir();
    Motor::QueryDefPtr salva = banco_->QueryDefs().Item(QStringLiteral("SEGUNDO"));
    EXPECT_EQ(salva->ODBCTimeout(), 30);
    salva->setReturnsRecords(false);
    EXPECT_FALSE(banco_->QueryDefs().Item(QStringLiteral("Segundo"))->ReturnsRecords());
    QStringList nomes;
    for (int i = 0; i < banco_->QueryDefs().Count(); ++i) nomes << banco_->QueryDefs().Item(i)->Name();
    EXPECT_EQ(nomes,
              (QStringList{QStringLiteral("Lista"), QStringLiteral("Reajuste"), QStringLiteral("Segundo")}));
}

}  // namespace
}  // namespace TesteEsquema
