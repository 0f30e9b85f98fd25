// The error numbers of the schema side in their situations: the ones the schema engine tolerates
// or reports on an Access database, and the tables in use by another database or process.

#include "tests/engine/local/esquema/apoio_esquema.h"

#include "engine/local/motor_local.h"

namespace TesteEsquema {
namespace {

class Erros : public BancoNovo {
protected:
    // The base SetUp runs first because it provides the database that Executar works on; the
    // indexes come after the table, and the single row comes last.
    void SetUp() override {
        BancoNovo::SetUp();
        Executar(QStringLiteral("CREATE TABLE T (A LONG, B TEXT(10), C LONG)"));
        Executar(QStringLiteral("CREATE UNIQUE INDEX PK_T ON T (A) WITH PRIMARY"));
        Executar(QStringLiteral("CREATE INDEX IX_B ON T (B)"));
        Executar(QStringLiteral("CREATE TABLE U (X LONG)"));
        Executar(QStringLiteral("INSERT INTO T (A, B, C) VALUES (1, 'um', 10)"));
    }
    // The lookup goes through TableDefs().Item, so an absent name raises the error there; the
    // lambda that looks up NAO_HA relies on that and never reaches anything further.
    Motor::TableDefPtr Tabela(const char* nome) {
        return banco_->TableDefs().Item(QString::fromLatin1(nome));
    }
};

// The cases write names in a different case from the fixture ("t", "a", "b", "ix_b", "pk_t") and
// still expect collisions, so the engine compares names without regard to case.
TEST_F(Erros, CadaNumeroEmSuaSituacao) {
    // numero is the expected error number, situacao labels a failed expectation, and acao is the
    // step that must fail.
    const struct {
        long numero;
        const char* situacao;
        std::function<void()> acao;
    } casos[] = {
        {3010, "CREATE TABLE de tabela que existe",
         [&] { Executar(QStringLiteral("CREATE TABLE t (Z LONG)")); }},
        {3010, "tabela renomeada para nome em uso", [&] { Tabela("U")->setName(QStringLiteral("t")); }},
        {3376, "DROP TABLE de tabela que não existe", [&] { Executar(QStringLiteral("DROP TABLE NAO_HA")); }},
        {3265, "tabela que não existe em TableDefs", [&] { Tabela("NAO_HA"); }},
        {3265, "TableDefs.Delete de tabela que não existe",
         [&] { banco_->TableDefs().Delete(QStringLiteral("NAO_HA")); }},
        {3265, "campo que não existe em Fields", [&] { Tabela("T")->Fields().Item(QStringLiteral("Z")); }},
        {3265, "índice que não existe em Indexes", [&] { Tabela("T")->Indexes().Item(QStringLiteral("Z")); }},
        {3380, "ADD COLUMN de campo que existe",
         [&] { Executar(QStringLiteral("ALTER TABLE T ADD COLUMN a TEXT(5)")); }},
        {3381, "DROP COLUMN de campo que não existe",
         [&] { Executar(QStringLiteral("ALTER TABLE T DROP COLUMN Z")); }},
        {3381, "ALTER COLUMN de campo que não existe",
         [&] { Executar(QStringLiteral("ALTER TABLE T ALTER COLUMN Z TEXT(5)")); }},
        {3371, "DROP COLUMN em tabela que não existe",
         [&] { Executar(QStringLiteral("ALTER TABLE NAO_HA DROP COLUMN A")); }},
        {3371, "DROP INDEX em tabela que não existe",
         [&] { Executar(QStringLiteral("DROP INDEX IX_B ON NAO_HA")); }},
        {3371, "DROP CONSTRAINT que não existe",
         [&] { Executar(QStringLiteral("ALTER TABLE T DROP CONSTRAINT NAO_HA")); }},
        {3191, "campo renomeado para nome em uso",
         [&] { Tabela("T")->Fields().Item(QStringLiteral("C"))->setName(QStringLiteral("b")); }},
        {3191, "CREATE TABLE com campo repetido",
         [&] { Executar(QStringLiteral("CREATE TABLE V (A LONG, a TEXT)")); }},
        {3375, "CREATE INDEX com nome em uso na tabela",
         [&] { Executar(QStringLiteral("CREATE INDEX ix_b ON T (C)")); }},
        {3283, "segundo índice primário",
         [&] { Executar(QStringLiteral("CREATE INDEX PK2 ON T (C) WITH PRIMARY")); }},
        {3372, "DROP INDEX de índice que não existe",
         [&] { Executar(QStringLiteral("DROP INDEX NAO_HA ON T")); }},
        {3284, "índice renomeado para nome em uso",
         [&] { Tabela("T")->Indexes().Item(QStringLiteral("IX_B"))->setName(QStringLiteral("pk_t")); }},
        {3280, "DROP COLUMN de campo de índice",
         [&] { Executar(QStringLiteral("ALTER TABLE T DROP COLUMN B")); }},
        {3012, "CreateQueryDef com nome de tabela",
         [&] { banco_->CreateQueryDef(QStringLiteral("T"), QStringLiteral("SELECT 1")); }},
        {3219, "tipo de campo existente",
         [&] { Tabela("T")->Fields().Item(QStringLiteral("A"))->setType(7); }},
        {3219, "valor de campo de definição",
         [&] { Tabela("T")->Fields().Item(QStringLiteral("A"))->Value(); }},
        {3219, "Connect de tabela do arquivo",
         [&] { Tabela("T")->setConnect(QStringLiteral("ODBC;DSN=X")); }},
        {3219, "RefreshLink de tabela do arquivo", [&] { Tabela("T")->RefreshLink(); }},
        {3264, "tabela nova sem campos",
         [&] { banco_->TableDefs().Append(banco_->CreateTableDef(QStringLiteral("W"))); }},
        {3259, "campo de tipo desconhecido",
         [&] {
             // This definition is never appended to TableDefs; the expected error comes from
             // appending the field to its Fields.
             Motor::TableDefPtr nova = banco_->CreateTableDef(QStringLiteral("W"));
             nova->Fields().Append(nova->CreateField(QStringLiteral("A"), 99));
         }},
        {3293, "ALTER TABLE sem sentido", [&] { Executar(QStringLiteral("ALTER TABLE T RENAME TO X")); }},
        {3295, "DROP INDEX sem tabela", [&] { Executar(QStringLiteral("DROP INDEX IX_B")); }},
    };
    // NumeroDoErro runs the action and yields the number it raised. All cases share one database
    // in order, so each must fail without changing anything, or later cases would meet a different
    // schema.
    for (const auto& caso : casos) EXPECT_EQ(NumeroDoErro(caso.acao), caso.numero) << caso.situacao;
    // After every failed rename, drop and addition, T still has exactly the three fields and two
    // indexes from SetUp, so no case left a partial change behind.
    EXPECT_EQ(Descrever(QStringLiteral("T")),
              QStringLiteral("TABELA T\n"
                             "  A tipo=4 tamanho=4 padrao= obrigatorio=false vazio=true contador=false\n"
                             "  B tipo=10 tamanho=10 padrao= obrigatorio=false vazio=true contador=false\n"
                             "  C tipo=4 tamanho=4 padrao= obrigatorio=false vazio=true contador=false\n"
                             "  INDICE PK_T (A) primario=true unico=true ignora=false\n"
                             "  INDICE IX_B (B) primario=false unico=false ignora=false"));
    // The one row inserted in SetUp, with its columns separated by "|", is untouched too.
    EXPECT_EQ(Linhas(QStringLiteral("SELECT * FROM T")), QStringLiteral("1|um|10"));
}

// The fixture's database is closed and the same file is reopened with the flags false and true;
// creating a table, renaming one and creating a query must each fail with SomenteLeitura.
TEST_F(Erros, BancoSomenteLeituraRecusaMudancas) {
    banco_->Close();
    banco_ = Motor::Engine().OpenDatabase(Caminho(), false, true);
    EXPECT_EQ(NumeroDoErro([&] { Executar(QStringLiteral("CREATE TABLE V (A LONG)")); }),
              Motor::Erro::SomenteLeitura);
    EXPECT_EQ(NumeroDoErro([&] { Tabela("T")->setName(QStringLiteral("V")); }), Motor::Erro::SomenteLeitura);
    EXPECT_EQ(NumeroDoErro([&] { banco_->CreateQueryDef(QStringLiteral("Q"), QStringLiteral("SELECT 1")); }),
              Motor::Erro::SomenteLeitura);
    EXPECT_EQ(Tabela("T")->Fields().Count(), 3);  // reading goes on
}

// A table open in another database, of this process or of another one, cannot be changed until
// it is let go; what does not touch it goes on.
class TabelaEmUso : public Erros {
protected:
    // The current retry count is saved in tentativas_ before it is lowered, so TearDown can put
    // the shared engine option back for later tests.
    void SetUp() override {
        Erros::SetUp();
        auto& motor = Motor::Local::EngineLocal();
        tentativas_ = motor.Option(Motor::Local::kOpcaoTentativasBloqueio);
        motor.SetOption(Motor::Local::kOpcaoTentativasBloqueio, 2);  // 2 x 100 ms of waiting
    }
    // The option is restored before the base TearDown, because it belongs to the engine and would
    // otherwise outlive this test.
    void TearDown() override {
        Motor::Local::EngineLocal().SetOption(Motor::Local::kOpcaoTentativasBloqueio, tentativas_);
        Erros::TearDown();
    }
    // The 20 is kept only if SetUp fails before the option is read; TearDown then writes this
    // value back.
    long tentativas_ = 20;
};

// The same six changes are tried against two holders of T. A second database in this process gives
// TabelaBloqueada, and a separate process gives BancoBloqueado.
TEST_F(TabelaEmUso, OutroBancoDoProcessoOuOutroProcesso) {
    const struct {
        const char* descricao;
        std::function<void()> mudanca;
    } mudancas[] = {
        {"ALTER TABLE", [&] { Executar(QStringLiteral("ALTER TABLE T ADD COLUMN D LONG")); }},
        {"CREATE INDEX", [&] { Executar(QStringLiteral("CREATE INDEX IX_C ON T (C)")); }},
        {"DROP INDEX", [&] { Executar(QStringLiteral("DROP INDEX IX_B ON T")); }},
        {"DROP TABLE", [&] { Executar(QStringLiteral("DROP TABLE T")); }},
        {"nome da tabela", [&] { Tabela("T")->setName(QStringLiteral("T2")); }},
        {"valor padrão",
         [&] { Tabela("T")->Fields().Item(QStringLiteral("B"))->setDefaultValue(QStringLiteral("x")); }},
    };
    // This snapshot of T's structure is compared after each blocked round, to show that a refused
    // change left nothing behind.
    const QString antes = Descrever(QStringLiteral("T"));
    {
        // Another database of this process, with a dynaset on T.
        Motor::DatabasePtr outro = Motor::Engine().OpenDatabase(Caminho());
        Motor::RecordsetPtr aberto =
            outro->OpenRecordset(QStringLiteral("SELECT * FROM T"), Motor::dbOpenDynaset);
        for (const auto& mudanca : mudancas)
            EXPECT_EQ(NumeroDoErro(mudanca.mudanca), Motor::Erro::TabelaBloqueada) << mudanca.descricao;
        // Only T is held, so a column added to U goes through; inserting a row into T also goes
        // through, because row changes are not blocked.
        Executar(QStringLiteral("ALTER TABLE U ADD COLUMN Y LONG"));          // another table: free
        Executar(QStringLiteral("INSERT INTO T (A, B) VALUES (2, 'dois')"));  // rows: free
        EXPECT_EQ(Descrever(QStringLiteral("T")), antes);
        // Once the dynaset is closed, schema changes on T succeed again. IX_C is dropped straight
        // after it is created, so T once more matches antes for the later comparison.
        aberto->Close();
        Executar(QStringLiteral("CREATE INDEX IX_C ON T (C)"));
        Executar(QStringLiteral("DROP INDEX IX_C ON T"));
        // The second database is closed before the other process starts, so only that process
        // holds T in the second round.
        outro->Close();
    }
    // Another process with a table-type recordset on T.
    std::unique_ptr<QProcess> processo = SegurarTabelaEmOutroProcesso(Caminho(), QStringLiteral("T"));
    // If the helper process could not be started, the test stops here rather than running the loop
    // without a holder.
    ASSERT_TRUE(processo);
    for (const auto& mudanca : mudancas)
        EXPECT_EQ(NumeroDoErro(mudanca.mudanca), Motor::Erro::BancoBloqueado) << mudanca.descricao;
    EXPECT_EQ(Descrever(QStringLiteral("T")), antes);
    // The child is waited on for up to 20 s and must exit with code 0 before T is changed.
    processo->closeWriteChannel();
    ASSERT_TRUE(processo->waitForFinished(20000));
    EXPECT_EQ(processo->exitCode(), 0);
    // With the process gone, the change that was refused above now succeeds, and T ends with four
    // fields.
    Executar(QStringLiteral("ALTER TABLE T ADD COLUMN D LONG"));
    EXPECT_EQ(Tabela("T")->Fields().Count(), 4);
}

}  // namespace
}  // namespace TesteEsquema
