// The server path's connection: batches, time-outs, the error list, a lost server and the next
// statement after it, connection reuse.

#include "engine/constantes.h"
#include "engine/odbc/conexao.h"
#include "engine/odbc/recordset_odbc.h"
#include "tests/engine/odbc/servidores.h"

#include <gtest/gtest.h>

using namespace Motor;
using namespace Motor::Odbc;
using namespace TesteOdbc;

namespace {

// Runs f, which must fail; gives the error raised.
template <class F>
ErroEngine Falha(F&& f) {
    // Only ErroEngine is caught and returned by value; any other exception type passes out of the
    // lambda and fails the test on its own.
    try {
        f();
    } catch (const ErroEngine& e) {
        return e;
    }
    // ADD_FAILURE does not stop the test, so a value must still be returned: a placeholder error
    // numbered 0 with an empty description, so that the caller's comparison of Number() goes on
    // and reports the mismatch.
    ADD_FAILURE() << "no failure raised";
    return ErroEngine(0, {});
}

// The error list, for failure messages.
std::string Lista() {
    // Each record of the last failure goes on its own indented line, as number, source in
    // brackets, then description. An empty list gives an empty string. It is only streamed after
    // an assertion, so it costs nothing when the check passes.
    std::string texto;
    for (const auto& r : RegistrosUltimaFalha())
        texto += "\n  " + std::to_string(r.Number) + " [" + r.Source.toStdString() + "] " +
                 r.Description.toStdString();
    return texto;
}

// Lotes adds nothing to ComServidor. It gives the tests below their own suite name, and the
// INSTANTIATE_TEST_SUITE_P further down runs each of them once per server.
class Lotes : public ComServidor {};

TEST_P(Lotes, PrimeiroResultadoComColunasDepoisDeContagensEMensagens) {
    // This test passes the string with the "ODBC;" prefix and the next one passes it without, so
    // both forms reach a connection.
    auto c = std::make_shared<Conexao>(QStringLiteral("ODBC;") + Cadeia());
    c->Executar(S().CriarTabela(QStringLiteral("velmo_lote"),
                                QStringLiteral("id int PRIMARY KEY, nome ") + S().Texto(20)));
    // Row counts of the INSERT and UPDATE come before the rows; the UPDATE after the SELECT must
    // still run (the whole batch is carried out).
    const QString lote = QStringLiteral(
        "INSERT INTO velmo_lote VALUES (1, 'um');\r\n"
        "INSERT INTO velmo_lote VALUES (2, 'dois');\r\n"
        "UPDATE velmo_lote SET nome = 'UM' WHERE id = 1;\r\n"
        "SELECT id, nome FROM velmo_lote ORDER BY id;\r\n"
        "SELECT 99 AS outro;\r\n"
        "UPDATE velmo_lote SET nome = 'DOIS' WHERE id = 2");
    // The last argument is the statement time-out, as the time-out test below shows by passing 1
    // against a longer pause.
    auto rs = AbrirInstantaneo(c, QStringLiteral("lote"), lote, 30);
    // The recordset takes the first result that has columns. The INSERT and UPDATE results have
    // none, so its fields are id and nome; the later SELECT 99 never becomes a field.
    ASSERT_EQ(rs->Fields().Count(), 2);
    EXPECT_EQ(rs->Type(), dbOpenSnapshot);
    EXPECT_FALSE(rs->Updatable());
    ASSERT_FALSE(rs->Eof());
    // The column is named "id" but is looked up as "ID", so field names match regardless of case.
    EXPECT_EQ(rs->Valor(QStringLiteral("ID")).toInt(), 1);
    EXPECT_EQ(rs->Valor(QStringLiteral("nome")).toString(), QStringLiteral("UM"));
    rs->MoveNext();
    EXPECT_EQ(rs->Valor(QStringLiteral("nome")).toString(),
              QStringLiteral("dois"));  // read before the last UPDATE
    rs->MoveNext();
    EXPECT_TRUE(rs->Eof());
    // The count is 2 only once the rows have been passed through to Eof.
    EXPECT_EQ(rs->RecordCount(), 2);

    // A separate query on the same connection sees 'DOIS', so the trailing UPDATE did run,
    // although the recordset kept the value from when its SELECT was read.
    auto depois = AbrirInstantaneo(c, QStringLiteral("x"),
                                   QStringLiteral("SELECT nome FROM velmo_lote WHERE id = 2"), 30);
    EXPECT_EQ(depois->Valor(QStringLiteral("nome")).toString(), QStringLiteral("DOIS"));
    c->Executar(S().Apagar(QStringLiteral("velmo_lote")));
}

TEST_P(Lotes, SemConjuntoDeResultadosOuSemRetornoDaUmRecordsetVazio) {
    auto c = std::make_shared<Conexao>(Cadeia());
    c->Executar(S().CriarTabela(QStringLiteral("velmo_vazio"), QStringLiteral("id int")));
    // Each case must give an empty recordset: a batch whose statements return no columns, and a
    // SELECT opened with the fifth argument, ReturnsRecords, set to false.
    struct Caso {
        const char* nome;
        QString sql;
        bool retorna;
    } casos[] = {
        {"batch of commands only",
         QStringLiteral("INSERT INTO velmo_vazio VALUES (1);\r\nDELETE FROM velmo_vazio"), true},
        {"ReturnsRecords false", QStringLiteral("SELECT 1 AS um"), false},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        auto rs = AbrirInstantaneo(c, QStringLiteral("q"), caso.sql, 30, caso.retorna);
        EXPECT_TRUE(rs->Eof());
        EXPECT_TRUE(rs->Bof());
        EXPECT_EQ(rs->RecordCount(), 0);
        // On an empty recordset MoveFirst raises SemRegistroAtual instead of quietly staying at
        // Eof.
        EXPECT_EQ(Falha([&] { rs->MoveFirst(); }).Number(), Erro::SemRegistroAtual);
    }
    // The row count of a command is the server's.
    const auto r = c->Executar(
        QStringLiteral("INSERT INTO velmo_vazio VALUES (1);\r\nINSERT INTO velmo_vazio VALUES (2)"));
    // The batch runs two INSERTs but reports 1, so the count is that of a single statement of the
    // batch, not their sum. After the loop the table is empty, so these two rows are all it holds:
    // the UPDATE then counts 2, and the DELETE of a missing id counts 0.
    EXPECT_EQ(r.registrosAfetados, 1);
    EXPECT_EQ(c->Executar(QStringLiteral("UPDATE velmo_vazio SET id = 5")).registrosAfetados, 2);
    EXPECT_EQ(c->Executar(QStringLiteral("DELETE FROM velmo_vazio WHERE id = 77")).registrosAfetados, 0);
    c->Executar(S().Apagar(QStringLiteral("velmo_vazio")));
}

TEST_P(Lotes, ValoresLidosNosTiposDoMotor) {
    // Each server gets its own SQL with matching types. numeric(19,4) on PostgreSQL and money on
    // SQL Server must both come back as dbCurrency.
    auto c = std::make_shared<Conexao>(Cadeia());
    const QString sql =
        S().postgres ? QStringLiteral(
                           "SELECT CAST(7 AS smallint) AS i, 70000 AS l, CAST(1.5 AS float8) AS d, "
                           "CAST(12.3456 AS numeric(19,4)) AS m, CAST('ação' AS varchar(10)) AS t, "
                           "CAST(NULL AS varchar(10)) AS n, CAST('' AS varchar(10)) AS v, "
                           "CAST('2024-02-29 13:14:15' AS timestamp) AS h, CAST('2024-03-01' AS date) AS dia")
                     : QStringLiteral(
                           "SELECT CAST(7 AS smallint) AS i, 70000 AS l, CAST(1.5 AS float) AS d, "
                           "CAST(12.3456 AS money) AS m, CAST(N'ação' AS nvarchar(10)) AS t, "
                           "CAST(NULL AS varchar(10)) AS n, CAST('' AS varchar(10)) AS v, "
                           "CAST('2024-02-29T13:14:15' AS datetime) AS h, CAST('2024-03-01' AS date) AS dia");
    auto rs = AbrirInstantaneo(c, QStringLiteral("tipos"), sql, 30);
    // smallint maps to dbInteger and int to dbLong. A date column is read as dbDate, a QDateTime
    // at midnight. The NULL row "n" and the empty-string row "v" must stay distinct.
    struct Esperado {
        const char* campo;
        int tipo;
        QVariant valor;
    } esperados[] = {
        {"i", dbInteger, 7},
        {"l", dbLong, 70000},
        {"d", dbDouble, 1.5},
        {"m", dbCurrency, 12.3456},
        {"t", dbText, QStringLiteral("ação")},
        {"n", dbText, QVariant()},
        {"v", dbText, QStringLiteral("")},
        {"h", dbDate, QDateTime(QDate(2024, 2, 29), QTime(13, 14, 15))},
        {"dia", dbDate, QDateTime(QDate(2024, 3, 1), QTime(0, 0))},
    };
    for (const auto& e : esperados) {
        SCOPED_TRACE(e.campo);
        auto campo = rs->Campo(QString::fromLatin1(e.campo));
        EXPECT_EQ(campo->Type(), e.tipo);
        // Nullness is compared on its own first, so that "n" and "v" are told apart. The value
        // itself is compared only when one is expected.
        EXPECT_EQ(campo->Value().isNull(), e.valor.isNull());
        if (!e.valor.isNull()) {
            EXPECT_EQ(campo->Value(), e.valor);
        }
    }
    EXPECT_EQ(Falha([&] { rs->Campo(QStringLiteral("nao_existe")); }).Number(), Erro::ItemNaoEncontrado);
    // A snapshot refuses writes both through Edit and through a field's setValue, with the same
    // SomenteLeitura error.
    EXPECT_EQ(Falha([&] { rs->Edit(); }).Number(), Erro::SomenteLeitura);
    EXPECT_EQ(Falha([&] { rs->Campo(0)->setValue(1); }).Number(), Erro::SomenteLeitura);
}

TEST_P(Lotes, ErroDoServidorVemPrimeiroNaListaDepois3146) {
    auto c = std::make_shared<Conexao>(Cadeia());
    const auto e = Falha([&] { c->Executar(QStringLiteral("SELECT * FROM velmo_tabela_que_nao_existe")); });
    // The raised error carries only the generic text. The server's own message is found in
    // RegistrosUltimaFalha.
    EXPECT_EQ(e.Number(), Erro::OdbcFalhou);
    EXPECT_EQ(e.Description(), QStringLiteral("ODBC--call failed."));
    const auto registros = RegistrosUltimaFalha();
    // The list holds the server or driver record first and the engine's generic record last, so it
    // has at least two entries.
    ASSERT_GE(registros.size(), 2u);
    EXPECT_TRUE(registros.front().Description.contains(QStringLiteral("velmo_tabela_que_nao_existe")))
        << registros.front().Description.toStdString();
    // The first record's number is the server's native code, not 0.
    EXPECT_NE(registros.front().Number, 0);
    if (!S().postgres) {
        EXPECT_EQ(registros.front().Number, 208);  // the server's "Invalid object name"
    }
    EXPECT_EQ(registros.back().Number, Erro::OdbcFalhou);
    EXPECT_EQ(registros.back().Description, QStringLiteral("ODBC--call failed."));
    // The connection is still good.
    EXPECT_EQ(AbrirInstantaneo(c, {}, QStringLiteral("SELECT 5 AS cinco"), 30)
                  ->Valor(QStringLiteral("cinco"))
                  .toInt(),
              5);

    // A failure in a later statement of the batch is not lost.
    const auto tarde = Falha(
        [&] { c->Executar(QStringLiteral("SELECT 1 AS um;\r\nSELECT * FROM velmo_outra_que_nao_existe")); });
    // The first statement of this batch returned rows, yet the failure of the second is still
    // raised, and its record is again first in the list.
    EXPECT_EQ(tarde.Number(), Erro::OdbcFalhou);
    EXPECT_TRUE(
        RegistrosUltimaFalha().front().Description.contains(QStringLiteral("velmo_outra_que_nao_existe")));
}

TEST_P(Lotes, TempoLimiteEhUmaFalhaComORegistroDoDriver) {
    auto c = std::make_shared<Conexao>(Cadeia());
    // S().Pausa(10) keeps the server busy longer than the one-unit time-out, so the driver gives
    // up and the engine raises the generic call failure.
    const auto e = Falha([&] { AbrirInstantaneo(c, {}, S().Pausa(10), 1); });
    EXPECT_EQ(e.Number(), Erro::OdbcFalhou);
    const auto registros = RegistrosUltimaFalha();
    ASSERT_GE(registros.size(), 2u);
    EXPECT_NE(registros.front().Number, 0);
    EXPECT_EQ(registros.back().Number, Erro::OdbcFalhou);
    // Time-out or cancel, as the driver words it.
    EXPECT_TRUE(registros.front().Source == QStringLiteral("HYT00") ||
                registros.front().Source == QStringLiteral("57014") ||
                registros.front().Description.contains(QStringLiteral("cancel"), Qt::CaseInsensitive) ||
                registros.front().Description.contains(QStringLiteral("timeout"), Qt::CaseInsensitive))
        << registros.front().Source.toStdString() << " " << registros.front().Description.toStdString();
    // No time-out set: the same kind of statement finishes.
    EXPECT_NO_THROW(AbrirInstantaneo(c, {}, S().Pausa(1), 0));
}

TEST_P(Lotes, UmaConexaoPorCadeiaFechadaComOBanco) {
    // GrupoConexoes keys connections by their string without the "ODBC;" prefix. The two strings
    // below therefore share one Conexao, while an added APP item makes a different key.
    GrupoConexoes grupo;
    auto a = grupo.Obter(QStringLiteral("ODBC;") + Cadeia());
    auto b = grupo.Obter(Cadeia());
    EXPECT_EQ(a.get(), b.get());
    EXPECT_EQ(grupo.Quantidade(), 1);
    EXPECT_FALSE(a->Aberta());  // opened by its first statement
    auto rs = AbrirInstantaneo(a, {}, QStringLiteral("SELECT 1 AS um"), 30);
    EXPECT_TRUE(a->Aberta());
    auto campo = rs->Campo(QStringLiteral("um"));
    auto outra = grupo.Obter(Cadeia() + QStringLiteral(";APP=outra"));
    EXPECT_NE(outra.get(), a.get());
    EXPECT_EQ(grupo.Quantidade(), 2);
    // All handles to the connections are let go before FecharTodas. rs and campo are still held,
    // and the group's closing is what must make them invalid.
    a.reset();
    b.reset();
    outra.reset();
    grupo.FecharTodas();
    // The database's recordsets and fields die with it, with an error and no crash.
    EXPECT_EQ(Falha([&] { rs->MoveNext(); }).Number(), kErroObjetoInvalido);
    EXPECT_EQ(Falha([&] { campo->Value(); }).Number(), kErroObjetoInvalido);
}

// Every Lotes test runs once against PostgreSQL and once against SQL Server, named after the
// parameter's nome.
INSTANTIATE_TEST_SUITE_P(Servidores, Lotes, ::testing::Values(Postgres(), SqlServer()),
                         [](const auto& info) { return info.param.nome; });

// No server listens there: the connection itself fails.
TEST(ConexaoOdbc, ServidorInalcancavelDa3151ComORegistroDoDriverPrimeiro) {
    // The connection opens only at its first statement. With no listener on the port, the failure
    // shows up at Executar as a connection failure, not as a call failure.
    const int porta = PortaLivre();
    auto c = std::make_shared<Conexao>(
        QStringLiteral("DRIVER={PostgreSQL Unicode};SERVER=127.0.0.1;PORT=%1;DATABASE=x;UID=x;PWD=x")
            .arg(porta));
    const auto e = Falha([&] { c->Executar(QStringLiteral("SELECT 1")); });
    EXPECT_EQ(e.Number(), Erro::OdbcConexaoFalhou);
    EXPECT_EQ(e.Description(), QStringLiteral("ODBC--connection failed."));
    const auto registros = RegistrosUltimaFalha();
    // As with statement errors, the driver's record comes first and the engine's
    // connection-failure record last.
    ASSERT_GE(registros.size(), 2u);
    EXPECT_NE(registros.front().Number, Erro::OdbcConexaoFalhou - 1);
    EXPECT_FALSE(registros.front().Description.isEmpty());
    EXPECT_EQ(registros.back().Number, Erro::OdbcConexaoFalhou);
    // A failed attempt leaves the connection closed, so the next statement will try again.
    EXPECT_FALSE(c->Aberta());
}

TEST(ConexaoOdbc, DriverDesconhecidoDa3151) {
    auto c = std::make_shared<Conexao>(QStringLiteral("DRIVER={Driver Velmo Inexistente};SERVER=x"));
    // Abrir connects explicitly. An unknown driver fails at that point, before any statement is
    // sent.
    EXPECT_EQ(Falha([&] { c->Abrir(); }).Number(), Erro::OdbcConexaoFalhou);
    // The driver manager's own record names the driver it could not load.
    EXPECT_TRUE(
        RegistrosUltimaFalha().front().Description.contains(QStringLiteral("Driver Velmo Inexistente")))
        << Lista();
}

// The server dies under an open connection, and comes back.
TEST(ConexaoOdbc, ServidorDerrubadoFalhaEAProximaInstrucaoReconecta) {
    ServidorPrivado servidor;
    // When the private server cannot be started here, the test is skipped with its reason instead
    // of failing.
    if (!servidor.Disponivel()) GTEST_SKIP() << servidor.Motivo().toStdString();
    auto c = std::make_shared<Conexao>(servidor.Conexao());
    EXPECT_EQ(
        AbrirInstantaneo(c, {}, QStringLiteral("SELECT 1 AS um"), 30)->Valor(QStringLiteral("um")).toInt(),
        1);
    ASSERT_TRUE(servidor.Parar()) << servidor.Motivo().toStdString();

    const auto caiu = Falha([&] { AbrirInstantaneo(c, {}, QStringLiteral("SELECT 2 AS dois"), 30); });
    // Depending on where the driver notices the lost server, the first statement fails either as a
    // connection failure or as a call failure, so either is accepted; the error list is printed if
    // neither matches.
    EXPECT_TRUE(caiu.Number() == Erro::OdbcConexaoFalhou || caiu.Number() == Erro::OdbcFalhou) << Lista();
    auto registros = RegistrosUltimaFalha();
    ASSERT_GE(registros.size(), 2u);
    EXPECT_FALSE(registros.front().Description.isEmpty());
    // Whichever error was raised, the last record of the list carries the same number.
    EXPECT_EQ(registros.back().Number, caiu.Number());

    // While it is down, each statement tries to connect again and fails with 3151.
    EXPECT_EQ(Falha([&] { AbrirInstantaneo(c, {}, QStringLiteral("SELECT 3 AS tres"), 30); }).Number(),
              Erro::OdbcConexaoFalhou);

    // After the restart, the same Conexao object serves the next statement; it is not recreated.
    ASSERT_TRUE(servidor.Iniciar()) << servidor.Motivo().toStdString();
    EXPECT_EQ(AbrirInstantaneo(c, {}, QStringLiteral("SELECT 4 AS quatro"), 30)
                  ->Valor(QStringLiteral("quatro"))
                  .toInt(),
              4);
}

}  // namespace
