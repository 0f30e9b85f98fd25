// Index conformity: a queued index creation meets an index of the same name with other flags.

#include "ambiente_estrutura.h"

namespace teste_estrutura {
namespace {

// Fixture on the Access test database: after the base SetUp, T gets three LONG columns to carry
// the indexes the tests create, and SEM_INDICE is a table that never gets an index.
class Conformidade : public TesteAccess {
protected:
    void SetUp() override {
        TesteAccess::SetUp();
        Executar("CREATE TABLE T (A LONG, B LONG, C LONG)");
        Executar("CREATE TABLE SEM_INDICE (A LONG)");
    }
};

// The database holds a plain IX_A while the queue asks for a unique one. The check drops the
// database index and overwrites the log, so "antes" is gone. The braces describe the queued
// request, and the tail reads database value <> requested value.
TEST_F(Conformidade, IndiceComOutrasMarcasEExcluidoERegistrado) {
    Executar("CREATE INDEX IX_A ON T (A)");
    camada_.Est_Indice_Criar("T", "A", "IX_A", true, false);
    // Copied before the check so the queue can be compared afterwards. The copy holds the same
    // record pointers, so equality means no record was added, removed or replaced.
    const Colecao_Estrutura fila = camada_.EstruturaIndice;

    QString log = QStringLiteral("antes");
    camada_.Sub_Verifica_Se_Indice_do_DB_E_o_mesmo_que_estou_tentando_criar(log);

    EXPECT_TRUE(plataforma_->caixas.empty()) << plataforma_->Textos().join('\n').toStdString();
    EXPECT_FALSE(Indice(Banco(), "T", "IX_A"));
    EXPECT_EQ(log,
              "Deletar Índice não conforme. (T.IX_A) - {Unique: Verdadeiro; Primario: Falso; IgnoreNulls: "
              "Falso} => Unique: Falso <> Verdadeiro");

    // The creation is still queued, unprocessed; the caller's run makes the index it asked for.
    EXPECT_EQ(camada_.EstruturaIndice, fila);
    // The record the check looked at stays unprocessed, because the check only drops indexes and
    // never creates them.
    EXPECT_FALSE(fila[0]->Criado);
    // With the old IX_A gone, the run creates the index with the queued flags.
    camada_.ESTRUTURA_Executar(true);
    Motor::IndexPtr indice = Indice(Banco(), "T", "IX_A");
    ASSERT_TRUE(indice);
    EXPECT_TRUE(indice->Unique());
}

TEST_F(Conformidade, PrimarioDiferenteEDescritoPrimeiro) {
    // PK_T is both unique and primary in the database while the request asks for neither, yet the
    // log names only the Primary difference.
    Executar("CREATE UNIQUE INDEX PK_T ON T (A) WITH PRIMARY");
    camada_.Est_Indice_Criar("T", "A", "PK_T", false, false);
    QString log;
    camada_.Sub_Verifica_Se_Indice_do_DB_E_o_mesmo_que_estou_tentando_criar(log);
    EXPECT_FALSE(Indice(Banco(), "T", "PK_T"));
    EXPECT_EQ(log,
              "Deletar Índice não conforme. (T.PK_T) - {Unique: Falso; Primario: Falso; IgnoreNulls: Falso} "
              "=> Primary: Verdadeiro <> Falso");
}

// Every queued creation is compared, also after a drop has run the engine in between.
TEST_F(Conformidade, TodasAsCriacoesDaFilaSaoComparadas) {
    Executar("CREATE INDEX IX_A ON T (A)");
    Executar("CREATE UNIQUE INDEX IX_B ON T (B)");
    Executar("CREATE INDEX IX_C ON T (C)");
    camada_.Est_Indice_Criar("T", "A", "IX_A", true, false);   // differs
    camada_.Est_Indice_Deletar("T", "IX_OUTRO");               // not a creation: not compared
    camada_.Est_Indice_Criar("T", "C", "IX_C", false, false);  // agrees
    camada_.Est_Indice_Criar("T", "B", "IX_B", false, false);  // differs
    QString log;
    // Only the differing creations leave a line, in queue order and joined by "\r\n". The agreeing
    // IX_C and the queued drop are left alone.
    camada_.Sub_Verifica_Se_Indice_do_DB_E_o_mesmo_que_estou_tentando_criar(log);

    EXPECT_FALSE(Indice(Banco(), "T", "IX_A"));
    EXPECT_FALSE(Indice(Banco(), "T", "IX_B"));
    EXPECT_TRUE(Indice(Banco(), "T", "IX_C"));
    EXPECT_EQ(
        log,
        "Deletar Índice não conforme. (T.IX_A) - {Unique: Verdadeiro; Primario: Falso; IgnoreNulls: Falso} "
        "=> "
        "Unique: Falso <> Verdadeiro\r\n"
        "Deletar Índice não conforme. (T.IX_B) - {Unique: Falso; Primario: Falso; IgnoreNulls: Falso} => "
        "Unique: Verdadeiro <> Falso");
    // The check removes nothing from the queue: all four records, the drop included, stay for the
    // run.
    EXPECT_EQ(camada_.EstruturaIndice.size(), 4u);
    EXPECT_TRUE(plataforma_->caixas.empty());
}

TEST_F(Conformidade, NadaEExcluidoQuandoAsMarcasConferemOuOIndiceNaoExiste) {
    Executar("CREATE UNIQUE INDEX IX_A ON T (A)");
    camada_.Est_Indice_Criar("T", "A", "IX_A", true, false);            // agrees
    camada_.Est_Indice_Criar("T", "B", "IX_NOVO", true, false);         // not in the database yet
    camada_.Est_Indice_Criar("SEM_INDICE", "A", "IX_X", true, true);    // table without any index
    camada_.Est_Indice_Criar("NAO_EXISTE", "A", "IX_Y", false, false);  // no such table
    // Snapshots are taken before the check. With nothing to drop, the schema, the queue and the
    // "antes" log all come out unchanged.
    const QString esquema = DescreverEsquema(Banco());
    const Colecao_Estrutura fila = camada_.EstruturaIndice;

    QString log = QStringLiteral("antes");
    camada_.Sub_Verifica_Se_Indice_do_DB_E_o_mesmo_que_estou_tentando_criar(log);

    EXPECT_EQ(log, "antes");
    EXPECT_EQ(DescreverEsquema(Banco()), esquema);
    EXPECT_EQ(camada_.EstruturaIndice, fila);
    EXPECT_TRUE(plataforma_->caixas.empty());
}

}  // namespace
}  // namespace teste_estrutura
