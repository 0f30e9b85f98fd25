// The busy-database prompt: another process holds the database file locked while the schema
// engine runs. Retry restarts the run once the other process has let go; Cancel reports.

#include "ambiente_estrutura.h"

#include <QCoreApplication>
#include <QProcess>

#include <functional>

namespace teste_estrutura {
namespace {

const QString kTextoOcupado = QStringLiteral(
    "As modificações na base de dados não puderam ser efetuadas pois a base de dados está ocupada!\r\n\r\n"
    "Gostaria de tentar fazer a operação novamente?");

// The test platform, plus an action run when a Retry/Cancel box comes up (the other process lets
// go of the lock there, as a user would wait for it before pressing Retry).
class PlataformaOcupado : public Plataforma::PlataformaTeste {
public:
    std::function<void()> aoPerguntar;
    int MostrarMensagem(const Plataforma::CaixaMensagem& caixa) override {
        if (caixa.botoes == Plataforma::Botoes::RepetirCancelar && aoPerguntar) aoPerguntar();
        // A prompt that keeps coming back would loop for ever: give up after a few.
        if (caixas.size() > 5) respostas = {Plataforma::RespostaCancelar};
        return PlataformaTeste::MostrarMensagem(caixa);
    }
};

class ExecucaoOcupada : public TesteAccess {
protected:
    void SetUp() override {
        TesteAccess::SetUp();
        auto propria = std::make_unique<PlataformaOcupado>();
        plataforma_ocupado_ = propria.get();
        anterior_ = Plataforma::Definir(std::move(propria));
        Executar("CREATE TABLE T (A LONG)");
    }
    void TearDown() override {
        Soltar();
        Plataforma::Definir(std::move(anterior_));
        TesteAccess::TearDown();
    }

    // Starts the other process and waits until it holds the lock.
    void Segurar() {
        segurador_.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--segurar"), caminho_});
        ASSERT_TRUE(segurador_.waitForStarted(10000));
        QByteArray saida;
        while (!saida.contains("pronto") && segurador_.waitForReadyRead(20000))
            saida += segurador_.readAllStandardOutput();
        ASSERT_TRUE(saida.contains("pronto")) << segurador_.readAllStandardError().toStdString();
    }

    void Soltar() {
        if (segurador_.state() == QProcess::NotRunning) return;
        segurador_.closeWriteChannel();
        segurador_.waitForFinished(20000);
    }

    PlataformaOcupado* plataforma_ocupado_ = nullptr;
    std::unique_ptr<Plataforma::Interface> anterior_;
    QProcess segurador_;
};

TEST_F(ExecucaoOcupada, RepetirRecomecaQuandoOOutroProcessoSolta) {
    camada_.Est_Tabela_Criar("NOVA", "A LONG");
    camada_.Est_Campo_Criar("T", "B TEXT(10)");
    Segurar();
    plataforma_ocupado_->aoPerguntar = [this] { Soltar(); };
    plataforma_ocupado_->respostas = {Plataforma::RespostaRepetir};

    camada_.ESTRUTURA_Executar(true);

    ASSERT_EQ(plataforma_ocupado_->caixas.size(), 1u)
        << plataforma_ocupado_->Textos().join('\n').toStdString();
    const Plataforma::CaixaMensagem& caixa = plataforma_ocupado_->caixas[0];
    EXPECT_EQ(caixa.texto, kTextoOcupado);
    EXPECT_TRUE(caixa.titulo.isEmpty());  // the program's title
    EXPECT_EQ(caixa.botoes, Plataforma::Botoes::RepetirCancelar);
    EXPECT_EQ(caixa.icone, Plataforma::Icone::Critico);
    EXPECT_EQ(camada_.ErroNumero, 0);
    EXPECT_TRUE(TemTabela(Banco(), "NOVA"));
    EXPECT_TRUE(TemCampo(Banco(), "T", "B"));
    EXPECT_TRUE(camada_.EstruturaTabela.empty());
    EXPECT_TRUE(camada_.EstruturaCampo.empty());
}

TEST_F(ExecucaoOcupada, CancelarRelataEGuardaAFila) {
    camada_.Est_Tabela_Criar("NOVA", "A LONG", true);  // the prompt comes even for ignored errors
    Segurar();
    plataforma_ocupado_->respostas = {Plataforma::RespostaCancelar};

    camada_.ESTRUTURA_Executar(true);

    ASSERT_GE(plataforma_ocupado_->caixas.size(), 2u);
    EXPECT_EQ(plataforma_ocupado_->caixas[0].texto, kTextoOcupado);
    const long numero = camada_.ErroNumero;
    EXPECT_TRUE(numero == 3211 || numero == 3262 || numero == 3218) << numero;
    EXPECT_TRUE(
        camada_.ErroDescricao.startsWith(QStringLiteral("Ocorreu o erro %1 na ATUALIZAÇÃO").arg(numero)));
    EXPECT_TRUE(camada_.ErroDescricao.contains("\r\nCriando Tabela\tTabela: NOVA\r\n\tCampos: A LONG"));
    ASSERT_EQ(camada_.EstruturaTabela.size(), 1u);
    EXPECT_FALSE(camada_.EstruturaTabela[0]->Criado);

    // Once the other process lets go, a new run applies the queue.
    Soltar();
    const size_t caixas = plataforma_ocupado_->caixas.size();
    camada_.ESTRUTURA_Executar(true);
    EXPECT_EQ(plataforma_ocupado_->caixas.size(), caixas);
    EXPECT_TRUE(TemTabela(Banco(), "NOVA"));
    EXPECT_TRUE(camada_.EstruturaTabela.empty());
}

}  // namespace
}  // namespace teste_estrutura
