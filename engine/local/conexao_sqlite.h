#pragma once
// RAII around one sqlite3 connection: opening with the engine's settings (the journal mode of
// politica_arquivo.h, a length limit on values, bounded busy wait, no double-quoted string literals, the
// dialect's functions), a cache of prepared statements keyed by their SQL text, and small helpers to run a
// statement and read rows.

#include "engine/local/erros_sqlite.h"
#include "engine/local/observacao_alteracoes.h"

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include <sqlite3.h>

#include <chrono>
#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

namespace Motor::Local {

struct FecharConexao {
    void operator()(sqlite3* conexao) const noexcept;
};
struct FinalizarInstrucao {
    void operator()(sqlite3_stmt* instrucao) const noexcept;
};
using PonteiroConexao = std::unique_ptr<sqlite3, FecharConexao>;
using PonteiroInstrucao = std::unique_ptr<sqlite3_stmt, FinalizarInstrucao>;

class ConexaoSqlite;

// Text bound as its bytes stand (a range's bound ends in a byte that no UTF-8 text holds).
struct TextoBruto {
    QByteArray bytes;
};

// Raised by a guarded step (Instrucao::Guardar) when another connection changed the schema since
// the statement was prepared: the statement has not run, and its translation may be stale.
struct EsquemaAlterado {};

// A prepared statement borrowed from the connection's cache. Resets and clears its bindings when
// it goes out of scope, so the next user finds it ready and no read transaction stays open.
class Instrucao {
public:
    // propria: a statement prepared outside the cache (the cached one was in use), finalized here.
    Instrucao(ConexaoSqlite& conexao, sqlite3_stmt* instrucao, Situacao situacao, TipoInstrucao tipo,
              PonteiroInstrucao propria = {}, bool* emUso = nullptr);
    Instrucao(Instrucao&& outra) noexcept;
    Instrucao& operator=(Instrucao&&) = delete;
    ~Instrucao();

    void Vincular(int posicao, const QVariant& valor);  // 1-based, as SQLite counts
    // Steps once: true when a row is ready, false when done. Raises the mapped engine error.
    bool Passo();
    // Runs to the end and returns sqlite3_changes() of the statement.
    long ExecutarAteFim();
    int Colunas() const;
    QVariant Valor(int coluna) const;  // raw SQLite value: qlonglong, double, QString, QByteArray
    sqlite3_stmt* Bruta() const { return instrucao_; }
    void Reiniciar();
    // Prepared by this call, not taken from the cache.
    bool Nova() const { return nova_; }
    void MarcarNova() { nova_ = true; }
    // Steps that find the schema changed raise EsquemaAlterado instead of compiling the statement
    // again from its SQL text: for SQL translated against the schema, which may no longer hold.
    void Guardar() { guardada_ = true; }

private:
    ConexaoSqlite* conexao_;
    sqlite3_stmt* instrucao_;
    Situacao situacao_;
    TipoInstrucao tipo_;
    PonteiroInstrucao propria_;
    bool* emUso_ = nullptr;  // the cache entry's flag, cleared when this is done
    bool nova_ = false;
    bool guardada_ = false;
};

class ConexaoSqlite {
public:
    struct Opcoes {
        bool somenteLeitura = false;       // query_only: every write raises 3027
        int esperaMaximaMs = 2000;         // bounded wait on another process's lock
        bool criar = false;                // create the file (new database)
        bool wal = false;                  // WAL journal while open (politica_arquivo.h); else rollback
        bool pastaSomenteLeitura = false;  // read-only folder or medium: read-only open
        bool montagemImutavel = false;     // read-only mount: a WAL-mode file without log is immutable
    };

    // The largest text or binary value a statement may make or store: beyond any real Memo (the
    // dialect's forms take 65,535 characters), far below what would exhaust memory.
    static constexpr int kTamanhoMaximoValor = 16 * 1024 * 1024;

    // Opens the file; raises the engine's opening errors (3024, 3043, 3343, ...). Until
    // ConcluirAbertura nothing is changed in the file: the caller checks what it must (catalog,
    // password) and a refused open leaves the file as it was.
    ConexaoSqlite(const QString& caminho, const Opcoes& opcoes);
    ~ConexaoSqlite();
    ConexaoSqlite(const ConexaoSqlite&) = delete;
    ConexaoSqlite& operator=(const ConexaoSqlite&) = delete;

    // The open is accepted: a file left in WAL mode is converted (3045 while another process uses
    // it in WAL mode), the journal mode is settled, and the log is merged at close from now on.
    // podeIniciarWal: no other connection has the file open (the lock file's presence lock is held
    // exclusively), so a WAL opener may switch the file into WAL mode.
    void ConcluirAbertura(bool podeIniciarWal);

    sqlite3* Bruta() const { return conexao_.get(); }
    const QString& Caminho() const { return caminho_; }
    bool SomenteLeitura() const { return opcoes_.somenteLeitura; }

    // A cached prepared statement for the SQL text. Raises the mapped error when it does not
    // compile (unknown table 3078, unknown column 3061, syntax 3075/3129/...).
    Instrucao Preparar(const QString& sql, Situacao situacao = Situacao::Leitura,
                       TipoInstrucao tipo = TipoInstrucao::Outra);
    // Runs a statement (or several, separated by ';') without caching; for set-up and DDL.
    void ExecutarScript(const QString& sql, Situacao situacao = Situacao::Ddl,
                        TipoInstrucao tipo = TipoInstrucao::Outra);
    // Runs one statement with bound values and returns the rows affected.
    long Executar(const QString& sql, const std::vector<QVariant>& valores = {},
                  Situacao situacao = Situacao::Gravacao, TipoInstrucao tipo = TipoInstrucao::Outra);
    // First column of the first row, or a null QVariant.
    QVariant ValorUnico(const QString& sql, const std::vector<QVariant>& valores = {});

    long long UltimoRowid() const;
    int VersaoEsquema();  // PRAGMA schema_version, changes with every DDL of any process
    // PRAGMA data_version: changes when another connection commits, never by this one's own commits.
    qint64 VersaoDados();
    void DefinirEsperaMaxima(int milissegundos);
    void EsvaziarCache();
    // Watches a table's changes (observacao_alteracoes.h), in place of any earlier watch.
    void Observar(const QString& tabela, std::vector<ObservacaoAlteracoes::Coluna> colunas,
                  std::shared_ptr<ObservadorAlteracoes> observador);
    void PararObservacao() { observacao_.reset(); }

    // A transaction that rolls back in its destructor unless committed. BEGIN IMMEDIATE, so a
    // conflict with another writer surfaces at once (after the bounded wait) as a lock error;
    // inside a transaction already open (the program's BeginTrans), a savepoint of it.
    class Transacao {
    public:
        explicit Transacao(ConexaoSqlite& conexao, Situacao situacao = Situacao::Ddl);
        ~Transacao();
        void Confirmar();

    private:
        ConexaoSqlite& conexao_;
        bool interna_;
        bool ativa_ = true;
    };

private:
    friend class Instrucao;
    static int Autorizar(void* conexao, int, const char*, const char*, const char*, const char*);
    void Abrir(int flags, bool uri);
    void DefinirDiario(bool podeIniciarWal);
    // The open's first read: tells a database from anything else (3343) or a damaged one (3049).
    void PrimeiraLeitura();
    static int EsperarBloqueio(void* conexao, int tentativas);
    // After a failed step or script: raises the watch's own failure when it refused the commit.
    void LancarFalhaDaObservacao(int codigoEstendido);

    QString caminho_;
    Opcoes opcoes_;
    // Set while a guarded statement steps: a compilation then is SQLite preparing it again after
    // a schema change, which the authorizer refuses and records.
    bool passoGuardado_ = false;
    bool esquemaAlterado_ = false;
    bool emWal_ = false;
    bool gravavel_ = false;
    // A file found in WAL mode by an opener that must not use WAL: held with exclusive locking until
    // ConcluirAbertura converts it.
    bool sairDoWal_ = false;
    std::chrono::steady_clock::time_point inicioEspera_;
    PonteiroConexao conexao_;
    // Prepared statements by SQL text, least recently used at the front; a statement in use is
    // taken out of the free list until its Instrucao returns it.
    struct Entrada {
        PonteiroInstrucao instrucao;
        bool emUso = false;
        std::list<QString>::iterator posicaoUso;
    };
    static constexpr size_t kLimiteCache = 200;
    std::unordered_map<QString, Entrada> cache_;
    std::list<QString> ordemUso_;
    // Declared after the connection, so it is gone (its hooks removed) before the connection.
    std::unique_ptr<ObservacaoAlteracoes> observacao_;
};

// A name as an SQLite identifier: in double quotes, a quote inside doubled.
inline QString IdentificadorSql(const QString& nome) {
    return QLatin1Char('"') + QString(nome).replace(QLatin1Char('"'), QLatin1String("\"\"")) +
           QLatin1Char('"');
}

}  // namespace Motor::Local

Q_DECLARE_METATYPE(Motor::Local::TextoBruto)
