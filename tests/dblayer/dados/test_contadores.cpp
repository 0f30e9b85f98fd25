// Counter allocation on the local engine: temporary keys from the pinned clock and random numbers,
// the swap to the final key for each of the seven tables, the largest key, the row that shows up
// late or never, and the failures.

#include "ambiente_consultas.h"

#include <QDateTime>

#include <functional>

namespace teste_consultas {
namespace {

using C = Camada_BaseDados;

struct Membro {
    QString (C::*buscar)();
    void (C::*trocar)();
    QString C::*temporario;
    QString tabela;
    QString chave;
    QString contador;
    QString data;
};

const std::vector<Membro>& Familia() {
    static const std::vector<Membro> familia = {
        {&C::Editar_Buscar_CodigoFluxo, &C::Editar_Trocar_CodigoFluxo, &C::CodigoFluxoTemp, "TABELA_FLUXO",
         "CODIGO_FLUXO", "CODIGO", "DATA_INCLUSAO"},
        {&C::Editar_Buscar_CodigoMov, &C::Editar_Trocar_CodigoMov, &C::CodigoMovTemp, "TABELA_MOV",
         "CODIGO_CONTADOR", "CONTADOR", "DATA_INCLUSAO"},
        {&C::Editar_Buscar_CodigoMovBancaria, &C::Editar_Trocar_CodigoMovBancaria, &C::CodigoMovBancariaTemp,
         "TABELA_MOV_BANCARIA", "CODIGO_MOV_BANCARIA", "CODIGO", "DATA_INCLUSAO"},
        {&C::Editar_Buscar_CodigoCheque, &C::Editar_Trocar_CodigoCheque, &C::CodigoChequeTemp,
         "TABELA_CHEQUE", "CODIGO", "CONTADOR", "DATA_INCLUSAO"},
        {&C::Editar_Buscar_CodigoCredito, &C::Editar_Trocar_CodigoCredito, &C::CodigoCreditoTemp,
         "TABELA_CREDITOS", "CODIGO_CONTADOR", "CODIGO", "DATA_ATUALIZADO"},
        {&C::Editar_Buscar_CodigoSenha, &C::Editar_Trocar_CodigoSenha, &C::CodigoSenhaTemp,
         "TABELA_USO_SENHA", "CODIGO_CONTADOR", "CONTADOR", "DATA_INCLUSAO"},
        {&C::Editar_Buscar_CodigoCupom, &C::Editar_Trocar_CodigoCupom, &C::CodigoCupomTemp,
         "TABELA_USO_CUPONS", "CODIGO_CONTADOR", "CONTADOR", "DATA_ATUALIZADO"},
    };
    return familia;
}

// The random number that makes the random part n.
double Aleatorio(int n) {
    return (n - 0.5) / 987.0;
}

const QDate kHoje(2024, 3, 15);

class TesteContadores : public TesteCamada {
protected:
    void SetUp() override {
        TesteCamada::SetUp();
        Abrir();
        camada_.MinhaUN = 1;
        camada_.MinhaMaquina = QStringLiteral("99");
        plataforma_->agora = QDateTime(kHoje, QTime(10, 0, 7));
        // A clock that moves a quarter of a second at every look: each half-second pause sees it
        // once before the time is up, so one pause is one round of event processing.
        plataforma_->segundos = 36000;
        plataforma_->passoSegundos = 0.25;
    }

    void CriarTabela(const Membro& m) {
        Executar(QStringLiteral("CREATE TABLE %1 (%2 COUNTER, %3 LONG, %4 DATETIME, NOME TEXT(20))")
                     .arg(m.tabela, m.contador, m.chave, m.data));
    }

    // Inserts a row through the layer the way the ERP's programs do: temporary key first.
    void Inserir(const Membro& m, const QVariant& contador = QVariant()) {
        const QString temporario = (camada_.*m.buscar)();
        if (contador.isValid()) camada_.EDITAR_CampoValor(m.contador, contador, 1);
        camada_.EDITAR_CampoValor(m.chave, temporario, 1);
        camada_.EDITAR_CampoValor(QStringLiteral("NOME"), QStringLiteral("LINHA"), 0);
        camada_.EDITAR_Executar_INSERT(m.tabela.toLower());
    }
};

TEST_F(TesteContadores, ChaveTemporaria) {
    struct Caso {
        int aleatorio;
        QTime hora;
        QString chave;
    };
    const std::vector<Caso> casos = {
        {5, QTime(10, 0, 7), "-5000799"},
        {123, QTime(14, 45, 59), "-123455999"},
        {987, QTime(23, 59, 59), "-987595999"},
        {1, QTime(0, 0, 0), "-1000099"},
    };
    for (const Membro& m : Familia()) {
        SCOPED_TRACE(m.tabela.toStdString());
        for (const Caso& caso : casos) {
            plataforma_->aleatorios.push_back(Aleatorio(caso.aleatorio));
            plataforma_->agora = QDateTime(kHoje, caso.hora);
            EXPECT_EQ((camada_.*m.buscar)(), caso.chave);
            EXPECT_EQ(camada_.*m.temporario, caso.chave);
        }
    }
    // The extremes of the generator stay within 1 to 987.
    plataforma_->aleatorios = {0.0, 0.9999999};
    plataforma_->agora = QDateTime(kHoje, QTime(10, 0, 7));
    EXPECT_EQ(camada_.Editar_Buscar_CodigoFluxo(), QStringLiteral("-1000799"));
    EXPECT_EQ(camada_.Editar_Buscar_CodigoFluxo(), QStringLiteral("-987000799"));
}

// Every table of the family: the insert swaps the temporary key for unit and counter, stamps the
// table's date column with today and leaves the final key in the table's field.
TEST_F(TesteContadores, TrocaNosSeteMembros) {
    for (const Membro& m : Familia()) {
        SCOPED_TRACE(m.tabela.toStdString());
        CriarTabela(m);
        Executar(QStringLiteral("INSERT INTO %1 (%2, %3, NOME) VALUES (122, 0, 'ANTIGA')")
                     .arg(m.tabela, m.contador, m.chave));
        plataforma_->aleatorios.push_back(Aleatorio(5));
        Inserir(m);
        EXPECT_EQ(camada_.*m.temporario, QStringLiteral("100000123"));
        const QString consulta = QStringLiteral("SELECT %1 FROM %2 WHERE NOME = 'LINHA'");
        EXPECT_EQ(Ler(consulta.arg(m.chave, m.tabela)).toLongLong(), 100000123);
        EXPECT_EQ(Ler(consulta.arg(m.data, m.tabela)).toDateTime(), QDateTime(kHoje, QTime(0, 0)));
        EXPECT_EQ(
            Ler(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = -5000799").arg(m.tabela, m.chave)).toInt(),
            0);
        // The old row keeps its key and has no date.
        EXPECT_TRUE(
            Ler(QStringLiteral("SELECT %1 FROM %2 WHERE NOME = 'ANTIGA'").arg(m.data, m.tabela)).isNull());
        EXPECT_TRUE(camada_.EditarCampoValor.empty());
    }
    EXPECT_TRUE(plataforma_->caixas.empty());
    EXPECT_EQ(plataforma_->eventosProcessados, 0);
}

// The unit 21 reaches the largest key that fits; one counter more overflows and the row keeps its
// temporary key. Units from 22 overflow at once.
TEST_F(TesteContadores, MaiorChave) {
    const Membro& fluxo = Familia().front();
    CriarTabela(fluxo);
    camada_.MinhaUN = 21;
    plataforma_->aleatorios.push_back(Aleatorio(5));
    Inserir(fluxo, 47483647);
    EXPECT_EQ(camada_.CodigoFluxoTemp, QStringLiteral("2147483647"));
    EXPECT_EQ(
        Ler(QStringLiteral("SELECT CODIGO_FLUXO FROM TABELA_FLUXO WHERE CODIGO = 47483647")).toLongLong(),
        2147483647LL);

    struct Caso {
        qint16 unidade;
        qint64 contador;
    };
    for (const Caso& caso : {Caso{21, 47483648}, Caso{22, 1}}) {
        camada_.MinhaUN = caso.unidade;
        plataforma_->aleatorios.push_back(Aleatorio(6));
        try {
            Inserir(fluxo, caso.contador);
            ADD_FAILURE() << "sem estouro";
        } catch (const Motor::ErroEngine& erro) {
            EXPECT_EQ(erro.Number(), 6);
        }
        EXPECT_EQ(camada_.CodigoFluxoTemp, QStringLiteral("-6000799"));
        EXPECT_EQ(
            Ler(QStringLiteral("SELECT CODIGO_FLUXO FROM TABELA_FLUXO WHERE CODIGO = %1").arg(caso.contador))
                .toLongLong(),
            -6000799);
        Executar(QStringLiteral("DELETE FROM TABELA_FLUXO WHERE CODIGO_FLUXO = -6000799"));
    }
    EXPECT_TRUE(plataforma_->caixas.empty());
}

// The test platform with an action run at a given round of event processing: another station's
// work showing up while the swap pauses.
class PlataformaComAcao : public Plataforma::PlataformaTeste {
public:
    int rodada = 0;
    std::function<void()> acao;
    void ProcessarEventos() override {
        PlataformaTeste::ProcessarEventos();
        if (eventosProcessados == rodada && acao) acao();
    }
};

// Installs a PlataformaComAcao for the rest of a test, with the fixture's clock.
class PlataformaComAcaoInstalada {
public:
    PlataformaComAcaoInstalada() {
        auto nova = std::make_unique<PlataformaComAcao>();
        plataforma_ = nova.get();
        anterior_ = Plataforma::Definir(std::move(nova));
    }
    ~PlataformaComAcaoInstalada() { Plataforma::Definir(std::move(anterior_)); }
    PlataformaComAcao* operator->() { return plataforma_; }

private:
    PlataformaComAcao* plataforma_;
    std::unique_ptr<Plataforma::Interface> anterior_;
};

// The row is found only at the third look-up: two pauses, then the swap.
TEST_F(TesteContadores, LinhaEncontradaNaTerceiraBusca) {
    const Membro& cheque = Familia()[3];
    CriarTabela(cheque);
    Executar(QStringLiteral("INSERT INTO TABELA_CHEQUE (CONTADOR, CODIGO, NOME) VALUES (40, 0, 'LINHA')"));
    camada_.CodigoChequeTemp = QStringLiteral("-5000799");

    PlataformaComAcaoInstalada plataforma;
    plataforma->agora = QDateTime(kHoje, QTime(10, 0, 7));
    plataforma->segundos = 36000;
    plataforma->passoSegundos = 0.25;
    plataforma->rodada = 2;
    plataforma->acao = [this] { Executar(QStringLiteral("UPDATE TABELA_CHEQUE SET CODIGO = -5000799")); };

    camada_.Editar_Trocar_CodigoCheque();
    EXPECT_EQ(plataforma->eventosProcessados, 2);
    EXPECT_EQ(camada_.CodigoChequeTemp, QStringLiteral("100000040"));
    EXPECT_EQ(Ler(QStringLiteral("SELECT CODIGO FROM TABELA_CHEQUE")).toLongLong(), 100000040);
    EXPECT_TRUE(plataforma->caixas.empty());
}

// A row never found: ten look-ups and ten half-second pauses, then the method returns quietly.
// The pauses run across midnight and last neither less nor more than half a second each.
TEST_F(TesteContadores, LinhaNuncaEncontradaAtravessandoMeiaNoite) {
    const Membro& cupom = Familia()[6];
    CriarTabela(cupom);
    camada_.CodigoCupomTemp = QStringLiteral("-5000799");
    plataforma_->segundos = 86399.9;
    plataforma_->passoSegundos = 0.2;

    camada_.Editar_Trocar_CodigoCupom();
    // Each pause looks at the clock at +0.2 and +0.4 (events) and ends at +0.6.
    EXPECT_EQ(plataforma_->eventosProcessados, 20);
    EXPECT_EQ(camada_.CodigoCupomTemp, QStringLiteral("-5000799"));
    EXPECT_TRUE(plataforma_->caixas.empty());
    EXPECT_EQ(camada_.ErroNumero, 0);
}

// A failed look-up is reported by the query and stops the swap with an error for the insert's
// caller; a failed UPDATE is reported by the command and the field still gets the final key.
TEST_F(TesteContadores, FalhasDaTroca) {
    camada_.CodigoMovTemp = QStringLiteral("-5000799");
    try {
        camada_.Editar_Trocar_CodigoMov();
        ADD_FAILURE() << "sem erro";
    } catch (const Motor::ErroEngine& erro) {
        EXPECT_EQ(erro.Number(), 91);
    }
    ASSERT_EQ(plataforma_->caixas.size(), 1u);
    EXPECT_TRUE(
        plataforma_->caixas.front().texto.endsWith(QStringLiteral("(Camada_BaseDados.CONSULTA_Carregar)")));
    EXPECT_EQ(camada_.CodigoMovTemp, QStringLiteral("-5000799"));

    // TABELA_MOV without its date column: the UPDATE of the swap fails.
    Executar(
        QStringLiteral("CREATE TABLE TABELA_MOV (CONTADOR COUNTER, CODIGO_CONTADOR LONG, NOME TEXT(20))"));
    Executar(QStringLiteral("INSERT INTO TABELA_MOV (CONTADOR, CODIGO_CONTADOR) VALUES (7, -5000799)"));
    plataforma_->caixas.clear();
    camada_.Editar_Trocar_CodigoMov();
    ASSERT_EQ(plataforma_->caixas.size(), 1u);
    EXPECT_TRUE(plataforma_->caixas.front().texto.contains(
        QStringLiteral("A movimentação não foi efetuada. Você deve refazer a operação.")));
    EXPECT_TRUE(
        plataforma_->caixas.front().texto.endsWith(QStringLiteral("(Camada_BaseDados.COMANDO_Executar)")));
    // The row kept its temporary key, and so does the field: the caller never writes children
    // under a key no row has.
    EXPECT_EQ(camada_.CodigoMovTemp, QStringLiteral("-5000799"));
    EXPECT_EQ(Ler(QStringLiteral("SELECT CODIGO_CONTADOR FROM TABELA_MOV")).toLongLong(), -5000799);
}

// A copied row keeps the key it was copied with: no look-up, no pause.
TEST_F(TesteContadores, CopiaNaoTrocaAChave) {
    const Membro& senha = Familia()[5];
    CriarTabela(senha);
    camada_.CodigoSenhaTemp = QStringLiteral("-1");
    camada_.EDITAR_CampoValor(senha.chave, 100000050, 1);
    camada_.EDITAR_Executar_INSERT(senha.tabela, true, true);
    EXPECT_EQ(Ler(QStringLiteral("SELECT CODIGO_CONTADOR FROM TABELA_USO_SENHA")).toLongLong(), 100000050);
    EXPECT_EQ(camada_.CodigoSenhaTemp, QStringLiteral("-1"));
    EXPECT_EQ(plataforma_->eventosProcessados, 0);
}

// An insert into a counter table whose temporary-key field is empty is refused before it runs: the
// swap would look for no key once the row is written. Nothing is written; with the layer's own
// handling the refusal is reported under the INSERT builder.
TEST_F(TesteContadores, SemChaveTemporariaNadaEGravado) {
    const Membro& fluxo = Familia().front();
    CriarTabela(fluxo);
    for (const QString& vazio : {QString(), QStringLiteral("  ")}) {
        camada_.*fluxo.temporario = vazio;
        camada_.EDITAR_CampoValor(QStringLiteral("NOME"), QStringLiteral("LINHA"), 0);
        try {
            camada_.EDITAR_Executar_INSERT(QStringLiteral("tabela_fluxo"));
            ADD_FAILURE() << "sem erro";
        } catch (const Motor::ErroEngine& erro) {
            EXPECT_EQ(erro.Number(), 5);
        }
        camada_.EDITAR_Limpar();
        camada_.EDITAR_CampoValor(QStringLiteral("NOME"), QStringLiteral("LINHA"), 0);
        camada_.EDITAR_Executar_INSERT(fluxo.tabela, false);
        EXPECT_EQ(camada_.ErroNumero, 5);
        ASSERT_EQ(plataforma_->caixas.size(), 1u);
        EXPECT_TRUE(plataforma_->caixas.front().texto.endsWith(
            QStringLiteral("(Camada_BaseDados.EDITAR_Executar_INSERT)")));
        plataforma_->caixas.clear();
        EXPECT_TRUE(camada_.EditarCampoValor.empty());
    }
    EXPECT_EQ(Ler(QStringLiteral("SELECT COUNT(*) FROM TABELA_FLUXO")).toInt(), 0);
    EXPECT_EQ(plataforma_->eventosProcessados, 0);
}

}  // namespace
}  // namespace teste_consultas
