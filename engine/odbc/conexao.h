#pragma once
// One ODBC connection to a data source, and the set of connections of one database (one per
// distinct connect string). A connection opens on first use; a connection found broken is dropped
// when its failure is raised and opened again by the next statement.

#include "engine/odbc/diagnostico.h"
#include "engine/odbc/sessao.h"
#include "engine/odbc/tipos.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace Motor::Odbc {

// What a statement or a batch gave back.
struct ResultadoLote {
    bool temColunas = false;      // a result set with columns was found (and read, when asked)
    std::vector<Coluna> colunas;  // of that result set
    std::vector<std::vector<QVariant>> linhas;
    long registrosAfetados = -1;  // the last row count the server reported (-1: none)
};

// The connect string without the engine's "ODBC;" prefix, trimmed.
QString TextoOdbcDaConexao(const QString& conexao);

class Conexao {
public:
    // textoConexao: the ODBC connect string (items key=value separated by ";"), without "ODBC;".
    explicit Conexao(QString textoConexao);
    ~Conexao();
    Conexao(const Conexao&) = delete;
    Conexao& operator=(const Conexao&) = delete;

    const QString& Texto() const { return texto_; }
    bool Aberta() const { return static_cast<bool>(dbc_); }

    // Connects when not connected. 3151 with the driver's records when the connection cannot be
    // made.
    void Abrir();
    void Fechar() noexcept;

    // The server's product name (SQL_DBMS_NAME), e.g. "Microsoft SQL Server", "PostgreSQL".
    QString NomeServidor();
    bool SqlServer() { return NomeServidor().contains(QLatin1String("SQL Server"), Qt::CaseInsensitive); }

    // Runs SQL text as the server receives it (one batch, possibly several statements), with the
    // parameters bound, and a time-out in seconds (0: none). Row counts and informational
    // messages are passed over; the first result set that has columns is read whole when
    // lerResultado is true (and skipped otherwise); the rest of the batch is run to its end.
    // Any failure of any statement of the batch raises 3146 (3151 when the connection broke).
    ResultadoLote Executar(const QString& sql, int tempoLimite = 0, const Parametros* parametros = nullptr,
                           bool lerResultado = true);

    // Runs a pass-through batch as Executar does, and then leaves the session as the batch found
    // it when the batch sets session settings (see sessao.h): on SQL Server by restoring the
    // settings read before the batch ran, otherwise (and after a failed batch, or a failed
    // restoration) by closing the connection, so that the next statement opens a new session.
    ResultadoLote ExecutarLote(const QString& sql, int tempoLimite, bool lerResultado);

    // Receives what the connection does, for the tests: "abrir", "fechar" and the text of every
    // statement or batch sent.
    using Registro = std::function<void(const QString&)>;
    void DefinirRegistro(Registro registro) { registro_ = std::move(registro); }

    // Runs a catalog function (SQLColumns, SQLTables, ...) on a fresh statement and reads its
    // result set.
    ResultadoLote Catalogo(const std::function<SQLRETURN(SQLHSTMT)>& chamada);

    // The escape character of catalog search patterns (usually "\").
    QString EscapePadrao();

private:
    Handle NovoComando(int tempoLimite);
    ResultadoLote LerResultados(SQLHSTMT comando, SQLRETURN primeiro, bool lerResultado);
    // Reads the failure of a call on the statement, drops the connection when it is gone, raises.
    [[noreturn]] void Falhar(SQLSMALLINT tipoHandle, SQLHANDLE handle, SQLRETURN resultado);
    // After any failure raised while reading: when the connection is gone, drop it and raise 3151.
    void ConferirQueda(const ErroEngine& erro);
    bool ConexaoMorta() const;

    template <class F>
    auto Protegido(F&& f) -> decltype(f());

    // Puts the session back after a batch that changed it; never raises.
    void RestaurarSessao(const AjustesSessao& ajustes) noexcept;

    QString texto_;
    Handle dbc_;
    QString nomeServidor_;
    QString escape_;
    std::optional<PadroesSessao> padroes_;  // SQL Server: the session's settings as it began
    Registro registro_;
};

// The connections of one database, by connect string. Closed with the database.
class GrupoConexoes {
public:
    GrupoConexoes() = default;
    ~GrupoConexoes() { FecharTodas(); }
    GrupoConexoes(const GrupoConexoes&) = delete;
    GrupoConexoes& operator=(const GrupoConexoes&) = delete;

    // The connection for the connect string (with or without "ODBC;"); made on first request and
    // opened by its first statement.
    std::shared_ptr<Conexao> Obter(const QString& conexao);
    void FecharTodas() noexcept;
    int Quantidade() const { return static_cast<int>(conexoes_.size()); }
    // Gives every connection of the group, now and later, this registro (Conexao::DefinirRegistro).
    void DefinirRegistro(Conexao::Registro registro);

private:
    std::map<QString, std::shared_ptr<Conexao>> conexoes_;
    Conexao::Registro registro_;
};

}  // namespace Motor::Odbc
