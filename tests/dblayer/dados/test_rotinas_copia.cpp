// Copying a table's structure and rows' values between two databases of the local engine.

#include "dblayer/dados/rotinas_copia.h"
#include "engine/erro.h"
#include "engine/objetos.h"
#include "tests/comum/texto_qt.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <iostream>
#include <ostream>

namespace {

// Fields (name, type, size, attributes, default, zero-length rule) and indexes (name, fields,
// primary, unique) of a table, one line each.
QString Estrutura(Motor::Database& banco, const QString& tabela) {
    QStringList linhas;
    Motor::TableDefPtr definicao = banco.TableDefs().Item(tabela);
    Motor::Colecao<Motor::Field>& campos = definicao->Fields();
    for (int i = 0; i < campos.Count(); ++i) {
        Motor::FieldPtr c = campos.Item(i);
        linhas << QStringLiteral("%1 %2 %3 attr=%4 padrao=%5")
                      .arg(c->Name())
                      .arg(c->Type())
                      .arg(c->Size())
                      .arg(c->Attributes() & Motor::dbAutoIncrField)
                      .arg(c->DefaultValue());
    }
    Motor::Colecao<Motor::Index>& indices = definicao->Indexes();
    for (int i = 0; i < indices.Count(); ++i) {
        Motor::IndexPtr x = indices.Item(i);
        linhas << QStringLiteral("IDX %1 (%2) primario=%3 unico=%4")
                      .arg(x->Name(), x->Fields().join(','))
                      .arg(x->Primary())
                      .arg(x->Unique());
    }
    return linhas.join('\n');
}

bool TemTabela(Motor::Database& banco, const QString& nome) {
    Motor::Colecao<Motor::TableDef>& tabelas = banco.TableDefs();
    for (int i = 0; i < tabelas.Count(); ++i) {
        if (tabelas.Item(i)->Name() == nome) return true;  // the exact name, case included
    }
    return false;
}

class Copia : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pasta_.isValid());
        origem_ = Motor::Engine().CreateDatabase(pasta_.filePath("origem.mdb"));
        destino_ = Motor::Engine().CreateDatabase(pasta_.filePath("destino.mdb"));
        origem_->Execute(
            "CREATE TABLE PRODUTOS (CODIGO COUNTER, ATIVO YESNO, NIVEL BYTE, QTD INTEGER, ESTOQUE LONG, "
            "PRECO CURRENCY, PESO SINGLE, FATOR DOUBLE, CADASTRO DATETIME, NOME TEXT(40), OBS MEMO, FOTO "
            "LONGBINARY)",
            Motor::dbFailOnError);
        origem_->Execute("CREATE UNIQUE INDEX PK_PRODUTOS ON PRODUTOS (CODIGO) WITH PRIMARY",
                         Motor::dbFailOnError);
        origem_->Execute("CREATE UNIQUE INDEX IX_NOME ON PRODUTOS (NOME)", Motor::dbFailOnError);
        origem_->Execute("CREATE INDEX IX_PRECO_PESO ON PRODUTOS (PRECO, PESO)", Motor::dbFailOnError);
        Motor::TableDefPtr produtos = origem_->TableDefs().Item("PRODUTOS");
        produtos->Fields().Item("ESTOQUE")->setDefaultValue("0");
        produtos->Fields().Item("NOME")->setDefaultValue("\"SEM NOME\"");
        produtos->Fields().Item("NOME")->setAllowZeroLength(false);
        origem_->Execute(
            "INSERT INTO PRODUTOS (ATIVO, NIVEL, QTD, ESTOQUE, PRECO, PESO, FATOR, CADASTRO, NOME, OBS) "
            "VALUES (True, 3, 12, 100000, 12.3456, 1.5, 2.25, #3/5/2021 08:00:00#, 'ARROZ', 'tipo 1')",
            Motor::dbFailOnError);
    }
    void TearDown() override {
        if (origem_) origem_->Close();
        if (destino_) destino_->Close();
    }

    QTemporaryDir pasta_;
    Motor::DatabasePtr origem_;
    Motor::DatabasePtr destino_;
};

TEST_F(Copia, EstruturaCompletaComIndicesEChavePrimaria) {
    QString destino = "PRODUTOS_COPIA";
    ASSERT_TRUE(Rotinas::CopiarEstruturaTabela(origem_, destino_, "PRODUTOS", destino, true));
    EXPECT_EQ(destino, "PRODUTOS_COPIA");

    const QString esperado = Estrutura(*origem_, "PRODUTOS");
    EXPECT_EQ(Estrutura(*destino_, "PRODUTOS_COPIA"), esperado);
    // A text field that forbade zero-length texts allows them in the copy.
    EXPECT_TRUE(destino_->TableDefs().Item("PRODUTOS_COPIA")->Fields().Item("NOME")->AllowZeroLength());

    // No rows come with the structure; the copy accepts the source's rows.
    Motor::RecordsetPtr lidos = origem_->OpenRecordset("PRODUTOS", Motor::dbOpenDynaset);
    Motor::RecordsetPtr novos = destino_->OpenRecordset("PRODUTOS_COPIA", Motor::dbOpenDynaset);
    EXPECT_TRUE(novos->Eof());
    novos->AddNew();
    // The counter is left for the target to number.
    ASSERT_TRUE(Rotinas::CopiarCamposRegistro(lidos, novos, ",CODIGO,", ""));
    novos->Update();
    lidos->Close();
    novos->Close();
    Motor::RecordsetPtr copiado = destino_->OpenRecordset(
        "SELECT CODIGO, ATIVO, NIVEL, QTD, ESTOQUE, PRECO, PESO, FATOR, CADASTRO, NOME, OBS FROM "
        "PRODUTOS_COPIA",
        Motor::dbOpenSnapshot);
    Motor::RecordsetPtr original = origem_->OpenRecordset(
        "SELECT CODIGO, ATIVO, NIVEL, QTD, ESTOQUE, PRECO, PESO, FATOR, CADASTRO, NOME, OBS FROM PRODUTOS",
        Motor::dbOpenSnapshot);
    ASSERT_FALSE(copiado->Eof());
    for (int i = 0; i < original->Fields().Count(); ++i) {
        EXPECT_EQ(copiado->Campo(i)->Value(), original->Campo(i)->Value())
            << original->Campo(i)->Name().toStdString();
    }
    copiado->Close();
    original->Close();

    // The primary key holds in the copy.
    EXPECT_THROW(destino_->Execute("INSERT INTO PRODUTOS_COPIA (CODIGO, NOME) SELECT CODIGO, 'OUTRO' FROM "
                                   "PRODUTOS_COPIA",
                                   Motor::dbFailOnError),
                 Motor::ErroEngine);
}

TEST_F(Copia, SemIndicesQuandoNaoPedidos) {
    QString destino = "SO_CAMPOS";
    ASSERT_TRUE(Rotinas::CopiarEstruturaTabela(origem_, destino_, "PRODUTOS", destino, false));
    EXPECT_EQ(destino_->TableDefs().Item("SO_CAMPOS")->Indexes().Count(), 0);
    EXPECT_EQ(destino_->TableDefs().Item("SO_CAMPOS")->Fields().Count(), 12);
}

TEST_F(Copia, AlvoDeOutraCaixaESubstituido) {
    destino_->Execute("CREATE TABLE produtos (VELHO LONG)", Motor::dbFailOnError);
    destino_->Execute("INSERT INTO produtos (VELHO) VALUES (1)", Motor::dbFailOnError);
    QString destino = "PRODUTOS";
    ASSERT_TRUE(Rotinas::CopiarEstruturaTabela(origem_, destino_, "PRODUTOS", destino, true));
    EXPECT_TRUE(TemTabela(*destino_, "PRODUTOS"));
    EXPECT_FALSE(TemTabela(*destino_, "produtos"));
    EXPECT_EQ(Estrutura(*destino_, "PRODUTOS"), Estrutura(*origem_, "PRODUTOS"));
}

TEST_F(Copia, PrefixoComPontoNomeiaPeloQueVemDepois) {
    QString destino = "dbo.PRODUTOS";
    ASSERT_TRUE(Rotinas::CopiarEstruturaTabela(origem_, destino_, "PRODUTOS", destino, true));
    EXPECT_EQ(destino, "PRODUTOS");
    EXPECT_TRUE(TemTabela(*destino_, "PRODUTOS"));

    // A table of the shorter name is not the one compared with, so it stays and the copy fails.
    destino_->Execute("INSERT INTO PRODUTOS (NOME) VALUES ('FICA')", Motor::dbFailOnError);
    QString deNovo = "dbo.PRODUTOS";
    EXPECT_FALSE(Rotinas::CopiarEstruturaTabela(origem_, destino_, "PRODUTOS", deNovo, true));
    EXPECT_EQ(deNovo, "PRODUTOS");
    Motor::RecordsetPtr r = destino_->OpenRecordset("SELECT NOME FROM PRODUTOS", Motor::dbOpenSnapshot);
    ASSERT_FALSE(r->Eof());
    EXPECT_EQ(r->Valor("NOME").toString(), "FICA");
    r->Close();
}

// A source that cannot be read fails the copy before the target table is touched.
TEST_F(Copia, OrigemIlegivelNaoDestroiOAlvo) {
    destino_->Execute("CREATE TABLE ALVO (A LONG)", Motor::dbFailOnError);
    QString destino = "ALVO";
    EXPECT_FALSE(Rotinas::CopiarEstruturaTabela(origem_, destino_, "NAO_EXISTE", destino, true));
    EXPECT_TRUE(TemTabela(*destino_, "ALVO"));
}

// A table copied onto itself (same database object, or the same file opened twice) keeps its rows.
TEST_F(Copia, TabelaSobreSiMesmaMantemOsDados) {
    auto outraAbertura = Motor::Engine().OpenDatabase(pasta_.filePath("./origem.mdb"));
    for (const Motor::DatabasePtr& alvo : {origem_, outraAbertura}) {
        for (const QString& nome : {QString("PRODUTOS"), QString("produtos")}) {
            QString destino = nome;
            EXPECT_FALSE(Rotinas::CopiarEstruturaTabela(origem_, alvo, "PRODUTOS", destino, true));
            EXPECT_EQ(destino, nome);
            auto r = origem_->OpenRecordset("SELECT COUNT(*) AS N FROM PRODUTOS", Motor::dbOpenSnapshot);
            EXPECT_EQ(r->Valor("N").toInt(), 1);
            r->Close();
        }
    }
    outraAbertura->Close();
}

// The same file reached through another path, which no text comparison of paths resolves: a hard
// link in another folder, and (where the test may mount) the folder bound at a second place, as a
// share reached by two names.
TEST_F(Copia, TabelaSobreSiMesmaPorOutroCaminhoMantemOsDados) {
    QTemporaryDir outraPasta;
    ASSERT_TRUE(outraPasta.isValid());
    const QString ligacao = outraPasta.filePath("ligado.mdb");
    ASSERT_EQ(::link(QFile::encodeName(pasta_.filePath("origem.mdb")).constData(),
                     QFile::encodeName(ligacao).constData()),
              0);
    QStringList caminhos = {ligacao};
    QTemporaryDir montagem;
    const bool montado = ::geteuid() == 0 && ::mount(QFile::encodeName(pasta_.path()).constData(),
                                                     QFile::encodeName(montagem.path()).constData(), nullptr,
                                                     MS_BIND, nullptr) == 0;
    if (montado) caminhos << montagem.filePath("origem.mdb");
    for (const QString& caminho : caminhos) {
        ASSERT_NE(QFileInfo(caminho).canonicalFilePath(),
                  QFileInfo(pasta_.filePath("origem.mdb")).canonicalFilePath());
        auto pelaOutraPasta = Motor::Engine().OpenDatabase(caminho);
        QString destino = "PRODUTOS";
        EXPECT_FALSE(Rotinas::CopiarEstruturaTabela(pelaOutraPasta, origem_, "PRODUTOS", destino, true))
            << caminho.toStdString();
        EXPECT_FALSE(Rotinas::CopiarEstruturaTabela(origem_, pelaOutraPasta, "PRODUTOS", destino, true))
            << caminho.toStdString();
        pelaOutraPasta->Close();
        auto r = origem_->OpenRecordset("SELECT COUNT(*) AS N FROM PRODUTOS", Motor::dbOpenSnapshot);
        EXPECT_EQ(r->Valor("N").toInt(), 1) << caminho.toStdString();
        r->Close();
    }
    if (montado)
        ::umount2(QFile::encodeName(montagem.path()).constData(), MNT_DETACH);
    else
        std::cerr << "sem montagem: só a ligação foi provada\n";
}

class CopiaRegistros : public Copia {
protected:
    void SetUp() override {
        Copia::SetUp();
        origem_->Execute(
            "CREATE TABLE A (CODIGO LONG, NOME TEXT(20), PRECO DOUBLE, QTD LONG, SO_NA_ORIGEM LONG)",
            Motor::dbFailOnError);
        origem_->Execute("INSERT INTO A VALUES (7, 'CAFE', 9.5, 3, 99)", Motor::dbFailOnError);
        // Other order, other case, one field of its own, one the source lacks.
        destino_->Execute(
            "CREATE TABLE B (qtd LONG, Preco DOUBLE, SO_NO_DESTINO LONG, nome TEXT(20), codigo LONG)",
            Motor::dbFailOnError);
    }

    // Copies the row of A into a new row of B and reads it back as "qtd|preco|so|nome|codigo".
    QString Copiar(const QString& excluidos, const QString& zerados, bool* resultado = nullptr,
                   const QString& origemSql = "SELECT * FROM A") {
        Motor::RecordsetPtr de = origem_->OpenRecordset(origemSql, Motor::dbOpenSnapshot);
        Motor::RecordsetPtr para = destino_->OpenRecordset("B", Motor::dbOpenDynaset);
        para->AddNew();
        para->Campo("SO_NO_DESTINO")->setValue(5);
        const bool ok = Rotinas::CopiarCamposRegistro(de, para, excluidos, zerados);
        if (resultado) *resultado = ok;
        para->Update();
        de->Close();
        para->Close();
        Motor::RecordsetPtr lido = destino_->OpenRecordset("SELECT * FROM B", Motor::dbOpenSnapshot);
        QStringList valores;
        for (int i = 0; i < lido->Fields().Count(); ++i) {
            const QVariant v = lido->Campo(i)->Value();
            valores << (v.isNull() ? QStringLiteral("null") : v.toString());
        }
        lido->Close();
        destino_->Execute("DELETE FROM B", Motor::dbFailOnError);
        return valores.join('|');
    }
};

TEST_F(CopiaRegistros, CamposPorNomeExcluidosEZerados) {
    struct Caso {
        const char* nome;
        QString excluidos;
        QString zerados;
        QString esperado;
    } casos[] = {
        {"tudo", "", "", "3|9.5|5|CAFE|7"},
        {"excluido", ",PRECO,", "", "3|null|5|CAFE|7"},
        {"excluido e zerado", ",PRECO,QTD,", ",QTD,", "0|null|5|CAFE|7"},
        {"zerado sem excluir nada", "", ",QTD,", "3|9.5|5|CAFE|7"},
        {"lista em minusculas nao exclui", ",preco,", ",preco,", "3|9.5|5|CAFE|7"},
        // A field only in the target, excluded and zeroed, is set to 0 when the source has at least
        // as many fields as the target.
        {"so no destino", ",SO_NO_DESTINO,", ",SO_NO_DESTINO,", "3|9.5|0|CAFE|7"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        bool ok = false;
        EXPECT_EQ(Copiar(caso.excluidos, caso.zerados, &ok), caso.esperado);
        EXPECT_TRUE(ok);
    }
}

TEST_F(CopiaRegistros, OrigemComMenosCamposPercorreAOrigem) {
    bool ok = false;
    // Three source fields against five target fields: only the source's fields are looked at, so
    // the target-only field stays as it was even when listed.
    EXPECT_EQ(
        Copiar(",SO_NO_DESTINO,CODIGO,", ",SO_NO_DESTINO,CODIGO,", &ok, "SELECT CODIGO, QTD, PRECO FROM A"),
        "3|9.5|5|null|0");
    EXPECT_TRUE(ok);
}

TEST_F(CopiaRegistros, ValorRecusadoPeloAlvoDaFalsoEMantemOQueJaFoiCopiado) {
    // The target's NOME is a number: 'CAFE' is refused. qtd comes before it and stays copied,
    // codigo after it is never reached.
    destino_->Execute("CREATE TABLE C (qtd LONG, nome LONG, codigo LONG)", Motor::dbFailOnError);
    Motor::RecordsetPtr de = origem_->OpenRecordset("A", Motor::dbOpenDynaset);
    Motor::RecordsetPtr para = destino_->OpenRecordset("C", Motor::dbOpenDynaset);
    para->AddNew();
    EXPECT_FALSE(Rotinas::CopiarCamposRegistro(de, para, "", ""));
    EXPECT_EQ(para->Campo("qtd")->Value().toInt(), 3);
    EXPECT_TRUE(para->Campo("codigo")->Value().isNull());
    para->CancelUpdate();

    // A target that is not being edited.
    EXPECT_FALSE(Rotinas::CopiarCamposRegistro(de, para, "", ""));
    de->Close();
    para->Close();
}

}  // namespace
