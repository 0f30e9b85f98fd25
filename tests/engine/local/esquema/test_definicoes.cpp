// A schema built through the dialect's DDL and the same schema built through the object model
// (CreateTableDef, CreateField, CreateIndex, Append) read back alike: through TableDefs, through the
// fields of a recordset, and in SQLite's own schema (columns NOT NULL, unique indexes).

#include "tests/engine/local/esquema/apoio_esquema.h"

#include <QStringList>

#include <sqlite3.h>

namespace TesteEsquema {
namespace {

// Describes one field as the object-model path builds it. tamanho 0 lets CreateField choose the
// type's size, so NOME as text reads back as 255.
struct CampoOm {
    const char* nome;
    int tipo;
    long tamanho;
    bool contador;
    bool obrigatorio;
    // The default is stored as text with any quotes included; 'SP' is also how the DDL's DEFAULT
    // 'SP' reads back.
    const char* padrao;
};
struct IndiceOm {
    const char* nome;
    // Uses the same text Descrever prints: names joined by ';', with '-' before a descending key.
    const char* campos;
    bool primario;
    bool unico;
    bool ignoraNulos;
};
// One table built two ways: by the ddl statements in one file, and by campos and indices in
// another. esperado is the Descrever text both must produce.
struct Caso {
    const char* tabela;
    std::vector<const char*> ddl;
    std::vector<CampoOm> campos;
    std::vector<IndiceOm> indices;
    const char* esperado;
};

// PRODUTO covers every field type plus a descending two-key index with IGNORE NULL. MOVIMENTO
// covers synonyms, DEFAULT values and a two-field primary key. INTEGER reads as type 4 while SHORT
// reads as type 3. ID and NUM are given obrigatorio false, yet the expected text shows true for
// these counters in primary keys.
const Caso kCasos[] = {
    {"PRODUTO",
     {"CREATE TABLE PRODUTO (ID COUNTER CONSTRAINT PK PRIMARY KEY, CODIGO TEXT(20) NOT NULL, NOME TEXT, OBS "
      "MEMO, "
      "ATIVO YESNO, NIVEL BYTE, QTD INTEGER, ESTOQUE LONG, PESO SINGLE, FATOR DOUBLE, PRECO CURRENCY, "
      "CADASTRO "
      "DATETIME, FOTO LONGBINARY)",
      "CREATE UNIQUE INDEX IX_CODIGO ON PRODUTO (CODIGO)",
      "CREATE INDEX IX_NOME_PRECO ON PRODUTO (NOME ASC, PRECO DESC) WITH IGNORE NULL"},
     {{"ID", Motor::dbLong, 0, true, false, ""},
      {"CODIGO", Motor::dbText, 20, false, true, ""},
      {"NOME", Motor::dbText, 0, false, false, ""},
      {"OBS", Motor::dbMemo, 0, false, false, ""},
      {"ATIVO", Motor::dbBoolean, 0, false, false, ""},
      {"NIVEL", Motor::dbByte, 0, false, false, ""},
      {"QTD", Motor::dbLong, 0, false, false, ""},
      {"ESTOQUE", Motor::dbLong, 0, false, false, ""},
      {"PESO", Motor::dbSingle, 0, false, false, ""},
      {"FATOR", Motor::dbDouble, 0, false, false, ""},
      {"PRECO", Motor::dbCurrency, 0, false, false, ""},
      {"CADASTRO", Motor::dbDate, 0, false, false, ""},
      {"FOTO", Motor::dbLongBinary, 0, false, false, ""}},
     {{"PK", "ID", true, true, false},
      {"IX_CODIGO", "CODIGO", false, true, false},
      {"IX_NOME_PRECO", "NOME;-PRECO", false, false, true}},
     "TABELA PRODUTO\n"
     "  ID tipo=4 tamanho=4 padrao= obrigatorio=true vazio=true contador=true\n"
     "  CODIGO tipo=10 tamanho=20 padrao= obrigatorio=true vazio=true contador=false\n"
     "  NOME tipo=10 tamanho=255 padrao= obrigatorio=false vazio=true contador=false\n"
     "  OBS tipo=12 tamanho=0 padrao= obrigatorio=false vazio=true contador=false\n"
     "  ATIVO tipo=1 tamanho=1 padrao= obrigatorio=false vazio=true contador=false\n"
     "  NIVEL tipo=2 tamanho=1 padrao= obrigatorio=false vazio=true contador=false\n"
     "  QTD tipo=4 tamanho=4 padrao= obrigatorio=false vazio=true contador=false\n"
     "  ESTOQUE tipo=4 tamanho=4 padrao= obrigatorio=false vazio=true contador=false\n"
     "  PESO tipo=6 tamanho=4 padrao= obrigatorio=false vazio=true contador=false\n"
     "  FATOR tipo=7 tamanho=8 padrao= obrigatorio=false vazio=true contador=false\n"
     "  PRECO tipo=5 tamanho=8 padrao= obrigatorio=false vazio=true contador=false\n"
     "  CADASTRO tipo=8 tamanho=8 padrao= obrigatorio=false vazio=true contador=false\n"
     "  FOTO tipo=11 tamanho=0 padrao= obrigatorio=false vazio=true contador=false\n"
     "  INDICE PK (ID) primario=true unico=true ignora=false\n"
     "  INDICE IX_CODIGO (CODIGO) primario=false unico=true ignora=false\n"
     "  INDICE IX_NOME_PRECO (NOME;-PRECO) primario=false unico=false ignora=true"},
    {"MOVIMENTO",
     {"CREATE TABLE MOVIMENTO (NUM AUTOINCREMENT, LOJA SHORT NOT NULL, DATA DATE, PAGO BIT DEFAULT True, "
      "UF TEXT(2) DEFAULT 'SP', VALOR CURRENCY DEFAULT 0, CONSTRAINT PK_MOV PRIMARY KEY (LOJA, NUM))"},
     {{"NUM", Motor::dbLong, 0, true, false, ""},
      {"LOJA", Motor::dbInteger, 0, false, true, ""},
      {"DATA", Motor::dbDate, 0, false, false, ""},
      {"PAGO", Motor::dbBoolean, 0, false, false, "True"},
      {"UF", Motor::dbText, 2, false, false, "'SP'"},
      {"VALOR", Motor::dbCurrency, 0, false, false, "0"}},
     {{"PK_MOV", "LOJA;NUM", true, true, false}},
     "TABELA MOVIMENTO\n"
     "  NUM tipo=4 tamanho=4 padrao= obrigatorio=true vazio=true contador=true\n"
     "  LOJA tipo=3 tamanho=2 padrao= obrigatorio=true vazio=true contador=false\n"
     "  DATA tipo=8 tamanho=8 padrao= obrigatorio=false vazio=true contador=false\n"
     "  PAGO tipo=1 tamanho=1 padrao=True obrigatorio=false vazio=true contador=false\n"
     "  UF tipo=10 tamanho=2 padrao='SP' obrigatorio=false vazio=true contador=false\n"
     "  VALOR tipo=5 tamanho=8 padrao=0 obrigatorio=false vazio=true contador=false\n"
     "  INDICE PK_MOV (LOJA;NUM) primario=true unico=true ignora=false"},
};

// Builds the definition detached from the database and fills in its fields and indexes. It checks
// that the name is not yet in TableDefs, then appends the whole table.
void CriarPeloModelo(Motor::Database& banco, const Caso& caso) {
    Motor::TableDefPtr tabela = banco.CreateTableDef();
    tabela->setName(QString::fromLatin1(caso.tabela));
    for (const CampoOm& c : caso.campos) {
        Motor::FieldPtr campo = tabela->CreateField(QString::fromLatin1(c.nome), c.tipo, c.tamanho);
        // The counter bit is OR-ed into the field's current attributes, which keeps any other bits
        // set.
        if (c.contador) campo->setAttributes(campo->Attributes() | Motor::dbAutoIncrField);
        campo->setRequired(c.obrigatorio);
        // AllowZeroLength is set on every field to match the vazio=true that the DDL path shows in
        // the expected text.
        campo->setAllowZeroLength(true);
        campo->setDefaultValue(QString::fromLatin1(c.padrao));
        tabela->Fields().Append(campo);
    }
    for (const IndiceOm& i : caso.indices) {
        Motor::IndexPtr indice = tabela->CreateIndex(QString::fromLatin1(i.nome));
        // The ';'-joined text goes in as a single list item, in the same form Descrever prints
        // back.
        indice->setFields({QString::fromLatin1(i.campos)});
        indice->setPrimary(i.primario);
        indice->setUnique(i.unico);
        indice->setIgnoreNulls(i.ignoraNulos);
        tabela->Indexes().Append(indice);
    }
    // Before Append the table is unknown to the database, so looking it up raises
    // ItemNaoEncontrado.
    EXPECT_EQ(Motor::Erro::ItemNaoEncontrado, NumeroDoErro([&] { banco.TableDefs().Item(tabela->Name()); }));
    banco.TableDefs().Append(tabela);
    // The definition now stands for the table in the database.
    EXPECT_EQ(tabela->Fields().Count(), static_cast<int>(caso.campos.size()));
}

// SQLite's own view of the table: columns with their NOT NULL flag, and how many unique and plain
// indexes it has.
QString NoSqlite(const QString& arquivo, const QString& tabela) {
    // Opens the file read-only through the SQLite library, next to the engine's own handle. If the
    // file cannot be opened, the result is an empty string.
    sqlite3* conexao = nullptr;
    if (sqlite3_open_v2(arquivo.toUtf8().constData(), &conexao, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return {};
    QStringList partes;
    // Runs one statement and passes each row to linha. If preparing fails, instrucao stays null,
    // the loop never runs, and finalize on null does nothing.
    auto ler = [&](const QString& sql, auto&& linha) {
        sqlite3_stmt* instrucao = nullptr;
        sqlite3_prepare_v2(conexao, sql.toUtf8().constData(), -1, &instrucao, nullptr);
        while (instrucao && sqlite3_step(instrucao) == SQLITE_ROW) linha(instrucao);
        sqlite3_finalize(instrucao);
    };
    // Each column becomes name: followed by N if it is NOT NULL and K if it is in SQLite's primary
    // key, e.g. ID:K and CODIGO:N.
    ler(QStringLiteral("SELECT name, \"notnull\", pk FROM pragma_table_info('%1')").arg(tabela),
        [&](sqlite3_stmt* s) {
            partes << QStringLiteral("%1:%2%3")
                          .arg(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))))
                          .arg(sqlite3_column_int(s, 1) ? QStringLiteral("N") : QString())
                          .arg(sqlite3_column_int(s, 2) ? QStringLiteral("K") : QString());
        });
    int unicos = 0;
    int simples = 0;
    // origin 'c' keeps only indexes made by CREATE INDEX, leaving out those SQLite makes for
    // UNIQUE or PRIMARY KEY constraints. The ternary picks which counter each row increments.
    ler(QStringLiteral("SELECT \"unique\" FROM pragma_index_list('%1') WHERE origin = 'c'").arg(tabela),
        [&](sqlite3_stmt* s) { ++(sqlite3_column_int(s, 0) ? unicos : simples); });
    partes << QStringLiteral("unicos=%1 simples=%2").arg(unicos).arg(simples);
    sqlite3_close(conexao);
    return partes.join(QLatin1Char(' '));
}

// Both files are built in the same loop, then closed and reopened, so every comparison reads what
// was stored rather than what the building handles remember.
TEST(Definicoes, DdlEModeloDeObjetosDaoAMesmaDefinicao) {
    QTemporaryDir pasta;
    const QString arquivoDdl = pasta.filePath(QStringLiteral("ddl.mdb"));
    const QString arquivoModelo = pasta.filePath(QStringLiteral("modelo.mdb"));
    Motor::DatabasePtr ddl = Motor::Engine().CreateDatabase(arquivoDdl);
    Motor::DatabasePtr modelo = Motor::Engine().CreateDatabase(arquivoModelo);
    for (const Caso& caso : kCasos) {
        for (const char* sql : caso.ddl) ddl->Execute(QString::fromLatin1(sql), Motor::dbFailOnError);
        CriarPeloModelo(*modelo, caso);
    }
    ddl->Close();
    modelo->Close();
    ddl = Motor::Engine().OpenDatabase(arquivoDdl);
    modelo = Motor::Engine().OpenDatabase(arquivoModelo);

    for (const Caso& caso : kCasos) {
        const QString tabela = QString::fromLatin1(caso.tabela);
        SCOPED_TRACE(caso.tabela);
        EXPECT_EQ(Descrever(*ddl, tabela), QString::fromLatin1(caso.esperado));
        EXPECT_EQ(Descrever(*modelo, tabela), QString::fromLatin1(caso.esperado));
        // The SQLite views of the two files must match each other; the exact text is fixed only
        // for PRODUTO further below.
        EXPECT_EQ(NoSqlite(arquivoModelo, tabela), NoSqlite(arquivoDdl, tabela));
        // A recordset's fields carry the same types and sizes as the definition's.
        for (Motor::Database* banco : {ddl.get(), modelo.get()}) {
            Motor::RecordsetPtr registros = banco->OpenRecordset(tabela, Motor::dbOpenTable);
            const Motor::TableDefPtr tabelaDefinida = banco->TableDefs().Item(tabela);
            Motor::Colecao<Motor::Field>& definicao = tabelaDefinida->Fields();
            ASSERT_EQ(registros->Fields().Count(), definicao.Count());
            for (int i = 0; i < definicao.Count(); ++i) {
                EXPECT_EQ(registros->Campo(i)->Name(), definicao.Item(i)->Name());
                EXPECT_EQ(registros->Campo(i)->Type(), definicao.Item(i)->Type());
                EXPECT_EQ(registros->Campo(i)->Size(), definicao.Item(i)->Size());
            }
            registros->Close();
        }
    }
    // ID shows K but no N even though the engine reports it as required, and CODIGO shows N.
    // SQLite lists two unique and one plain index of CREATE INDEX origin.
    EXPECT_EQ(
        NoSqlite(arquivoDdl, QStringLiteral("PRODUTO")),
        QStringLiteral("ID:K CODIGO:N NOME: OBS: ATIVO: NIVEL: QTD: ESTOQUE: PESO: FATOR: PRECO: CADASTRO: "
                       "FOTO: unicos=2 simples=1"));

    // The definitions work alike: the counter numbers, the defaults fill, the unique index and the
    // required field refuse.
    for (Motor::Database* banco : {ddl.get(), modelo.get()}) {
        // These two inserts take counter values 1 and 2.
        banco->Execute(QStringLiteral("INSERT INTO PRODUTO (CODIGO, NOME) VALUES ('A1', 'ARROZ')"),
                       Motor::dbFailOnError);
        banco->Execute(QStringLiteral("INSERT INTO PRODUTO (CODIGO, NOME) VALUES ('A2', 'FEIJAO')"),
                       Motor::dbFailOnError);
        // 'a1' clashes with the existing 'A1', so the unique index compares text without regard to
        // case.
        EXPECT_EQ(Motor::Erro::ChaveDuplicada, NumeroDoErro([&] {
                      banco->Execute(QStringLiteral("INSERT INTO PRODUTO (CODIGO) VALUES ('a1')"),
                                     Motor::dbFailOnError);
                  }));
        // Leaving out CODIGO, which is NOT NULL in one file and required in the other, is refused
        // in both.
        EXPECT_EQ(Motor::Erro::CampoObrigatorio, NumeroDoErro([&] {
                      banco->Execute(QStringLiteral("INSERT INTO PRODUTO (NOME) VALUES ('X')"),
                                     Motor::dbFailOnError);
                  }));
        // Only LOJA is given, so NUM becomes 1 and PAGO, UF and VALOR take True, SP and 0 from
        // their defaults. PRODUTO's ATIVO, never set, reads False.
        banco->Execute(QStringLiteral("INSERT INTO MOVIMENTO (LOJA) VALUES (3)"), Motor::dbFailOnError);
        EXPECT_EQ(Linhas(*banco, QStringLiteral("SELECT ID, CODIGO, ATIVO FROM PRODUTO ORDER BY ID")),
                  QStringLiteral("1|A1|False;2|A2|False"));
        EXPECT_EQ(Linhas(*banco, QStringLiteral("SELECT NUM, LOJA, PAGO, UF, VALOR FROM MOVIMENTO")),
                  QStringLiteral("1|3|True|SP|0"));
    }
    ddl->Close();
    modelo->Close();
}

// Collections are looked up by position or by name in any case. Out-of-range or unknown lookups
// raise ItemNaoEncontrado.
TEST(Definicoes, ColecoesPorPosicaoENomeEmQualquerCaixa) {
    QTemporaryDir pasta;
    Motor::DatabasePtr banco = Motor::Engine().CreateDatabase(pasta.filePath(QStringLiteral("b.mdb")));
    banco->Execute(QStringLiteral("CREATE TABLE zeta (A LONG)"), Motor::dbFailOnError);
    banco->Execute(QStringLiteral("CREATE TABLE Alfa (B TEXT(5), C LONG)"), Motor::dbFailOnError);
    banco->Execute(QStringLiteral("CREATE INDEX PrimaryKey ON Alfa (C) WITH PRIMARY"), Motor::dbFailOnError);
    // Index names belong to their table: another table may use the same one.
    banco->Execute(QStringLiteral("CREATE INDEX PrimaryKey ON zeta (A) WITH PRIMARY"), Motor::dbFailOnError);
    Motor::Colecao<Motor::TableDef>& tabelas = banco->TableDefs();
    ASSERT_EQ(tabelas.Count(), 2);  // the engine's catalog tables are not there
    // Alfa comes before zeta even though it was created after it, so positions do not follow
    // creation order.
    EXPECT_EQ(tabelas.Item(0)->Name(), QStringLiteral("Alfa"));
    EXPECT_EQ(tabelas.Item(1)->Name(), QStringLiteral("zeta"));
    EXPECT_EQ(tabelas.Item(QStringLiteral("ZETA"))->Name(), QStringLiteral("zeta"));
    EXPECT_TRUE(tabelas.Item(QStringLiteral("alfa"))->Connect().isEmpty());
    EXPECT_EQ(tabelas.Item(QStringLiteral("alfa"))->Fields().Item(1)->Name(), QStringLiteral("C"));
    EXPECT_EQ(tabelas.Item(QStringLiteral("alfa"))->Fields().Item(QStringLiteral("b"))->Size(), 5);
    EXPECT_TRUE(
        tabelas.Item(QStringLiteral("ZETA"))->Indexes().Item(QStringLiteral("primarykey"))->Primary());
    // Position 2 is past both the two tables and Alfa's two fields (B, C), -1 is below zero, and
    // the named cases use names the collections lack; all raise the same error.
    for (auto acao : std::initializer_list<std::function<void()>>{
             [&] { tabelas.Item(2); }, [&] { tabelas.Item(-1); },
             [&] { tabelas.Item(QStringLiteral("beta")); }, [&] { tabelas.Item(0)->Fields().Item(2); },
             [&] { tabelas.Item(0)->Indexes().Item(QStringLiteral("X")); },
             [&] { tabelas.Item(0)->Fields().Item(QStringLiteral("Z")); }})
        EXPECT_EQ(NumeroDoErro(acao), Motor::Erro::ItemNaoEncontrado);
    tabelas.Refresh();
    // Refresh rereads the list and finds the same two tables.
    EXPECT_EQ(tabelas.Count(), 2);
    // A collection of a definition kept in a variable, as code written for the original engine
    // does, stays usable: the collection keeps the definition it handed out.
    Motor::Colecao<Motor::Index>& indices = banco->TableDefs().Item(QStringLiteral("alfa"))->Indexes();
    banco->Execute(QStringLiteral("CREATE INDEX IX_B ON Alfa (B)"), Motor::dbFailOnError);
    // An index created by a statement after the collection was taken shows up in it: Count goes
    // from 1 to 2, with the new index at position 1.
    EXPECT_EQ(indices.Count(), 2);
    EXPECT_EQ(indices.Item(1)->Name(), QStringLiteral("IX_B"));
    // Looking the table up again, in any case, returns the very same definition object.
    EXPECT_EQ(banco->TableDefs().Item(QStringLiteral("ALFA")).get(), tabelas.Item(0).get());
    // A table made by a statement is there at once; a deleted one is gone.
    tabelas.Delete(QStringLiteral("ZETA"));
    // Deleting by name removes the table from the file as well, so a statement naming it then
    // raises ObjetoNaoEncontrado.
    EXPECT_EQ(tabelas.Count(), 1);
    EXPECT_EQ(Motor::Erro::ObjetoNaoEncontrado,
              NumeroDoErro([&] { banco->OpenRecordset(QStringLiteral("SELECT * FROM zeta")); }));
    banco->Close();
    // A closed database's collections and definitions raise instead of crashing.
    EXPECT_EQ(NumeroDoErro([&] { tabelas.Count(); }), Motor::Erro::ObjetoInvalido);
    // Asking a closed database for its TableDefs raises ObjetoInvalido as well.
    EXPECT_EQ(NumeroDoErro([&] { banco->TableDefs(); }), Motor::Erro::ObjetoInvalido);
}

}  // namespace
}  // namespace TesteEsquema
