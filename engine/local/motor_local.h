#pragma once
// The process-wide engine (Motor::Engine()): options, opening and creating databases, the error
// list of the last failure, and the lock-file test.

#include "engine/objetos.h"

#include <QHash>

#include <memory>
#include <mutex>
#include <vector>

namespace Motor::Local {

class BancoLocal;

// Options beyond the object model's constants: how long a statement waits for another process's
// lock before it fails with a lock error (retries x delay in milliseconds; defaults 20 x 100).
inline constexpr int kOpcaoTentativasBloqueio = 57;  // dbLockRetry
inline constexpr int kOpcaoEsperaBloqueio = 59;      // dbLockDelay

class MotorLocal : public DBEngine {
public:
    MotorLocal();
    ~MotorLocal() override;

    void SetOption(int opcao, long valor) override;
    long Option(int opcao) const override;
    DatabasePtr OpenDatabase(const QString& caminho, bool exclusivo = false, bool somenteLeitura = false,
                             const QString& conexao = {}) override;
    DatabasePtr CreateDatabase(const QString& caminho, const QString& senha = {}) override;
    std::vector<RegistroErro> Errors() const override;
    bool ArquivoBloqueioEmUso(const QString& caminhoArquivoBloqueio) const override;
    void CopiarBanco(const QString& origem, const QString& destino) override;
    bool ApagarBanco(const QString& caminho) override;

    // Closes every database still open (at process exit, so no lock file is left behind).
    void FecharTodos() noexcept;
    int EsperaMaximaMs() const;

private:
    DatabasePtr Registrar(std::shared_ptr<BancoLocal> banco);

    mutable std::mutex mutex_;
    QHash<int, long> opcoes_;
    std::vector<std::weak_ptr<BancoLocal>> abertos_;
};

MotorLocal& EngineLocal();

}  // namespace Motor::Local
