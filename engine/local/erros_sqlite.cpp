/*
 * Holds the engine's last failure as a list of error records guarded by a mutex, and is where
 * local errors are raised. Falhar and FalharComRegistros store the records and then throw
 * ErroEngine, while RegistrarFalha and RegistrarRegistros only store them. NumeroDoErroSqlite
 * first honours the "velmo:" messages built by MensagemErroFuncao, then the primary result code,
 * then the message text of plain SQLITE_ERROR. FalharSqlite chains that lookup with the raise for
 * a connection.
 */
#include "engine/local/erros_sqlite.h"

#include "engine/constantes.h"
#include "engine/descricoes.h"

#include <sqlite3.h>

#include <mutex>

namespace Motor::Local {

namespace {

// The mutex guards ultimaFalha across threads; UltimaFalha returns a copy, so callers read the
// list without holding the lock.
std::mutex mutexFalha;
std::vector<RegistroErro> ultimaFalha;

// Both the writer (MensagemErroFuncao) and the reader (NumeroDoErroSqlite) use this prefix, so
// they stay in agreement.
const QString kPrefixoFuncao = QStringLiteral("velmo:");

// Select and Delete fall to the default and get SintaxeExpressao; Outra gets InstrucaoInvalida.
long NumeroDeSintaxe(TipoInstrucao tipo) {
    switch (tipo) {
        case TipoInstrucao::Insert:
            return Erro::SintaxeInsert;
        case TipoInstrucao::Update:
            return Erro::SintaxeUpdate;
        case TipoInstrucao::CreateTable:
        case TipoInstrucao::CreateIndex:
            return Erro::SintaxeCreateTable;
        case TipoInstrucao::AlterTable:
            return Erro::SintaxeAlterTable;
        case TipoInstrucao::DropTable:
        case TipoInstrucao::DropIndex:
            return Erro::SintaxeDropTable;
        case TipoInstrucao::Outra:
            return Erro::InstrucaoInvalida;
        default:
            return Erro::SintaxeExpressao;
    }
}

long NumeroDeBloqueio(Situacao situacao) {
    switch (situacao) {
        case Situacao::Leitura:
            return Erro::TabelaEmUso;
        case Situacao::Gravacao:
            return Erro::RegistroBloqueado;
        case Situacao::EdicaoRegistro:
            return Erro::BloqueadoPorOutro;
        case Situacao::Ddl:
            return Erro::TabelaBloqueada;
        case Situacao::Bloqueio:
        case Situacao::Abertura:
            return Erro::BancoBloqueado;
    }
    // Reached only for a value outside the listed enumerators.
    return Erro::RegistroBloqueado;
}

}  // namespace

void RegistrarFalha(const ErroEngine& erro) {
    std::lock_guard trava(mutexFalha);
    // Replaces the whole list with a single record.
    ultimaFalha = {RegistroErro{erro.Number(), erro.Description(), erro.Source()}};
}

void RegistrarRegistros(std::vector<RegistroErro> registros) {
    std::lock_guard trava(mutexFalha);
    ultimaFalha = std::move(registros);
}

std::vector<RegistroErro> UltimaFalha() {
    std::lock_guard trava(mutexFalha);
    return ultimaFalha;
}

void Falhar(long numero, const QString& detalhe) {
    ErroEngine erro(numero, detalhe.isEmpty() ? DescricaoErro(numero) : detalhe,
                    QStringLiteral("DAO.Database"));
    RegistrarFalha(erro);
    throw erro;
}

void FalharComRegistros(std::vector<RegistroErro> registros) {
    // An empty list gets a generic OperacaoInvalida record, so front() below is always valid.
    if (registros.empty())
        registros.push_back({Erro::OperacaoInvalida, DescricaoErro(Erro::OperacaoInvalida), {}});
    // The thrown error is built from the first record before the vector is moved into the shared
    // state.
    ErroEngine erro(registros.front().Number, registros.front().Description, registros.front().Source);
    {
        std::lock_guard trava(mutexFalha);
        ultimaFalha = std::move(registros);
    }
    throw erro;
}

// For example (3163, "") gives "velmo:3163:" followed by the standard description of 3163.
QString MensagemErroFuncao(long numero, const QString& descricao) {
    return kPrefixoFuncao + QString::number(numero) + QLatin1Char(':') +
           (descricao.isEmpty() ? DescricaoErro(numero) : descricao);
}

long NumeroDoErroSqlite(int codigoEstendido, const QString& mensagem, Situacao situacao, TipoInstrucao tipo) {
    if (mensagem.startsWith(kPrefixoFuncao)) {
        bool ok = false;
        // For "velmo:3464:text", mid gives "3464:text" and section 0 gives "3464". A part that is
        // not a number falls through to the code mapping.
        const long numero = mensagem.mid(kPrefixoFuncao.size()).section(QLatin1Char(':'), 0, 0).toLong(&ok);
        if (ok) return numero;
    }
    // The low 8 bits of an extended code are its primary code; SQLITE_CONSTRAINT_UNIQUE (2067) &
    // 0xff is 19, SQLITE_CONSTRAINT.
    const int primario = codigoEstendido & 0xff;
    switch (primario) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return NumeroDeBloqueio(situacao);
        case SQLITE_CONSTRAINT:
            // The full extended code is compared here, so a caller passing only the primary code
            // gets TipoIncompativel for every constraint failure.
            switch (codigoEstendido) {
                case SQLITE_CONSTRAINT_UNIQUE:
                case SQLITE_CONSTRAINT_PRIMARYKEY:
                case SQLITE_CONSTRAINT_ROWID:
                    return Erro::ChaveDuplicada;
                case SQLITE_CONSTRAINT_NOTNULL:
                    return Erro::CampoObrigatorio;
                default:
                    return Erro::TipoIncompativel;
            }
        case SQLITE_READONLY:
            return Erro::SomenteLeitura;
        case SQLITE_NOTADB:
            return Erro::FormatoNaoReconhecido;
        case SQLITE_CORRUPT:
            return Erro::NaoEBancoDeDados;
        case SQLITE_PERM:
        case SQLITE_AUTH:
            return Erro::SemPermissao;
        case SQLITE_CANTOPEN:
        case SQLITE_IOERR:
        case SQLITE_FULL:
        case SQLITE_PROTOCOL:
        case SQLITE_NOLFS:
            return Erro::DiscoOuRede;
        case SQLITE_NOMEM:
            return Erro::Memoria;
        case SQLITE_TOOBIG:
            return Erro::TextoLongoDemais;
        case SQLITE_MISMATCH:
            return Erro::TipoIncompativel;
        case SQLITE_INTERRUPT:
            return Erro::OperacaoInvalida;
        default:
            break;
    }
    // SQLITE_ERROR: the message tells compile-time failures apart.
    // A damaged header (its schema format number) is a damaged file, not a bad statement.
    if (mensagem.startsWith(QLatin1String("unsupported file format"))) return Erro::FormatoNaoReconhecido;
    // The message tests run in order and the first match wins; messages that match none fall back
    // to the syntax number of the statement kind.
    if (mensagem.startsWith(QLatin1String("no such table")) ||
        mensagem.startsWith(QLatin1String("no such view")))
        return Erro::ObjetoNaoEncontrado;
    if (mensagem.startsWith(QLatin1String("no such column")) ||
        mensagem.contains(QLatin1String("has no column named")))
        return Erro::PoucosParametros;
    if (mensagem.startsWith(QLatin1String("no such function")) ||
        mensagem.startsWith(QLatin1String("wrong number of arguments")))
        return Erro::FuncaoNaoDefinida;
    if (mensagem.contains(QLatin1String("syntax error")) ||
        mensagem.contains(QLatin1String("incomplete input")) ||
        mensagem.contains(QLatin1String("misuse of aggregate")) ||
        mensagem.contains(QLatin1String("ambiguous")) || mensagem.contains(QLatin1String("not an error")) ||
        mensagem.contains(QLatin1String("columns but")) || mensagem.contains(QLatin1String("values for")) ||
        mensagem.contains(QLatin1String("terms in the ORDER BY")))
        return NumeroDeSintaxe(tipo);
    if (mensagem.contains(QLatin1String("already exists"))) return Erro::TabelaJaExiste;
    if (mensagem.contains(QLatin1String("readonly")) || mensagem.contains(QLatin1String("read-only")))
        return Erro::SomenteLeitura;
    return NumeroDeSintaxe(tipo);
}

void FalharSqlite(sqlite3* conexao, int codigo, Situacao situacao, TipoInstrucao tipo) {
    // Without a connection, only the code and SQLite's generic text for it are available.
    const int estendido = conexao ? sqlite3_extended_errcode(conexao) : codigo;
    const QString mensagem =
        conexao ? QString::fromUtf8(sqlite3_errmsg(conexao)) : QString::fromUtf8(sqlite3_errstr(codigo));
    // An extended code of 0 falls back to the code the caller passed.
    const long numero = NumeroDoErroSqlite(estendido != 0 ? estendido : codigo, mensagem, situacao, tipo);
    QString descricao;
    // Section 2 onward is everything after the second colon, so "velmo:3163:a:b" keeps "a:b"
    // whole; any other message leaves the description empty so Falhar uses the standard one.
    if (mensagem.startsWith(kPrefixoFuncao)) descricao = mensagem.section(QLatin1Char(':'), 2);
    Falhar(numero, descricao);
}

}  // namespace Motor::Local
