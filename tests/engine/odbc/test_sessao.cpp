// A pass-through batch leaves the shared session as it found it: the SET statements a batch
// carries (language, isolation level, NOCOUNT, XACT_ABORT, IDENTITY_INSERT, a PostgreSQL setting)
// do not reach the statements that follow on the same connection, whether the batch succeeded or
// failed half-way. Checked through a recording connection: what it sends, when it closes and opens.

#include "engine/constantes.h"
#include "engine/odbc/conexao.h"
#include "engine/odbc/recordset_odbc.h"
#include "engine/odbc/sessao.h"
#include "tests/engine/odbc/servidores.h"

#include <gtest/gtest.h>

using namespace Motor;
using namespace Motor::Odbc;
using namespace TesteOdbc;

namespace {

// Which batches set session settings, and which tables they leave with IDENTITY_INSERT on.
TEST(SessaoOdbc, AjustesLidosDoTexto) {
    struct Caso {
        const char* sql;
        bool altera;
        QStringList identidades;
    };
    const Caso casos[] = {
        {" SET LANGUAGE 'English' ;\r\nSET TRANSACTION ISOLATION LEVEL READ UNCOMMITTED;\r\nSELECT 1",
         true,
         {}},
        {" SET NOCOUNT ON ;\r\nUPDATE T SET A = 1\r\n SELECT @@RowCount AS RegistroAfetados ", true, {}},
        {"SET XACT_ABORT ON\r\nBEGIN TRANSACTION\r\nCOMMIT TRANSACTION\r\nSET XACT_ABORT OFF", true, {}},
        {"SET IDENTITY_INSERT tabela_oper ON\r\nINSERT INTO tabela_oper (A) VALUES (1)\r\n"
         "SET IDENTITY_INSERT tabela_oper OFF",
         true,
         {"tabela_oper"}},
        {"set identity_insert dbo.[ITENS NOTA] on", true, {"dbo.[ITENS NOTA]"}},
        {"SET datestyle TO 'SQL, DMY'; SELECT 1", true, {}},
        {"SET SESSION statement_timeout = 5", true, {}},
        {"UPDATE T SET NOCOUNT = 1, LANGUAGE = 'x'", false, {}},
        {"UPDATE T\r\nSET A = 'SET NOCOUNT ON' -- SET XACT_ABORT ON\r\n/* SET LANGUAGE x */", false, {}},
        {"SELECT [SET NOCOUNT ON] FROM T", false, {}},
        {"DECLARE @x INT; SET @x = 1; SELECT @x", false, {}},
        {"SELECT 1", false, {}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.sql);
        const AjustesSessao ajustes = LerAjustesSessao(QString::fromUtf8(caso.sql));
        EXPECT_EQ(ajustes.altera, caso.altera);
        EXPECT_EQ(ajustes.identidades, caso.identidades);
    }
}

// The batch that puts a SQL Server session back: language first, then what it changes.
TEST(SessaoOdbc, RestauracaoDoSqlServer) {
    PadroesSessao p;
    p.idioma = QStringLiteral("Português (Brasil)");
    p.formatoData = QStringLiteral("dmy");
    p.primeiroDia = 7;
    p.isolamento = 2;
    p.tempoBloqueio = -1;
    p.opcoes = 8 | 16 | 32 | 256 | 4096;
    EXPECT_EQ(
        RestauracaoSqlServer(p, {QStringLiteral("tabela_oper")}),
        QStringLiteral("SET LANGUAGE N'Português (Brasil)';\r\nSET DATEFORMAT dmy;\r\nSET DATEFIRST 7;\r\n"
                       "SET TRANSACTION ISOLATION LEVEL READ COMMITTED;\r\nSET LOCK_TIMEOUT -1;\r\n"
                       "SET IMPLICIT_TRANSACTIONS OFF;\r\nSET ANSI_WARNINGS ON;\r\nSET ANSI_PADDING ON;\r\n"
                       "SET ANSI_NULLS ON;\r\nSET ARITHABORT OFF;\r\nSET ARITHIGNORE OFF;\r\n"
                       "SET QUOTED_IDENTIFIER ON;\r\nSET NOCOUNT OFF;\r\nSET CONCAT_NULL_YIELDS_NULL ON;\r\n"
                       "SET NUMERIC_ROUNDABORT OFF;\r\nSET XACT_ABORT OFF;\r\n"
                       "SET IDENTITY_INSERT tabela_oper OFF"));
}

class Sessao : public ComServidor {
protected:
    void SetUp() override {
        ComServidor::SetUp();
        if (IsSkipped()) return;
        grupo_.DefinirRegistro([this](const QString& evento) { registro_ << evento; });
        c_ = grupo_.Obter(QStringLiteral("ODBC;") + Cadeia());
    }
    void TearDown() override { grupo_.FecharTodas(); }

    // A session setting as the next statement on the connection finds it.
    QString Ajuste(const QString& consulta) {
        const ResultadoLote r = c_->Executar(consulta);
        return r.linhas.empty() || r.linhas.front().empty() ? QString() : r.linhas.front().front().toString();
    }

    GrupoConexoes grupo_;
    std::shared_ptr<Conexao> c_;
    QStringList registro_;
};

// PostgreSQL: a batch that changes a setting is followed by a new session, whether it succeeded
// or was refused (the layer's Transact-SQL batches are); a batch that sets nothing keeps the
// session.
TEST_P(Sessao, NoPostgresUmLoteQueAjustaDeixaUmaSessaoNova) {
    if (!S().postgres) GTEST_SKIP() << "PostgreSQL only";
    const QString consulta = QStringLiteral("SELECT current_setting('DateStyle')");
    const QString padrao = Ajuste(consulta);
    ASSERT_FALSE(padrao.isEmpty());

    registro_.clear();
    auto rs = AbrirInstantaneo(
        c_, QStringLiteral("p"),
        QStringLiteral("SET datestyle TO 'SQL, DMY'; SELECT current_setting('DateStyle') AS d"), 30);
    EXPECT_NE(rs->Valor(QStringLiteral("d")).toString(), padrao);  // the batch itself saw its setting
    EXPECT_EQ(Ajuste(consulta), padrao);
    EXPECT_EQ(
        registro_,
        (QStringList{QStringLiteral("SET datestyle TO 'SQL, DMY'; SELECT current_setting('DateStyle') AS d"),
                     QStringLiteral("fechar"), QStringLiteral("abrir"), consulta}));

    // The layer's read batch, refused here: the session is replaced too.
    registro_.clear();
    const QString leitura = QStringLiteral(
        " SET LANGUAGE 'English' ;\r\nSET TRANSACTION ISOLATION LEVEL READ UNCOMMITTED;\r\nSELECT 1");
    EXPECT_THROW(AbrirInstantaneo(c_, QStringLiteral("p"), leitura, 30), ErroEngine);
    EXPECT_EQ(Ajuste(consulta), padrao);
    EXPECT_EQ(registro_, (QStringList{leitura, QStringLiteral("fechar"), QStringLiteral("abrir"), consulta}));

    // Nothing set: the same session goes on.
    registro_.clear();
    AbrirInstantaneo(c_, QStringLiteral("p"), QStringLiteral("SELECT 1 AS um"), 30);
    EXPECT_EQ(Ajuste(consulta), padrao);
    EXPECT_EQ(registro_, (QStringList{QStringLiteral("SELECT 1 AS um"), consulta}));
}

// SQL Server: after each of the layer's batches (a read, a command, a default change that fails
// under XACT_ABORT, an IDENTITY_INSERT frame whose INSERT fails) the next statement finds the
// session's own settings, and a statement on a link gets its row count.
TEST_P(Sessao, NoSqlServerCadaLoteDevolveAsConfiguracoes) {
    if (S().postgres) GTEST_SKIP() << "SQL Server only";
    c_->Executar(S().CriarTabela(QStringLiteral("velmo_sessao"),
                                 QStringLiteral("id int PRIMARY KEY, nome ") + S().Texto(20)));
    c_->Executar(S().CriarTabela(QStringLiteral("velmo_sessao_id"),
                                 QStringLiteral("id int IDENTITY(1,1) PRIMARY KEY, nome ") + S().Texto(20)));
    c_->Executar(QStringLiteral("INSERT INTO velmo_sessao VALUES (1, 'um')"));
    const QString consulta = QStringLiteral(
        "SELECT CONCAT(@@LANGUAGE, '|', @@OPTIONS & (512 | 16384), '|', transaction_isolation_level, '|', "
        "date_format) FROM sys.dm_exec_sessions WHERE session_id = @@SPID");
    const QString padrao = Ajuste(consulta);
    ASSERT_FALSE(padrao.isEmpty());
    const QString lotes[] = {
        QStringLiteral(" SET LANGUAGE 'English' ;\r\nSET TRANSACTION ISOLATION LEVEL READ UNCOMMITTED;\r\n"
                       "SELECT nome FROM velmo_sessao"),
        QStringLiteral(
            " SET LANGUAGE 'English' ;\r\n SET NOCOUNT ON ;\r\nUPDATE velmo_sessao SET nome = 'UM' "
            "WHERE id = 1\r\n SELECT @@RowCount AS RegistroAfetados "),
        QStringLiteral(
            "SET XACT_ABORT ON\r\nBEGIN TRANSACTION\r\nINSERT INTO velmo_sessao VALUES (1, 'dup')\r\n"
            "COMMIT TRANSACTION\r\nSET XACT_ABORT OFF"),
        QStringLiteral(" SET NOCOUNT ON ;\r\nSET IDENTITY_INSERT velmo_sessao_id ON\r\n"
                       "INSERT INTO velmo_sessao_id (id, nome) VALUES ('x', 'x')\r\n"
                       "SET IDENTITY_INSERT velmo_sessao_id OFF"),
    };
    for (const QString& lote : lotes) {
        SCOPED_TRACE(lote.toStdString());
        try {
            AbrirInstantaneo(c_, QStringLiteral("p"), lote, 30);
        } catch (const ErroEngine&) {
        }
        EXPECT_EQ(Ajuste(consulta), padrao);
        // A statement on a link: its count is the server's, not NOCOUNT's 0.
        EXPECT_EQ(c_->Executar(QStringLiteral("UPDATE velmo_sessao SET nome = 'um' WHERE id = 1"), 0, nullptr,
                               false)
                      .registrosAfetados,
                  1);
        // No table is left with IDENTITY_INSERT on: another table can take it.
        c_->Executar(QStringLiteral(
            "SET IDENTITY_INSERT velmo_sessao_id ON; SET IDENTITY_INSERT velmo_sessao_id OFF"));
    }
    c_->Executar(S().Apagar(QStringLiteral("velmo_sessao")));
    c_->Executar(S().Apagar(QStringLiteral("velmo_sessao_id")));
}

INSTANTIATE_TEST_SUITE_P(Servidores, Sessao, ::testing::Values(Postgres(), SqlServer()),
                         [](const auto& info) { return info.param.nome; });

}  // namespace
