#include "dblayer/camada_basedados.h"

#include "dblayer/instancia_programa.h"
#include "engine/constantes.h"

#include <vector>

namespace {

constexpr long kMaximoBloqueiosPorArquivo = 120000;
constexpr long kTamanhoMaximoBuffer = 60000;

// The engine is reached before the holders below come to life, so at the program's end it is
// destroyed after them and an instance still held can close its database.
std::unique_ptr<Camada_BaseDados>& Instancia() {
    Motor::Engine();
    static std::unique_ptr<Camada_BaseDados> instancia;
    return instancia;
}

std::vector<std::unique_ptr<Camada_BaseDados>>& Retidas() {
    Motor::Engine();
    static std::vector<std::unique_ptr<Camada_BaseDados>> retidas;
    return retidas;
}

}  // namespace

Camada_BaseDados::Camada_BaseDados() {
    // Process-wide engine options; every new object sets them again for the databases opened later.
    auto& motor = Motor::Engine();
    motor.SetOption(Motor::dbMaxLocksPerFile, kMaximoBloqueiosPorArquivo);
    motor.SetOption(Motor::dbMaxBufferSize, kTamanhoMaximoBuffer);
    EstruturaTabela = Colecao_Estrutura{};
    EstruturaCampo = Colecao_Estrutura{};
    EstruturaIndice = Colecao_Estrutura{};
    EditarCampoValor = Colecao_Estrutura{};
}

Camada_BaseDados::~Camada_BaseDados() {
    // Destruction never fails: a pending schema queue is dropped, the database closed if open.
    EstruturaTabela.clear();
    EstruturaCampo.clear();
    EstruturaIndice.clear();
    try {
        if (BancoDados) BancoDados->Close();
    } catch (...) {
        // Nothing open, or the engine could not close it: either way the object goes.
    }
    BancoDados.reset();
}

void Camada_BaseDados::EDITAR_Limpar() {
    EditarCampoValor = Colecao_Estrutura{};
}

Camada_BaseDados& BaseDados() {
    auto& instancia = Instancia();
    if (!instancia) instancia = std::make_unique<Camada_BaseDados>();
    return *instancia;
}

void LiberarBaseDados() {
    Instancia().reset();
}

bool BaseDadosCriada() {
    return Instancia() != nullptr;
}

namespace Camada {

std::unique_ptr<Camada_BaseDados> DesligarBaseDados() {
    return std::move(Instancia());
}

void ReterAteOFim(std::unique_ptr<Camada_BaseDados> instancia) {
    if (instancia) Retidas().push_back(std::move(instancia));
}

}  // namespace Camada
