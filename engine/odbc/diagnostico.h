#pragma once
// ODBC handles and failures. Every SQLHANDLE lives in a small RAII owner; every failed call is read
// with SQLGetDiagRec before anything else touches the handle, and becomes one Motor::ErroEngine:
// 3146 "ODBC--call failed." or 3151 "ODBC--connection failed.", with the driver's records first in
// the engine's error list and the engine's general record last.

#include "engine/erro.h"

#include <QString>

#include <functional>
#include <vector>

#include <sql.h>
#include <sqlext.h>

namespace Motor::Odbc {

// One diagnostic record of the driver (or of the server, through the driver).
struct RegistroDiagnostico {
    QString estado;   // SQLSTATE, five characters
    long nativo = 0;  // the server's or the driver's own number
    QString mensagem;
};

// Reads every diagnostic record of a handle; call it right after the failing call.
std::vector<RegistroDiagnostico> LerDiagnosticos(SQLSMALLINT tipoHandle, SQLHANDLE handle);
// The records of a call that failed with `resultado`; one record of its own (HY000, with the code)
// when the driver left none.
std::vector<RegistroDiagnostico> DiagnosticosDaFalha(SQLSMALLINT tipoHandle, SQLHANDLE handle,
                                                     SQLRETURN resultado);

// True for a record that says the connection is gone (SQLSTATE class 08, or HYT01, the driver's
// connection time-out).
bool EstadoDeConexao(const QString& estado);

// The engine's error records for a failure: the driver's records in their order (number = the
// native number, or the general number when the driver gives none), then the general record.
std::vector<RegistroErro> RegistrosDaFalha(const std::vector<RegistroDiagnostico>& diagnosticos,
                                           bool conexao);

// Raises the failure: 3151 when the connection failed (it could not be made, or it broke), 3146
// otherwise. The records are published first (see DefinirReceptorFalhas).
[[noreturn]] void LancarFalha(const std::vector<RegistroDiagnostico>& diagnosticos, bool conexao);

// The records of the last failure this module raised in this process (empty before any). The
// engine copies them into DBEngine::Errors when it catches a failure of the server path.
std::vector<RegistroErro> RegistrosUltimaFalha();
// The driver's records of that failure, as read.
std::vector<RegistroDiagnostico> DiagnosticosUltimaFalha();

// Lets the engine receive the records at the moment a failure is raised, so its error list holds
// them even when the failure crosses code that does not know about this module. Empty: none.
using ReceptorFalhas = std::function<void(const std::vector<RegistroErro>&)>;
void DefinirReceptorFalhas(ReceptorFalhas receptor);

// Owner of one SQLHANDLE of the given type. Freed (after SQLDisconnect for a connection that is
// connected) when the owner goes; never throws from the destructor.
class Handle {
public:
    Handle() = default;
    Handle(SQLSMALLINT tipo, SQLHANDLE handle) : tipo_(tipo), handle_(handle) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    Handle(Handle&& outro) noexcept { *this = std::move(outro); }
    Handle& operator=(Handle&& outro) noexcept;
    ~Handle() { Liberar(); }

    SQLHANDLE get() const { return handle_; }
    SQLSMALLINT tipo() const { return tipo_; }
    explicit operator bool() const { return handle_ != SQL_NULL_HANDLE; }
    void Liberar() noexcept;
    // Gives the handle up without freeing it.
    SQLHANDLE Soltar() noexcept {
        SQLHANDLE h = handle_;
        handle_ = SQL_NULL_HANDLE;
        return h;
    }

    // Allocates a handle of the type under a parent (SQL_NULL_HANDLE for the environment).
    static Handle Alocar(SQLSMALLINT tipo, SQLHANDLE pai);

private:
    SQLSMALLINT tipo_ = 0;
    SQLHANDLE handle_ = SQL_NULL_HANDLE;
};

// The process-wide ODBC environment (ODBC 3 behaviour). Allocated on first use.
SQLHENV Ambiente();

// Checks the result of an ODBC call on a handle: SQL_SUCCESS, SQL_SUCCESS_WITH_INFO and
// SQL_NO_DATA pass; anything else raises the failure with the handle's records.
SQLRETURN Verificar(SQLRETURN resultado, SQLSMALLINT tipoHandle, SQLHANDLE handle, bool conexao = false);

inline bool Sucesso(SQLRETURN r) {
    return r == SQL_SUCCESS || r == SQL_SUCCESS_WITH_INFO;
}

// Text conversions between QString and the driver manager's UTF-16 SQLWCHAR.
inline SQLWCHAR* TextoOdbc(const QString& texto) {
    return const_cast<SQLWCHAR*>(reinterpret_cast<const SQLWCHAR*>(texto.utf16()));
}
inline QString TextoQt(const SQLWCHAR* texto, qsizetype tamanho) {
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(texto), tamanho);
}

}  // namespace Motor::Odbc
