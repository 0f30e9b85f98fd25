/*
 * Wraps one ODBC connection handle that connects lazily, runs statements and catalog calls on
 * short-lived statement handles, and closes itself when a failure shows the link is gone. Calls
 * that need the server go through Abrir first. Executar and Catalogo wrap their work in Protegido,
 * so a raised ErroEngine first unwinds the statement Handle and then reaches ConferirQueda. Falhar
 * classes each failure as a lost connection or an ordinary one before raising it through
 * LancarFalha. ExecutarLote keeps the session's settings in padroes_, and GrupoConexoes shares one
 * Conexao per trimmed connect string.
 */
#include "engine/odbc/conexao.h"

#include "engine/constantes.h"

namespace Motor::Odbc {

namespace {

// Seconds a connection attempt may take before it counts as failed.
constexpr SQLUINTEGER kTempoLogin = 20;

// The buffer length is passed in bytes and the driver answers in bytes, hence the division by
// sizeof(SQLWCHAR). The cap of 255 characters covers a truncated answer that reports its full
// length: with 2-byte characters, a 600-byte answer would claim 300 characters but only 255 fit.
// On failure the result is an empty string.
QString LerInfo(SQLHDBC dbc, SQLUSMALLINT tipo) {
    SQLWCHAR buffer[256] = {};
    SQLSMALLINT tamanho = 0;
    const SQLRETURN r = SQLGetInfoW(dbc, tipo, buffer, sizeof buffer, &tamanho);
    if (!Sucesso(r)) return {};
    const qsizetype caracteres = std::min<qsizetype>(tamanho / qsizetype(sizeof(SQLWCHAR)), 255);
    return TextoQt(buffer, caracteres);
}

}  // namespace

QString TextoOdbcDaConexao(const QString& conexao) {
    QString texto = conexao.trimmed();
    // "ODBC;" is five characters long. The rest is trimmed again, so "odbc; DSN=x" gives "DSN=x".
    if (texto.startsWith(QLatin1String("ODBC;"), Qt::CaseInsensitive)) texto = texto.mid(5).trimmed();
    return texto;
}

Conexao::Conexao(QString textoConexao) : texto_(TextoOdbcDaConexao(textoConexao)) {}

Conexao::~Conexao() {
    Fechar();
}

void Conexao::Abrir() {
    // An open connection is left alone, so a reconnect happens only after Fechar has cleared dbc_.
    if (dbc_) return;
    Handle dbc = Handle::Alocar(SQL_HANDLE_DBC, Ambiente());
    // Set before SQLDriverConnectW, because this attribute governs only the connection attempt.
    SQLSetConnectAttr(dbc.get(), SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(kTempoLogin)),
                      0);
    SQLSMALLINT tamanhoSaida = 0;
    // SQL_DRIVER_NOPROMPT makes a string with missing items fail instead of showing a dialog. The
    // completed connect string is not requested.
    const SQLRETURN r = SQLDriverConnectW(dbc.get(), nullptr, TextoOdbc(texto_), SQL_NTS, nullptr, 0,
                                          &tamanhoSaida, SQL_DRIVER_NOPROMPT);
    if (!Sucesso(r)) {
        auto diagnosticos = LerDiagnosticos(SQL_HANDLE_DBC, dbc.get());
        // A fallback record keeps the raised failure from being empty. LancarFalha is called with
        // true, so it raises the connection-failure number.
        if (diagnosticos.empty()) {
            diagnosticos.push_back({QStringLiteral("08001"), 0,
                                    QStringLiteral("[unixODBC]Não foi possível conectar à fonte de dados.")});
        }
        // The handle was never connected: free it without SQLDisconnect's complaint.
        SQLFreeHandle(SQL_HANDLE_DBC, dbc.Soltar());
        LancarFalha(diagnosticos, true);
    }
    // The handle is stored only after success, so after a failure dbc_ stays empty and the next
    // call tries again.
    dbc_ = std::move(dbc);
    // A new session starts with its own settings, so they are read again before the next batch
    // that changes them.
    padroes_.reset();
    if (registro_) registro_(QStringLiteral("abrir"));
    // Read once per connection and cached. nomeServidor_ and escape_ keep these values after
    // Fechar until the next Abrir reads them again.
    nomeServidor_ = LerInfo(dbc_.get(), SQL_DBMS_NAME);
    escape_ = LerInfo(dbc_.get(), SQL_SEARCH_PATTERN_ESCAPE);
}

void Conexao::Fechar() noexcept {
    // Logs only when a connection exists. Anything the logger throws is swallowed so that Fechar
    // stays noexcept.
    if (dbc_ && registro_) {
        try {
            registro_(QStringLiteral("fechar"));
        } catch (...) {
        }
    }
    dbc_.Liberar();
    padroes_.reset();
}

// Connects if needed, so NomeServidor, and with it SqlServer, can raise a connection failure.
QString Conexao::NomeServidor() {
    Abrir();
    return nomeServidor_;
}

QString Conexao::EscapePadrao() {
    Abrir();
    return escape_;
}

// True when there is no handle. With a handle, it is true only when the driver answers the query
// and reports the connection dead; a driver without the attribute counts as alive.
bool Conexao::ConexaoMorta() const {
    if (!dbc_) return true;
    SQLUINTEGER morta = SQL_CD_FALSE;
    const SQLRETURN r = SQLGetConnectAttr(dbc_.get(), SQL_ATTR_CONNECTION_DEAD, &morta, 0, nullptr);
    return Sucesso(r) && morta == SQL_CD_TRUE;
}

void Conexao::Falhar(SQLSMALLINT tipoHandle, SQLHANDLE handle, SQLRETURN resultado) {
    auto diagnosticos = DiagnosticosDaFalha(tipoHandle, handle, resultado);
    bool queda = false;
    // Any record whose state is class 08 or HYT01, or a handle the driver reports dead, makes the
    // failure a connection failure.
    for (const auto& d : diagnosticos) queda = queda || EstadoDeConexao(d.estado);
    queda = queda || ConexaoMorta();
    // The statement handle still lives here; the connection itself is dropped by ConferirQueda,
    // once the statement's owner has freed it during unwinding.
    LancarFalha(diagnosticos, queda);
}

void Conexao::ConferirQueda(const ErroEngine& erro) {
    // For a connection failure, only closes; Protegido then rethrows the original error, and the
    // next statement reconnects.
    if (erro.Number() == Erro::OdbcConexaoFalhou) {
        Fechar();
        return;
    }
    // A driver that words a lost connection as an ordinary failure still marks the handle dead.
    if (erro.Number() == Erro::OdbcFalhou && dbc_ && ConexaoMorta()) {
        Fechar();
        // Raises again with the connection-failure number, using the records the last LancarFalha
        // stored.
        LancarFalha(DiagnosticosUltimaFalha(), true);
    }
}

template <class F>
auto Conexao::Protegido(F&& f) -> decltype(f()) {
    // Locals of f, including the statement Handle, are destroyed before the catch block runs.
    // ConferirQueda either raises its own error or returns, and then the original error is
    // rethrown.
    try {
        return f();
    } catch (const ErroEngine& erro) {
        // The statement handle is already freed here (it lived inside f).
        ConferirQueda(erro);
        throw;
    }
}

Handle Conexao::NovoComando(int tempoLimite) {
    Abrir();
    Handle comando = Handle::Alocar(SQL_HANDLE_STMT, dbc_.get());
    // Zero or a negative value leaves the driver's default time-out.
    if (tempoLimite > 0) {
        const SQLRETURN r = SQLSetStmtAttr(comando.get(), SQL_ATTR_QUERY_TIMEOUT,
                                           reinterpret_cast<SQLPOINTER>(SQLULEN(tempoLimite)), 0);
        // A driver that cannot honour the exact value says so with SQL_SUCCESS_WITH_INFO (01S02).
        if (!Sucesso(r)) Falhar(SQL_HANDLE_STMT, comando.get(), r);
    }
    // The caller owns the statement, and it is freed when the caller's Handle is destroyed.
    return comando;
}

// Trace for "UPDATE ...; SELECT ...": the first result has no columns, so its row count (say 3) is
// kept. SQLMoreResults moves to the SELECT, whose columns and rows are read. The next
// SQLMoreResults answers SQL_NO_DATA and ends the loop, leaving temColunas true and
// registrosAfetados 3.
ResultadoLote Conexao::LerResultados(SQLHSTMT comando, SQLRETURN resultado, bool lerResultado) {
    ResultadoLote lote;
    for (;;) {
        // SQL_NO_DATA is not a failure here, and a failure from SQLMoreResults also reaches this
        // check on the next pass. Falhar never returns.
        if (!Sucesso(resultado) && resultado != SQL_NO_DATA) Falhar(SQL_HANDLE_STMT, comando, resultado);
        SQLSMALLINT colunas = 0;
        if (resultado != SQL_NO_DATA) {
            const SQLRETURN r = SQLNumResultCols(comando, &colunas);
            if (!Sucesso(r)) Falhar(SQL_HANDLE_STMT, comando, r);
        }
        // Only the first result set with columns is described and fetched. Later result sets are
        // passed over by SQLMoreResults.
        if (colunas > 0 && !lote.temColunas) {
            lote.temColunas = true;
            if (lerResultado) {
                for (SQLUSMALLINT n = 1; n <= static_cast<SQLUSMALLINT>(colunas); ++n) {
                    SQLWCHAR nome[512] = {};
                    SQLSMALLINT tamanhoNome = 0;
                    Coluna coluna;
                    SQLSMALLINT anulavel = SQL_NULLABLE_UNKNOWN;
                    // 511 characters plus the terminator fit the 512-element buffer. The name
                    // length is capped because a truncated name reports its full length.
                    const SQLRETURN r = SQLDescribeColW(comando, n, nome, 511, &tamanhoNome, &coluna.tipoSql,
                                                        &coluna.tamanhoColuna, &coluna.digitos, &anulavel);
                    if (!Sucesso(r)) Falhar(SQL_HANDLE_STMT, comando, r);
                    coluna.nome = TextoQt(nome, std::min<qsizetype>(tamanhoNome, 511));
                    // SQL_NULLABLE_UNKNOWN counts as nullable.
                    coluna.anulavel = anulavel != SQL_NO_NULLS;
                    SQLLEN autoUnico = SQL_FALSE;
                    // Drivers that lack this attribute simply leave autoIncremento at its default.
                    if (Sucesso(SQLColAttributeW(comando, n, SQL_DESC_AUTO_UNIQUE_VALUE, nullptr, 0, nullptr,
                                                 &autoUnico)))
                        coluna.autoIncremento = autoUnico == SQL_TRUE;
                    MapearTipo(coluna);
                    lote.colunas.push_back(std::move(coluna));
                }
                for (;;) {
                    // Cells are read in ascending column order, one row per SQLFetch, until
                    // SQL_NO_DATA.
                    const SQLRETURN r = SQLFetch(comando);
                    if (r == SQL_NO_DATA) break;
                    if (!Sucesso(r)) Falhar(SQL_HANDLE_STMT, comando, r);
                    std::vector<QVariant> linha;
                    linha.reserve(lote.colunas.size());
                    for (SQLUSMALLINT n = 1; n <= static_cast<SQLUSMALLINT>(colunas); ++n)
                        linha.push_back(LerValor(comando, n, lote.colunas[n - 1]));
                    lote.linhas.push_back(std::move(linha));
                }
            }
        } else if (colunas == 0 && resultado != SQL_NO_DATA) {
            SQLLEN linhas = -1;
            // Drivers report -1 when the count is unknown, so only non-negative counts are kept,
            // and each later count overwrites the earlier one.
            if (Sucesso(SQLRowCount(comando, &linhas)) && linhas >= 0) lote.registrosAfetados = linhas;
        } else if (colunas == 0 && resultado == SQL_NO_DATA && lote.registrosAfetados < 0 &&
                   !lote.temColunas) {
            // A searched UPDATE or DELETE that touched no row answers SQL_NO_DATA.
            lote.registrosAfetados = 0;
        }
        // Later results of the batch are run to their end (their rows are discarded), so every
        // statement of the batch is carried out and its failure is not lost.
        resultado = SQLMoreResults(comando);
        if (resultado == SQL_NO_DATA) break;
    }
    return lote;
}

ResultadoLote Conexao::Executar(const QString& sql, int tempoLimite, const Parametros* parametros,
                                bool lerResultado) {
    return Protegido([&] {
        Handle comando = NovoComando(tempoLimite);
        // Logged before execution, so a statement that fails still appears in the log.
        if (registro_) registro_(sql);
        if (parametros && !parametros->Vazio()) parametros->Vincular(comando.get());
        const SQLRETURN r =
            SQLExecDirectW(comando.get(), TextoOdbc(sql), static_cast<SQLINTEGER>(sql.size()));
        ResultadoLote lote = LerResultados(comando.get(), r, lerResultado);
        // Reached only when reading succeeded. A failure unwinds through Protegido instead.
        SQLFreeStmt(comando.get(), SQL_CLOSE);
        return lote;
    });
}

ResultadoLote Conexao::ExecutarLote(const QString& sql, int tempoLimite, bool lerResultado) {
    const AjustesSessao ajustes = LerAjustesSessao(sql);
    // Batches that change no session setting run as a plain Executar.
    if (!ajustes.altera) return Executar(sql, tempoLimite, nullptr, lerResultado);
    // The settings the session has now are the ones to come back to (every earlier batch put
    // them back); read once per session.
    if (SqlServer() && !padroes_) {
        try {
            const ResultadoLote r = Executar(ConsultaPadroesSqlServer());
            // The query must give one row of at least six columns, in the order read below. An
            // empty language leaves padroes_ unset, so the session is closed after the batch.
            if (!r.linhas.empty() && r.linhas.front().size() >= 6) {
                const auto& l = r.linhas.front();
                PadroesSessao p;
                p.idioma = l[0].toString().trimmed();
                p.formatoData = l[1].toString().trimmed();
                p.primeiroDia = l[2].toInt();
                p.isolamento = l[3].toInt();
                p.tempoBloqueio = l[4].toInt();
                p.opcoes = l[5].toInt();
                if (!p.idioma.isEmpty()) padroes_ = p;
            }
        } catch (const ErroEngine&) {
            // Without them the session is replaced after the batch instead.
        }
    }
    ResultadoLote lote;
    try {
        lote = Executar(sql, tempoLimite, nullptr, lerResultado);
    } catch (const ErroEngine&) {
        // The batch may have stopped between its SET and the statement that undoes it.
        Fechar();
        throw;
    }
    // Reached only after the batch succeeded.
    RestaurarSessao(ajustes);
    return lote;
}

void Conexao::RestaurarSessao(const AjustesSessao& ajustes) noexcept {
    // Nothing to restore when the connection was already closed, for example by ConferirQueda.
    if (!dbc_) return;
    // On a server other than SQL Server, padroes_ is never filled, so every batch that changes
    // settings ends here by closing the connection.
    if (!padroes_) {
        Fechar();
        return;
    }
    try {
        // Runs with no time-out and reads no result. Any failure closes the connection instead.
        Executar(RestauracaoSqlServer(*padroes_, ajustes.identidades), 0, nullptr, false);
    } catch (...) {
        Fechar();
    }
}

// chamada receives a fresh statement and returns the catalog function's return code, which
// LerResultados checks like that of any statement.
ResultadoLote Conexao::Catalogo(const std::function<SQLRETURN(SQLHSTMT)>& chamada) {
    return Protegido([&] {
        Handle comando = NovoComando(0);
        const SQLRETURN r = chamada(comando.get());
        ResultadoLote lote = LerResultados(comando.get(), r, true);
        SQLFreeStmt(comando.get(), SQL_CLOSE);
        return lote;
    });
}

std::shared_ptr<Conexao> GrupoConexoes::Obter(const QString& conexao) {
    // The key is the text with the prefix removed and trimmed, so "ODBC;DSN=x" and "DSN=x" share
    // one Conexao. Any other difference in case or spacing gives a separate connection.
    const QString chave = TextoOdbcDaConexao(conexao);
    auto it = conexoes_.find(chave);
    if (it != conexoes_.end()) return it->second;
    auto nova = std::make_shared<Conexao>(chave);
    if (registro_) nova->DefinirRegistro(registro_);
    conexoes_.emplace(chave, nova);
    return nova;
}

void GrupoConexoes::DefinirRegistro(Conexao::Registro registro) {
    registro_ = std::move(registro);
    // Connections already in the group receive the new registro as well.
    for (auto& [chave, conexao] : conexoes_) conexao->DefinirRegistro(registro_);
}

void GrupoConexoes::FecharTodas() noexcept {
    // Each connection is closed before the map is cleared. A caller still holding a shared_ptr
    // keeps a closed Conexao, which its next statement reopens.
    for (auto& [chave, conexao] : conexoes_) conexao->Fechar();
    conexoes_.clear();
}

}  // namespace Motor::Odbc
