// Links and pass-through queries through the engine: a front-end file whose tables are links to
// the test server, statements on them, RefreshLink, the error list, and no password in the file.

#include "engine/constantes.h"
#include "engine/local/banco_local.h"
#include "engine/local/vinculos_odbc.h"
#include "engine/objetos.h"
#include "engine/odbc/cadeia_conexao.h"
#include "engine/odbc/conexao.h"
#include "tests/comum/erro_motor.h"
#include "tests/engine/odbc/servidores.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Motor;
using namespace TesteOdbc;
namespace Vinculos = Motor::Local::Vinculos;

namespace {

using teste_comum::NumeroDoErro;

// The local file's password: Reabrir sends it back as ";pwd=" plus this text, so every reopen in
// the fixture needs it until the password-change test sets another.
const QString kSenha = QStringLiteral("senha-de-teste");

// Fixture built once per server parameter: a three-row table on the server, a password-protected
// local file holding one local table with one row, and a link TABELA_CLIENTE to the server table.
// Each test then compares what the engine returns through the link with what the server holds.
class Vinculados : public ComServidor {
protected:
    void SetUp() override {
        ComServidor::SetUp();
        // When the base class has skipped the test, nothing more is built and banco and servidor
        // stay null, which is why TearDown checks both.
        if (IsSkipped()) return;
        // A direct connection that sets up and inspects the server side without going through the
        // engine.
        servidor = std::make_shared<Odbc::Conexao>(Cadeia());
        servidor->Executar(
            S().CriarTabela(QStringLiteral("velmo_cliente"),
                            QStringLiteral("codigo int NOT NULL PRIMARY KEY, nome %1, saldo %2")
                                .arg(S().Texto(40), S().Moeda())));
        // Rows with saldo 10, 20 and 30. Later checks rely on them: two rows with codigo >= 2,
        // saldo 31 after the update, and three rows changed by the pass-through UPDATE.
        servidor->Executar(
            QStringLiteral("INSERT INTO velmo_cliente VALUES (1, 'Ana', 10);\r\n"
                           "INSERT INTO velmo_cliente VALUES (2, 'Bruno', 20);\r\n"
                           "INSERT INTO velmo_cliente VALUES (3, 'Carla', 30)"));
        // The file sits in a temporary directory that is deleted with the fixture.
        caminho = pasta.filePath(QStringLiteral("Velmo.mdb"));
        banco = Engine().CreateDatabase(caminho, kSenha);
        banco->Execute(QStringLiteral("CREATE TABLE TABELA_LOCAL (ID LONG, NOME TEXT(20))"));
        banco->Execute(QStringLiteral("INSERT INTO TABELA_LOCAL VALUES (1, 'x')"));
        // dbAttachSavePWD keeps the connect string's password with the link. The first test checks
        // that it is kept, but not in plain form.
        Vinculos::Criar(Local(), QStringLiteral("TABELA_CLIENTE"), Connect(), QStringLiteral("VELMO_CLIENTE"),
                        dbAttachSavePWD);
    }
    // Closes the local file before dropping the server table. This also runs after a skip, hence
    // the null checks.
    void TearDown() override {
        if (banco) banco->Close();
        if (servidor) servidor->Executar(S().Apagar(QStringLiteral("velmo_cliente")));
    }

    // The connect string in the form a link stores it: the "ODBC;" prefix followed by the server's
    // ODBC string.
    QString Connect() const { return QStringLiteral("ODBC;") + Cadeia(); }
    // The link helpers need the local database type. A dynamic_cast to a reference throws
    // std::bad_cast if banco is some other kind.
    Local::BancoLocal& Local() { return dynamic_cast<Local::BancoLocal&>(*banco); }
    // Closes and reopens the same file. The default is the fixture password, and a new one can be
    // given after NewPassword.
    void Reabrir(const QString& senha = kSenha) {
        banco->Close();
        banco = Engine().OpenDatabase(caminho, false, false, QStringLiteral(";pwd=") + senha);
    }
    // Reads the server directly, so the result shows what the engine actually left there. Returns
    // the first column of the first row.
    int AbrirNoServidor(const QString& sql) { return servidor->Executar(sql).linhas.at(0).at(0).toInt(); }
    QVariant Ler(const QString& sql) {
        auto rs = banco->OpenRecordset(sql, dbOpenSnapshot);
        // A null QVariant when the query gives no row, otherwise the first field of the first row.
        return rs->Eof() ? QVariant() : rs->Campo(0)->Value();
    }

    QTemporaryDir pasta;
    QString caminho;
    DatabasePtr banco;
    std::shared_ptr<Odbc::Conexao> servidor;
};

TEST_P(Vinculados, SenhaDaConexaoNuncaFicaLegivelNoArquivo) {
    // Asserting a nonempty password keeps the later "does not contain" checks meaningful.
    const QString senha = Odbc::ValorItemConexao(Connect(), QStringLiteral("PWD"));
    ASSERT_FALSE(senha.isEmpty());
    Local::DefinicaoConsulta passagem;
    passagem.nome = QStringLiteral("ConsultaPadraoTeste");
    passagem.sql = QStringLiteral("SELECT 1 AS um");
    passagem.conexao = Connect();
    Vinculos::GravarPassagem(Local(), passagem);
    // The program that opened the file with its password gets the connect string back whole.
    EXPECT_EQ(Vinculos::Conexao(Local(), QStringLiteral("tabela_cliente")), Connect());
    banco->Close();

    // Neither the sqlite3 shell nor a look at the bytes finds it.
    QProcess shell;
    // Reads both catalog tables with the sqlite3 shell, outside the engine: the connect strings of
    // links and of pass-through queries.
    shell.start(QStringLiteral("sqlite3"),
                {caminho, QStringLiteral("SELECT conexao FROM velmo_catalogo_vinculos; "
                                         "SELECT conexao FROM velmo_catalogo_consultas;")});
    ASSERT_TRUE(shell.waitForFinished(30000));
    const QString saida = QString::fromUtf8(shell.readAllStandardOutput());
    // The PWD item must still be present, in the stored form the test expects, while the plain
    // password must not appear.
    EXPECT_TRUE(saida.contains(QStringLiteral("PWD=velmo1:"))) << saida.toStdString();
    EXPECT_FALSE(saida.contains(senha));
    QFile arquivo(caminho);
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    const QByteArray bytes = arquivo.readAll();
    // The raw bytes are searched for the password in UTF-8 here and in UTF-16 on the next line, so
    // neither encoding of the text may appear.
    EXPECT_FALSE(bytes.contains(senha.toUtf8()));
    EXPECT_FALSE(bytes.contains(QByteArray(reinterpret_cast<const char*>(senha.utf16()), senha.size() * 2)));

    // Reopened with the password: the link works; after a password change it still does.
    Reabrir();
    EXPECT_EQ(Ler(QStringLiteral("SELECT nome FROM TABELA_CLIENTE WHERE codigo = 2")).toString(),
              QStringLiteral("Bruno"));
    banco->Close();
    // Opened with the first flag true before NewPassword. After the change both the link and the
    // saved pass-through query must still work.
    banco = Engine().OpenDatabase(caminho, true, false, QStringLiteral(";pwd=") + kSenha);
    banco->NewPassword(kSenha, QStringLiteral("nova-senha"));
    Reabrir(QStringLiteral("nova-senha"));
    EXPECT_EQ(Vinculos::Conexao(Local(), QStringLiteral("TABELA_CLIENTE")), Connect());
    // Opening the saved pass-through query by name runs its SELECT 1 on the server.
    EXPECT_EQ(Ler(QStringLiteral("ConsultaPadraoTeste")).toInt(), 1);
}

TEST_P(Vinculados, InstrucoesSobreVinculosRodamNoServidor) {
    // Names of the link are mapped to the source's, in the table list and as qualifiers.
    auto rs = banco->OpenRecordset(QStringLiteral("SELECT TABELA_CLIENTE.nome FROM TABELA_CLIENTE WHERE "
                                                  "TABELA_CLIENTE.codigo >= 2 ORDER BY codigo"),
                                   dbOpenSnapshot);
    ASSERT_FALSE(rs->Eof());
    EXPECT_EQ(rs->Valor(QStringLiteral("nome")).toString(), QStringLiteral("Bruno"));
    // RecordCount is read after MoveLast and must count both rows, codigo 2 and 3.
    rs->MoveLast();
    EXPECT_EQ(rs->RecordCount(), 2);

    // Excluding codigo 2 leaves rows 1 and 3, so two rows are affected and codigo 3 goes from 30
    // to 31. dbFailOnError makes a failure raise instead of passing silently.
    banco->Execute(QStringLiteral("UPDATE TABELA_CLIENTE SET saldo = saldo + 1 WHERE codigo <> 2"),
                   dbFailOnError);
    EXPECT_EQ(banco->RecordsAffected(), 2);
    EXPECT_DOUBLE_EQ(Ler(QStringLiteral("SELECT saldo FROM TABELA_CLIENTE WHERE codigo = 3")).toDouble(),
                     31.0);

    // The layer's editable read: a dynaset with dbSeeChanges, written through the primary key.
    auto dyn = banco->OpenRecordset(QStringLiteral("SELECT * FROM TABELA_CLIENTE WHERE codigo = 1"),
                                    dbOpenDynaset, dbSeeChanges);
    ASSERT_TRUE(dyn->Updatable());
    dyn->Edit();
    // The apostrophe and the accented letter check quoting and the round trip of non-ASCII text
    // through the primary-key update.
    dyn->Campo(QStringLiteral("nome"))->setValue(QStringLiteral("Ana D'Ávila"));
    dyn->Update();
    EXPECT_EQ(Ler(QStringLiteral("SELECT nome FROM TABELA_CLIENTE WHERE codigo = 1")).toString(),
              QStringLiteral("Ana D'Ávila"));
    // The bare link name gives a dynaset of the whole table.
    auto tabela = banco->OpenRecordset(QStringLiteral("TABELA_CLIENTE"));
    EXPECT_EQ(tabela->Type(), dbOpenDynaset);
    tabela->AddNew();
    tabela->Campo(QStringLiteral("codigo"))->setValue(4);
    tabela->Campo(QStringLiteral("nome"))->setValue(QStringLiteral("Davi"));
    tabela->Update();
    // Three original rows plus the new one gives 4.
    EXPECT_EQ(Ler(QStringLiteral("SELECT COUNT(*) AS n FROM TABELA_CLIENTE")).toInt(), 4);

    // Each case holds a label, an action, and the error number that NumeroDoErro must report when
    // that action is run.
    struct Caso {
        const char* nome;
        std::function<void()> acao;
        long numero;
    } recusas[] = {
        {"local and linked tables together",
         [&] {
             banco->OpenRecordset(QStringLiteral("SELECT * FROM TABELA_CLIENTE, TABELA_LOCAL"),
                                  dbOpenSnapshot);
         },
         Erro::OperacaoInvalida},
        {"a command mixing them",
         [&] {
             banco->Execute(
                 QStringLiteral("INSERT INTO TABELA_LOCAL (ID) SELECT codigo FROM TABELA_CLIENTE"));
         },
         Erro::OperacaoInvalida},
        {"a SELECT given to Execute", [&] { banco->Execute(QStringLiteral("SELECT * FROM TABELA_CLIENTE")); },
         Erro::SelectEmExecute},
        {"table-type on a link", [&] { banco->OpenRecordset(QStringLiteral("TABELA_CLIENTE"), dbOpenTable); },
         Erro::OperacaoInvalida},
    };
    // SCOPED_TRACE attaches the case label to any failure inside this iteration.
    for (const auto& caso : recusas) {
        SCOPED_TRACE(caso.nome);
        EXPECT_EQ(NumeroDoErro(caso.acao), caso.numero);
    }
    // The local table is untouched by all of it, and still answers locally.
    EXPECT_EQ(Ler(QStringLiteral("SELECT COUNT(*) FROM TABELA_LOCAL")).toInt(), 1);
}

// After a server failure the engine's error list holds the driver's own record first and the
// engine's generic entry last.
TEST_P(Vinculados, ListaDeErrosDoMotorTrazORegistroDoServidorPrimeiro) {
    const long numero = NumeroDoErro([&] {
        banco->Execute(QStringLiteral("UPDATE TABELA_CLIENTE SET coluna_que_nao_existe = 1"), dbFailOnError);
    });
    EXPECT_EQ(numero, Erro::OdbcFalhou);
    const auto erros = Engine().Errors();
    ASSERT_GE(erros.size(), 2u);
    EXPECT_TRUE(erros.front().Description.contains(QStringLiteral("coluna_que_nao_existe")))
        << erros.front().Description.toStdString();
    // The first entry is the server's error, which names the bad column and carries its own number
    // rather than the generic one.
    EXPECT_NE(erros.front().Number, Erro::OdbcFalhou);
    EXPECT_EQ(erros.back().Number, Erro::OdbcFalhou);
    EXPECT_EQ(erros.back().Description, QStringLiteral("ODBC--call failed."));
    // A local failure after it replaces the list.
    EXPECT_NE(NumeroDoErro([&] { banco->Execute(QStringLiteral("DELETE FROM TABELA_NAO_EXISTE")); }), 0);
    // A later local failure replaces the whole list with a single entry rather than appending to
    // it.
    EXPECT_EQ(Engine().Errors().size(), 1u);
}

TEST_P(Vinculados, RefreshLinkReleColunasE3011SemATabela) {
    // Returns the link's column names in lowercase, or an empty list when the table has no
    // definition.
    auto campos = [&] {
        QStringList nomes;
        const auto definicoes = Local().CamposDaTabela(QStringLiteral("TABELA_CLIENTE"));
        if (definicoes)
            for (const auto& c : *definicoes) nomes << c.nome.toLower();
        return nomes;
    };
    EXPECT_EQ(campos(), (QStringList{"codigo", "nome", "saldo"}));
    // The column is added only on the server. The link still shows three columns until Atualizar
    // rereads them.
    servidor->Executar(QStringLiteral("ALTER TABLE velmo_cliente ADD email %1").arg(S().Texto(60)));
    Vinculos::Atualizar(Local(), QStringLiteral("TABELA_CLIENTE"));
    EXPECT_EQ(campos(), (QStringList{"codigo", "nome", "saldo", "email"}));

    // With the server table dropped, a refresh finds no source object. Refreshing a local table is
    // refused, a link to a missing server table cannot be created, and a name already used by a
    // local table gives TabelaJaExiste.
    servidor->Executar(S().Apagar(QStringLiteral("velmo_cliente")));
    EXPECT_EQ(NumeroDoErro([&] { Vinculos::Atualizar(Local(), QStringLiteral("TABELA_CLIENTE")); }),
              Erro::ObjetoNaoEncontradoServidor);
    EXPECT_EQ(NumeroDoErro([&] { Vinculos::Atualizar(Local(), QStringLiteral("TABELA_LOCAL")); }),
              Erro::OperacaoInvalida);
    EXPECT_EQ(NumeroDoErro([&] {
                  Vinculos::Criar(Local(), QStringLiteral("TABELA_X"), Connect(),
                                  QStringLiteral("velmo_nao_existe"), dbAttachSavePWD);
              }),
              Erro::ObjetoNaoEncontradoServidor);
    EXPECT_EQ(
        NumeroDoErro([&] { Vinculos::Criar(Local(), QStringLiteral("TABELA_LOCAL"), Connect(), {}, 0); }),
        Erro::TabelaJaExiste);

    // Pointed at another table, the link refreshes again; removed, it is gone from the file only.
    servidor->Executar(
        S().CriarTabela(QStringLiteral("velmo_cliente"), QStringLiteral("id int PRIMARY KEY")));
    // Redefinir points the existing link at the recreated table, which has only id. The following
    // Atualizar must then show just that column.
    Vinculos::Redefinir(Local(), QStringLiteral("TABELA_CLIENTE"), Connect(), QStringLiteral("velmo_cliente"),
                        dbAttachSavePWD);
    Vinculos::Atualizar(Local(), QStringLiteral("TABELA_CLIENTE"));
    EXPECT_EQ(campos(), QStringList{QStringLiteral("id")});
    // Removing the link deletes only its definition: a second removal gives ItemNaoEncontrado,
    // while the server table still exists with 0 rows.
    Vinculos::Remover(Local(), QStringLiteral("TABELA_CLIENTE"));
    EXPECT_FALSE(Local().CamposDaTabela(QStringLiteral("TABELA_CLIENTE")).has_value());
    EXPECT_EQ(NumeroDoErro([&] { Vinculos::Remover(Local(), QStringLiteral("TABELA_CLIENTE")); }),
              Erro::ItemNaoEncontrado);
    EXPECT_EQ(AbrirNoServidor(QStringLiteral("SELECT COUNT(*) AS n FROM velmo_cliente")), 0);
}

TEST_P(Vinculados, ConsultaDePassagemMandaOLoteComoEsta) {
    Local::DefinicaoConsulta c;
    c.nome = QStringLiteral("ConsultaPadraoTeste");
    c.conexao = Connect();
    c.tempoLimite = 30;
    // Row counts before the result set are skipped; the first result set with columns comes back.
    c.sql = QStringLiteral(
        "UPDATE velmo_cliente SET saldo = 0 WHERE codigo = 1;\r\n"
        "SELECT codigo, nome FROM velmo_cliente ORDER BY codigo;\r\n"
        "SELECT 1 AS outro");
    Vinculos::GravarPassagem(Local(), c);
    auto rs = banco->OpenRecordset(QStringLiteral("ConsultaPadraoTeste"), dbOpenSnapshot);
    ASSERT_EQ(rs->Fields().Count(), 2);
    EXPECT_EQ(rs->Valor(QStringLiteral("nome")).toString(), QStringLiteral("Ana"));
    EXPECT_DOUBLE_EQ(Ler(QStringLiteral("SELECT saldo FROM TABELA_CLIENTE WHERE codigo = 1")).toDouble(),
                     0.0);

    // Execute: the server's row count.
    c.sql = QStringLiteral("UPDATE velmo_cliente SET saldo = 5");
    // ExecutarPassagem returns the server's row count: all three rows.
    EXPECT_EQ(Vinculos::ExecutarPassagem(Local(), c), 3);

    // ReturnsRecords false, or a batch with no result set: an empty recordset.
    c.sql = QStringLiteral("SELECT codigo FROM velmo_cliente");
    // With retornaRegistros false the result is empty even though the SQL is a SELECT.
    c.retornaRegistros = false;
    Vinculos::GravarPassagem(Local(), c);
    EXPECT_TRUE(banco->OpenRecordset(QStringLiteral("ConsultaPadraoTeste"), dbOpenSnapshot)->Eof());

    // The time-out is the definition's.
    c.sql = S().Pausa(10);
    c.retornaRegistros = true;
    // The definition's one-second limit must cut off the Pausa(10) batch. The engine reports
    // OdbcFalhou with the server's record ahead of it.
    c.tempoLimite = 1;
    Vinculos::GravarPassagem(Local(), c);
    EXPECT_EQ(
        NumeroDoErro([&] { banco->OpenRecordset(QStringLiteral("ConsultaPadraoTeste"), dbOpenSnapshot); }),
        Erro::OdbcFalhou);
    EXPECT_GE(Engine().Errors().size(), 2u);

    // Closing the database closes its connections and its server recordsets.
    banco->Close();
    // rs was opened before the Close. It must now fail with ObjetoInvalido instead of reaching the
    // server.
    EXPECT_EQ(NumeroDoErro([&] { rs->MoveNext(); }), Erro::ObjetoInvalido);
}

// The database shell makes links and sends pass-through batches through the engine's object model:
// to a connect string, to a link's data source, to a saved pass-through query's.
TEST_P(Vinculados, VelmoSqlCriaVinculoEMandaLote) {
    // velmo-sql runs as a separate process on the file, so the fixture closes its handle first and
    // reopens it later.
    banco->Close();
    // Inserts the file path, --password and the password right after the subcommand. It then runs
    // velmo-sql from the VELMO_BIN directory and returns the exit code together with the standard
    // output.
    const auto rodar = [&](QStringList argumentos) {
        argumentos.insert(1, caminho);
        argumentos.insert(2, QStringLiteral("--password"));
        argumentos.insert(3, kSenha);
        QProcess processo;
        processo.start(qEnvironmentVariable("VELMO_BIN") + QStringLiteral("/velmo-sql"), argumentos);
        EXPECT_TRUE(processo.waitForFinished(60000));
        return std::pair{processo.exitCode(), QString::fromUtf8(processo.readAllStandardOutput())};
    };
    EXPECT_EQ(
        rodar({QStringLiteral("link"), QStringLiteral("CLIENTE2"), Cadeia(), QStringLiteral("velmo_cliente")})
            .first,
        0);
    const QString lote = QStringLiteral("SELECT nome FROM velmo_cliente WHERE codigo = 2");
    // Output is a header line with the column name, followed by one line per row value.
    const auto esperado = std::pair{0, QStringLiteral("nome\nBruno\n")};
    EXPECT_EQ(rodar({QStringLiteral("passthrough"), Cadeia(), lote}), esperado);
    // The same batch is sent to the link's data source instead of the connect string, and must
    // give the same output.
    EXPECT_EQ(rodar({QStringLiteral("passthrough"), QStringLiteral("CLIENTE2"), lote}), esperado);

    Reabrir();
    EXPECT_EQ(Ler(QStringLiteral("SELECT COUNT(*) FROM CLIENTE2")).toInt(), 3);
    auto consulta = banco->CreateQueryDef(QStringLiteral("PassagemSalva"), QStringLiteral("SELECT 1"));
    // Giving the saved query a connect string makes it a pass-through query, whose data source the
    // shell can then use.
    consulta->setConnect(Connect());
    banco->Close();
    EXPECT_EQ(rodar({QStringLiteral("passthrough"), QStringLiteral("PassagemSalva"), lote}), esperado);
    // A local table has no data source: the name is neither a connect string nor a link.
    EXPECT_EQ(rodar({QStringLiteral("passthrough"), QStringLiteral("TABELA_LOCAL"), lote}).first, 2);
    // Reopened so that TearDown has an open database to close.
    Reabrir();
}

// Each instance is named after its server parameter.
INSTANTIATE_TEST_SUITE_P(Servidores, Vinculados, ::testing::Values(Postgres(), SqlServer()),
                         [](const auto& info) { return info.param.nome; });

// Needs no server: the link attempt fails to connect. The error list must end with
// OdbcConexaoFalhou and start with a nonzero driver record.
TEST(VinculosSemServidor, ServidorInalcancavelDa3151) {
    QTemporaryDir pasta;
    auto banco = Engine().CreateDatabase(pasta.filePath(QStringLiteral("f.mdb")), kSenha);
    auto& local = dynamic_cast<Local::BancoLocal&>(*banco);
    // Points at the local host on the port PortaLivre returns. The test expects the connection
    // attempt there to fail.
    const QString conexao =
        QStringLiteral("ODBC;DRIVER={PostgreSQL Unicode};SERVER=127.0.0.1;PORT=%1;DATABASE=x;UID=x;PWD=x")
            .arg(PortaLivre());
    EXPECT_EQ(NumeroDoErro(
                  [&] { Vinculos::Criar(local, QStringLiteral("TABELA_X"), conexao, {}, dbAttachSavePWD); }),
              Erro::OdbcConexaoFalhou);
    const auto erros = Engine().Errors();
    ASSERT_GE(erros.size(), 2u);
    EXPECT_EQ(erros.back().Number, Erro::OdbcConexaoFalhou);
    EXPECT_NE(erros.front().Number, 0);
    // Not an ODBC connect string.
    EXPECT_EQ(NumeroDoErro([&] {
                  Vinculos::Criar(local, QStringLiteral("TABELA_Y"), QStringLiteral("FoxPro 2.6;DATABASE=x"),
                                  {}, 0);
              }),
              3170);
    banco->Close();
}

}  // namespace
