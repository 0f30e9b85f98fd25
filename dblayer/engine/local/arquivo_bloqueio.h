#pragma once
// The lock file the engine keeps beside an open database (NomeArquivoBloqueio: "VELMO.LDB").
//
// Every open database holds an open descriptor of the lock file with a flock() lock on it: shared
// for a shared open, exclusive for an exclusive one. The kernel drops the lock when the process
// ends, however it ends, so a lock file that nobody holds locked is stale: it is reused by the
// next open and reported as not in use. The last holder to close deletes the file.

#include <QString>

namespace Motor::Local {

class ArquivoBloqueio {
public:
    enum class Modo { Compartilhado, Exclusivo };

    // Takes the lock; raises 3356 when another holder has the database exclusively, 3045 when an
    // exclusive open finds it open elsewhere. semArquivoPermitido: a read-only open in a folder
    // where the lock file cannot be created goes on without one.
    ArquivoBloqueio(const QString& caminhoBanco, Modo modo, bool semArquivoPermitido);
    ~ArquivoBloqueio();
    ArquivoBloqueio(const ArquivoBloqueio&) = delete;
    ArquivoBloqueio& operator=(const ArquivoBloqueio&) = delete;

    // Releases the lock and deletes the file when no one else holds it. Idempotent.
    void Liberar() noexcept;
    const QString& Caminho() const { return caminho_; }
    Modo ModoAtual() const { return modo_; }

    // True while some open database (of any process, this one included) holds the lock file.
    static bool EmUso(const QString& caminhoArquivoBloqueio);

private:
    QString caminho_;
    Modo modo_;
    int descritor_ = -1;
};

}  // namespace Motor::Local
