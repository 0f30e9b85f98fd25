// The SQL Server side against the PostgreSQL test server: a front-end whose tables are ODBC links.
// Editable reads, searches and statements run through the links for real. The pass-through
// batches are Transact-SQL, which this server refuses: those runs check the exact text stored in
// the pass-through definition and the report built from the server's own record.

#include "ambiente_consultas.h"
#include "tests/comum/base_servidor.h"

namespace teste_consultas {
namespace {

const QString kPadrao = QStringLiteral("ConsultaPadraoConverte");
const QString kExecutar = QStringLiteral("ConsultaExecutarConverte");
const QString kIdioma = QStringLiteral(" SET LANGUAGE 'English' ;");
const QString kIsolamento = QStringLiteral("SET TRANSACTION ISOLATION LEVEL READ UNCOMMITTED;");
const QString kContagem = QStringLiteral(" SELECT @@RowCount AS RegistroAfetados ");
const QString kMovimentacao =
    QStringLiteral("A movimentação não foi efetuada. Você deve refazer a operação.");

class SqlServer : public TesteCamada {
protected:
    // Each test process works in a database of its own on the server.
    static void SetUpTestSuite() {
        conexao_ = teste_comum::BaseServidor::Criar(QStringLiteral("velmo_consultas_"));
    }
    static void TearDownTestSuite() { teste_comum::BaseServidor::Apagar(); }

    void SetUp() override {
        if (conexao_.isEmpty()) GTEST_SKIP() << "VELMO_TEST_PG is not set";
        TesteCamada::SetUp();
        Abrir();
        for (const char* sql : {
                 "DROP TABLE IF EXISTS tabela_config, tabela_pro, tabela_x",
                 "CREATE TABLE tabela_config (minha_un integer primary key, versao varchar(20))",
                 "INSERT INTO tabela_config VALUES (1, '11.2')",
                 "CREATE TABLE tabela_pro (codigo varchar(20) primary key, nome varchar(50), base_pis double "
                 "precision)",
                 "INSERT INTO tabela_pro VALUES ('7', 'CAFE', 0), ('8', 'O''BRIEN', 0)",
                 "CREATE TABLE tabela_x (codigo integer primary key, nome varchar(20), data timestamp)",
                 "INSERT INTO tabela_x VALUES (12, 'ANA', NULL), (13, 'O''BRIEN', '2020-01-02')",
             })
            NoServidor(QString::fromUtf8(sql));
        Vincular(QStringLiteral("TABELA_CONFIG"), QStringLiteral("tabela_config"));
        Vincular(QStringLiteral("TABELA_PRO"), QStringLiteral("tabela_pro"));
        Vincular(QStringLiteral("TABELA_X"), QStringLiteral("tabela_x"));
        camada_.BancoDados->QueryDefs().Delete(teste_comum::kConsultaNoServidor);
        camada_.TipoBancoDados = 1;
    }

    void NoServidor(const QString& sql) {
        teste_comum::ExecutarNoServidor(*camada_.BancoDados, conexao_, sql);
    }

    void Vincular(const QString& nome, const QString& origem) {
        Motor::TableDefPtr vinculo = camada_.BancoDados->CreateTableDef(nome);
        vinculo->setConnect(QStringLiteral("ODBC;") + conexao_);
        vinculo->setSourceTableName(origem);
        vinculo->setAttributes(Motor::dbAttachSavePWD);
        camada_.BancoDados->TableDefs().Append(vinculo);
    }

    Motor::QueryDefPtr Definicao(const QString& nome) {
        camada_.BancoDados->QueryDefs().Refresh();
        return camada_.BancoDados->QueryDefs().Item(nome);
    }
    bool ExisteDefinicao(const QString& nome) {
        try {
            Definicao(nome);
            return true;
        } catch (const Motor::ErroEngine&) {
            return false;
        }
    }

    // A value read through the links, as the layer's editable reads do.
    QVariant PeloVinculo(const QString& sql) {
        Motor::RecordsetPtr registros = camada_.CONSULTA_Carregar(sql, true);
        QVariant valor;
        if (!registros->Eof()) valor = registros->Campo(0)->Value();
        registros->Close();
        return valor;
    }

    // The report of a failure whose first engine record is the server's own, under `rotina`.
    static QString Relatorio(const QString& rotina, const QString& detalhe = {}) {
        const std::vector<Motor::RegistroErro> erros = Motor::Engine().Errors();
        EXPECT_FALSE(erros.empty());
        if (erros.empty()) return {};
        QString m = QStringLiteral("Ocorreu o erro ") + QString::number(erros.front().Number) +
                    QStringLiteral(" na base de dados (SQL Server). ") + erros.front().Description;
        if (!detalhe.isEmpty()) m += CRLF + CRLF + detalhe;
        return m + CRLF + CRLF + kMovimentacao + CRLF + QStringLiteral("(Camada_BaseDados.") + rotina +
               QLatin1Char(')');
    }

    // The engine's error list in the form of the report's detail.
    static QString ListaDeErros() {
        QString lista;
        for (const Motor::RegistroErro& erro : Motor::Engine().Errors())
            lista += QStringLiteral("(%1-%2)").arg(erro.Number).arg(erro.Description);
        return CRLF + lista;
    }

    static inline QString conexao_;
};

// A read-only read goes to the server through the read-only definition, created on first use
// with the first statement, the link's connect string and returns-records set; the statement
// stored carries the language and isolation lines. The server refuses the Transact-SQL and its
// own record comes first.
TEST_F(SqlServer, LeituraSomenteLeituraPelaDefinicao) {
    const QString sql = QStringLiteral("SELECT VERSAO FROM TABELA_CONFIG");
    long numero = 0;
    try {
        camada_.CONSULTA_Carregar(sql);
        ADD_FAILURE() << "o servidor aceitou Transact-SQL";
    } catch (const Motor::ErroEngine& erro) {
        numero = erro.Number();
    }
    EXPECT_EQ(numero, Motor::Erro::OdbcFalhou);
    const std::vector<Motor::RegistroErro> erros = Motor::Engine().Errors();
    ASSERT_GE(erros.size(), 2u);
    EXPECT_TRUE(erros.front().Description.contains(QStringLiteral("'English'"), Qt::CaseSensitive))
        << erros.front().Description.toStdString();
    EXPECT_EQ(erros.back().Number, Motor::Erro::OdbcFalhou);
    EXPECT_EQ(camada_.ErroNumero, 0);

    Motor::QueryDefPtr padrao = Definicao(kPadrao);
    EXPECT_EQ(padrao->SQL(), kIdioma + CRLF + kIsolamento + CRLF + sql);
    EXPECT_EQ(padrao->Connect(),
              camada_.BancoDados->TableDefs().Item(QStringLiteral("TABELA_CONFIG"))->Connect());
    EXPECT_TRUE(padrao->ReturnsRecords());
    EXPECT_EQ(padrao->ODBCTimeout(), 270);
    // The command definition has its name but is made only by the first command.
    EXPECT_EQ(camada_.cConsultaExecutar, kExecutar);
    EXPECT_FALSE(ExisteDefinicao(kExecutar));
    EXPECT_TRUE(plataforma_->caixas.empty());
}

// Handled by the layer: the server's number and text in the report; in the host's transaction
// the time-out is 3 seconds; a bare table name becomes a full SELECT, as given.
TEST_F(SqlServer, FalhaDaLeituraTratadaComORegistroDoServidor) {
    camada_.EmTransacao = true;
    qint16 tempo = 270;
    camada_.EDITAR_CampoValor(QStringLiteral("A"), 1, 1);
    EXPECT_FALSE(camada_.CONSULTA_Carregar(QStringLiteral("tabela_pro"), false, false, tempo));
    EXPECT_EQ(tempo, 3);
    Motor::QueryDefPtr padrao = Definicao(kPadrao);
    EXPECT_EQ(padrao->ODBCTimeout(), 3);
    EXPECT_EQ(padrao->SQL(),
              kIdioma + CRLF + kIsolamento + CRLF + QStringLiteral("SELECT * FROM tabela_pro"));

    EXPECT_EQ(camada_.ErroNumero, Motor::Engine().Errors().front().Number);
    EXPECT_TRUE(camada_.EditarCampoValor.empty());
    ASSERT_EQ(plataforma_->caixas.size(), 1u);
    EXPECT_EQ(plataforma_->caixas.front().texto, Relatorio(QStringLiteral("CONSULTA_Carregar")));
    EXPECT_EQ(plataforma_->caixas.front().icone, Plataforma::Icone::Critico);
}

// Editable reads go through the links as dynasets: the bare name becomes a SELECT and the
// changes reach the server.
TEST_F(SqlServer, LeituraEditavelPelosVinculos) {
    Motor::RecordsetPtr produtos = camada_.CONSULTA_Carregar(QStringLiteral("TABELA_PRO"), true);
    ASSERT_TRUE(produtos);
    EXPECT_EQ(produtos->Name(), QStringLiteral("SELECT * FROM TABELA_PRO"));
    EXPECT_EQ(produtos->Type(), Motor::dbOpenDynaset);
    EXPECT_TRUE(produtos->Updatable());
    ASSERT_FALSE(produtos->Eof());
    produtos->Edit();
    produtos->Campo(QStringLiteral("NOME"))->setValue(QStringLiteral("CHA"));
    produtos->Update();
    const QString codigo = produtos->Valor(QStringLiteral("CODIGO")).toString();
    produtos->Close();
    EXPECT_EQ(PeloVinculo(QStringLiteral("SELECT NOME FROM TABELA_PRO WHERE CODIGO = '") + codigo +
                          QLatin1Char('\''))
                  .toString(),
              QStringLiteral("CHA"));
    EXPECT_FALSE(ExisteDefinicao(kPadrao));
    EXPECT_TRUE(plataforma_->caixas.empty());
}

// A read-only definition left from an earlier run is reused without touching its connect string.
TEST_F(SqlServer, DefinicaoAntigaReusada) {
    const QString antiga = QStringLiteral("ODBC;") + conexao_ + QStringLiteral(";ApplicationName=antiga");
    Motor::QueryDefPtr definicao = camada_.BancoDados->CreateQueryDef(kPadrao, QStringLiteral("SELECT 1"));
    definicao->setConnect(antiga);
    EXPECT_THROW(camada_.CONSULTA_Carregar(QStringLiteral("SELECT NOME FROM TABELA_PRO")), Motor::ErroEngine);
    Motor::QueryDefPtr reusada = Definicao(kPadrao);
    EXPECT_EQ(reusada->Connect(), antiga);
    EXPECT_EQ(reusada->SQL(),
              kIdioma + CRLF + kIsolamento + CRLF + QStringLiteral("SELECT NOME FROM TABELA_PRO"));
}

// The search is a statement run through the links; a quoted value keeps its apostrophe.
TEST_F(SqlServer, BuscaPelosVinculos) {
    struct Caso {
        QString campos;
        QString valores;
        QString formatos;
        bool semResultado;
        QString instrucao;
    };
    const std::vector<Caso> casos = {
        {"CODIGO|NOME|DATA", "12|ANA|null", "0|1|0", false,
         "SELECT * FROM TABELA_X WHERE CODIGO = 12 AND NOME = 'ANA' AND  DATA IS  NULL "},
        {"NOME", "O'BRIEN", "1", false, "SELECT * FROM TABELA_X WHERE NOME = 'O''BRIEN'"},
        {"CODIGO|DATA", "13|NULL", "0", true, "SELECT * FROM TABELA_X WHERE CODIGO = 13 AND  DATA IS  NULL "},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.instrucao.toStdString());
        Motor::RecordsetPtr registros;
        EXPECT_EQ(camada_.CONSULTA_Seek(registros, QStringLiteral("TABELA_X"), QStringLiteral("PrimaryKey"),
                                        caso.campos, caso.valores, caso.formatos),
                  caso.semResultado);
        ASSERT_TRUE(registros);
        EXPECT_EQ(registros->Name(), caso.instrucao);
        EXPECT_TRUE(registros->Updatable());
        registros->Close();
    }
    EXPECT_TRUE(plataforma_->caixas.empty());
}

// A command goes to the server as a NOCOUNT batch through the command definition; the caller's
// variable holds the batch afterwards. The server refuses it: reported with the server's record
// first and the whole list as detail, nothing changed, no rows counted.
TEST_F(SqlServer, ComandoPelaDefinicaoDeExecucao) {
    const QString update = QStringLiteral("UPDATE TABELA_PRO SET NOME = 'X' WHERE CODIGO = '7'");
    struct Caso {
        bool idioma;
        QString lote;
    };
    const std::vector<Caso> casos = {
        {true, kIdioma + CRLF + QStringLiteral(" SET NOCOUNT ON ;") + CRLF + update + CRLF + kContagem},
        {false, QStringLiteral(" SET NOCOUNT ON ;") + CRLF + update + CRLF + kContagem},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.idioma);
        plataforma_->caixas.clear();
        QString sql = update;
        camada_.RegistrosAfetados = 9;
        camada_.COMANDO_Executar(sql, false, false, caso.idioma, 60);
        EXPECT_EQ(sql, caso.lote);
        Motor::QueryDefPtr executar = Definicao(kExecutar);
        EXPECT_EQ(executar->SQL(), caso.lote);
        EXPECT_EQ(executar->ODBCTimeout(), 60);
        EXPECT_EQ(executar->Connect(),
                  camada_.BancoDados->TableDefs().Item(QStringLiteral("TABELA_CONFIG"))->Connect());
        EXPECT_EQ(camada_.RegistrosAfetados, 0);
        EXPECT_EQ(camada_.ErroNumero, Motor::Engine().Errors().front().Number);
        ASSERT_EQ(plataforma_->caixas.size(), 1u);
        EXPECT_EQ(plataforma_->caixas.front().texto,
                  Relatorio(QStringLiteral("COMANDO_Executar"), ListaDeErros()));
    }
    EXPECT_FALSE(ExisteDefinicao(kPadrao));
    EXPECT_EQ(PeloVinculo(QStringLiteral("SELECT NOME FROM TABELA_PRO WHERE CODIGO = '7'")).toString(),
              QStringLiteral("CAFE"));

    QString sql = update;
    EXPECT_THROW(camada_.COMANDO_Executar(sql), Motor::ErroEngine);
    EXPECT_EQ(camada_.ErroNumero, 0);
}

// Through the local engine and the links the command runs for real, with the row count and the
// empty-insert test; the UPDATE builder writes the server's literals there too.
TEST_F(SqlServer, ComandoPelosVinculos) {
    QString sql = QStringLiteral("UPDATE TABELA_PRO SET BASE_PIS = 5");
    camada_.COMANDO_Executar(sql, true, true);
    EXPECT_EQ(camada_.RegistrosAfetados, 2);
    EXPECT_EQ(sql, QStringLiteral("UPDATE TABELA_PRO SET BASE_PIS = 5"));

    QString vazio =
        QStringLiteral("INSERT INTO TABELA_PRO (CODIGO) SELECT NOME FROM TABELA_PRO WHERE CODIGO = 'nada'");
    try {
        camada_.COMANDO_Executar(vazio, true, true);
        ADD_FAILURE() << "sem erro";
    } catch (const Motor::ErroEngine& erro) {
        EXPECT_EQ(erro.Number(), 3022);
    }

    camada_.EDITAR_CampoValor(QStringLiteral("BASE_PIS"), 100, 2);
    camada_.EDITAR_CampoValor(QStringLiteral("NOME"), QStringLiteral("D'ÁVILA"), 0);
    camada_.EDITAR_Executar_UPDATE(QStringLiteral("TABELA_PRO"), QStringLiteral("CODIGO = '8'"), true, true);
    EXPECT_EQ(camada_.RegistrosAfetados, 1);
    EXPECT_DOUBLE_EQ(
        PeloVinculo(QStringLiteral("SELECT BASE_PIS FROM TABELA_PRO WHERE CODIGO = '8'")).toDouble(), 100);
    EXPECT_EQ(PeloVinculo(QStringLiteral("SELECT NOME FROM TABELA_PRO WHERE CODIGO = '8'")).toString(),
              QStringLiteral("D'ÁVILA"));
    EXPECT_DOUBLE_EQ(
        PeloVinculo(QStringLiteral("SELECT BASE_PIS FROM TABELA_PRO WHERE CODIGO = '7'")).toDouble(), 5);
    EXPECT_TRUE(plataforma_->caixas.empty());
}

// The INSERT on the server: framed by the identity statements for TABELA_OPER (any case) or when
// asked; the batch is what the command definition holds. A counter table's swap then looks its
// row up through the read-only definition.
TEST_F(SqlServer, InsertNoServidor) {
    struct Caso {
        QString tabela;
        bool chave;
        QString instrucao;
    };
    const QString valores = QStringLiteral(" (NOME) VALUES ( N'VENDA' )");
    const std::vector<Caso> casos = {
        // The count is read right after the INSERT, before the SET that resets it.
        {"tabela_oper", false,
         "SET IDENTITY_INSERT tabela_oper ON" + CRLF + "INSERT INTO tabela_oper" + valores + CRLF +
             kContagem + CRLF + "SET IDENTITY_INSERT tabela_oper OFF"},
        {"TABELA_PRO", true,
         "SET IDENTITY_INSERT TABELA_PRO ON" + CRLF + "INSERT INTO TABELA_PRO" + valores + CRLF + kContagem +
             CRLF + "SET IDENTITY_INSERT TABELA_PRO OFF"},
        {"TABELA_PRO", false, "INSERT INTO TABELA_PRO" + valores},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.instrucao.toStdString());
        plataforma_->caixas.clear();
        camada_.EDITAR_CampoValor(QStringLiteral("NOME"), QStringLiteral("VENDA"), 0);
        camada_.EDITAR_Executar_INSERT(caso.tabela, false, false, caso.chave);
        EXPECT_EQ(Definicao(kExecutar)->SQL(), kIdioma + CRLF + QStringLiteral(" SET NOCOUNT ON ;") + CRLF +
                                                   caso.instrucao + CRLF + kContagem);
        EXPECT_TRUE(camada_.EditarCampoValor.empty());
        EXPECT_EQ(plataforma_->caixas.size(), 1u);
    }

    camada_.MinhaUN = 1;
    camada_.MinhaMaquina = QStringLiteral("99");
    camada_.CodigoFluxoTemp = QStringLiteral("-5000799");
    plataforma_->caixas.clear();
    camada_.EDITAR_CampoValor(QStringLiteral("CODIGO_FLUXO"), camada_.CodigoFluxoTemp, 1);
    try {
        camada_.EDITAR_Executar_INSERT(QStringLiteral("TABELA_FLUXO"), false);
        ADD_FAILURE() << "sem erro";
    } catch (const Motor::ErroEngine& erro) {
        EXPECT_EQ(erro.Number(), 91);
    }
    EXPECT_EQ(Definicao(kPadrao)->SQL(),
              kIdioma + CRLF + kIsolamento + CRLF +
                  QStringLiteral("SELECT CODIGO FROM TABELA_FLUXO WHERE CODIGO_FLUXO = -5000799"));
    ASSERT_EQ(plataforma_->caixas.size(), 2u);
    EXPECT_TRUE(
        plataforma_->caixas.back().texto.endsWith(QStringLiteral("(Camada_BaseDados.CONSULTA_Carregar)")));
}

// The column length is asked of the server with the names quoted safely; the server's refusal
// gives -1 without a report.
TEST_F(SqlServer, TamanhoDoCampo) {
    EXPECT_EQ(camada_.CONSULTA_TamanhoCampo(QStringLiteral("TABELA_PRO"), QStringLiteral("N'OME")), -1);
    EXPECT_EQ(Definicao(kPadrao)->SQL(),
              kIdioma + CRLF + kIsolamento + CRLF +
                  QStringLiteral(
                      "SELECT CHARACTER_MAXIMUM_LENGTH FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = "
                      "'TABELA_PRO' AND COLUMN_NAME = 'N''OME'"));
    EXPECT_TRUE(plataforma_->caixas.empty());
}

// Both pass-through definitions go; the links and other definitions stay.
TEST_F(SqlServer, LimparDefinicoes) {
    EXPECT_THROW(camada_.CONSULTA_Carregar(QStringLiteral("TABELA_PRO")), Motor::ErroEngine);
    QString sql = QStringLiteral("DELETE FROM TABELA_PRO");
    camada_.COMANDO_Executar(sql, false);
    ASSERT_TRUE(ExisteDefinicao(kPadrao));
    ASSERT_TRUE(ExisteDefinicao(kExecutar));
    camada_.CONSULTA_Limpar();
    EXPECT_FALSE(ExisteDefinicao(kPadrao));
    EXPECT_FALSE(ExisteDefinicao(kExecutar));
    EXPECT_EQ(PeloVinculo(QStringLiteral("SELECT COUNT(*) FROM TABELA_PRO")).toInt(), 2);
}

// A record copied from an editable read through the links, in the server's literals.
TEST_F(SqlServer, CopiaDeRegistroPelosVinculos) {
    Motor::RecordsetPtr origem =
        camada_.CONSULTA_Carregar(QStringLiteral("SELECT * FROM TABELA_PRO WHERE CODIGO = '8'"), true);
    ASSERT_TRUE(origem && !origem->Eof());
    ASSERT_TRUE(camada_.EDITAR_CopiarRegistros(origem, QStringLiteral(",codigo,"), QString(), QString()));
    origem->Close();
    EXPECT_EQ(Pares(camada_).join(QLatin1Char('|')).toUpper(),
              QStringLiteral("NOME= N'O''BRIEN' |BASE_PIS=(0)"));
}

}  // namespace
}  // namespace teste_consultas
