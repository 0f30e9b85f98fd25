// Changes to existing tables keep every row and index; a change that cannot be made leaves the
// table as it was.

#include "tests/engine/local/esquema/apoio_esquema.h"

#include <QStringList>

namespace TesteEsquema {
namespace {

// Every test starts from CLIENTES with rows 1 to 3, primary key PK, a unique IX_NOME, and a
// two-key IX_UF (UF descending, LIMITE). The counter has already handed out 4.
class Alteracoes : public BancoNovo {
protected:
    void SetUp() override {
        BancoNovo::SetUp();
        Executar(QStringLiteral(
            "CREATE TABLE CLIENTES (CODIGO COUNTER CONSTRAINT PK PRIMARY KEY, NOME TEXT(30) NOT NULL, "
            "UF TEXT(2), LIMITE CURRENCY, FONE TEXT(15))"));
        Executar(QStringLiteral("CREATE UNIQUE INDEX IX_NOME ON CLIENTES (NOME)"));
        Executar(QStringLiteral("CREATE INDEX IX_UF ON CLIENTES (UF DESC, LIMITE)"));
        // BIA's UF and FONE and CAIO's LIMITE are left null, so later changes meet nulls; for
        // example, making UF required must fail.
        for (const char* linha : {"'ANA', 'SP', 10.5, '5551'", "'BIA', NULL, 20, NULL",
                                  "'CAIO', 'RJ', NULL, '5553'", "'DINO', 'MG', 1, '5554'"})
            Executar(QStringLiteral("INSERT INTO CLIENTES (NOME, UF, LIMITE, FONE) VALUES (%1)")
                         .arg(QLatin1String(linha)));
        // The counter went up to 4; the last number is not given again after its row is gone.
        Executar(QStringLiteral("DELETE FROM CLIENTES WHERE CODIGO = 4"));
    }

    // Ordered by CODIGO so the text does not depend on the order in which a rebuilt table stores
    // its rows.
    QString Dados() { return Linhas(QStringLiteral("SELECT * FROM CLIENTES ORDER BY CODIGO")); }
    // Fetched anew on each call rather than kept, because Reabrir replaces banco_ and a definition
    // from the old handle would belong to a closed database.
    Motor::TableDefPtr Clientes() { return banco_->TableDefs().Item(QStringLiteral("CLIENTES")); }
};

TEST_F(Alteracoes, CadaMudancaGuardaLinhasEIndices) {
    const QString dados = Dados();
    // ASSERT stops the test if the starting data differ, since every case compares against this
    // text. Row 4 is gone, so there are three rows.
    ASSERT_EQ(dados, QStringLiteral("1|ANA|SP|10.5|5551;2|BIA|\\N|20|\\N;3|CAIO|RJ|\\N|5553"));
    const QString esquema = Descrever(QStringLiteral("CLIENTES"));
    // segue: the change keeps the table's and columns' names, so an open table-type recordset of
    // this database goes on reading its rows.
    const struct {
        const char* descricao;
        bool segue;
        std::function<void()> mudanca;
        // Runs after Reabrir, so it must find the changed object by its new name, such as ESTADO
        // or FREGUESES.
        std::function<void()> desfazer;
    } casos[] = {
        {"tamanho de texto maior (ALTER COLUMN)", true,
         [&] { Executar(QStringLiteral("ALTER TABLE CLIENTES ALTER COLUMN NOME TEXT(60)")); },
         [&] { Executar(QStringLiteral("ALTER TABLE CLIENTES ALTER COLUMN NOME TEXT(30)")); }},
        {"valor padrão de texto (DefaultValue)", true,
         [&] { Clientes()->Fields().Item(QStringLiteral("UF"))->setDefaultValue(QStringLiteral("SP")); },
         [&] { Clientes()->Fields().Item(QStringLiteral("UF"))->setDefaultValue(QString()); }},
        {"valor padrão numérico", true,
         [&] { Clientes()->Fields().Item(QStringLiteral("LIMITE"))->setDefaultValue("0"); },
         [&] { Clientes()->Fields().Item(QStringLiteral("LIMITE"))->setDefaultValue(QString()); }},
        {"nome de campo indexado", false,
         [&] { Clientes()->Fields().Item(QStringLiteral("UF"))->setName("ESTADO"); },
         [&] { Clientes()->Fields().Item(QStringLiteral("ESTADO"))->setName("UF"); }},
        {"nome de índice", true,
         [&] { Clientes()->Indexes().Item(QStringLiteral("IX_UF"))->setName("IX_ESTADO"); },
         [&] { Clientes()->Indexes().Item(QStringLiteral("IX_ESTADO"))->setName("IX_UF"); }},
        {"nome de tabela", false, [&] { Clientes()->setName(QStringLiteral("FREGUESES")); },
         [&] { banco_->TableDefs().Item(QStringLiteral("FREGUESES"))->setName(QStringLiteral("CLIENTES")); }},
        {"nome de tabela só na caixa", false, [&] { Clientes()->setName(QStringLiteral("clientes")); },
         [&] { Clientes()->setName(QStringLiteral("CLIENTES")); }},
        {"campo novo e excluído", true,
         [&] { Executar(QStringLiteral("ALTER TABLE CLIENTES ADD COLUMN EMAIL TEXT(80)")); },
         [&] { Executar(QStringLiteral("ALTER TABLE CLIENTES DROP COLUMN EMAIL")); }},
        {"campo novo obrigatório com padrão", true,
         [&] { Executar(QStringLiteral("ALTER TABLE CLIENTES ADD ATIVO LONG NOT NULL DEFAULT 1")); },
         [&] { Executar(QStringLiteral("ALTER TABLE CLIENTES DROP ATIVO")); }},
        {"tipo do campo (Currency para Double e volta)", true,
         [&] { Executar(QStringLiteral("ALTER TABLE CLIENTES ALTER COLUMN LIMITE DOUBLE")); },
         [&] { Executar(QStringLiteral("ALTER TABLE CLIENTES ALTER COLUMN LIMITE CURRENCY")); }},
        {"obrigatório", true, [&] { Clientes()->Fields().Item(QStringLiteral("NOME"))->setRequired(false); },
         [&] { Clientes()->Fields().Item(QStringLiteral("NOME"))->setRequired(true); }},
    };
    // Each case makes one change and then its opposite. The table must return to the exact rows
    // and description captured before the loop.
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.descricao);
        // A table-type recordset of this database stays on its rows through the change.
        Motor::RecordsetPtr tabela = banco_->OpenRecordset(QStringLiteral("CLIENTES"), Motor::dbOpenTable);
        // Moves from ANA to BIA before the change. A later MoveNext that lands on CAIO then shows
        // the position was kept and not restarted.
        tabela->MoveNext();
        // ASSERT ends the whole test at the first change that throws, because later cases rely on
        // each earlier undo having run.
        ASSERT_NO_THROW(caso.mudanca());
        // Renames of the table or of an indexed field are not read after the change; that
        // recordset is only closed.
        if (caso.segue) {
            tabela->MoveNext();
            EXPECT_EQ(tabela->Valor(QStringLiteral("NOME")).toString(), QStringLiteral("CAIO"));
        }
        tabela->Close();
        // The undo and both comparisons run on a fresh handle, so they see the schema as stored in
        // the file.
        Reabrir();
        ASSERT_NO_THROW(caso.desfazer());
        EXPECT_EQ(Dados(), dados);
        // An equal description means the undo restored size, default, required flag and every
        // index, including IX_UF's descending key.
        EXPECT_EQ(Descrever(QStringLiteral("CLIENTES")), esquema);
    }
}

// Several changes made back to back must all apply together to rows inserted afterwards.
TEST_F(Alteracoes, MudancasValemParaAsProximasLinhas) {
    Clientes()->Fields().Item(QStringLiteral("UF"))->setDefaultValue(QStringLiteral("SP"));
    // The quotes are part of the default expression; the stored value comes out as sem fone, as
    // the expected row below shows.
    Clientes()->Fields().Item(QStringLiteral("FONE"))->setDefaultValue(QStringLiteral("\"sem fone\""));
    Executar(QStringLiteral("ALTER TABLE CLIENTES ALTER COLUMN NOME TEXT(60)"));
    Executar(QStringLiteral("ALTER TABLE CLIENTES ADD COLUMN ATIVO YESNO"));
    // Read back after two ALTER statements, showing that a default set through the object model
    // survives the table being altered by SQL.
    EXPECT_EQ(Clientes()->Fields().Item(QStringLiteral("UF"))->DefaultValue(), QStringLiteral("SP"));
    // Rows there were keep their values (the new Yes/No field holds No); new rows get the defaults,
    // and the counter goes on after the highest number it ever gave.
    const QString longo = QString(60, QLatin1Char('X'));
    // Sixty X's exactly fill the new TEXT(60). The row gets CODIGO 5, not 4, because 4 was handed
    // out and then deleted in SetUp.
    Executar(QStringLiteral("INSERT INTO CLIENTES (NOME) VALUES ('%1')").arg(longo));
    // Row 3 keeps RJ and 5553 and reads False in the new ATIVO. Row 5 gets SP and sem fone from
    // the defaults.
    EXPECT_EQ(Linhas(QStringLiteral(
                  "SELECT CODIGO, UF, FONE, ATIVO FROM CLIENTES WHERE CODIGO >= 3 ORDER BY CODIGO")),
              QStringLiteral("3|RJ|5553|False;5|SP|sem fone|False"));
    // Sixty-one characters are refused, so the size became exactly 60.
    EXPECT_EQ(
        Motor::Erro::TextoLongoDemais, NumeroDoErro([&] {
            Executar(
                QStringLiteral("INSERT INTO CLIENTES (NOME) VALUES ('%1')").arg(longo + QLatin1Char('Y')));
        }));
    // The unique index still holds after the rebuilds.
    EXPECT_EQ(Motor::Erro::ChaveDuplicada,
              NumeroDoErro([&] { Executar(QStringLiteral("INSERT INTO CLIENTES (NOME) VALUES ('ana')")); }));
    // The old rows' empty UF takes the default only by the statement that follows the change.
    Executar(QStringLiteral("UPDATE CLIENTES SET UF = 'SP' WHERE ISNULL(UF)"));
    // Only BIA's row had a null UF, and the new row 5 already holds SP, so exactly one row is
    // affected.
    EXPECT_EQ(banco_->RecordsAffected(), 1);
}

// Each case must raise its own number and leave both the rows and the description exactly as
// captured before the loop.
TEST_F(Alteracoes, MudancaQueFalhaDeixaATabelaComoEstava) {
    // The definition is taken once and reused by every case; the test never reopens, so it stays
    // usable.
    Motor::TableDefPtr clientes = Clientes();
    const struct {
        const char* descricao;
        long numero;
        std::function<void()> mudanca;
    } casos[] = {
        {"texto menor que os dados", Motor::Erro::TextoLongoDemais,
         [&] { Executar(QStringLiteral("ALTER TABLE CLIENTES ALTER COLUMN NOME TEXT(3)")); }},
        {"texto para número", Motor::Erro::TipoIncompativel,
         [&] { Executar(QStringLiteral("ALTER TABLE CLIENTES ALTER COLUMN UF LONG")); }},
        {"obrigatório com nulos", Motor::Erro::CampoObrigatorio,
         [&] { clientes->Fields().Item(QStringLiteral("UF"))->setRequired(true); }},
        {"campo obrigatório sem padrão numa tabela com linhas", Motor::Erro::CampoObrigatorio,
         [&] { Executar(QStringLiteral("ALTER TABLE CLIENTES ADD COLUMN CPF TEXT(11) NOT NULL")); }},
        {"índice único sobre valores repetidos", Motor::Erro::ChaveDuplicada,
         [&] { Executar(QStringLiteral("CREATE UNIQUE INDEX IX_LIMITE ON CLIENTES (LIMITE, FONE)")); }},
        {"campo de índice excluído", Motor::Erro::CampoParteDeIndice,
         [&] { Executar(QStringLiteral("ALTER TABLE CLIENTES DROP COLUMN LIMITE")); }},
        {"renomear para um campo que existe", Motor::Erro::CampoDefinidoMaisDeUmaVez,
         [&] { clientes->Fields().Item(QStringLiteral("FONE"))->setName(QStringLiteral("uf")); }},
        {"tipo e tamanho de campo existente", Motor::Erro::OperacaoInvalida,
         [&] { clientes->Fields().Item(QStringLiteral("FONE"))->setSize(20); }},
    };
    // Every row gets LIMITE 7 and FONE 'x', so a unique index on (LIMITE, FONE) meets duplicates.
    // CAIO has four letters and so exceeds TEXT(3), and BIA's UF is still null.
    Executar(QStringLiteral("UPDATE CLIENTES SET LIMITE = 7, FONE = 'x'"));
    const QString dados = Dados();
    const QString esquema = Descrever(QStringLiteral("CLIENTES"));
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.descricao);
        // A case that leaves the table changed would also fail every later comparison, because all
        // of them use the same captured text.
        EXPECT_EQ(NumeroDoErro(caso.mudanca), caso.numero);
        EXPECT_EQ(Dados(), dados);
        EXPECT_EQ(Descrever(QStringLiteral("CLIENTES")), esquema);
    }
}

TEST_F(Alteracoes, CamposEIndicesPeloModeloDeObjetosNumaTabelaExistente) {
    Motor::TableDefPtr clientes = Clientes();
    Motor::FieldPtr email = clientes->CreateField(QStringLiteral("EMAIL"), Motor::dbText, 80);
    // Appending adds the column to the existing table immediately, which is why the UPDATE below
    // can set it.
    clientes->Fields().Append(email);
    Motor::IndexPtr indice = clientes->CreateIndex(QStringLiteral("IX_EMAIL"));
    indice->setFields({QStringLiteral("EMAIL")});
    indice->setUnique(true);
    // IgnoreNulls lets rows 2 and 3, whose EMAIL stays null, coexist with row 1 under the unique
    // index.
    indice->setIgnoreNulls(true);
    clientes->Indexes().Append(indice);
    Executar(QStringLiteral("UPDATE CLIENTES SET EMAIL = 'a@x' WHERE CODIGO = 1"));
    // Nulls are left out of the unique index; a repeated address is not.
    EXPECT_EQ(Motor::Erro::ChaveDuplicada, NumeroDoErro([&] {
                  Executar(QStringLiteral("UPDATE CLIENTES SET EMAIL = 'a@x' WHERE CODIGO = 2"));
              }));
    // The field object appended stands for the column: its name renames it.
    email->setName(QStringLiteral("CORREIO"));
    // The column is read by its new name, and the index's field list follows the rename.
    EXPECT_EQ(Linhas(QStringLiteral("SELECT CORREIO FROM CLIENTES WHERE CODIGO = 1")), QStringLiteral("a@x"));
    EXPECT_EQ(clientes->Indexes().Item(QStringLiteral("IX_EMAIL"))->Fields(),
              QStringList{QStringLiteral("CORREIO")});
    // A zero-length text is refused once the field forbids it.
    clientes->Fields().Item(QStringLiteral("FONE"))->setAllowZeroLength(false);
    EXPECT_EQ(Motor::Erro::ComprimentoZero, NumeroDoErro([&] {
                  Executar(QStringLiteral("UPDATE CLIENTES SET FONE = '' WHERE CODIGO = 1"));
              }));
    // Lower-case names still find both objects. The index goes first because deleting a field that
    // is still part of an index raises CampoParteDeIndice.
    clientes->Indexes().Delete(QStringLiteral("ix_email"));
    clientes->Fields().Delete(QStringLiteral("correio"));
    EXPECT_EQ(clientes->Fields().Count(), 5);
    EXPECT_EQ(clientes->Indexes().Count(), 3);
    // Five fields and three indexes (PK, IX_NOME, IX_UF) remain, and the rows are unchanged
    // because the empty FONE was refused.
    EXPECT_EQ(Dados(), QStringLiteral("1|ANA|SP|10.5|5551;2|BIA|\\N|20|\\N;3|CAIO|RJ|\\N|5553"));
}

// Constraints, a counter and a type change are added one at a time by ALTER TABLE to a table
// created without them.
TEST_F(Alteracoes, RestricoesEColunasPorAlterTable) {
    Executar(QStringLiteral("CREATE TABLE T (A LONG, B TEXT(10))"));
    Executar(QStringLiteral("ALTER TABLE T ADD CONSTRAINT PK_T PRIMARY KEY (A)"));
    Executar(QStringLiteral("ALTER TABLE T ADD COLUMN C DOUBLE CONSTRAINT UQ_C UNIQUE"));
    // The counter is added while the table has no rows, so the insert that follows gets N = 1.
    Executar(QStringLiteral("ALTER TABLE T ADD COLUMN N COUNTER"));
    Executar(QStringLiteral("INSERT INTO T (A, B, C) VALUES (1, 'um', 1.5)"));
    // B becomes MEMO after it already holds 'um'. The value survives, and the description shows
    // type 12 with size 0.
    Executar(QStringLiteral("ALTER TABLE T ALTER COLUMN B MEMO"));
    EXPECT_EQ(Descrever(QStringLiteral("T")),
              QStringLiteral("TABELA T\n"
                             "  A tipo=4 tamanho=4 padrao= obrigatorio=false vazio=true contador=false\n"
                             "  B tipo=12 tamanho=0 padrao= obrigatorio=false vazio=true contador=false\n"
                             "  C tipo=7 tamanho=8 padrao= obrigatorio=false vazio=true contador=false\n"
                             "  N tipo=4 tamanho=4 padrao= obrigatorio=false vazio=true contador=true\n"
                             "  INDICE PK_T (A) primario=true unico=true ignora=false\n"
                             "  INDICE UQ_C (C) primario=false unico=true ignora=false"));
    EXPECT_EQ(Linhas(QStringLiteral("SELECT A, B, C, N FROM T")), QStringLiteral("1|um|1.5|1"));
    // UQ_C is dropped as a constraint and PK_T as an index; either form removes the entry, leaving
    // zero indexes.
    Executar(QStringLiteral("ALTER TABLE T DROP CONSTRAINT UQ_C"));
    Executar(QStringLiteral("DROP INDEX PK_T ON T"));
    Executar(QStringLiteral("ALTER TABLE T DROP COLUMN N"));
    EXPECT_EQ(banco_->TableDefs().Item(QStringLiteral("T"))->Indexes().Count(), 0);
    // SELECT * now gives the three remaining columns in the order they were added.
    EXPECT_EQ(Linhas(QStringLiteral("SELECT * FROM T")), QStringLiteral("1|um|1.5"));
}

}  // namespace
}  // namespace TesteEsquema
