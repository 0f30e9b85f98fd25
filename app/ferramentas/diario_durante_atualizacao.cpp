#include "app/ferramentas/diario_durante_atualizacao.h"

#include "app/execucao_regra.h"
#include "app/ferramentas/diario_execucao.h"
#include "dblayer/camada_basedados.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>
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

// Turns lines into text and writes them on a thread of its own, while the statement goes on
// changing rows; the statement's commit waits for it, then forces the lines to disk.
class EscritorDiario {
public:
    explicit EscritorDiario(DiarioExecucao& diario) : diario_(diario), linha_([this] { Executar(); }) {}

    // Lines handed over and not yet written when it ends are dropped: none of their rows was
    // committed.
    ~EscritorDiario() {
        {
            std::lock_guard trava(mutex_);
            fim_ = true;
        }
        sinal_.notify_all();
        linha_.join();
    }

    void Entregar(std::vector<LinhaDiario> lote) {
        {
            std::lock_guard trava(mutex_);
            lotes_.push_back(std::move(lote));
        }
        sinal_.notify_all();
    }

    // Returns once every line handed over is written; raises what writing them raised.
    void Esperar() {
        std::unique_lock trava(mutex_);
        sinal_.wait(trava, [this] { return lotes_.empty() && !escrevendo_; });
        if (falha_) std::rethrow_exception(std::exchange(falha_, nullptr));
    }

private:
    void Executar() {
        std::unique_lock trava(mutex_);
        for (;;) {
            sinal_.wait(trava, [this] { return fim_ || !lotes_.empty(); });
            if (fim_) return;
            std::vector<LinhaDiario> lote = std::move(lotes_.front());
            lotes_.pop_front();
            escrevendo_ = true;
            trava.unlock();
            std::exception_ptr falha;
            try {
                diario_.Acrescentar(lote);
                diario_.Adiantar();
            } catch (...) {
                falha = std::current_exception();
            }
            trava.lock();
            escrevendo_ = false;
            if (falha && !falha_) falha_ = falha;
            sinal_.notify_all();
        }
    }

    DiarioExecucao& diario_;
    std::mutex mutex_;
    std::condition_variable sinal_;
    std::deque<std::vector<LinhaDiario>> lotes_;
    bool escrevendo_ = false;
    bool fim_ = false;
    std::exception_ptr falha_;
    std::thread linha_;  // last: started once the rest is ready
};

class DiarioDuranteAtualizacao::Observador : public Motor::ObservadorAlteracoes {
public:
    explicit Observador(DiarioExecucao& diario)
        : diario_(diario), confirmado_(diario.Tamanho()), escritor_(diario) {}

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
        ++pendentes_;
        if (lote_.size() >= kLote) Entregar();
    }

    // The statement's lines on disk before its change is.
    void Confirmando() override {
        if (pendentes_ == 0) return;
        Entregar();
        escritor_.Esperar();
        diario_.Confirmar();
        confirmado_ = diario_.Tamanho();
        pendentes_ = 0;
    }

    // The rows were not changed: their lines, written or not, are taken out.
    void Desfeitas() override {
        lote_.clear();
        if (pendentes_ == 0) return;
        pendentes_ = 0;
        try {
            escritor_.Esperar();
        } catch (...) {
            // A half-written line goes with the cut below.
        }
        diario_.Cortar(confirmado_);
    }

private:
    // Lines handed to the writer at a time: few hand-overs, and the writer starts early.
    static constexpr size_t kLote = 512;

    void Entregar() {
        if (lote_.empty()) return;
        escritor_.Entregar(std::move(lote_));
        lote_ = {};
        lote_.reserve(kLote);
    }

    DiarioExecucao& diario_;
    QString regra_;
    QDateTime quando_;
    std::vector<LinhaDiario> lote_;
    size_t pendentes_ = 0;  // lines of rows told since the last commit
    qint64 confirmado_;     // the journal's size at the last commit
    EscritorDiario escritor_;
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
