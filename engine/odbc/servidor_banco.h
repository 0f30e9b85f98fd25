#pragma once
// The server path of one open database: its ODBC connections (one per distinct connect string,
// opened on first use, closed with the database), what it knows of the server tables behind its
// links, and the password the database was opened with (the key of the sealed connect strings).
// The local engine calls this for links, statements routed to a data source and pass-through
// query definitions.

#include "engine/objetos.h"
#include "engine/odbc/conexao.h"
#include "engine/odbc/tabela_servidor.h"

#include <QHash>
#include <QString>

#include <memory>
#include <optional>

namespace Motor::Odbc {

// Seconds a statement on linked tables may run (the engine's query time-out for ODBC sources).
inline constexpr int kTempoLimiteVinculos = 60;

class ServidorDoBanco {
public:
    explicit ServidorDoBanco(QString senhaBanco);
    ~ServidorDoBanco();
    ServidorDoBanco(const ServidorDoBanco&) = delete;
    ServidorDoBanco& operator=(const ServidorDoBanco&) = delete;

    const QString& SenhaBanco() const { return senha_; }
    void DefinirSenhaBanco(const QString& senha) { senha_ = senha; }

    // Whether the file has links at all, as last read (nullopt: not read yet). The engine keeps it so
    // that statements of a file without links are not looked at twice; changes to the links reset it.
    std::optional<bool> TemVinculos() const { return temVinculos_; }
    void DefinirTemVinculos(std::optional<bool> tem) { temVinculos_ = tem; }

    // Closes every connection; recordsets of the server path raise 3420 from then on.
    void Fechar() noexcept;
    GrupoConexoes& Conexoes() { return conexoes_; }

    // A connect string as the file keeps it (PWD sealed under this database's password, with the
    // file's salt; removed when salvarSenha is false), and the stored form back for use.
    QString ConexaoParaGuardar(const QString& conexao, bool salvarSenha, const QByteArray& salArquivo) const;
    QString ConexaoParaUso(const QString& guardada) const;
    // A stored connect string sealed again under a new database password (NewPassword).
    static QString Resselar(const QString& guardada, const QString& senhaAntiga, const QString& senhaNova);

    // The server table behind a link (cached per connection and source; reler reconnects and reads
    // it again). 3011 when the server has no such table or view, 3151 without a connection.
    std::shared_ptr<const TabelaServidor> Tabela(const QString& conexao, const QString& origem,
                                                 bool reler = false);
    // The server's user tables.
    std::vector<NomeServidor> TabelasDoServidor(const QString& conexao);

    // A statement on links, already in the source's names. tipo: dbOpenSnapshot or dbOpenDynaset;
    // origemAtualizavel: the one table a dynaset writes to (empty: read-only).
    RecordsetPtr AbrirRecordset(const QString& conexao, const QString& nome, const QString& sql, int tipo,
                                int opcoes, const QString& origemAtualizavel);
    // An action statement on links; the server's count of rows affected.
    long Executar(const QString& conexao, const QString& sql);

    // Pass-through query definitions: the SQL goes as it stands, as one batch.
    RecordsetPtr AbrirPassagem(const QString& conexao, const QString& nome, const QString& sql,
                               int tempoLimite, bool retornaRegistros);
    long ExecutarPassagem(const QString& conexao, const QString& sql, int tempoLimite);

private:
    QString senha_;
    GrupoConexoes conexoes_;
    QHash<QString, std::shared_ptr<const TabelaServidor>> tabelas_;
    std::optional<bool> temVinculos_;
};

}  // namespace Motor::Odbc
