#pragma once
// A database of the engine on an SQLite file: Execute, OpenRecordset, the password, the lock file.

#include "engine/local/arquivo/arquivo_bloqueio.h"
#include "engine/local/conexao_sqlite.h"
#include "engine/local/dialeto/cache_formas.h"
#include "engine/local/dialeto/tradutor.h"
#include "engine/local/esquema/catalogo.h"
#include "engine/objetos.h"

#include <QHash>

#include <memory>

namespace Motor::Odbc {
class ServidorDoBanco;
}

namespace Motor::Local {

struct ColecoesEsquema;

class BancoLocal : public Database,
                   public InformacaoEsquema,
                   public std::enable_shared_from_this<BancoLocal> {
public:
    struct Parametros {
        QString caminho;
        bool exclusivo = false;
        bool somenteLeitura = false;
        QString conexao;     // ";pwd=..." (OpenDatabase)
        bool criar = false;  // CreateDatabase
        QString senhaNova;   // bare password of a new database
        int esperaMaximaMs = 2000;
    };
    // Opens (or creates) the file; raises the opening errors.
    explicit BancoLocal(const Parametros& parametros);
    ~BancoLocal() override;

    // Database
    QString Name() const override { return caminho_; }
    void Close() override;
    bool IsOpen() const override { return conexao_ != nullptr; }
    void Execute(const QString& sql, int opcoes = 0) override;
    long RecordsAffected() const override { return registrosAfetados_; }
    RecordsetPtr OpenRecordset(const QString& fonte, int tipo = 0, int opcoes = 0) override;
    void BeginTrans() override;
    void CommitTrans() override;
    void Rollback() override;
    qint64 VersaoDados() override;
    bool ObservarAlteracoes(const QString& tabela, const QStringList& campos,
                            std::shared_ptr<ObservadorAlteracoes> observador) override;
    void PararObservacao() override;
    std::vector<QVariant> LerRegistros(const QString& tabela, const QStringList& campos,
                                       const std::vector<qint64>& registros) override;
    long AtualizarRegistros(const QString& tabela, const QStringList& campos,
                            const std::vector<qint64>& registros,
                            const std::vector<QVariant>& valores) override;
    std::vector<bool> AtualizarRegistrosSeIguais(const QString& tabela, const QStringList& campos,
                                                 const std::vector<qint64>& registros,
                                                 const std::vector<QVariant>& valores,
                                                 const QStringList& camposCondicao,
                                                 const std::vector<QVariant>& condicoes) override;
    void NewPassword(const QString& antiga, const QString& nova) override;
    Colecao<TableDef>& TableDefs() override;
    Colecao<QueryDef>& QueryDefs() override;
    TableDefPtr CreateTableDef(const QString& nome = {}) override;
    QueryDefPtr CreateQueryDef(const QString& nome, const QString& sql = {}) override;

    // InformacaoEsquema (cached per schema version)
    std::optional<std::vector<DefinicaoCampo>> CamposDaTabela(const QString& nome) override;
    std::optional<QString> SqlDaConsulta(const QString& nome) override;

    // Where a statement runs, decided by the tables it names. Local: every table is a local one.
    // Vinculo: all are links to one data source (conexao); the ODBC path runs such statements on
    // the server. Misturado: local and linked tables (or links to two sources) together, refused.
    struct Rota {
        enum class Tipo { Local, Vinculo, Misturado } tipo = Tipo::Local;
        QString conexao;
    };
    Rota RotaDaInstrucao(const QStringList& tabelas);

    // Internals shared with recordsets, the DDL and the schema object model.
    ConexaoSqlite& Conexao();
    Catalogo& CatalogoDoBanco();
    // A statement translated by its shape (cache_formas.h), with the values of its own literals.
    struct InstrucaoTraduzida {
        std::shared_ptr<const Traducao> traducao;
        std::vector<QVariant> valores;
    };
    InstrucaoTraduzida TraduzirCacheado(const std::vector<Token>& tokens, const OpcoesTraducao& opcoes = {});
    bool Exclusivo() const { return exclusivo_; }
    // Inside BeginTrans; what runs on a server (links, pass-through) is then refused (3246).
    bool EmTransacao() const { return nivelTransacao_ > 0; }
    void ExigirForaDeTransacao() const;
    bool SomenteLeitura() const { return somenteLeitura_; }
    void InvalidarEsquema();
    void ConcluirAbertura();
    void ExigirAberto() const;  // 3420 "object invalid" once closed
    // The server path of this database (links, pass-through): its ODBC connections live and die
    // with the database (vinculos_odbc.h).
    Odbc::ServidorDoBanco& ServidorOdbc();
    // The lock file (tables in use, esquema_local.h); null once closed or for a read-only open
    // without one.
    ArquivoBloqueio* Bloqueio() { return bloqueio_.get(); }

private:
    // The local table named and the definitions of `campos` in it, for the calls by row number.
    // Each row of `registros` given its values of `alvos`, where it holds `condicoes` in `comparados`
    // (none: every row); says per row whether it changed. All or none.
    std::vector<bool> AtualizarPorRegistro(const QString& nome, const std::vector<DefinicaoCampo>& alvos,
                                           const std::vector<qint64>& registros,
                                           const std::vector<QVariant>& valores,
                                           const std::vector<DefinicaoCampo>& comparados,
                                           const std::vector<QVariant>& condicoes);
    std::pair<QString, std::vector<DefinicaoCampo>> CamposPorRegistro(const QString& tabela,
                                                                      const QStringList& campos);
    void ExecutarTraduzida(const std::vector<Token>& tokens, const OpcoesTraducao& opcoes, bool guardar);
    // True (and the transaction forgotten) when SQLite itself ended the transaction after a failure.
    bool TransacaoDesfeitaPeloSqlite();
    // Reads the file's schema version; true (and the caches emptied) when it moved.
    bool VerificarEsquema();

    QString caminho_;
    bool exclusivo_ = false;
    bool somenteLeitura_ = false;
    long registrosAfetados_ = 0;
    int nivelTransacao_ = 0;  // BeginTrans calls not yet ended
    std::unique_ptr<ArquivoBloqueio> bloqueio_;
    std::unique_ptr<ConexaoSqlite> conexao_;
    std::unique_ptr<Catalogo> catalogo_;
    std::unique_ptr<Tradutor> tradutor_;
    std::unique_ptr<Odbc::ServidorDoBanco> servidorOdbc_;
    std::unique_ptr<ColecoesEsquema> colecoes_;  // TableDefs and QueryDefs (colecoes_esquema.h)

    int versaoEsquema_ = -1;
    QHash<QString, std::vector<DefinicaoCampo>> camposCache_;  // by upper-cased name
    QHash<QString, bool> ausentesCache_;
    QHash<QString, QString> rotasCache_;  // by upper-cased table: "" local, else the link's connect text
    std::unique_ptr<CacheFormas> formas_;
};

}  // namespace Motor::Local
