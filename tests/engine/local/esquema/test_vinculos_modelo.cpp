// Links and pass-through query definitions through the object model, against the test server:
// a table definition with an ODBC Connect appended to TableDefs is a link; its properties, its
// fields and keys, RefreshLink, a rename and Delete; a query definition with an ODBC Connect sends
// its SQL to the server. Skipped when VELMO_TEST_PG is not set.

#include "engine/odbc/conexao.h"
#include "tests/engine/local/esquema/apoio_esquema.h"

#include <QCoreApplication>
#include <QFile>

namespace TesteEsquema {
namespace {

class VinculosPeloModelo : public BancoNovo {
protected:
    void SetUp() override {
        cadeia_ = qEnvironmentVariable("VELMO_TEST_PG");
        if (cadeia_.isEmpty()) GTEST_SKIP() << "VELMO_TEST_PG não definida";
        BancoNovo::SetUp();
        origem_ = QStringLiteral("velmo_esquema_%1").arg(QCoreApplication::applicationPid());
        servidor_ = std::make_unique<Motor::Odbc::Conexao>(cadeia_);
        servidor_->Executar(QStringLiteral("DROP TABLE IF EXISTS %1").arg(origem_));
        servidor_->Executar(
            QStringLiteral("CREATE TABLE %1 (codigo int NOT NULL PRIMARY KEY, nome varchar(40))")
                .arg(origem_));
        servidor_->Executar(QStringLiteral("INSERT INTO %1 VALUES (1, 'Ana'), (2, 'Bruno')").arg(origem_));
    }
    void TearDown() override {
        if (servidor_) servidor_->Executar(QStringLiteral("DROP TABLE IF EXISTS %1").arg(origem_));
        BancoNovo::TearDown();
    }
    QString Connect() const { return QStringLiteral("ODBC;") + cadeia_; }

    QString cadeia_;
    QString origem_;
    std::unique_ptr<Motor::Odbc::Conexao> servidor_;
};

TEST_F(VinculosPeloModelo, DefinicaoComConnectODBCEVinculo) {
    Executar(QStringLiteral("CREATE TABLE LOCAL (A LONG)"));
    Motor::TableDefPtr nova = banco_->CreateTableDef(QStringLiteral("CLIENTES"));
    nova->setConnect(Connect());
    nova->setSourceTableName(origem_);
    nova->setAttributes(Motor::dbAttachSavePWD);
    banco_->TableDefs().Append(nova);
    Reabrir();

    Motor::TableDefPtr vinculo = banco_->TableDefs().Item(QStringLiteral("clientes"));
    EXPECT_EQ(vinculo->Connect(), Connect());
    EXPECT_EQ(vinculo->SourceTableName(), origem_);
    EXPECT_EQ(vinculo->Attributes() & Motor::dbAttachSavePWD, Motor::dbAttachSavePWD);
    EXPECT_EQ(Descrever(QStringLiteral("CLIENTES")).section(QLatin1Char('\n'), 1),
              QStringLiteral("  codigo tipo=4 tamanho=4 padrao= obrigatorio=true vazio=false contador=false\n"
                             "  nome tipo=10 tamanho=40 padrao= obrigatorio=false vazio=true contador=false\n"
                             "  INDICE %1 (codigo) primario=true unico=true ignora=false")
                  .arg(vinculo->Indexes().Item(0)->Name()));
    EXPECT_EQ(Linhas(QStringLiteral("SELECT nome FROM CLIENTES ORDER BY codigo")),
              QStringLiteral("Ana;Bruno"));
    EXPECT_EQ(banco_->TableDefs().Count(), 2);
    // The shell shows where the link points, its password hidden.
    const QString senha = cadeia_.section(QStringLiteral("PWD="), 1).section(QLatin1Char(';'), 0, 0);
    ASSERT_FALSE(senha.isEmpty());
    const SaidaShell lista = Shell({QStringLiteral("schema"), Caminho(), QStringLiteral("--password=")});
    QString esperado = Connect();
    esperado.replace(QStringLiteral("PWD=") + senha, QStringLiteral("PWD=***"));
    EXPECT_EQ(lista.texto, QStringLiteral("name\tconnect\nCLIENTES\t%1\nLOCAL\t\n").arg(esperado))
        << lista.erros.toStdString();
    EXPECT_FALSE(lista.texto.contains(senha));
    // Its structure is the server's.
    EXPECT_EQ(NumeroDoErro([&] {
                  vinculo->Fields().Append(vinculo->CreateField(QStringLiteral("X"), Motor::dbLong));
              }),
              Motor::Erro::OperacaoInvalida);
    EXPECT_EQ(NumeroDoErro([&] { Executar(QStringLiteral("ALTER TABLE CLIENTES ADD COLUMN X LONG")); }),
              Motor::Erro::OperacaoInvalida);

    // A column added on the server shows after RefreshLink; renamed, the link keeps its source.
    servidor_->Executar(QStringLiteral("ALTER TABLE %1 ADD COLUMN uf char(2)").arg(origem_));
    vinculo->RefreshLink();
    EXPECT_EQ(vinculo->Fields().Count(), 3);
    vinculo->setName(QStringLiteral("CLI"));
    EXPECT_EQ(Linhas(QStringLiteral("SELECT count(*) FROM CLI")), QStringLiteral("2"));
    EXPECT_EQ(NumeroDoErro([&] { banco_->TableDefs().Item(QStringLiteral("CLIENTES")); }),
              Motor::Erro::ItemNaoEncontrado);
    EXPECT_EQ(NumeroDoErro([&] { vinculo->setName(QStringLiteral("local")); }), Motor::Erro::TabelaJaExiste);

    // Pointed at a table the server does not have, the link fails on refresh.
    vinculo->setSourceTableName(QStringLiteral("nao_ha_tal_tabela"));
    EXPECT_EQ(vinculo->SourceTableName(), QStringLiteral("nao_ha_tal_tabela"));
    EXPECT_EQ(NumeroDoErro([&] { vinculo->RefreshLink(); }), Motor::Erro::ObjetoNaoEncontradoServidor);

    // Deleting the link leaves the server's table alone.
    banco_->TableDefs().Delete(QStringLiteral("cli"));
    EXPECT_EQ(banco_->TableDefs().Count(), 1);
    EXPECT_EQ(servidor_->Executar(QStringLiteral("SELECT count(*) FROM %1").arg(origem_))
                  .linhas.at(0)
                  .at(0)
                  .toInt(),
              2);
}

TEST_F(VinculosPeloModelo, ConsultaDePassagem) {
    // Saved as a local query first, then turned into a pass-through one, as the layer does.
    Motor::QueryDefPtr contar =
        banco_->CreateQueryDef(QStringLiteral("ConsultaPadraoTeste"), QStringLiteral("SELECT 1"));
    contar->setConnect(Connect());
    contar->setReturnsRecords(true);
    contar->setODBCTimeout(30);
    contar->setSQL(QStringLiteral("SELECT count(*) AS n FROM %1").arg(origem_));
    Reabrir();
    Motor::QueryDefPtr salva = banco_->QueryDefs().Item(QStringLiteral("consultapadraoteste"));
    EXPECT_EQ(salva->Connect(), Connect());
    EXPECT_EQ(salva->ODBCTimeout(), 30);
    Motor::RecordsetPtr registros = salva->OpenRecordset();
    EXPECT_EQ(registros->Campo(0)->Value().toInt(), 2);
    registros->Close();
    EXPECT_EQ(NumeroDoErro([&] { salva->Execute(); }), Motor::Erro::SelectEmExecute);
    // The file keeps the server's password sealed, never in the clear.
    banco_->Close();
    QFile arquivo(Caminho());
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    const QString senha = cadeia_.section(QStringLiteral("PWD="), 1).section(QLatin1Char(';'), 0, 0);
    ASSERT_FALSE(senha.isEmpty());
    EXPECT_FALSE(arquivo.readAll().contains(senha.toUtf8()));
    arquivo.close();
    banco_ = Motor::Engine().OpenDatabase(Caminho());

    // An action query that returns no records runs on the server with its count.
    Motor::QueryDefPtr acao =
        banco_->CreateQueryDef(QStringLiteral("ConsultaExecutarTeste"),
                               QStringLiteral("UPDATE %1 SET nome = upper(nome)").arg(origem_));
    acao->setConnect(Connect());
    acao->setReturnsRecords(false);
    acao->Execute();
    EXPECT_EQ(acao->RecordsAffected(), 2);
    // A temporary one runs without being saved.
    Motor::QueryDefPtr temporaria =
        banco_->CreateQueryDef(QString(), QStringLiteral("SELECT nome FROM %1 ORDER BY codigo").arg(origem_));
    temporaria->setConnect(Connect());
    EXPECT_EQ(Linhas(QStringLiteral("ConsultaPadraoTeste")), QStringLiteral("2"));
    registros = temporaria->OpenRecordset();
    EXPECT_EQ(registros->Campo(0)->Value().toString(), QStringLiteral("ANA"));
    registros->Close();
    EXPECT_EQ(banco_->QueryDefs().Count(), 2);
}

}  // namespace
}  // namespace TesteEsquema
