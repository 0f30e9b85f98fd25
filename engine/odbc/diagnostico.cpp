/*
 * Reads ODBC diagnostic records, turns them into the engine's error records and raises them, and
 * owns the RAII Handle and the shared environment. Failures here are raised through LancarFalha:
 * it builds records with RegistrosDaFalha, stores them and the raw diagnostics as the process-wide
 * last failure under one mutex, hands them to the optional receptor outside that lock, and throws
 * ErroEngine with the general record. RegistrosUltimaFalha and DiagnosticosUltimaFalha read back
 * what it stored. Verificar and Handle::Alocar turn failed ODBC return codes into such raises.
 */
#include "engine/odbc/diagnostico.h"

#include "engine/constantes.h"
#include "engine/descricoes.h"

#include <QDebug>

#include <mutex>

namespace Motor::Odbc {

namespace {

// All shared state here is held in function-local statics guarded by this single mutex.
std::mutex& TravaFalhas() {
    static std::mutex trava;
    return trava;
}

std::vector<RegistroErro>& UltimaFalha() {
    static std::vector<RegistroErro> registros;
    return registros;
}

std::vector<RegistroDiagnostico>& UltimosDiagnosticos() {
    static std::vector<RegistroDiagnostico> diagnosticos;
    return diagnosticos;
}

ReceptorFalhas& Receptor() {
    static ReceptorFalhas receptor;
    return receptor;
}

}  // namespace

std::vector<RegistroDiagnostico> LerDiagnosticos(SQLSMALLINT tipoHandle, SQLHANDLE handle) {
    std::vector<RegistroDiagnostico> registros;
    // A null handle has no records, so the result is empty.
    if (handle == SQL_NULL_HANDLE) return registros;
    for (SQLSMALLINT numero = 1;; ++numero) {
        // Five state characters plus the terminator.
        SQLWCHAR estado[6] = {};
        SQLINTEGER nativo = 0;
        SQLSMALLINT tamanho = 0;
        // First call learns the length of the message, the second reads all of it.
        SQLRETURN r = SQLGetDiagRecW(tipoHandle, handle, numero, estado, &nativo, nullptr, 0, &tamanho);
        // Records are numbered from 1. SQL_NO_DATA ends the list, and any other failure stops
        // reading as well.
        if (r == SQL_NO_DATA || !Sucesso(r)) break;
        // tamanho counts characters, and one more is allocated for the terminator.
        std::vector<SQLWCHAR> mensagem(static_cast<size_t>(tamanho) + 1, 0);
        SQLSMALLINT lido = 0;
        r = SQLGetDiagRecW(tipoHandle, handle, numero, estado, &nativo, mensagem.data(),
                           static_cast<SQLSMALLINT>(mensagem.size()), &lido);
        if (!Sucesso(r)) break;
        RegistroDiagnostico registro;
        registro.estado = TextoQt(estado, 5);
        registro.nativo = nativo;
        // Bounded by tamanho, so a larger lido from a changed record cannot read past the
        // allocated text.
        registro.mensagem = TextoQt(mensagem.data(), std::min<qsizetype>(lido, tamanho)).trimmed();
        registros.push_back(std::move(registro));
        if (numero == 1000) break;  // a driver that never says SQL_NO_DATA
    }
    return registros;
}

std::vector<RegistroDiagnostico> DiagnosticosDaFalha(SQLSMALLINT tipoHandle, SQLHANDLE handle,
                                                     SQLRETURN resultado) {
    auto diagnosticos = LerDiagnosticos(tipoHandle, handle);
    // A failure without records still gets one, carrying the raw return code.
    if (diagnosticos.empty()) {
        diagnosticos.push_back(
            {QStringLiteral("HY000"), 0,
             QStringLiteral("[unixODBC]A chamada ODBC falhou sem informar o motivo (código %1).")
                 .arg(resultado)});
    }
    return diagnosticos;
}

bool EstadoDeConexao(const QString& estado) {
    // Class 08 states are connection errors, and HYT01 is a connection time-out.
    return estado.startsWith(QLatin1String("08")) || estado == QLatin1String("HYT01");
}

std::vector<RegistroErro> RegistrosDaFalha(const std::vector<RegistroDiagnostico>& diagnosticos,
                                           bool conexao) {
    const long geral = conexao ? Erro::OdbcConexaoFalhou : Erro::OdbcFalhou;
    std::vector<RegistroErro> registros;
    registros.reserve(diagnosticos.size() + 1);
    for (const auto& d : diagnosticos) {
        // A record without a number of its own (a time-out, most driver-side failures) carries the
        // general number, so that a caller that reads the first record never sees 0, which means
        // "no error" to the layer.
        registros.push_back({d.nativo != 0 ? d.nativo : geral, d.mensagem, d.estado});
    }
    // The general record is always last. For example, two driver records give three records, and
    // LancarFalha throws with the last one.
    registros.push_back({geral, DescricaoErro(geral), QStringLiteral("DAO.Database")});
    return registros;
}

void LancarFalha(const std::vector<RegistroDiagnostico>& diagnosticos, bool conexao) {
    auto registros = RegistrosDaFalha(diagnosticos, conexao);
    // The receptor is copied under the lock and called outside it, so a receptor that calls
    // RegistrosUltimaFalha does not deadlock on the non-recursive mutex.
    ReceptorFalhas receptor;
    {
        std::lock_guard trava(TravaFalhas());
        UltimaFalha() = registros;
        UltimosDiagnosticos() = diagnosticos;
        receptor = Receptor();
    }
    if (receptor) receptor(registros);
    const RegistroErro& geral = registros.back();
    throw ErroEngine(geral.Number, geral.Description, geral.Source);
}

std::vector<RegistroErro> RegistrosUltimaFalha() {
    std::lock_guard trava(TravaFalhas());
    return UltimaFalha();
}

std::vector<RegistroDiagnostico> DiagnosticosUltimaFalha() {
    std::lock_guard trava(TravaFalhas());
    return UltimosDiagnosticos();
}

void DefinirReceptorFalhas(ReceptorFalhas receptor) {
    std::lock_guard trava(TravaFalhas());
    Receptor() = std::move(receptor);
}

// The handle held before is freed first. A self-move is a no-op.
Handle& Handle::operator=(Handle&& outro) noexcept {
    if (this != &outro) {
        Liberar();
        tipo_ = outro.tipo_;
        handle_ = outro.handle_;
        outro.handle_ = SQL_NULL_HANDLE;
    }
    return *this;
}

void Handle::Liberar() noexcept {
    if (handle_ == SQL_NULL_HANDLE) return;
    // A connection handle is disconnected before it is freed.
    if (tipo_ == SQL_HANDLE_DBC) {
        // Disconnecting a handle that was never connected just fails with 08003; harmless.
        SQLDisconnect(handle_);
    }
    const SQLRETURN r = SQLFreeHandle(tipo_, handle_);
    // A failed free is only logged. The handle is forgotten in either case.
    if (!Sucesso(r)) qWarning() << "ODBC: SQLFreeHandle failed for a handle of type" << tipo_;
    handle_ = SQL_NULL_HANDLE;
}

// On failure, diagnostics are read from the parent: the environment for a connection handle, the
// connection for a statement. An environment handle has no parent to read. Only a statement
// failure counts as ordinary; the others raise the connection-failure number.
Handle Handle::Alocar(SQLSMALLINT tipo, SQLHANDLE pai) {
    SQLHANDLE novo = SQL_NULL_HANDLE;
    const SQLRETURN r = SQLAllocHandle(tipo, pai, &novo);
    if (!Sucesso(r)) {
        std::vector<RegistroDiagnostico> diagnosticos;
        if (pai != SQL_NULL_HANDLE) {
            diagnosticos = LerDiagnosticos(tipo == SQL_HANDLE_DBC ? SQL_HANDLE_ENV : SQL_HANDLE_DBC, pai);
        }
        if (diagnosticos.empty()) {
            diagnosticos.push_back({QStringLiteral("HY001"), 0,
                                    QStringLiteral("[unixODBC]Não foi possível alocar um handle ODBC.")});
        }
        LancarFalha(diagnosticos, tipo != SQL_HANDLE_STMT);
    }
    return Handle(tipo, novo);
}

SQLHENV Ambiente() {
    // Allocated once and never freed: connections of every database share it, and some of them may
    // be released by static destructors after any owner of the environment would have gone.
    static SQLHENV ambiente = [] {
        Handle h = Handle::Alocar(SQL_HANDLE_ENV, SQL_NULL_HANDLE);
        // ODBC 3 behaviour is requested before any connection handle is allocated from this
        // environment.
        Verificar(
            SQLSetEnvAttr(h.get(), SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
            SQL_HANDLE_ENV, h.get(), true);
        // Soltar hands the handle over, so h's destructor does not free it.
        return static_cast<SQLHENV>(h.Soltar());
    }();
    return ambiente;
}

SQLRETURN Verificar(SQLRETURN resultado, SQLSMALLINT tipoHandle, SQLHANDLE handle, bool conexao) {
    // Success, success with information and SQL_NO_DATA are returned to the caller. Any other code
    // raises, as a connection failure when conexao is set or any state is a connection state.
    if (Sucesso(resultado) || resultado == SQL_NO_DATA) return resultado;
    auto diagnosticos = DiagnosticosDaFalha(tipoHandle, handle, resultado);
    bool deConexao = conexao;
    for (const auto& d : diagnosticos) deConexao = deConexao || EstadoDeConexao(d.estado);
    LancarFalha(diagnosticos, deConexao);
}

}  // namespace Motor::Odbc
