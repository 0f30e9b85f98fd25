/*
 * The process-wide engine: it keeps numeric options in one hash guarded by `mutex_`, builds a
 * `BancoLocal` for each open or create call with a lock wait worked out from those options, and
 * keeps weak pointers to every database it hands out. It does not keep the databases alive itself,
 * but at process exit the `atexit` handler installed by the constructor closes whichever are still
 * alive. The other members forward to free functions of the local engine.
 */
#include "engine/local/motor_local.h"

#include "engine/constantes.h"
#include "engine/local/arquivo/arquivo_bloqueio.h"
#include "engine/local/arquivo/copia_banco.h"
#include "engine/local/banco_local.h"
#include "engine/local/erros_sqlite.h"

#include <cstdlib>

namespace Motor::Local {

namespace {

// Registered from the constructor, which only runs inside `EngineLocal()`, so by exit the heap
// engine already exists and is never destroyed.
void FecharAoSair() {
    EngineLocal().FecharTodos();
}

}  // namespace

MotorLocal::MotorLocal() {
    // Lock waits default to 20 retries of 100 ms each. Any option never set reads as 0 through
    // `Option`.
    opcoes_.insert(kOpcaoTentativasBloqueio, 20);
    opcoes_.insert(kOpcaoEsperaBloqueio, 100);
    opcoes_.insert(dbMaxLocksPerFile, 9500);
    opcoes_.insert(dbMaxBufferSize, 0);
    opcoes_.insert(dbMemoriaMaximaRecordset, kMemoriaMaximaRecordsetPadraoMB);
    // Databases still open when the process ends are closed, so no lock file stays behind.
    std::atexit(&FecharAoSair);
}

MotorLocal::~MotorLocal() = default;

MotorLocal& EngineLocal() {
    static MotorLocal* motor = new MotorLocal();  // lives until exit: atexit handlers still use it
    return *motor;
}

// Any key is accepted, and setting it again overwrites the old value.
void MotorLocal::SetOption(int opcao, long valor) {
    std::lock_guard trava(mutex_);
    opcoes_.insert(opcao, valor);
}

long MotorLocal::Option(int opcao) const {
    std::lock_guard trava(mutex_);
    return opcoes_.value(opcao, 0);
}

// The product of retries and delay, kept between 0 and 600000 ms. For example, the defaults give
// 20 x 100 = 2000 ms, and a negative delay gives 0.
int MotorLocal::EsperaMaximaMs() const {
    std::lock_guard trava(mutex_);
    const long espera =
        opcoes_.value(kOpcaoTentativasBloqueio, 20) * opcoes_.value(kOpcaoEsperaBloqueio, 100);
    return static_cast<int>(std::clamp(espera, 0L, 600000L));
}

DatabasePtr MotorLocal::Registrar(std::shared_ptr<BancoLocal> banco) {
    std::lock_guard trava(mutex_);
    // Entries whose database has already been released are dropped first, so the list only grows
    // with databases still alive.
    std::erase_if(abertos_, [](const std::weak_ptr<BancoLocal>& aberto) { return aberto.expired(); });
    abertos_.push_back(banco);
    return banco;
}

DatabasePtr MotorLocal::OpenDatabase(const QString& caminho, bool exclusivo, bool somenteLeitura,
                                     const QString& conexao) {
    BancoLocal::Parametros parametros;
    parametros.caminho = caminho;
    parametros.exclusivo = exclusivo;
    parametros.somenteLeitura = somenteLeitura;
    parametros.conexao = conexao;
    // The wait is copied into the parameters at open time, so a later `SetOption` only affects
    // databases opened after it.
    parametros.esperaMaximaMs = EsperaMaximaMs();
    return Registrar(std::make_shared<BancoLocal>(parametros));
}

DatabasePtr MotorLocal::CreateDatabase(const QString& caminho, const QString& senha) {
    BancoLocal::Parametros parametros;
    parametros.caminho = caminho;
    parametros.criar = true;
    parametros.senhaNova = senha;
    parametros.esperaMaximaMs = EsperaMaximaMs();
    return Registrar(std::make_shared<BancoLocal>(parametros));
}

std::vector<RegistroErro> MotorLocal::Errors() const {
    return UltimaFalha();
}

bool MotorLocal::ArquivoBloqueioEmUso(const QString& caminhoArquivoBloqueio) const {
    return ArquivoBloqueio::EmUso(caminhoArquivoBloqueio);
}

void MotorLocal::CopiarBanco(const QString& origem, const QString& destino) {
    Local::CopiarBanco(origem, destino);
}

bool MotorLocal::ApagarBanco(const QString& caminho) {
    return Local::ApagarBanco(caminho);
}

void MotorLocal::FecharTodos() noexcept {
    // The list is moved out under the lock and then closed with `mutex_` released. `abertos_` is
    // left empty, so a second call closes nothing.
    std::vector<std::weak_ptr<BancoLocal>> abertos;
    {
        std::lock_guard trava(mutex_);
        abertos.swap(abertos_);
    }
    for (const auto& aberto : abertos) {
        if (auto banco = aberto.lock()) {
            try {
                banco->Close();
            } catch (...) {
                // At exit nothing can be reported any more; the next open recovers the file.
            }
        }
    }
}

}  // namespace Motor::Local

namespace Motor {

DBEngine& Engine() {
    return Local::EngineLocal();
}

}  // namespace Motor
