#pragma once
// The lock file the engine keeps beside an open database (NomeArquivoBloqueio: "VELMO.LDB").
//
// Every open database holds an open descriptor of the lock file with a flock() lock on it: shared
// for a shared open, exclusive for an exclusive one. The kernel drops the lock when the process
// ends, however it ends, so a lock file that nobody holds locked is stale: it is reused by the
// next open and reported as not in use. The last holder to close deletes the file.
//
// Every open database also holds a shared lock on one byte of the file (its presence). A change
// that must know the database is open nowhere else (switching the journal into WAL mode) makes
// that lock exclusive for its duration; meanwhile new opens wait. The lock file is found through
// the database's folder, so a second path to that folder (a bind mount, the share's own name)
// meets the same locks.

#include <QHash>
#include <QString>

namespace Motor::Local {

class ArquivoBloqueio {
public:
    enum class Modo { Compartilhado, Exclusivo };

    // Takes the lock; raises 3356 when another holder has the database exclusively, 3045 when an
    // exclusive open finds it open elsewhere. semArquivoPermitido: a read-only open in a folder
    // where the lock file cannot be created goes on without one.
    ArquivoBloqueio(const QString& caminhoBanco, Modo modo, bool semArquivoPermitido, int esperaMs = 2000);
    ~ArquivoBloqueio();
    ArquivoBloqueio(const ArquivoBloqueio&) = delete;
    ArquivoBloqueio& operator=(const ArquivoBloqueio&) = delete;

    // Releases the lock and deletes the file when no one else holds it. Idempotent.
    void Liberar() noexcept;
    const QString& Caminho() const { return caminho_; }
    Modo ModoAtual() const { return modo_; }

    // True while some open database (of any process, this one included) holds the lock file.
    static bool EmUso(const QString& caminhoArquivoBloqueio);

    // Makes this database's presence lock exclusive: true when no other open database (of any
    // process, this one included) is there; false otherwise, and without a lock file. Until
    // DevolverPresenca, other opens wait.
    bool TomarPresencaExclusiva() noexcept;
    void DevolverPresenca() noexcept;

    // Tables in use. While a recordset of this database reads a table, the database holds a shared
    // lock on that table's byte of the lock file (an open file description lock: independent of the
    // flock() above, and dropped by the kernel with the descriptor, however the process ends). A
    // change that needs the table alone takes the byte exclusively, which fails while another open
    // database holds it. The database's own recordsets never stand in its way. Without a lock file
    // (a read-only open where none could be made) these do nothing.
    //
    // UsarTabela waits up to esperaMs while a change holds the table, then raises 3008.
    // ReservarTabela waits up to esperaMs for the others to let go, then raises 3211 when the holder
    // is another database of this process and 3262 when it is another process.
    void UsarTabela(const QString& tabela, int esperaMs);
    void LiberarTabela(const QString& tabela) noexcept;
    void ReservarTabela(const QString& tabela, int esperaMs);
    void DevolverTabela(const QString& tabela) noexcept;

private:
    QString caminho_;
    Modo modo_;
    int descritor_ = -1;
    QString identidade_;            // device and inode of the lock file
    QHash<QString, int> usos_;      // shared holds by upper-cased table name
    QHash<QString, int> reservas_;  // exclusive holds
};

}  // namespace Motor::Local
