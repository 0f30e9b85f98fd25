// Server tables: their columns and keys as the engine sees them, and dynasets that write back
// through the primary key or a unique index.

#include "engine/constantes.h"
#include "engine/odbc/conexao.h"
#include "engine/odbc/recordset_odbc.h"
#include "engine/odbc/tabela_servidor.h"
#include "tests/comum/erro_motor.h"
#include "tests/engine/odbc/servidores.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace Motor;
using namespace Motor::Odbc;
using namespace TesteOdbc;

namespace {

using teste_comum::NumeroDoErro;

// SetUp builds four tables: velmo_chave with a primary key and three rows, velmo_unico with only a
// unique index and two rows, velmo_ident with an identity key and no rows, and velmo_sem_chave
// with neither and one row. Column types come from S(), so each server gets its own spelling of
// text, memo, money, date and identity.
class Tabelas : public ComServidor {
protected:
    void SetUp() override {
        ComServidor::SetUp();
        // On a skipped server c stays empty, and TearDown checks it before dropping anything.
        if (IsSkipped()) return;
        c = std::make_shared<Conexao>(Cadeia());
        // pequeno is NOT NULL with DEFAULT 3. The AddNew test relies on that default being filled
        // by the server.
        c->Executar(S().CriarTabela(
            QStringLiteral("velmo_chave"),
            QStringLiteral(
                "id int NOT NULL PRIMARY KEY, nome %1, obs %2, valor %3, taxa numeric(10,2), quando %4, "
                "pequeno smallint NOT NULL DEFAULT 3")
                .arg(S().Texto(30), S().TextoLongo(), S().Moeda(), S().DataHora())));
        // Only id, nome and valor are given. obs, taxa and quando stay null and pequeno takes its
        // default.
        c->Executar(
            QStringLiteral("INSERT INTO velmo_chave (id, nome, valor) VALUES (1, 'um', 1.5);\r\n"
                           "INSERT INTO velmo_chave (id, nome, valor) VALUES (2, 'dois', 2.25);\r\n"
                           "INSERT INTO velmo_chave (id, nome, valor) VALUES (3, 'tres', 3)"));
        c->Executar(S().CriarTabela(QStringLiteral("velmo_unico"),
                                    QStringLiteral("codigo %1 NOT NULL, qtd int").arg(S().Texto(10))));
        // Without a primary key, this unique index on codigo is what the engine takes as the
        // table's key.
        c->Executar(QStringLiteral(
            "CREATE UNIQUE INDEX velmo_unico_codigo ON velmo_unico (codigo);\r\n"
            "INSERT INTO velmo_unico VALUES ('A', 1);\r\nINSERT INTO velmo_unico VALUES ('B', 2)"));
        c->Executar(S().CriarTabela(
            QStringLiteral("velmo_ident"),
            QStringLiteral("id %1 PRIMARY KEY, nome %2").arg(S().Identidade(), S().Texto(30))));
        c->Executar(S().CriarTabela(QStringLiteral("velmo_sem_chave"), QStringLiteral("a int, b int")));
        c->Executar(QStringLiteral("INSERT INTO velmo_sem_chave VALUES (1, 2)"));
    }
    void TearDown() override {
        // TearDown runs even after a failed assertion, so the tables are dropped whenever SetUp
        // created the connection.
        if (!c) return;
        for (const char* t : {"velmo_chave", "velmo_unico", "velmo_ident", "velmo_sem_chave"})
            c->Executar(S().Apagar(QString::fromLatin1(t)));
    }

    // The catalog is read afresh on each call and wrapped as a shared const TabelaServidor, which
    // is the form AbrirDynaset takes.
    std::shared_ptr<const TabelaServidor> Tabela(const QString& nome) {
        return std::make_shared<const TabelaServidor>(LerTabelaServidor(*c, nome));
    }
    // The default order "1" sorts by the first column, so velmo_chave rows come in id order 1, 2,
    // 3. opcoes carries dynaset options such as dbSeeChanges.
    RecordsetPtr Dynaset(const QString& tabela, int opcoes = 0, const QString& ordem = QStringLiteral("1")) {
        return AbrirDynaset(c, tabela, QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(tabela, ordem),
                            Tabela(tabela), opcoes, 30);
    }
    QVariant Ler(const QString& sql) {
        auto rs = AbrirInstantaneo(c, {}, sql, 30);
        // A missing row gives the marker text instead of a null, so it cannot be mistaken for a
        // row whose value is NULL, as the check on valor below needs.
        return rs->Eof() ? QVariant(QStringLiteral("<nenhuma linha>")) : rs->Campo(0)->Value();
    }

    std::shared_ptr<Conexao> c;
};

TEST_P(Tabelas, ColunasChaveEIndicesDaTabela) {
    // The link's source name may differ in case from the server's, and may carry the schema.
    const QString esquema = S().postgres ? QStringLiteral("public") : QStringLiteral("dbo");
    // The upper-case name and the schema-qualified name must both resolve to the same lower-case
    // table.
    for (const QString& fonte : {QStringLiteral("VELMO_CHAVE"), esquema + QStringLiteral(".velmo_chave")}) {
        SCOPED_TRACE(fonte.toStdString());
        const TabelaServidor t = LerTabelaServidor(*c, fonte);
        EXPECT_EQ(t.nome.tabela, QStringLiteral("velmo_chave"));
        // int maps to dbLong with size 4, text(30) to dbText 30, long text to dbMemo with size 0,
        // money to dbCurrency 8, numeric(10,2) to dbDouble 8, date-time to dbDate 8, and smallint
        // to dbInteger 2. obrigatorio is the negation of anulavel.
        struct Esperada {
            const char* nome;
            int tipo;
            long tamanho;
            bool obrigatorio;
        } esperadas[] = {
            {"id", dbLong, 4, true},         {"nome", dbText, 30, false},  {"obs", dbMemo, 0, false},
            {"valor", dbCurrency, 8, false}, {"taxa", dbDouble, 8, false}, {"quando", dbDate, 8, false},
            {"pequeno", dbInteger, 2, true},
        };
        // Columns are expected in their declared order, and the sizes must match before they are
        // indexed.
        ASSERT_EQ(t.colunas.size(), std::size(esperadas));
        for (size_t i = 0; i < t.colunas.size(); ++i) {
            SCOPED_TRACE(esperadas[i].nome);
            EXPECT_EQ(t.colunas[i].nome, QString::fromLatin1(esperadas[i].nome));
            EXPECT_EQ(t.colunas[i].tipoMotor, esperadas[i].tipo);
            EXPECT_EQ(t.colunas[i].tamanhoMotor, esperadas[i].tamanho);
            EXPECT_EQ(!t.colunas[i].anulavel, esperadas[i].obrigatorio);
        }
        // The default holds the server's own expression text, so it is checked only for containing
        // the digit 3, not for exact wording.
        EXPECT_TRUE(t.colunas[6].padrao.contains(QLatin1Char('3')));
        EXPECT_EQ(t.chave, QStringList{QStringLiteral("id")});
        ASSERT_FALSE(t.indices.empty());
        EXPECT_TRUE(t.indices.front().primario);
        EXPECT_FALSE(t.temIdentidade);
    }

    const TabelaServidor unico = LerTabelaServidor(*c, QStringLiteral("velmo_unico"));
    // With no primary key, chave comes from the unique index, and that index is listed as the
    // only, non-primary one.
    EXPECT_EQ(unico.chave, QStringList{QStringLiteral("codigo")});
    ASSERT_EQ(unico.indices.size(), 1u);
    EXPECT_FALSE(unico.indices.front().primario);
    EXPECT_EQ(unico.indices.front().nome, QStringLiteral("velmo_unico_codigo"));

    const TabelaServidor ident = LerTabelaServidor(*c, QStringLiteral("velmo_ident"));
    // An identity column shows in three places: the table's temIdentidade, the column's
    // autoIncremento, and dbAutoIncrField in its engine attributes.
    EXPECT_TRUE(ident.temIdentidade);
    EXPECT_TRUE(ident.colunas[0].autoIncremento);
    EXPECT_TRUE(ident.colunas[0].atributosMotor & dbAutoIncrField);

    // No primary key and no unique index give an empty key.
    EXPECT_TRUE(LerTabelaServidor(*c, QStringLiteral("velmo_sem_chave")).chave.isEmpty());
    // "_" is a wildcard of catalog searches: it must not find velmo_chave under another name.
    EXPECT_EQ(NumeroDoErro([&] { LerTabelaServidor(*c, QStringLiteral("velmo_chav_")); }),
              Erro::ObjetoNaoEncontradoServidor);
    // An unknown table gives the same error as the wildcard case above.
    EXPECT_EQ(NumeroDoErro([&] { LerTabelaServidor(*c, QStringLiteral("velmo_nao_existe")); }),
              Erro::ObjetoNaoEncontradoServidor);

    QStringList nomes;
    // Other tables may exist on the server, so only the presence of the four is checked.
    for (const auto& n : ListarTabelasServidor(*c)) nomes << n.tabela;
    for (const char* t : {"velmo_chave", "velmo_unico", "velmo_ident", "velmo_sem_chave"})
        EXPECT_TRUE(nomes.contains(QString::fromLatin1(t))) << t;
}

TEST_P(Tabelas, DynasetGravaPelaChavePrimaria) {
    auto rs = Dynaset(QStringLiteral("velmo_chave"));
    EXPECT_EQ(rs->Type(), dbOpenDynaset);
    ASSERT_TRUE(rs->Updatable());
    EXPECT_EQ(rs->RecordCount(), 1);  // only what was visited so far
    // MoveLast reads through to the end, so the count reaches the three rows inserted in SetUp.
    rs->MoveLast();
    EXPECT_EQ(rs->RecordCount(), 3);
    rs->MoveFirst();

    // Edit: an apostrophe in a value never reaches SQL text; null, a date and money go as values.
    rs->Edit();
    rs->Campo(QStringLiteral("nome"))->setValue(QStringLiteral("O'Brien; DROP TABLE x"));
    rs->Campo(QStringLiteral("obs"))->setValue(QStringLiteral("ação ") + QString(5000, QLatin1Char('x')));
    rs->Campo(QStringLiteral("valor"))->setValue(QVariant());
    rs->Campo(QStringLiteral("quando"))->setValue(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 58)));
    // A number typed as text is read the regional way, as the user would type it.
    rs->Campo(QStringLiteral("taxa"))->setValue(QLocale::system().toString(7.25));
    // The new value is visible in the recordset before Update sends it.
    EXPECT_EQ(rs->Valor(QStringLiteral("nome")).toString(), QStringLiteral("O'Brien; DROP TABLE x"));
    rs->Update();
    EXPECT_EQ(Ler(QStringLiteral("SELECT nome FROM velmo_chave WHERE id = 1")).toString(),
              QStringLiteral("O'Brien; DROP TABLE x"));
    // A null set on a field is stored as SQL NULL. Ler returns a null QVariant for it, not the
    // no-row marker.
    EXPECT_TRUE(Ler(QStringLiteral("SELECT valor FROM velmo_chave WHERE id = 1")).isNull());
    EXPECT_EQ(Ler(QStringLiteral("SELECT quando FROM velmo_chave WHERE id = 1")),
              QVariant(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 58))));
    // "ação " is 5 characters and is followed by 5000 x's, so 5005 in all.
    EXPECT_EQ(Ler(QStringLiteral("SELECT obs FROM velmo_chave WHERE id = 1")).toString().size(), 5005);
    // The recordset itself holds the converted number, 7.25, not the text that was typed.
    EXPECT_DOUBLE_EQ(rs->Valor(QStringLiteral("taxa")).toDouble(), 7.25);

    // AddNew: the server's default fills what was not given; the current record stays.
    rs->AddNew();
    rs->Campo(QStringLiteral("id"))->setValue(10);
    rs->Campo(QStringLiteral("nome"))->setValue(QStringLiteral("dez"));
    rs->Update();
    // After AddNew and Update the current record is still the one before AddNew, id 1.
    EXPECT_EQ(rs->Valor(QStringLiteral("id")).toInt(), 1);
    // The new row is counted at once: three rows plus one gives 4.
    EXPECT_EQ(rs->RecordCount(), 4);
    rs->MoveLast();
    EXPECT_EQ(rs->Valor(QStringLiteral("nome")).toString(), QStringLiteral("dez"));
    EXPECT_EQ(rs->Valor(QStringLiteral("pequeno")).toInt(), 3);  // read back from the server

    // Delete: gone on the server; the deleted record answers 3167 until the next move.
    rs->MoveFirst();
    rs->MoveNext();
    EXPECT_EQ(rs->Valor(QStringLiteral("id")).toInt(), 2);
    // Deleting id 2 leaves ids 1, 3 and 10 on the server, so both counts below are 3.
    rs->Delete();
    EXPECT_EQ(NumeroDoErro([&] { rs->Valor(QStringLiteral("id")); }), kErroRegistroExcluido);
    rs->MoveNext();
    EXPECT_EQ(rs->Valor(QStringLiteral("id")).toInt(), 3);
    EXPECT_EQ(Ler(QStringLiteral("SELECT COUNT(*) FROM velmo_chave")).toInt(), 3);
    EXPECT_EQ(rs->RecordCount(), 3);

    // A row deleted by someone else cannot be updated.
    c->Executar(QStringLiteral("DELETE FROM velmo_chave WHERE id = 3"));
    rs->Edit();
    rs->Campo(QStringLiteral("nome"))->setValue(QStringLiteral("x"));
    EXPECT_EQ(NumeroDoErro([&] { rs->Update(); }), kErroRegistroExcluido);
    // CancelUpdate ends the edit that the failed Update left open.
    rs->CancelUpdate();

    // A changed key goes to the server too.
    rs->MoveFirst();
    rs->Edit();
    rs->Campo(QStringLiteral("id"))->setValue(100);
    // The row is found by its old id, 1, while its id is set to 100.
    rs->Update();
    EXPECT_EQ(Ler(QStringLiteral("SELECT nome FROM velmo_chave WHERE id = 100")).toString(),
              QStringLiteral("O'Brien; DROP TABLE x"));
}

TEST_P(Tabelas, RegrasDeEdicao) {
    // Brazilian Portuguese makes '.' the group separator and ',' the decimal mark for
    // text-to-number conversions until the reset further down.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    auto rs = Dynaset(QStringLiteral("velmo_chave"));
    // The cases run in order. The two without Edit come first, while no edit is open; each case
    // that opens one is cancelled so the next case starts with none.
    struct Caso {
        const char* nome;
        std::function<void()> acao;
        long numero;
        bool editando;  // the case leaves an edit open
    } casos[] = {
        {"value without Edit", [&] { rs->Campo(QStringLiteral("nome"))->setValue(QStringLiteral("x")); },
         Erro::UpdateSemEdit, false},
        {"Update without Edit", [&] { rs->Update(); }, Erro::UpdateSemEdit, false},
        {"text longer than the column",
         [&] {
             rs->Edit();
             // 31 characters do not fit the text(30) column nome.
             rs->Campo(QStringLiteral("nome"))->setValue(QString(31, QLatin1Char('a')));
         },
         Erro::TextoLongoDemais, true},
        {"not a number",
         [&] {
             rs->Edit();
             // "abc" cannot convert to the money column valor.
             rs->Campo(QStringLiteral("valor"))->setValue(QStringLiteral("abc"));
         },
         Erro::ConversaoDeTipo, true},
        {"smallint overflow",
         [&] {
             rs->Edit();
             // 40000 is beyond the smallint range of -32768 to 32767.
             rs->Campo(QStringLiteral("pequeno"))->setValue(40000);
         },
         Erro::EstouroNumerico, true},
        {"Seek on a dynaset", [&] { rs->Seek(QStringLiteral("="), {1}); }, kErroNaoSuportado, false},
        {"schema change on a recordset field",
         [&] { rs->Campo(QStringLiteral("nome"))->setName(QStringLiteral("y")); }, Erro::OperacaoInvalida,
         false},
    };
    for (auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // NumeroDoErro runs the action and gives the number of the engine error it raised.
        EXPECT_EQ(NumeroDoErro(caso.acao), caso.numero);
        if (caso.editando) rs->CancelUpdate();
    }
    // A number in the regional form converts.
    rs->Edit();
    // Under pt-BR, "1.234,5" reads as 1234.5.
    rs->Campo(QStringLiteral("valor"))->setValue(QStringLiteral("1.234,5"));
    rs->Update();
    EXPECT_DOUBLE_EQ(Ler(QStringLiteral("SELECT valor FROM velmo_chave WHERE id = 1")).toDouble(), 1234.5);
    // The C locale is restored so that later tests do not parse numbers the regional way.
    QLocale::setDefault(QLocale::c());

    // A move drops an unsaved edit.
    rs->Edit();
    rs->Campo(QStringLiteral("nome"))->setValue(QStringLiteral("perdido"));
    rs->MoveNext();
    rs->MovePrevious();
    // The move threw away the edit: both the recordset and the server still hold "um".
    EXPECT_EQ(rs->Valor(QStringLiteral("nome")).toString(), QStringLiteral("um"));
    EXPECT_EQ(Ler(QStringLiteral("SELECT nome FROM velmo_chave WHERE id = 1")).toString(),
              QStringLiteral("um"));
}

TEST_P(Tabelas, IndiceUnicoSemChaveESomenteLeitura) {
    auto unico = Dynaset(QStringLiteral("velmo_unico"));
    ASSERT_TRUE(unico->Updatable());
    // MoveNext moves to codigo 'B'. The update must reach only that row, located through the
    // unique index, and leave 'A' at 1.
    unico->MoveNext();
    unico->Edit();
    unico->Campo(QStringLiteral("qtd"))->setValue(20);
    unico->Update();
    EXPECT_EQ(Ler(QStringLiteral("SELECT qtd FROM velmo_unico WHERE codigo = 'B'")).toInt(), 20);
    EXPECT_EQ(Ler(QStringLiteral("SELECT qtd FROM velmo_unico WHERE codigo = 'A'")).toInt(), 1);

    // No key: the dynaset reads but does not write.
    auto sem = Dynaset(QStringLiteral("velmo_sem_chave"));
    EXPECT_FALSE(sem->Updatable());
    EXPECT_EQ(sem->Valor(QStringLiteral("b")).toInt(), 2);
    EXPECT_EQ(NumeroDoErro([&] { sem->Edit(); }), Erro::SomenteLeitura);
    EXPECT_EQ(NumeroDoErro([&] { sem->AddNew(); }), Erro::SomenteLeitura);
    // Without a key, the fields also lack dbUpdatableField.
    EXPECT_FALSE(sem->Campo(0)->Attributes() & dbUpdatableField);

    // A statement whose result lacks the key reads only.
    auto semChave = AbrirDynaset(c, {}, QStringLiteral("SELECT nome FROM velmo_chave"),
                                 Tabela(QStringLiteral("velmo_chave")), 0, 30);
    EXPECT_FALSE(semChave->Updatable());
}

TEST_P(Tabelas, IdentidadePedeDbSeeChangesEVoltaDoServidor) {
    // A table with an identity column refuses a dynaset unless dbSeeChanges is given. With it, the
    // empty table opens at Eof.
    EXPECT_EQ(NumeroDoErro([&] { Dynaset(QStringLiteral("velmo_ident")); }), kErroSemDbSeeChanges);
    auto rs = Dynaset(QStringLiteral("velmo_ident"), dbSeeChanges);
    EXPECT_TRUE(rs->Eof());
    EXPECT_TRUE(rs->Campo(QStringLiteral("id"))->Attributes() & dbAutoIncrField);
    for (const char* nome : {"primeiro", "segundo"}) {
        rs->AddNew();
        // During AddNew the identity field cannot be set; the server assigns it.
        EXPECT_EQ(NumeroDoErro([&] { rs->Campo(QStringLiteral("id"))->setValue(5); }),
                  kErroCampoNaoAtualizavel);
        rs->Campo(QStringLiteral("nome"))->setValue(QString::fromLatin1(nome));
        rs->Update();
    }
    EXPECT_EQ(rs->RecordCount(), 2);
    rs->MoveFirst();
    const int primeiro = rs->Valor(QStringLiteral("id")).toInt();
    EXPECT_GT(primeiro, 0);
    rs->MoveNext();
    // The second row's id is expected to be exactly one above the first.
    EXPECT_EQ(rs->Valor(QStringLiteral("id")).toInt(), primeiro + 1);
    // The new row is known by its key: it can be edited at once.
    rs->Edit();
    rs->Campo(QStringLiteral("nome"))->setValue(QStringLiteral("segundo!"));
    rs->Update();
    EXPECT_EQ(Ler(QStringLiteral("SELECT nome FROM velmo_ident WHERE id = %1").arg(primeiro + 1)).toString(),
              QStringLiteral("segundo!"));
    // Requery reads the rows again from the server and puts the recordset back on the first one.
    rs->Requery();
    EXPECT_EQ(rs->Valor(QStringLiteral("nome")).toString(), QStringLiteral("primeiro"));
}

// As in the other suites, each Tabelas test runs once per server, named by the parameter's nome.
INSTANTIATE_TEST_SUITE_P(Servidores, Tabelas, ::testing::Values(Postgres(), SqlServer()),
                         [](const auto& info) { return info.param.nome; });

}  // namespace
