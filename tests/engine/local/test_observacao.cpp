// Watching a table's changes: each updated row is told with its values before and after, before
// the change is committed; an observer that fails undoes the change; a rollback is told; what is
// not an UPDATE of the watched table is not told.

#include "apoio.h"
#include "tests/comum/texto_qt.h"

#include <QUrl>

#include <sqlite3.h>

#include <functional>
#include <stdexcept>

namespace TesteMotor {
namespace {

struct FalhaObservador : std::runtime_error {
    FalhaObservador() : std::runtime_error("diário indisponível") {}
};

// Writes down what it is told: "A:" and the values before and after of each row, "C" for a commit
// (with what the file holds at that moment), "D" for a rollback.
class Anotador : public Motor::ObservadorAlteracoes {
public:
    explicit Anotador(int campos, std::function<QString()> noArquivo = {})
        : campos_(campos), noArquivo_(std::move(noArquivo)) {}

    void Alterando(const Motor::LinhaAlterada& linha) override {
        if (falharAoAlterar) throw FalhaObservador();
        QStringList antes, depois;
        for (int campo = 0; campo < campos_; ++campo) {
            antes << Texto(linha.Antes(campo));
            depois << Texto(linha.Depois(campo));
        }
        notas << QStringLiteral("A:") + antes.join(QLatin1Char(',')) + QStringLiteral(">") +
                     depois.join(QLatin1Char(','));
    }
    void Confirmando() override {
        notas << (noArquivo_ ? QStringLiteral("C:") + noArquivo_() : QStringLiteral("C"));
        if (falharAoConfirmar) throw FalhaObservador();
    }
    void Desfeitas() override { notas << QStringLiteral("D"); }

    // A value with its type: the observer gets what a recordset field gives.
    static QString Texto(const QVariant& valor) {
        if (valor.isNull()) return QStringLiteral("null");
        switch (valor.typeId()) {
            case QMetaType::QString:
                return QLatin1Char('\'') + valor.toString() + QLatin1Char('\'');
            case QMetaType::Double:
                return QString::number(valor.toDouble()) + QLatin1Char('d');
            case QMetaType::Int:
                return QString::number(valor.toInt()) + QLatin1Char('i');
            case QMetaType::QDateTime:
                return valor.toDateTime().toString(QStringLiteral("yyyy-MM-dd"));
            default:
                return QStringLiteral("?") + valor.toString();
        }
    }

    QStringList notas;
    bool falharAoAlterar = false;
    bool falharAoConfirmar = false;

private:
    int campos_;
    std::function<QString()> noArquivo_;
};

class Observacao : public BancoTemporario {
protected:
    void SetUp() override {
        BancoTemporario::SetUp();
        Executar(QStringLiteral("CREATE TABLE PRODUTOS (ID LONG, NOME TEXT(10), PRECO DOUBLE, DATA DATETIME, "
                                "QTD INTEGER, CONSTRAINT PK PRIMARY KEY (ID))"));
        Executar(QStringLiteral("CREATE TABLE OUTRA (ID LONG, NOME TEXT(10))"));
        Executar(QStringLiteral("INSERT INTO PRODUTOS VALUES (1, 'um', 1.5, #01/02/2024#, 7)"));
        Executar(QStringLiteral("INSERT INTO PRODUTOS (ID, NOME) VALUES (2, 'dois')"));
        Executar(QStringLiteral("INSERT INTO PRODUTOS VALUES (3, 'tres', 3, #03/04/2024#, 9)"));
        Executar(QStringLiteral("INSERT INTO OUTRA VALUES (1, 'x')"));
    }

    // Watches PRODUTOS' NOME, PRECO, DATA and QTD.
    std::shared_ptr<Anotador> Observar(bool noArquivo = false) {
        auto anotador = std::make_shared<Anotador>(
            4, noArquivo ? std::function<QString()>([this] { return NomesNoArquivo(); }) : nullptr);
        EXPECT_TRUE(banco_->ObservarAlteracoes(QStringLiteral("produtos"),
                                               {QStringLiteral("NOME"), QStringLiteral("preco"),
                                                QStringLiteral("DATA"), QStringLiteral("QTD")},
                                               anotador));
        return anotador;
    }

    QString Produtos() { return Consultar(QStringLiteral("SELECT ID, NOME, PRECO FROM PRODUTOS ORDER BY ID")); }

    // The names as the database file holds them, read past every lock: while a commit is under way
    // the writer holds the file exclusively, and another user waits.
    QString NomesNoArquivo() {
        sqlite3* bruta = nullptr;
        const QByteArray uri = QUrl::fromLocalFile(Caminho()).toString().toUtf8() + "?immutable=1";
        QStringList nomes;
        if (sqlite3_open_v2(uri.constData(), &bruta, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK) {
            sqlite3_stmt* instrucao = nullptr;
            sqlite3_prepare_v2(bruta, "SELECT NOME FROM PRODUTOS ORDER BY ID", -1, &instrucao, nullptr);
            while (instrucao && sqlite3_step(instrucao) == SQLITE_ROW)
                nomes << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(instrucao, 0)));
            sqlite3_finalize(instrucao);
        }
        sqlite3_close(bruta);
        return nomes.join(QLatin1Char(','));
    }
};

TEST_F(Observacao, CadaLinhaAlteradaEInformadaAntesDeConfirmada) {
    auto anotador = Observar(true);
    Executar(QStringLiteral("UPDATE PRODUTOS SET NOME = UCASE(NOME), PRECO = PRECO * 2, DATA = #12/25/2024#, "
                            "QTD = NULL WHERE ID <= 2"));
    // Typed as a recordset gives them; at the commit the file still holds the old rows.
    EXPECT_EQ(anotador->notas,
              (QStringList{QStringLiteral("A:'um',1.5d,2024-01-02,7i>'UM',3d,2024-12-25,null"),
                           QStringLiteral("A:'dois',null,null,null>'DOIS',null,2024-12-25,null"),
                           QStringLiteral("C:um,dois,tres")}));
    EXPECT_EQ(NomesNoArquivo(), QStringLiteral("UM,DOIS,tres"));

    // A recordset's edit is an UPDATE too; inserts, deletes and other tables are not told.
    anotador->notas.clear();
    auto registros = banco_->OpenRecordset(QStringLiteral("SELECT * FROM PRODUTOS WHERE ID = 3"),
                                           Motor::dbOpenDynaset);
    registros->Edit();
    registros->Campo(QStringLiteral("QTD"))->setValue(10);
    registros->Update();
    registros->Close();
    Executar(QStringLiteral("INSERT INTO PRODUTOS (ID, NOME) VALUES (4, 'quatro')"));
    Executar(QStringLiteral("DELETE FROM PRODUTOS WHERE ID = 4"));
    Executar(QStringLiteral("UPDATE OUTRA SET NOME = 'y'"));
    EXPECT_EQ(anotador->notas.filter(QStringLiteral("A:")),
              QStringList{QStringLiteral("A:'tres',3d,2024-03-04,9i>'tres',3d,2024-03-04,10i")});
    EXPECT_FALSE(anotador->notas.contains(QStringLiteral("D")));
}

TEST_F(Observacao, FalhaDoObservadorDesfazAAlteracao) {
    for (const bool aoAlterar : {true, false}) {
        SCOPED_TRACE(aoAlterar ? "ao alterar" : "ao confirmar");
        auto anotador = Observar();
        anotador->falharAoAlterar = aoAlterar;
        anotador->falharAoConfirmar = !aoAlterar;
        // The statement raises the observer's own failure, and nothing it changed stays.
        EXPECT_THROW(Executar(QStringLiteral("UPDATE PRODUTOS SET PRECO = 0")), FalhaObservador);
        EXPECT_EQ(Produtos(), QStringLiteral("1|um|1.5;2|dois|\\N;3|tres|3"));
        EXPECT_EQ(anotador->notas.last(), QStringLiteral("D"));
        // The failure does not outlive its statement.
        anotador->falharAoAlterar = anotador->falharAoConfirmar = false;
        Executar(QStringLiteral("UPDATE PRODUTOS SET PRECO = 5 WHERE ID = 1"));
        EXPECT_EQ(Produtos(), QStringLiteral("1|um|5;2|dois|\\N;3|tres|3"));
        Executar(QStringLiteral("UPDATE PRODUTOS SET PRECO = 1.5 WHERE ID = 1"));
    }
}

TEST_F(Observacao, InstrucaoQueFalhaETransacoes) {
    auto anotador = Observar();
    // A statement that fails after changing rows: its own error, and the rollback is told.
    EXPECT_EQ(NumeroDoErro([&] {
                  Executar(QStringLiteral("UPDATE PRODUTOS SET NOME = NOME & 'xxxxxxx' WHERE ID <> 2"));
              }),
              Motor::Erro::TextoLongoDemais);
    EXPECT_EQ(anotador->notas.last(), QStringLiteral("D"));
    EXPECT_EQ(Produtos(), QStringLiteral("1|um|1.5;2|dois|\\N;3|tres|3"));

    // In a transaction, the rows are confirmed at the outermost commit, or told undone.
    anotador->notas.clear();
    banco_->BeginTrans();
    Executar(QStringLiteral("UPDATE PRODUTOS SET QTD = 1 WHERE ID = 1"));
    banco_->BeginTrans();
    Executar(QStringLiteral("UPDATE PRODUTOS SET QTD = 2 WHERE ID = 3"));
    banco_->CommitTrans();
    EXPECT_EQ(anotador->notas.size(), 2);
    banco_->CommitTrans();
    EXPECT_EQ(anotador->notas.size(), 3);
    EXPECT_EQ(anotador->notas.last(), QStringLiteral("C"));
    banco_->BeginTrans();
    Executar(QStringLiteral("UPDATE PRODUTOS SET QTD = 3"));
    banco_->Rollback();
    EXPECT_EQ(anotador->notas.last(), QStringLiteral("D"));
    EXPECT_EQ(Consultar(QStringLiteral("SELECT QTD FROM PRODUTOS ORDER BY ID")), QStringLiteral("1;\\N;2"));
}

TEST_F(Observacao, TabelaOuCampoDesconhecidoEFimDaObservacao) {
    auto anotador = std::make_shared<Anotador>(1);
    EXPECT_EQ(NumeroDoErro([&] { banco_->ObservarAlteracoes(QStringLiteral("NENHUMA"), {}, anotador); }),
              Motor::Erro::ObjetoNaoEncontrado);
    EXPECT_EQ(NumeroDoErro([&] {
                  banco_->ObservarAlteracoes(QStringLiteral("PRODUTOS"), {QStringLiteral("CUSTO")}, anotador);
              }),
              Motor::Erro::ItemNaoEncontrado);

    // A new watch replaces the last; once stopped, nothing more is told.
    auto primeiro = Observar();
    auto segundo = Observar();
    Executar(QStringLiteral("UPDATE PRODUTOS SET QTD = 1 WHERE ID = 1"));
    EXPECT_TRUE(primeiro->notas.isEmpty());
    EXPECT_EQ(segundo->notas.size(), 2);
    banco_->PararObservacao();
    Executar(QStringLiteral("UPDATE PRODUTOS SET QTD = 2 WHERE ID = 1"));
    EXPECT_EQ(segundo->notas.size(), 2);
}

// Rows read and changed by their numbers: typed as a recordset gives them, each row its own values
// (a date to the millisecond), a number no row holds skipped, the observer told; a call that fails
// midway changes nothing, and inside a transaction undoes only itself.
TEST_F(Observacao, LeituraEAlteracaoPorNumeroDeRegistro) {
    const QStringList numeros =
        Consultar(QStringLiteral("SELECT _rowid_ FROM PRODUTOS ORDER BY ID")).split(';');
    ASSERT_EQ(numeros.size(), 3);
    const qint64 um = numeros[0].toLongLong(), dois = numeros[1].toLongLong(), tres = numeros[2].toLongLong();
    const QStringList campos = {QStringLiteral("nome"), QStringLiteral("PRECO"), QStringLiteral("DATA"),
                                QStringLiteral("QTD")};
    const auto lidos = [&](const std::vector<qint64>& registros) {
        QStringList linha;
        for (const QVariant& valor : banco_->LerRegistros(QStringLiteral("Produtos"), campos, registros))
            linha << (linha.size() % 5 == 0 ? valor.toString() : Anotador::Texto(valor));
        return linha.join(QLatin1Char(','));
    };
    EXPECT_EQ(lidos({tres, 999999, um}),
              QStringLiteral("%1,'tres',3d,2024-03-04,9i,%2,'um',1.5d,2024-01-02,7i").arg(tres).arg(um));
    EXPECT_EQ(lidos({}), QString());

    auto anotador = Observar();
    const QDateTime hora(QDate(2023, 7, 8), QTime(9, 10, 11, 123));
    EXPECT_EQ(banco_->AtualizarRegistros(QStringLiteral("PRODUTOS"), campos, {dois, 999999, um},
                                         {QStringLiteral("DOIS"), 2.25, hora, 4,    //
                                          QStringLiteral("x"), 0.0, QVariant(), 0,  //
                                          QVariant(), QVariant(), QDate(2020, 2, 29), QStringLiteral("8")}),
              2);
    EXPECT_EQ(banco_->RecordsAffected(), 2);
    EXPECT_EQ(anotador->notas,
              (QStringList{QStringLiteral("A:'dois',null,null,null>'DOIS',2.25d,2023-07-08,4i"),
                           QStringLiteral("A:'um',1.5d,2024-01-02,7i>null,null,2020-02-29,8i"),
                           QStringLiteral("C")}));
    const QString depois = Consultar(QStringLiteral("SELECT ID, NOME, PRECO, QTD FROM PRODUTOS ORDER BY ID"));
    EXPECT_EQ(depois, QStringLiteral("1|\\N|\\N|8;2|DOIS|2.25|4;3|tres|3|9"));
    EXPECT_EQ(
        banco_->LerRegistros(QStringLiteral("PRODUTOS"), {QStringLiteral("DATA")}, {dois})[1].toDateTime(),
        hora);

    // The second row's name is too long: the first row keeps its values too.
    EXPECT_EQ(NumeroDoErro([&] {
                  banco_->AtualizarRegistros(QStringLiteral("PRODUTOS"), {QStringLiteral("NOME")},
                                             {tres, dois},
                                             {QStringLiteral("TRES"), QStringLiteral("longo demais")});
              }),
              Motor::Erro::TextoLongoDemais);
    EXPECT_EQ(Consultar(QStringLiteral("SELECT ID, NOME, PRECO, QTD FROM PRODUTOS ORDER BY ID")), depois);
    banco_->BeginTrans();
    Executar(QStringLiteral("UPDATE PRODUTOS SET QTD = 0 WHERE ID = 3"));
    EXPECT_EQ(NumeroDoErro([&] {
                  banco_->AtualizarRegistros(QStringLiteral("PRODUTOS"), {QStringLiteral("NOME")},
                                             {tres, dois},
                                             {QStringLiteral("TRES"), QStringLiteral("longo demais")});
              }),
              Motor::Erro::TextoLongoDemais);
    banco_->CommitTrans();
    EXPECT_EQ(Consultar(QStringLiteral("SELECT ID, NOME, QTD FROM PRODUTOS ORDER BY ID")),
              QStringLiteral("1|\\N|8;2|DOIS|4;3|tres|0"));

    // Unknown table or field, values that do not fit the rows.
    EXPECT_EQ(NumeroDoErro([&] { banco_->LerRegistros(QStringLiteral("NENHUMA"), campos, {um}); }),
              Motor::Erro::ObjetoNaoEncontrado);
    EXPECT_EQ(NumeroDoErro(
                  [&] { banco_->LerRegistros(QStringLiteral("PRODUTOS"), {QStringLiteral("CUSTO")}, {um}); }),
              Motor::Erro::ItemNaoEncontrado);
    EXPECT_EQ(NumeroDoErro([&] {
                  banco_->AtualizarRegistros(QStringLiteral("PRODUTOS"), campos, {um}, {QStringLiteral("a")});
              }),
              Motor::Erro::OperacaoInvalida);
}

// Rows changed by their numbers only where they still hold the expected values: a text byte for
// byte (the field compares without capitals), a Null only with a Null, a date to the millisecond;
// each row of the call told apart, a number no row holds changing nothing.
TEST_F(Observacao, AlteracaoPorNumeroDeRegistroSoOndeOsValoresSaoOsEsperados) {
    const QStringList numeros =
        Consultar(QStringLiteral("SELECT _rowid_ FROM PRODUTOS ORDER BY ID")).split(';');
    ASSERT_EQ(numeros.size(), 3);
    const qint64 um = numeros[0].toLongLong(), dois = numeros[1].toLongLong(), tres = numeros[2].toLongLong();
    const QStringList campos = {QStringLiteral("PRECO"), QStringLiteral("QTD")};
    const QStringList condicao = {QStringLiteral("NOME"), QStringLiteral("PRECO"), QStringLiteral("DATA")};
    const QDateTime dia1(QDate(2024, 1, 2), QTime(0, 0));
    const QDateTime dia3(QDate(2024, 3, 4), QTime(0, 0));
    const std::vector<bool> alteradas = banco_->AtualizarRegistrosSeIguais(
        QStringLiteral("produtos"), campos, {um, dois, tres, tres, 999999, tres},
        {10.0, 1, 20.0, 2, 30.0, 3, 40.0, 4, 50.0, 5, 60.0, 6}, condicao,
        {QStringLiteral("um"), 1.5, dia1,                 // as it is
         QStringLiteral("dois"), QVariant(), QVariant(),  // Nulls
         QStringLiteral("TRES"), 3.0, dia3,               // capitals differ
         QStringLiteral("tres"), 3.0, dia3.addMSecs(1),   // a millisecond later
         QStringLiteral("x"), 0.0, dia3,                  // no such row
         QStringLiteral("tres"), 3.0, dia3});
    EXPECT_EQ(alteradas, (std::vector<bool>{true, true, false, false, false, true}));
    EXPECT_EQ(banco_->RecordsAffected(), 3);
    EXPECT_EQ(Consultar(QStringLiteral("SELECT ID, PRECO, QTD FROM PRODUTOS ORDER BY ID")),
              QStringLiteral("1|10|1;2|20|2;3|60|6"));

    // Values that do not fit the rows.
    EXPECT_EQ(NumeroDoErro([&] {
                  banco_->AtualizarRegistrosSeIguais(QStringLiteral("PRODUTOS"), campos, {um}, {1.0, 1},
                                                     condicao, {QStringLiteral("um")});
              }),
              Motor::Erro::OperacaoInvalida);
}

}  // namespace
}  // namespace TesteMotor
