// The SQL Server side against the PostgreSQL test server: a front-end whose tables are ODBC links.
// Linking a table and pruning links run for real. The server speaks no Transact-SQL, so the schema
// statements and the server's table list (sent with the language line) are refused there: those
// runs show the exact batch that was sent and the report built from the server's own record.

#include "ambiente_estrutura.h"
#include "tests/comum/base_servidor.h"

namespace teste_estrutura {
namespace {

class Servidor : public TesteAccess {
protected:
    // Each run of the suite works in a database of its own on the server, so other suites sharing
    // the server never see its tables.
    static void SetUpTestSuite() {
        conexao_ = teste_comum::BaseServidor::Criar(QStringLiteral("velmo_estrutura_"));
    }
    static void TearDownTestSuite() { teste_comum::BaseServidor::Apagar(); }

    void SetUp() override {
        if (conexao_.isEmpty()) GTEST_SKIP() << "VELMO_TEST_PG is not set";
        TesteAccess::SetUp();
        NoServidor("DROP TABLE IF EXISTS tabela_config");
        NoServidor("CREATE TABLE tabela_config (minha_un integer primary key, versao varchar(20))");
        NoServidor("INSERT INTO tabela_config VALUES (1, '11.2')");
        Vincular("TABELA_CONFIG", "tabela_config");
        camada_.TipoBancoDados = 1;
    }

    void NoServidor(const QString& sql) { teste_comum::ExecutarNoServidor(Banco(), conexao_, sql); }

    void Vincular(const QString& nome, const QString& origem) {
        Motor::TableDefPtr vinculo = Banco().CreateTableDef(nome);
        vinculo->setConnect(QStringLiteral("ODBC;") + conexao_);
        vinculo->setSourceTableName(origem);
        vinculo->setAttributes(Motor::dbAttachSavePWD);
        Banco().TableDefs().Append(vinculo);
    }

    QString SqlDaConsulta(const QString& nome) { return Banco().QueryDefs().Item(nome)->SQL(); }

    static inline QString conexao_;
};

TEST_F(Servidor, VincularCriaOVinculoComAConexaoDeTabelaConfig) {
    NoServidor("CREATE TABLE tabela_est_nova (codigo integer primary key, nome varchar(20))");
    NoServidor("INSERT INTO tabela_est_nova VALUES (1, 'ANA')");

    camada_.Est_Tabela_Vincular("tabela_est_nova");

    Motor::TableDefPtr vinculo = Banco().TableDefs().Item("tabela_est_nova");
    EXPECT_EQ(vinculo->Connect(), Banco().TableDefs().Item("TABELA_CONFIG")->Connect());
    EXPECT_EQ(vinculo->SourceTableName(), "tabela_est_nova");
    EXPECT_EQ(vinculo->Attributes() & Motor::dbAttachSavePWD, Motor::dbAttachSavePWD);
    EXPECT_EQ(Valor("SELECT nome FROM tabela_est_nova WHERE codigo = 1").toString(), "ANA");

    // A second link of the same name is the caller's error.
    EXPECT_THROW(camada_.Est_Tabela_Vincular("tabela_est_nova"), Motor::ErroEngine);
}

// Links whose server table is gone (dropped, or renamed away) are deleted; links of other names and
// local tables are never refreshed. The server's table list then goes out with the Transact-SQL language
// line, which this server refuses: that failure is reported under the routine's name.
TEST_F(Servidor, VinculoSemTabelaNoServidorEExcluido) {
    NoServidor("CREATE TABLE tabela_est_some (a integer primary key)");
    NoServidor("CREATE TABLE tabela_est_velha (a integer primary key)");
    NoServidor("CREATE TABLE outra_est (a integer primary key)");
    NoServidor("CREATE TABLE tabela_est_fica (a integer primary key)");
    Vincular("tabela_est_some", "tabela_est_some");
    Vincular("tabela_est_velha", "tabela_est_velha");
    Vincular("outra_est", "outra_est");
    Vincular("tabela_est_fica", "tabela_est_fica");
    Executar("CREATE TABLE TABELA_LOCAL (A LONG)");  // a local table: no link to refresh, kept
    Executar("INSERT INTO TABELA_LOCAL (A) VALUES (1)");
    NoServidor("DROP TABLE tabela_est_some");
    NoServidor("ALTER TABLE tabela_est_velha RENAME TO tabela_est_renomeada");
    NoServidor("DROP TABLE outra_est");

    camada_.Est_Tabela_AtualizarVinculos();

    EXPECT_FALSE(TemTabela(Banco(), "tabela_est_some"));
    EXPECT_FALSE(TemTabela(Banco(), "tabela_est_velha"));
    EXPECT_TRUE(TemTabela(Banco(), "outra_est"));
    EXPECT_TRUE(TemTabela(Banco(), "tabela_est_fica"));
    EXPECT_TRUE(TemTabela(Banco(), "TABELA_CONFIG"));
    EXPECT_EQ(Valor("SELECT A FROM TABELA_LOCAL").toInt(), 1);

    EXPECT_EQ(SqlDaConsulta(camada_.cConsultaPadrao),
              " SET LANGUAGE 'English' ;\r\nSET TRANSACTION ISOLATION LEVEL READ UNCOMMITTED;\r\n"
              "SELECT * FROM sysobjects WHERE xtype='U' ORDER BY NAME");
    ASSERT_EQ(plataforma_->caixas.size(), 1u);
    const QString& texto = plataforma_->caixas[0].texto;
    EXPECT_TRUE(texto.startsWith("Ocorreu o erro ")) << texto.toStdString();
    EXPECT_TRUE(texto.contains(" na base de dados (SQL Server). "));
    EXPECT_TRUE(texto.contains("\r\n\r\nsysobjects\r\n"));
    EXPECT_TRUE(texto.endsWith("\r\n(Camada_BaseDados.Est_Tabela_AtualizarVinculos)"));
    EXPECT_NE(camada_.ErroNumero, Motor::Erro::OdbcFalhou);  // the server's own record
}

TEST_F(Servidor, FalhaDoServidorERelatadaComORegistroDoServidor) {
    camada_.Est_Tabela_Criar("tabela_est_x", "CODIGO LONG,NOME TEXT(20)");
    camada_.Est_Campo_Criar("tabela_est_x", "EMAIL TEXT(80)");

    camada_.ESTRUTURA_Executar(true);

    // The command went out as a NOCOUNT batch without the language line.
    EXPECT_EQ(SqlDaConsulta(camada_.cConsultaExecutar),
              " SET NOCOUNT ON ;\r\nCREATE TABLE tabela_est_x(CODIGO INT,NOME NVARCHAR(20))\r\n"
              " SELECT @@RowCount AS RegistroAfetados ");
    ASSERT_EQ(plataforma_->caixas.size(), 1u) << plataforma_->Textos().join('\n').toStdString();
    EXPECT_NE(camada_.ErroNumero, Motor::Erro::OdbcFalhou);
    EXPECT_TRUE(camada_.ErroDescricao.startsWith(
        QStringLiteral("Ocorreu o erro %1 na ATUALIZAÇÃO da base de dados (SQL Server). ")
            .arg(camada_.ErroNumero)));
    EXPECT_TRUE(camada_.ErroDescricao.contains(
        "\r\n\r\n\r\nCriando Tabela\tTabela: tabela_est_x\r\n\tCampos: CODIGO LONG,NOME TEXT(20)"));
    // No link for a table whose creation failed; the queues keep their records.
    EXPECT_FALSE(TemTabela(Banco(), "tabela_est_x"));
    ASSERT_EQ(camada_.EstruturaTabela.size(), 1u);
    EXPECT_FALSE(camada_.EstruturaTabela[0]->Criado);
    EXPECT_EQ(camada_.EstruturaCampo.size(), 1u);
}

// With the ignore flag both statements of a field deletion are sent (each refused), the operation
// counts as processed, and the run ends with the re-link step (whose server list this server
// refuses, the one report of the run).
TEST_F(Servidor, IgnorarErroNoServidorRodaCadaInstrucaoEChegaAoReVinculo) {
    camada_.Est_Campo_Deletar("CLIENTES", "FAX", true);
    auto registro = camada_.EstruturaCampo[0];

    camada_.ESTRUTURA_Executar(true);

    EXPECT_TRUE(registro->Criado);
    EXPECT_TRUE(camada_.EstruturaCampo.empty());
    EXPECT_EQ(SqlDaConsulta(camada_.cConsultaExecutar),
              " SET NOCOUNT ON ;\r\nALTER TABLE CLIENTES DROP COLUMN FAX\r\n SELECT @@RowCount AS "
              "RegistroAfetados ");
    ASSERT_EQ(plataforma_->caixas.size(), 1u);
    EXPECT_TRUE(plataforma_->caixas[0].texto.endsWith("(Camada_BaseDados.Est_Tabela_AtualizarVinculos)"));
}

}  // namespace
}  // namespace teste_estrutura
