// Recordsets: moving, counting, fields, Seek on table-type recordsets, and editing.

#include "apoio.h"

#include "engine/local/banco_local.h"

namespace TesteMotor {
namespace {

// Every test starts from TABELA_FLUXO with a counter key PK, a unique index on CODIGO_FLUXO and a
// two-column index on DESCRICAO and VALOR, holding five rows whose CODIGO the tests take to be 1
// to 5.
class Registros : public BancoTemporario {
protected:
    void SetUp() override {
        BancoTemporario::SetUp();
        Executar(QStringLiteral(
            "CREATE TABLE TABELA_FLUXO (CODIGO COUNTER, CODIGO_FLUXO LONG, DESCRICAO TEXT(10), "
            "VALOR CURRENCY, DATA_INCLUSAO DATETIME, PAGO YESNO, "
            "CONSTRAINT PK PRIMARY KEY (CODIGO))"));
        Executar(QStringLiteral("CREATE UNIQUE INDEX IX_FLUXO ON TABELA_FLUXO (CODIGO_FLUXO)"));
        Executar(QStringLiteral("CREATE INDEX IX_DESC ON TABELA_FLUXO (DESCRICAO, VALOR)"));
        // For i = 3 the row gets CODIGO_FLUXO -300, DESCRICAO 'impar' and VALOR 4.5; even i give
        // 'par', so rows 2 and 4 are 'par' with 3 and 6.
        for (int i = 1; i <= 5; ++i)
            Executar(QStringLiteral(
                         "INSERT INTO TABELA_FLUXO (CODIGO_FLUXO, DESCRICAO, VALOR) VALUES (%1, '%2', %3)")
                         .arg(-i * 100)
                         .arg(i % 2 ? QStringLiteral("impar") : QStringLiteral("par"))
                         .arg(i * 1.5));
    }
};

TEST_F(Registros, MovimentoEContagemComoNoOriginal) {
    auto registros = banco_->OpenRecordset(QStringLiteral("SELECT * FROM TABELA_FLUXO ORDER BY CODIGO"),
                                           Motor::dbOpenSnapshot);
    EXPECT_EQ(registros->Type(), Motor::dbOpenSnapshot);
    EXPECT_FALSE(registros->Eof());
    EXPECT_FALSE(registros->Bof());
    // Visited so far, until the last has been reached.
    EXPECT_EQ(registros->RecordCount(), 1);
    registros->MoveNext();
    registros->MoveNext();
    // After two MoveNext calls three rows have been visited; the count grows only as the cursor
    // reaches new rows.
    EXPECT_EQ(registros->RecordCount(), 3);
    registros->MoveFirst();
    // Going back to the first row does not lower the count already reached.
    EXPECT_EQ(registros->RecordCount(), 3);
    registros->MoveLast();
    // MoveLast reaches the end, so the count is now the full five.
    EXPECT_EQ(registros->RecordCount(), 5);
    EXPECT_EQ(registros->Valor(QStringLiteral("codigo")).toInt(), 5);
    registros->MovePrevious();
    EXPECT_EQ(registros->Campo(0)->Value().toInt(), 4);
    registros->MoveLast();
    // A MoveNext from the last row sets Eof; a second one raises SemRegistroAtual, as does reading
    // a value there.
    registros->MoveNext();
    EXPECT_TRUE(registros->Eof());
    EXPECT_EQ(NumeroDoErro([&] { registros->MoveNext(); }), Motor::Erro::SemRegistroAtual);
    EXPECT_EQ(NumeroDoErro([&] { registros->Valor(QStringLiteral("CODIGO")); }),
              Motor::Erro::SemRegistroAtual);
    EXPECT_EQ(NumeroDoErro([&] { registros->Campo(QStringLiteral("NAOEXISTE")); }),
              Motor::Erro::ItemNaoEncontrado);
    // The table has six columns, numbered 0 to 5, so index 6 is not found.
    EXPECT_EQ(NumeroDoErro([&] { registros->Campo(6); }), Motor::Erro::ItemNaoEncontrado);
    // A snapshot is read-only, so even starting an edit fails.
    EXPECT_EQ(NumeroDoErro([&] { registros->Edit(); }), Motor::Erro::SomenteLeitura);

    // With no rows, Eof and Bof are both true at once and there is no row to move to.
    auto vazio = banco_->OpenRecordset(QStringLiteral("SELECT * FROM TABELA_FLUXO WHERE 1 = 0"),
                                       Motor::dbOpenSnapshot);
    EXPECT_TRUE(vazio->Eof());
    EXPECT_TRUE(vazio->Bof());
    EXPECT_EQ(vazio->RecordCount(), 0);
    EXPECT_EQ(NumeroDoErro([&] { vazio->MoveFirst(); }), Motor::Erro::SemRegistroAtual);
}

TEST_F(Registros, CamposTemTipoTamanhoEValor) {
    auto registros = banco_->OpenRecordset(
        QStringLiteral("SELECT *, VALOR * 2 AS DOBRO FROM TABELA_FLUXO WHERE CODIGO = 2"));
    // For each field: its name (looked up without regard to capitals), its type, its size and its
    // value as text. DOBRO is 2 × 3 = 6 and comes back as a double. The unset date reads as "\N"
    // and the unset YESNO as False.
    const struct {
        const char* nome;
        int tipo;
        long tamanho;
        const char* valor;
    } casos[] = {
        {"CODIGO", Motor::dbLong, 4, "2"},          {"CODIGO_FLUXO", Motor::dbLong, 4, "-200"},
        {"descricao", Motor::dbText, 10, "par"},    {"VALOR", Motor::dbCurrency, 8, "3"},
        {"DATA_INCLUSAO", Motor::dbDate, 8, "\\N"}, {"PAGO", Motor::dbBoolean, 1, "False"},
        {"DOBRO", Motor::dbDouble, 8, "6"},
    };
    // Seven fields: the table's six columns plus the computed DOBRO.
    ASSERT_EQ(registros->Fields().Count(), 7);
    for (const auto& caso : casos) {
        Motor::FieldPtr campo = registros->Campo(QString::fromUtf8(caso.nome));
        EXPECT_EQ(campo->Type(), caso.tipo) << caso.nome;
        EXPECT_EQ(campo->Size(), caso.tamanho) << caso.nome;
        EXPECT_EQ(Texto(campo->Value()).toStdString(), caso.valor) << caso.nome;
    }
    // The COUNTER column's value comes back as an Int variant.
    EXPECT_EQ(registros->Campo(QStringLiteral("CODIGO"))->Value().typeId(), QMetaType::Int);
}

// CODIGO and CODIGO_FLUXO exist in both tables. Such fields are reached by table name, not by the
// aliases F and M, with capitals ignored. The bare name is not found, while DESCRICAO, which only
// one table has, still is.
TEST_F(Registros, CamposDeMesmoNomeNumaJuncaoLevamATabela) {
    Executar(QStringLiteral("CREATE TABLE TABELA_MOV (CODIGO LONG, CODIGO_FLUXO LONG)"));
    Executar(QStringLiteral("INSERT INTO TABELA_MOV VALUES (77, -100)"));
    auto registros =
        banco_->OpenRecordset(QStringLiteral("SELECT * FROM TABELA_FLUXO F INNER JOIN TABELA_MOV M "
                                             "ON F.CODIGO_FLUXO = M.CODIGO_FLUXO"));
    EXPECT_EQ(registros->Valor(QStringLiteral("TABELA_FLUXO.CODIGO")).toInt(), 1);
    EXPECT_EQ(registros->Valor(QStringLiteral("tabela_mov.codigo")).toInt(), 77);
    EXPECT_EQ(registros->Valor(QStringLiteral("DESCRICAO")).toString(), QStringLiteral("impar"));
    EXPECT_EQ(NumeroDoErro([&] { registros->Campo(QStringLiteral("CODIGO")); }),
              Motor::Erro::ItemNaoEncontrado);
}

TEST_F(Registros, SeekEmTabelaPeloIndice) {
    // A bare table name opens a table-type recordset, on which Seek is allowed.
    auto tabela = banco_->OpenRecordset(QStringLiteral("TABELA_FLUXO"));
    EXPECT_EQ(tabela->Type(), Motor::dbOpenTable);
    EXPECT_EQ(tabela->RecordCount(), 5);
    // Seek needs an index to be chosen first.
    EXPECT_EQ(NumeroDoErro([&] { tabela->Seek(QStringLiteral("="), {1}); }), Motor::Erro::SemIndiceAtual);
    EXPECT_EQ(NumeroDoErro([&] { tabela->setIndex(QStringLiteral("NAOEXISTE")); }),
              Motor::Erro::IndiceInvalido);
    tabela->setIndex(QStringLiteral("ix_fluxo"));
    // The key is given as text, yet it matches the LONG value -300 in row 3.
    tabela->Seek(QStringLiteral("="), {QStringLiteral("-300")});
    ASSERT_FALSE(tabela->NoMatch());
    EXPECT_EQ(tabela->Valor(QStringLiteral("CODIGO")).toInt(), 3);
    tabela->Seek(QStringLiteral("="), {7});
    EXPECT_TRUE(tabela->NoMatch());
    tabela->setIndex(QStringLiteral("IX_DESC"));
    // "IMPAR" matches 'impar', so text keys compare without regard to capitals; with 4.5 this is
    // row 3.
    tabela->Seek(QStringLiteral("="), {QStringLiteral("IMPAR"), 4.5});
    ASSERT_FALSE(tabela->NoMatch());
    EXPECT_EQ(tabela->Valor(QStringLiteral("CODIGO")).toInt(), 3);
    // The 'impar' rows hold 1.5, 4.5 and 7.5; the first key at or above ('impar', 5) is 7.5, in
    // row 5.
    tabela->Seek(QStringLiteral(">="), {QStringLiteral("impar"), 5});
    ASSERT_FALSE(tabela->NoMatch());
    EXPECT_EQ(tabela->Valor(QStringLiteral("CODIGO")).toInt(), 5);
    // Only the first column of the index is given, so Seek lands on the first 'par' row in index
    // order (row 2, value 3). MoveNext then follows the index to row 4.
    tabela->Seek(QStringLiteral("="), {QStringLiteral("par")});
    EXPECT_EQ(tabela->Valor(QStringLiteral("CODIGO")).toInt(), 2);
    tabela->MoveNext();
    EXPECT_EQ(tabela->Valor(QStringLiteral("CODIGO")).toInt(), 4);
    tabela->setIndex(QStringLiteral("PK"));
    // A Null key matches nothing in the primary key.
    tabela->Seek(QStringLiteral("="), {QVariant()});
    EXPECT_TRUE(tabela->NoMatch());
    // A statement or a dynaset has no index.
    auto dynaset = banco_->OpenRecordset(QStringLiteral("TABELA_FLUXO"), Motor::dbOpenDynaset);
    // Only table-type recordsets take an index, and a SELECT statement cannot be opened as one.
    EXPECT_EQ(NumeroDoErro([&] { dynaset->setIndex(QStringLiteral("PK")); }), Motor::Erro::OperacaoInvalida);
    EXPECT_EQ(NumeroDoErro([&] {
                  banco_->OpenRecordset(QStringLiteral("SELECT * FROM TABELA_FLUXO"), Motor::dbOpenTable);
              }),
              Motor::Erro::OperacaoInvalida);
}

TEST_F(Registros, EdicaoPorTabelaEDynaset) {
    // The same edit, add and delete steps run once on a table recordset and once on a dynaset.
    for (int tipo : {Motor::dbOpenTable, Motor::dbOpenDynaset}) {
        auto registros = tipo == Motor::dbOpenTable
                             ? banco_->OpenRecordset(QStringLiteral("TABELA_FLUXO"))
                             : banco_->OpenRecordset(QStringLiteral(
                                   "SELECT CODIGO, DESCRICAO, VALOR, VALOR * 2 AS DOBRO "
                                   "FROM TABELA_FLUXO WHERE CODIGO_FLUXO < 0 ORDER BY CODIGO"));
        ASSERT_TRUE(registros->Updatable()) << tipo;
        // Update and setValue both require a prior Edit or AddNew.
        EXPECT_EQ(NumeroDoErro([&] { registros->Update(); }), Motor::Erro::UpdateSemEdit);
        EXPECT_EQ(NumeroDoErro([&] { registros->Campo(QStringLiteral("VALOR"))->setValue(1); }),
                  Motor::Erro::UpdateSemEdit);
        registros->Edit();
        // In the CURRENCY column 9.99999 reads back as 10, both from the recordset and from the
        // file.
        registros->Campo(QStringLiteral("VALOR"))->setValue(9.99999);
        EXPECT_EQ(NumeroDoErro([&] {
                      // Eleven characters exceed TEXT(10). The rejected value leaves the edit
                      // open, so the Update below still saves VALOR.
                      registros->Campo(QStringLiteral("DESCRICAO"))->setValue(QString(11, QLatin1Char('x')));
                  }),
                  Motor::Erro::TextoLongoDemais);
        if (tipo == Motor::dbOpenDynaset) {
            // DOBRO is computed, so the dynaset refuses to set it.
            EXPECT_EQ(NumeroDoErro([&] { registros->Campo(QStringLiteral("DOBRO"))->setValue(1); }),
                      Motor::Erro::CampoNaoAtualizavel);
        }
        registros->Update();
        EXPECT_EQ(registros->Valor(QStringLiteral("VALOR")).toDouble(), 10.0);
        EXPECT_EQ(Consultar(QStringLiteral("SELECT VALOR FROM TABELA_FLUXO WHERE CODIGO = 1")),
                  QStringLiteral("10"));

        // CODIGO is left to the counter; the new key is then found as the column's maximum.
        registros->AddNew();
        registros->Campo(QStringLiteral("DESCRICAO"))->setValue(QStringLiteral("novo"));
        registros->Update();
        const QString ultimo = Consultar(QStringLiteral("SELECT MAX(CODIGO) AS M FROM TABELA_FLUXO"));
        EXPECT_EQ(Consultar(QStringLiteral("SELECT DESCRICAO FROM TABELA_FLUXO WHERE CODIGO = ") + ultimo),
                  QStringLiteral("novo"));

        registros->MoveLast();
        EXPECT_EQ(registros->Valor(QStringLiteral("DESCRICAO")).toString(), QStringLiteral("novo"));
        EXPECT_EQ(Texto(registros->Valor(QStringLiteral("CODIGO"))), ultimo);
        // After Delete the cursor stays on the deleted row, and reading it raises RegistroExcluido
        // until the cursor moves.
        registros->Delete();
        EXPECT_EQ(NumeroDoErro([&] { registros->Valor(QStringLiteral("CODIGO")); }),
                  Motor::Erro::RegistroExcluido);
        EXPECT_EQ(
            Consultar(QStringLiteral("SELECT COUNT(*) AS N FROM TABELA_FLUXO WHERE CODIGO = ") + ultimo),
            QStringLiteral("0"));
        registros->Close();
        // Row 1 is put back to 1.5, so the dynaset pass starts from the same value as the table
        // pass.
        Executar(QStringLiteral("UPDATE TABELA_FLUXO SET VALOR = 1.5 WHERE CODIGO = 1"));
    }
    // A grouped statement is not updatable.
    auto agrupado = banco_->OpenRecordset(
        QStringLiteral("SELECT DESCRICAO, COUNT(*) AS N FROM TABELA_FLUXO GROUP BY DESCRICAO"));
    // With GROUP BY the rows map to no single table row, so the recordset is not updatable.
    EXPECT_FALSE(agrupado->Updatable());
    EXPECT_EQ(NumeroDoErro([&] { agrupado->AddNew(); }), Motor::Erro::SomenteLeitura);
}

TEST_F(Registros, ConsultaSalvaNoCatalogoAbrePeloNome) {
    // The saved query is written through the local database's catalog. The test stops here if the
    // database is not a BancoLocal.
    auto local = std::dynamic_pointer_cast<Motor::Local::BancoLocal>(banco_);
    ASSERT_TRUE(local);
    local->CatalogoDoBanco().GravarConsulta(
        {QStringLiteral("Impares"),
         QStringLiteral("SELECT CODIGO FROM TABELA_FLUXO WHERE DESCRICAO = 'impar' ORDER BY CODIGO"),
         {},
         60,
         true});
    // The schema is invalidated after the catalog write and before the query is opened by name.
    local->InvalidarEsquema();
    auto registros = banco_->OpenRecordset(QStringLiteral("impares"), Motor::dbOpenSnapshot);
    EXPECT_EQ(Linhas(*registros), QStringLiteral("1;3;5"));
    // The lookup ignores capitals, and Name gives back the name as it was passed.
    EXPECT_EQ(registros->Name(), QStringLiteral("impares"));
    // And as a table of another statement.
    EXPECT_EQ(Consultar(QStringLiteral("SELECT COUNT(*) AS N FROM Impares")), QStringLiteral("3"));
    // An unknown name is neither a table nor a saved query.
    EXPECT_EQ(NumeroDoErro([&] { banco_->OpenRecordset(QStringLiteral("NAOEXISTE")); }),
              Motor::Erro::ObjetoNaoEncontrado);
}

// The rows of one recordset are bounded by the engine's memory option: a cross join far past it
// ends with error 7 while it is read, and the database goes on serving other statements.
TEST_F(Registros, ResultadoAlemDaMemoriaTerminaComErro7) {
    // Sets the engine's recordset memory option for the rest of the test. The destructor puts back
    // the earlier value, so later tests see the default even when an expectation here fails.
    class Limite {
    public:
        explicit Limite(long megabytes) : antes_(Motor::Engine().Option(Motor::dbMemoriaMaximaRecordset)) {
            Motor::Engine().SetOption(Motor::dbMemoriaMaximaRecordset, megabytes);
        }
        ~Limite() { Motor::Engine().SetOption(Motor::dbMemoriaMaximaRecordset, antes_); }

    private:
        long antes_;
    };
    // The test assumes it starts from the default limit.
    EXPECT_EQ(Motor::Engine().Option(Motor::dbMemoriaMaximaRecordset),
              Motor::kMemoriaMaximaRecordsetPadraoMB);
    Executar(QStringLiteral("CREATE TABLE NUMEROS (N LONG, TEXTO TEXT(50))"));
    // The thousand inserts run inside one transaction and are committed once.
    banco_->BeginTrans();
    for (int i = 0; i < 1000; ++i)
        Executar(
            QStringLiteral("INSERT INTO NUMEROS (N, TEXTO) VALUES (%1, 'linha de texto número %1')").arg(i));
    banco_->CommitTrans();
    // From here on, one recordset may hold at most 2 MB.
    const Limite limite(2);
    // 1000 x 1000 x 1000 rows: far more than 2 MB (and than the machine) if it were read whole.
    const QString cruzada =
        QStringLiteral("SELECT A.N, B.TEXTO, C.TEXTO FROM NUMEROS AS A, NUMEROS AS B, NUMEROS AS C");
    // Opening the cross join fails with the memory error for both snapshots and dynasets.
    for (const int tipo : {Motor::dbOpenSnapshot, Motor::dbOpenDynaset})
        EXPECT_EQ(NumeroDoErro([&] { banco_->OpenRecordset(cruzada, tipo); }), Motor::Erro::Memoria) << tipo;
    // Under the limit the same tables read as before.
    EXPECT_EQ(Consultar(QStringLiteral("SELECT COUNT(*) AS N FROM NUMEROS AS A, NUMEROS AS B")),
              QStringLiteral("1000000"));
    // A COUNT over a million joined rows still works, since it yields one row. This recordset
    // holds 1000 × 5 = 5000 rows, within the limit. MoveLast is needed for RecordCount to reach
    // the full 5000.
    auto parte = banco_->OpenRecordset(
        QStringLiteral("SELECT A.N FROM NUMEROS AS A, NUMEROS AS B WHERE B.N < 5"), Motor::dbOpenSnapshot);
    parte->MoveLast();
    EXPECT_EQ(parte->RecordCount(), 5000);
}

// Saved queries built on saved queries: twelve levels read through, a query that names itself ends
// with "too complex" (3360), as does a chain past the bound of thirty.
TEST_F(Registros, ConsultasSalvasSobreConsultasSalvas) {
    // Nivel1 keeps CODIGO 2 to 5. Each next level removes CODIGO 100 + level (102 to 112), which
    // no row has, so Nivel12 still gives the same four rows.
    banco_->CreateQueryDef(QStringLiteral("Nivel1"),
                           QStringLiteral("SELECT CODIGO, VALOR FROM TABELA_FLUXO WHERE CODIGO > 1"));
    for (int nivel = 2; nivel <= 12; ++nivel)
        banco_->CreateQueryDef(
            QStringLiteral("Nivel%1").arg(nivel),
            QStringLiteral("SELECT N.CODIGO, N.VALOR FROM Nivel%1 AS N WHERE N.CODIGO <> %2")
                .arg(nivel - 1)
                .arg(100 + nivel));
    EXPECT_EQ(Consultar(QStringLiteral("SELECT CODIGO, VALOR FROM Nivel12 ORDER BY CODIGO")),
              QStringLiteral("2|3;3|4.5;4|6;5|7.5"));
    // The same saved query twice in one statement, and under a subquery.
    EXPECT_EQ(Consultar(QStringLiteral(
                  "SELECT COUNT(*) AS N FROM Nivel9 AS A, Nivel9 AS B WHERE A.CODIGO = B.CODIGO "
                  "AND A.CODIGO IN (SELECT CODIGO FROM Nivel12)")),
              QStringLiteral("4"));
    // A saved query opens by name as a recordset, and its full count after MoveLast is four.
    auto registros = banco_->OpenRecordset(QStringLiteral("Nivel12"), Motor::dbOpenSnapshot);
    registros->MoveLast();
    EXPECT_EQ(registros->RecordCount(), 4);
    // An UPDATE that reads a saved query.
    Executar(
        QStringLiteral("UPDATE TABELA_FLUXO SET PAGO = True WHERE CODIGO IN (SELECT CODIGO FROM Nivel12)"));
    // The UPDATE marks exactly the four rows the saved query returns.
    EXPECT_EQ(Consultar(QStringLiteral("SELECT COUNT(*) AS N FROM TABELA_FLUXO WHERE PAGO = True")),
              QStringLiteral("4"));

    // A query that reads itself cannot be expanded, and the error is raised when it is used.
    banco_->CreateQueryDef(QStringLiteral("Circular"), QStringLiteral("SELECT CODIGO FROM Circular"));
    EXPECT_EQ(NumeroDoErro([&] { Consultar(QStringLiteral("SELECT * FROM Circular")); }),
              Motor::Erro::ConsultaComplexa);
    // Levels 13 to 32 each read the one below them. Nivel30 is thirty saved queries deep and still
    // reads; Nivel32, two levels further, fails as too complex.
    for (int nivel = 13; nivel <= 32; ++nivel)
        banco_->CreateQueryDef(QStringLiteral("Nivel%1").arg(nivel),
                               QStringLiteral("SELECT CODIGO, VALOR FROM Nivel%1").arg(nivel - 1));
    EXPECT_EQ(Consultar(QStringLiteral("SELECT COUNT(*) AS N FROM Nivel30")), QStringLiteral("4"));
    EXPECT_EQ(NumeroDoErro([&] { Consultar(QStringLiteral("SELECT * FROM Nivel32")); }),
              Motor::Erro::ConsultaComplexa);
}

}  // namespace
}  // namespace TesteMotor
