// Queries and commands on the local engine: the kinds of recordset, the time-out rewrite, the
// failure handling with and without the caller's own handler, the key search, the exact count,
// the column length, the saved pass-through definitions, and the commands with their
// empty-insert test.

#include "ambiente_consultas.h"

namespace teste_consultas {
namespace {

const QString kRelatorioFim =
    CRLF + CRLF + QStringLiteral("A movimentação não foi efetuada. Você deve refazer a operação.") + CRLF +
    QStringLiteral("(Camada_BaseDados.%1)");

class TesteConsultas : public TesteCamada {
protected:
    void SetUp() override {
        TesteCamada::SetUp();
        Abrir();
        Executar(
            QStringLiteral("CREATE TABLE TABELA_PRO (CODIGO TEXT(20), UN LONG, NOME TEXT(50), PRECO DOUBLE, "
                           "CONSTRAINT PrimaryKey PRIMARY KEY (CODIGO))"));
        Executar(QStringLiteral("CREATE INDEX IX_UN_NOME ON TABELA_PRO (UN, NOME)"));
        Executar(
            QStringLiteral("INSERT INTO TABELA_PRO (CODIGO, UN, NOME, PRECO) VALUES ('A1', 1, 'CAFE', 10)"));
        Executar(
            QStringLiteral("INSERT INTO TABELA_PRO (CODIGO, UN, NOME, PRECO) VALUES ('B2', 1, 'CHA', 20)"));
        Executar(
            QStringLiteral("INSERT INTO TABELA_PRO (CODIGO, UN, NOME, PRECO) VALUES ('C3', 2, 'LEITE', 30)"));
    }

    // The description the engine gives for a failing statement.
    QString Descricao(const QString& sql) {
        try {
            camada_.BancoDados->OpenRecordset(sql, Motor::dbOpenSnapshot);
        } catch (const Motor::ErroEngine& erro) {
            return erro.Description();
        }
        ADD_FAILURE() << "sem erro: " << sql.toStdString();
        return {};
    }
};

// A bare table name opened for editing is the table itself; a statement for editing is a dynaset;
// a read-only read is a snapshot; no rows is a recordset at its end, not a missing one.
TEST_F(TesteConsultas, TiposDeRecordset) {
    struct Caso {
        QString sql;
        bool editar;
        int tipo;
        bool fim;
    };
    const std::vector<Caso> casos = {
        {"TABELA_PRO", true, Motor::dbOpenTable, false},
        {"TABELA_PRO", false, Motor::dbOpenSnapshot, false},
        {"SELECT * FROM TABELA_PRO WHERE UN = 1", true, Motor::dbOpenDynaset, false},
        {"SELECT * FROM TABELA_PRO WHERE UN = 1", false, Motor::dbOpenSnapshot, false},
        {"SELECT * FROM TABELA_PRO WHERE UN = 9", false, Motor::dbOpenSnapshot, true},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.sql.toStdString() + (caso.editar ? " editável" : " somente leitura"));
        Motor::RecordsetPtr registros = camada_.CONSULTA_Carregar(caso.sql, caso.editar);
        ASSERT_TRUE(registros);
        EXPECT_EQ(registros->Type(), caso.tipo);
        EXPECT_EQ(registros->Updatable(), caso.editar);
        EXPECT_EQ(registros->Eof(), caso.fim);
        registros->Close();
    }
}

// Inside the host's transaction the time-out becomes 3 seconds, in the caller's variable too.
TEST_F(TesteConsultas, TempoLimiteEmTransacao) {
    qint16 tempo = 270;
    camada_.CONSULTA_Carregar(QStringLiteral("TABELA_PRO"), false, true, tempo)->Close();
    EXPECT_EQ(tempo, 270);
    camada_.EmTransacao = true;
    camada_.CONSULTA_Carregar(QStringLiteral("TABELA_PRO"), false, true, tempo)->Close();
    EXPECT_EQ(tempo, 3);
}

// Without a database nothing is opened and the error state is left as it was.
TEST_F(TesteConsultas, SemBancoAberto) {
    Camada_BaseDados vazia;
    vazia.ErroNumero = 5;
    Motor::RecordsetPtr registros;
    EXPECT_FALSE(vazia.CONSULTA_Carregar(QStringLiteral("TABELA_PRO")));
    EXPECT_FALSE(
        vazia.CONSULTA_Seek(registros, {}, QStringLiteral("PrimaryKey"), {}, QStringLiteral("A1"), {}));
    EXPECT_EQ(vazia.CONSULTA_TamanhoCampo(QStringLiteral("TABELA_PRO"), QStringLiteral("NOME")), -1);
    QString sql = QStringLiteral("DELETE FROM TABELA_PRO");
    vazia.RegistrosAfetados = 7;
    vazia.COMANDO_Executar(sql);
    EXPECT_EQ(vazia.RegistrosAfetados, 7);
    EXPECT_EQ(vazia.ErroNumero, 5);
    EXPECT_TRUE(plataforma_->caixas.empty());
}

// A failing read: with the caller's handler the engine's error reaches it and the layer's error
// fields stay clear; without, the layer shows its report and returns no recordset.
TEST_F(TesteConsultas, FalhaDaLeitura) {
    const QString sql = QStringLiteral("SELECT * FROM TABELA_AUSENTE");
    const QString descricao = Descricao(sql);
    try {
        camada_.CONSULTA_Carregar(sql);
        ADD_FAILURE() << "sem erro";
    } catch (const Motor::ErroEngine& erro) {
        EXPECT_EQ(erro.Number(), 3078);
    }
    EXPECT_EQ(camada_.ErroNumero, 0);
    EXPECT_TRUE(plataforma_->caixas.empty());

    camada_.EDITAR_CampoValor(QStringLiteral("A"), 1, 1);
    EXPECT_FALSE(camada_.CONSULTA_Carregar(sql, false, false));
    EXPECT_EQ(camada_.ErroNumero, 3078);
    EXPECT_TRUE(camada_.EditarCampoValor.empty());
    ASSERT_EQ(plataforma_->caixas.size(), 1u);
    const Plataforma::CaixaMensagem& caixa = plataforma_->caixas.front();
    EXPECT_EQ(caixa.texto, QStringLiteral("Ocorreu o erro 3078 na base de dados (Access). ") + descricao +
                               kRelatorioFim.arg(QStringLiteral("CONSULTA_Carregar")));
    EXPECT_EQ(caixa.icone, Plataforma::Icone::Critico);
    EXPECT_EQ(caixa.botoes, Plataforma::Botoes::OK);
    EXPECT_EQ(camada_.ErroDescricao, caixa.texto);
}

// The key search on a table opened for editing, by one key and by two.
TEST_F(TesteConsultas, BuscaPorChaveNoAccess) {
    Motor::RecordsetPtr tabela = camada_.CONSULTA_Carregar(QStringLiteral("TABELA_PRO"), true);
    ASSERT_TRUE(tabela);
    struct Caso {
        QString indice;
        QString valores;
        bool semResultado;
        QString codigo;
    };
    const std::vector<Caso> casos = {
        {"PrimaryKey", "B2", false, "B2"},
        {"PrimaryKey", "ZZ", true, {}},
        {"IX_UN_NOME", "2|LEITE", false, "C3"},
        {"IX_UN_NOME", "1|LEITE", true, {}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE((caso.indice + " " + caso.valores).toStdString());
        // Fields, formats and table play no part on Access.
        EXPECT_EQ(camada_.CONSULTA_Seek(tabela, QStringLiteral("X"), caso.indice, QStringLiteral("Y"),
                                        caso.valores, QStringLiteral("Z")),
                  caso.semResultado);
        if (!caso.semResultado) {
            EXPECT_EQ(tabela->Valor(QStringLiteral("CODIGO")).toString(), caso.codigo);
        }
    }
    tabela->Close();
}

// A search that cannot be made (no value, or more keys than the engine takes) is an error, not the
// answer of an earlier search; handled by the layer it is reported and the answer is false.
TEST_F(TesteConsultas, BuscaSemValoresOuComValoresDemais) {
    Motor::RecordsetPtr tabela = camada_.CONSULTA_Carregar(QStringLiteral("TABELA_PRO"), true);
    ASSERT_TRUE(
        camada_.CONSULTA_Seek(tabela, {}, QStringLiteral("PrimaryKey"), {}, QStringLiteral("ZZ"), {}));
    for (const QString& valores : {QString(), QStringLiteral("1|2|3|4|5|6")}) {
        SCOPED_TRACE(valores.toStdString());
        try {
            camada_.CONSULTA_Seek(tabela, {}, QStringLiteral("PrimaryKey"), {}, valores, {});
            ADD_FAILURE() << "sem erro";
        } catch (const Motor::ErroEngine& erro) {
            EXPECT_EQ(erro.Number(), 3001);
        }
    }
    EXPECT_FALSE(camada_.CONSULTA_Seek(tabela, {}, QStringLiteral("PrimaryKey"), {}, QString(), {}, false));
    EXPECT_EQ(camada_.ErroNumero, 3001);
    ASSERT_EQ(plataforma_->caixas.size(), 1u);
    EXPECT_TRUE(
        plataforma_->caixas.front().texto.endsWith(kRelatorioFim.arg(QStringLiteral("CONSULTA_Seek"))));
    tabela->Close();
}

// The search on SQL Server is a statement run through the links; forced here on local tables,
// which take the same statement. Quoted values have their apostrophes doubled.
TEST_F(TesteConsultas, BuscaPorInstrucaoNoSqlServer) {
    Executar(QStringLiteral("CREATE TABLE TABELA_X (CODIGO LONG, NOME TEXT(20), DATA DATETIME)"));
    Executar(QStringLiteral("INSERT INTO TABELA_X (CODIGO, NOME) VALUES (12, 'ANA')"));
    Executar(QStringLiteral("INSERT INTO TABELA_X (CODIGO, NOME, DATA) VALUES (13, 'O''BRIEN', #1/2/2020#)"));
    camada_.TipoBancoDados = 1;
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
        {"NOME", "O'BRIEN", "01", false, "SELECT * FROM TABELA_X WHERE NOME = 'O''BRIEN'"},
        {"NOME|CODIGO", "ANA|13", "1|0", true, "SELECT * FROM TABELA_X WHERE NOME = 'ANA' AND CODIGO = 13"},
        {" DATA ", "NULL", "", false, "SELECT * FROM TABELA_X WHERE  DATA IS  NULL "},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.instrucao.toStdString());
        Motor::RecordsetPtr registros;
        EXPECT_EQ(camada_.CONSULTA_Seek(registros, QStringLiteral("TABELA_X"), {}, caso.campos, caso.valores,
                                        caso.formatos),
                  caso.semResultado);
        ASSERT_TRUE(registros);
        EXPECT_EQ(registros->Name(), caso.instrucao);
        EXPECT_EQ(registros->Type(), Motor::dbOpenDynaset);
        registros->Close();
    }
    // A value without its field name, or a compared value without its format, fails.
    for (const auto& [campos, formatos] : {std::pair{QStringLiteral("CODIGO"), QStringLiteral("0|0")},
                                           std::pair{QStringLiteral("CODIGO|NOME"), QStringLiteral("0")}}) {
        Motor::RecordsetPtr registros;
        EXPECT_FALSE(camada_.CONSULTA_Seek(registros, QStringLiteral("TABELA_X"), {}, campos,
                                           QStringLiteral("12|ANA"), formatos, false));
        EXPECT_EQ(camada_.ErroNumero, 9);
    }
    EXPECT_EQ(plataforma_->caixas.size(), 2u);
}

// The count is made exact only when asked for this kind of database and it reads 1.
TEST_F(TesteConsultas, ContagemExata) {
    struct Caso {
        const char* nome;
        QString sql;
        bool noAccess;
        bool noSqlServer;
        long contagem;
    };
    const std::vector<Caso> casos = {
        {"pedida no Access", "SELECT * FROM TABELA_PRO", true, false, 3},
        {"pedida só no SQL Server", "SELECT * FROM TABELA_PRO", false, true, 1},
        {"um registro só", "SELECT * FROM TABELA_PRO WHERE CODIGO = 'A1'", true, true, 1},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        Motor::RecordsetPtr registros = camada_.CONSULTA_Carregar(caso.sql);
        ASSERT_EQ(registros->RecordCount(), 1);
        camada_.CONSULTA_Refresh(registros, caso.noAccess, caso.noSqlServer);
        EXPECT_EQ(registros->RecordCount(), caso.contagem);
        EXPECT_EQ(registros->Valor(QStringLiteral("CODIGO")).toString(), QStringLiteral("A1"));
        registros->Close();
    }
    Motor::RecordsetPtr vazio =
        camada_.CONSULTA_Carregar(QStringLiteral("SELECT * FROM TABELA_PRO WHERE UN = 9"));
    camada_.CONSULTA_Refresh(vazio, true, true);
    EXPECT_TRUE(vazio->Eof());
    vazio->Close();
}

TEST_F(TesteConsultas, TamanhoDoCampoNoAccess) {
    const std::vector<std::tuple<QString, QString, qint16>> casos = {
        {"TABELA_PRO", "NOME", 50},  {"tabela_pro", "codigo", 20}, {"TABELA_PRO", "NADA", -1},
        {"TABELA_NADA", "NOME", -1}, {"TABELA_PRO", "N'OME", -1},
    };
    for (const auto& [tabela, campo, tamanho] : casos)
        EXPECT_EQ(camada_.CONSULTA_TamanhoCampo(tabela, campo), tamanho)
            << tabela.toStdString() << "." << campo.toStdString();
    EXPECT_TRUE(plataforma_->caixas.empty());
}

// The saved pass-through definitions: names filled on first use, only the chosen one created,
// with the first statement and the connect string of TABELA_CONFIG; one left from an earlier run
// is reused as found.
TEST_F(TesteConsultas, DefinicoesDePassagem) {
    Executar(QStringLiteral("CREATE TABLE TABELA_CONFIG (MINHA_UN INTEGER, VERSAO TEXT(20))"));
    camada_.TipoBancoDados = 1;
    camada_.CONSULTA_CriarConsultaPassagem(false);
    EXPECT_EQ(camada_.cConsultaPadrao, QStringLiteral("ConsultaPadraoConverte"));
    EXPECT_EQ(camada_.cConsultaExecutar, QStringLiteral("ConsultaExecutarConverte"));
    Motor::QueryDefPtr padrao =
        camada_.BancoDados->QueryDefs().Item(QStringLiteral("ConsultaPadraoConverte"));
    EXPECT_EQ(padrao->SQL(), QStringLiteral("SELECT VERSAO FROM TABELA_CONFIG"));
    EXPECT_EQ(padrao->Connect(),
              camada_.BancoDados->TableDefs().Item(QStringLiteral("TABELA_CONFIG"))->Connect());
    EXPECT_TRUE(padrao->ReturnsRecords());
    EXPECT_THROW(camada_.BancoDados->QueryDefs().Item(QStringLiteral("ConsultaExecutarConverte")),
                 Motor::ErroEngine);

    // A name set beforehand is kept; a definition found is not touched.
    camada_.cConsultaExecutar = QStringLiteral("MeuExecutar");
    Motor::QueryDefPtr antiga =
        camada_.BancoDados->CreateQueryDef(QStringLiteral("MeuExecutar"), QStringLiteral("SELECT 1"));
    antiga->setConnect(QStringLiteral("ODBC;DSN=Antigo"));
    camada_.CONSULTA_CriarConsultaPassagem(true);
    EXPECT_EQ(camada_.cConsultaExecutar, QStringLiteral("MeuExecutar"));
    camada_.BancoDados->QueryDefs().Refresh();
    Motor::QueryDefPtr reusada = camada_.BancoDados->QueryDefs().Item(QStringLiteral("MeuExecutar"));
    EXPECT_EQ(reusada->Connect(), QStringLiteral("ODBC;DSN=Antigo"));
    EXPECT_EQ(reusada->SQL(), QStringLiteral("SELECT 1"));
    EXPECT_TRUE(plataforma_->caixas.empty());
}

// A definition another program made on the same file since is found and reused as it is.
TEST_F(TesteConsultas, DefinicaoCriadaPorOutroPrograma) {
    Executar(QStringLiteral("CREATE TABLE TABELA_CONFIG (MINHA_UN INTEGER, VERSAO TEXT(20))"));
    camada_.TipoBancoDados = 1;
    ASSERT_EQ(camada_.BancoDados->QueryDefs().Count(), 0);
    Motor::DatabasePtr outro = Motor::Engine().OpenDatabase(
        camada_.BancoDados->Name(), false, false, QStringLiteral(";pwd=") + Configuracao::SenhaBanco());
    Motor::QueryDefPtr alheia =
        outro->CreateQueryDef(QStringLiteral("ConsultaPadraoConverte"), QStringLiteral("SELECT 1"));
    alheia->setConnect(QStringLiteral("ODBC;DSN=Outro"));
    outro->Close();

    camada_.CONSULTA_CriarConsultaPassagem(false);
    EXPECT_EQ(camada_.BancoDados->QueryDefs().Item(QStringLiteral("ConsultaPadraoConverte"))->Connect(),
              QStringLiteral("ODBC;DSN=Outro"));
    EXPECT_TRUE(plataforma_->caixas.empty());

    // A table of the chosen name blocks the creation; the failure is reported under the routine.
    Executar(QStringLiteral("CREATE TABLE ConsultaExecutarConverte (A LONG)"));
    camada_.CONSULTA_CriarConsultaPassagem(true);
    ASSERT_EQ(plataforma_->caixas.size(), 1u);
    EXPECT_TRUE(plataforma_->caixas.front().texto.endsWith(
        QStringLiteral("(Camada_BaseDados.CONSULTA_CriarConsultaPassagem)")));
    EXPECT_NE(camada_.ErroNumero, 0);
}

// Removing the definitions: only pass-through definitions whose name holds the executable's name,
// with its exact case, wherever they stand in the collection.
TEST_F(TesteConsultas, LimparDefinicoes) {
    struct Definicao {
        QString nome;
        QString conexao;
        bool fica;
    };
    const std::vector<Definicao> definicoes = {
        {"AConverteB", "ODBC;DSN=X", false},   {"ConsultaPadraoConverte", "ODBC;DSN=X", false},
        {"ConsultaLocalConverte", "", true},   {"ConsultaPadraoOutro", "ODBC;DSN=X", true},
        {"OutraCONVERTE", "ODBC;DSN=X", true}, {"ConsultaExecutarConverte", "ODBC;DSN=X", false},
    };
    for (const Definicao& d : definicoes) {
        Motor::QueryDefPtr q =
            camada_.BancoDados->CreateQueryDef(d.nome, QStringLiteral("SELECT * FROM TABELA_PRO"));
        if (!d.conexao.isEmpty()) q->setConnect(d.conexao);
    }
    camada_.cConsultaPadrao = QStringLiteral("ConsultaPadraoConverte");
    camada_.CONSULTA_Limpar();
    QStringList restantes;
    for (int i = 0; i < camada_.BancoDados->QueryDefs().Count(); ++i)
        restantes << camada_.BancoDados->QueryDefs().Item(i)->Name();
    restantes.sort();
    EXPECT_EQ(restantes, (QStringList{"ConsultaLocalConverte", "ConsultaPadraoOutro", "OutraCONVERTE"}));
    EXPECT_EQ(camada_.cConsultaPadrao, QStringLiteral("ConsultaPadraoConverte"));
}

// ---- Commands --------------------------------------------------------------------------------

TEST_F(TesteConsultas, ComandoContaAsLinhas) {
    struct Caso {
        QString sql;
        qint32 linhas;
    };
    const std::vector<Caso> casos = {
        {"UPDATE TABELA_PRO SET PRECO = PRECO + 1 WHERE UN = 1", 2},
        {"UPDATE TABELA_PRO SET PRECO = 0 WHERE UN = 9", 0},
        {"DELETE FROM TABELA_PRO WHERE UN = 9", 0},
        {"INSERT INTO TABELA_PRO (CODIGO, UN) VALUES ('D4', 3)", 1},
        {"DELETE FROM TABELA_PRO WHERE UN = 2", 1},
    };
    for (const Caso& caso : casos) {
        QString sql = caso.sql;
        camada_.RegistrosAfetados = -1;
        camada_.COMANDO_Executar(sql);
        EXPECT_EQ(camada_.RegistrosAfetados, caso.linhas) << caso.sql.toStdString();
        EXPECT_EQ(sql, caso.sql);
    }
    EXPECT_DOUBLE_EQ(Ler(QStringLiteral("SELECT PRECO FROM TABELA_PRO WHERE CODIGO = 'B2'")).toDouble(), 21);
    EXPECT_TRUE(plataforma_->caixas.empty());
}

// An INSERT that writes nothing is a duplicate-key error with the statement in its description,
// and drops the pending pairs. The test upper-cases the text, needs INSERT as the first six
// characters, and spares inserts into another database file.
TEST_F(TesteConsultas, InsercaoVazia) {
    struct Caso {
        QString sql;
        bool erro;
    };
    const std::vector<Caso> casos = {
        {"INSERT INTO TABELA_PRO (CODIGO) SELECT NOME FROM TABELA_PRO WHERE UN = 9", true},
        {"insert into tabela_pro (codigo) select nome from tabela_pro where un = 9", true},
        {" INSERT INTO TABELA_PRO (CODIGO) SELECT NOME FROM TABELA_PRO WHERE UN = 9", false},
        {"INSERT INTO TABELA_PRO (CODIGO) SELECT 'ms access;database' FROM TABELA_PRO WHERE UN = 9", false},
    };
    for (int tipo : {0, 1}) {
        // On SQL Server the same test applies to statements run through the local engine.
        camada_.TipoBancoDados = tipo;
        for (const Caso& caso : casos) {
            SCOPED_TRACE(std::to_string(tipo) + " " + caso.sql.toStdString());
            camada_.EDITAR_CampoValor(QStringLiteral("A"), 1, 1);
            QString sql = caso.sql;
            try {
                camada_.COMANDO_Executar(sql, true, tipo == 1);
                EXPECT_FALSE(caso.erro);
                EXPECT_EQ(camada_.EditarCampoValor.size(), 1u);
            } catch (const Motor::ErroEngine& erro) {
                EXPECT_TRUE(caso.erro);
                EXPECT_EQ(erro.Number(), 3022);
                EXPECT_EQ(erro.Description(),
                          QStringLiteral(
                              "As alterações solicitadas para a tabela não tiveram êxito porque criariam "
                              "valores duplicados no índice, chave primária ou relação.") +
                              CRLF + CRLF + QStringLiteral("RecordsAffected = 0") + CRLF +
                              QStringLiteral("Comando: ") + caso.sql);
                EXPECT_TRUE(camada_.EditarCampoValor.empty());
            }
            EXPECT_EQ(camada_.RegistrosAfetados, 0);
            EXPECT_EQ(camada_.ErroNumero, 0);
            camada_.EDITAR_Limpar();
        }
    }
}

// A command failure handled by the layer: the report (no error list on Access), the row count 0,
// and the command not repeated whatever the answer.
TEST_F(TesteConsultas, FalhaDoComandoTratada) {
    QString sql = QStringLiteral("INSERT INTO TABELA_PRO (CODIGO, UN) VALUES ('A1', 5)");
    QString descricao;
    try {
        QString copia = sql;
        camada_.COMANDO_Executar(copia);
    } catch (const Motor::ErroEngine& erro) {
        EXPECT_EQ(erro.Number(), 3022);
        descricao = erro.Description();
    }
    camada_.COMANDO_Executar(sql, false);
    EXPECT_EQ(camada_.ErroNumero, 3022);
    EXPECT_EQ(camada_.RegistrosAfetados, 0);
    ASSERT_EQ(plataforma_->caixas.size(), 1u);
    EXPECT_EQ(plataforma_->caixas.front().texto,
              QStringLiteral("Ocorreu o erro 3022 na base de dados (Access). ") + descricao +
                  kRelatorioFim.arg(QStringLiteral("COMANDO_Executar")));
    EXPECT_EQ(Ler(QStringLiteral("SELECT COUNT(*) FROM TABELA_PRO")).toInt(), 3);

    // An unknown kind of database runs nothing.
    camada_.TipoBancoDados = 5;
    QString apagar = QStringLiteral("DELETE FROM TABELA_PRO");
    camada_.RegistrosAfetados = 9;
    camada_.COMANDO_Executar(apagar);
    EXPECT_EQ(camada_.RegistrosAfetados, 0);
    EXPECT_FALSE(camada_.CONSULTA_Carregar(QStringLiteral("TABELA_PRO")));
    EXPECT_EQ(Ler(QStringLiteral("SELECT COUNT(*) FROM TABELA_PRO")).toInt(), 3);
}

}  // namespace
}  // namespace teste_consultas
