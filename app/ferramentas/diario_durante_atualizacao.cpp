#include "app/ferramentas/diario_durante_atualizacao.h"

#include "app/execucao_regra.h"
#include "app/ferramentas/diario_execucao.h"
#include "dblayer/camada_basedados.h"

#include <vector>

namespace {

// The watched fields: the product's identity, then the seven an update writes.
constexpr int kIdentidade = 3;  // CODIGO, NCM, DESCRICAO

QStringList CamposObservados() {
    QStringList campos = {QStringLiteral("CODIGO"), QStringLiteral("NCM"), QStringLiteral("DESCRICAO")};
    for (const char* campo : kCamposAtualizados) campos << QString::fromLatin1(campo);
    return campos;
}

}  // namespace

class DiarioDuranteAtualizacao::Observador : public Motor::ObservadorAlteracoes {
public:
    explicit Observador(DiarioExecucao& diario) : diario_(diario), confirmado_(diario.Tamanho()) {}

    void DefinirRegra(const QString& texto, const QDateTime& quando) {
        regra_ = texto;
        quando_ = quando;
    }

    void Alterando(const Motor::LinhaAlterada& alterada) override {
        LinhaDiario linha{quando_,
                          kOperacaoAtualizar,
                          regra_,
                          alterada.Antes(0).toString(),
                          alterada.Antes(1).toString(),
                          alterada.Antes(2).toString(),
                          {},
                          {}};
        for (size_t campo = 0; campo < linha.antes.size(); ++campo) {
            const int observado = kIdentidade + static_cast<int>(campo);
            linha.antes[campo] = alterada.Antes(observado);
            linha.depois[campo] = alterada.Depois(observado);
        }
        lote_.push_back(std::move(linha));
        if (lote_.size() >= kLote) {
            Escrever();
            diario_.Adiantar();
        }
    }

    // The statement's lines on disk before its change is.
    void Confirmando() override {
        if (lote_.empty() && diario_.Tamanho() == confirmado_) return;
        Escrever();
        diario_.Confirmar();
        confirmado_ = diario_.Tamanho();
    }

    // The rows were not changed: their lines, written or not, are taken out.
    void Desfeitas() override {
        lote_.clear();
        if (diario_.Tamanho() != confirmado_) diario_.Cortar(confirmado_);
    }

private:
    // Lines written at a time while the statement goes on: the system starts putting them on disk
    // meanwhile, so the commit waits for little.
    static constexpr size_t kLote = 512;

    void Escrever() {
        diario_.Acrescentar(lote_);
        lote_.clear();
    }

    DiarioExecucao& diario_;
    QString regra_;
    QDateTime quando_;
    std::vector<LinhaDiario> lote_;
    qint64 confirmado_;  // the journal's size at the last commit
};

std::unique_ptr<DiarioDuranteAtualizacao> DiarioDuranteAtualizacao::Iniciar(Camada_BaseDados& base,
                                                                           DiarioExecucao& diario) {
    // On a SQL Server the layer sends the UPDATE to the server itself, past the engine.
    if (!base.BancoAccess() || !base.BancoDados) return nullptr;
    auto observador = std::make_shared<Observador>(diario);
    if (!base.BancoDados->ObservarAlteracoes(QStringLiteral("TABELA_PRO"), CamposObservados(), observador))
        return nullptr;
    return std::unique_ptr<DiarioDuranteAtualizacao>(new DiarioDuranteAtualizacao(base, std::move(observador)));
}

DiarioDuranteAtualizacao::DiarioDuranteAtualizacao(Camada_BaseDados& base, std::shared_ptr<Observador> observador)
    : base_(base), observador_(std::move(observador)) {}

DiarioDuranteAtualizacao::~DiarioDuranteAtualizacao() {
    try {
        if (base_.BancoDados && base_.BancoDados->IsOpen()) base_.BancoDados->PararObservacao();
    } catch (...) {
        // A database that cannot be reached any more has no watch left to stop.
    }
}

void DiarioDuranteAtualizacao::DefinirRegra(const QString& texto, const QDateTime& quando) {
    observador_->DefinirRegra(texto, quando);
}
