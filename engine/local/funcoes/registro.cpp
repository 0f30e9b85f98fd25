// The one table of the dialect's functions and the loop that registers them on a connection.

#include "engine/local/funcoes/funcoes.h"

#include "engine/constantes.h"
#include "engine/descricoes.h"
#include "engine/erro.h"
#include "engine/local/funcoes/comum.h"

#include <exception>
#include <iterator>

namespace Motor::Local {

namespace {

using FuncaoSql = void (*)(sqlite3_context*, int, sqlite3_value**);
using FinalSql = void (*)(sqlite3_context*);

// Puts the error number and its description into one message, such as velmo:93:Cadeia de padrão
// inválida, because SQLite's error result carries only text and the number would otherwise be
// lost.
void ReportarErro(sqlite3_context* contexto, long numero, const QString& descricao) {
    const QByteArray texto = QStringLiteral("velmo:%1:%2").arg(numero).arg(descricao).toUtf8();
    sqlite3_result_error(contexto, texto.constData(), int(texto.size()));
}

// Every function runs inside this guard: nothing thrown inside may cross into SQLite's C code.
template <typename Chamada>
void Guardada(sqlite3_context* contexto, Chamada chamada) noexcept {
    // The catch order matters. ErroFuncao comes first because it carries its own number.
    // std::bad_alloc must come before std::exception, since it derives from it; otherwise running
    // out of memory would be reported as an invalid argument.
    try {
        chamada();
    } catch (const ErroFuncao& erro) {
        ReportarErro(contexto, erro.numero, erro.descricao);
    } catch (const std::bad_alloc&) {
        // Makes SQLite report SQLITE_NOMEM instead of an error text.
        sqlite3_result_error_nomem(contexto);
    } catch (const std::exception& erro) {
        // Any other standard exception becomes an invalid-argument error that keeps its what()
        // text.
        ReportarErro(contexto, Erro::ArgumentoInvalido, QString::fromUtf8(erro.what()));
    } catch (...) {
        // A throw of a non-standard type has no text to report, so the error's standard
        // description is used instead.
        ReportarErro(contexto, Erro::ArgumentoInvalido, DescricaoErro(Erro::ArgumentoInvalido));
    }
}

// Taking the function as a template argument gives each table row its own noexcept wrapper with
// the plain C signature SQLite expects. No user-data pointer is needed to find the real function.
template <FuncaoSql funcao>
void Protegida(sqlite3_context* contexto, int argc, sqlite3_value** argv) noexcept {
    Guardada(contexto, [&] { funcao(contexto, argc, argv); });
}

// Does the same for an aggregate's final step, which takes only the context.
template <FinalSql funcao>
void ProtegidaFinal(sqlite3_context* contexto) noexcept {
    Guardada(contexto, [&] { funcao(contexto); });
}

// SQLITE_DETERMINISTIC promises that equal arguments give equal results. This lets SQLite reuse a
// result within a statement and accept the function in index expressions.
constexpr int Deterministica = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
// Without the flag, SQLite calls the function again each time, so now, date and time read the
// clock at every call.
constexpr int Variavel = SQLITE_UTF8;  // a new value at every call (the clock)

// Each row registers one name with one argument count. SQLite tells functions apart by both, so
// mid with 2 and with 3 arguments are two rows that point to the same C function.
struct Definicao {
    const char* nome;
    int argumentos;  // -1: any number, the function checks
    int opcoes;
    // For an aggregate, this is passed to SQLite as the step and not as the scalar function.
    FuncaoSql funcao;          // a scalar function; an aggregate's step
    // A non-null final is what marks the row as an aggregate during registration.
    FinalSql final = nullptr;  // an aggregate's result
};

// The final field keeps its nullptr default, so every row built with this macro is a scalar
// function.
#define VELMO_DEF(nome, argumentos, opcoes, funcao) \
    { nome, argumentos, opcoes, &Protegida<funcao> }
// Aggregates are always registered as deterministic. SUM and AVG of Currency share one step
// function and differ only in the final function, which reads the shared running total.
#define VELMO_AGREGADA(nome, argumentos, passo, final) \
    { nome, argumentos, Deterministica, &Protegida<passo>, &ProtegidaFinal<final> }

// Names the translator emits for operators start with velmo_; the others are the dialect's own
// names and replace SQLite's functions of the same name and number of arguments. Beyond the
// functions the layer's builders write, the table carries the other date, number and conversion
// functions an ERP's statements commonly use (HOUR, WEEKDAY, DATEPART, DATESERIAL, FIX, CCUR, ...).
const Definicao funcoes[] = {
    // text
    VELMO_DEF("left", 2, Deterministica, Func_Left),
    VELMO_DEF("right", 2, Deterministica, Func_Right),
    VELMO_DEF("mid", 2, Deterministica, Func_Mid),
    VELMO_DEF("mid", 3, Deterministica, Func_Mid),
    VELMO_DEF("len", 1, Deterministica, Func_Len),
    VELMO_DEF("instr", 2, Deterministica, Func_InStr),
    VELMO_DEF("instr", 3, Deterministica, Func_InStr),
    VELMO_DEF("instr", 4, Deterministica, Func_InStr),
    VELMO_DEF("trim", 1, Deterministica, Func_Trim),
    VELMO_DEF("ltrim", 1, Deterministica, Func_LTrim),
    VELMO_DEF("rtrim", 1, Deterministica, Func_RTrim),
    VELMO_DEF("ucase", 1, Deterministica, Func_UCase),
    VELMO_DEF("lcase", 1, Deterministica, Func_LCase),
    VELMO_DEF("replace", 3, Deterministica, Func_Replace),
    VELMO_DEF("replace", 4, Deterministica, Func_Replace),
    VELMO_DEF("replace", 5, Deterministica, Func_Replace),
    VELMO_DEF("replace", 6, Deterministica, Func_Replace),
    VELMO_DEF("space", 1, Deterministica, Func_Space),
    VELMO_DEF("chr", 1, Deterministica, Func_Chr),
    VELMO_DEF("asc", 1, Deterministica, Func_Asc),
    VELMO_DEF("velmo_concat", 2, Deterministica, Func_Concat),
    VELMO_DEF("velmo_cadeia", -1, Deterministica, Func_Cadeia),
    VELMO_DEF("velmo_lista", -1, Deterministica, Func_Lista),
    VELMO_DEF("velmo_like", 2, Deterministica, Func_Like),
    // dates
    VELMO_DEF("now", 0, Variavel, Func_Now),
    VELMO_DEF("date", 0, Variavel, Func_Date),
    VELMO_DEF("year", 1, Deterministica, Func_Year),
    VELMO_DEF("month", 1, Deterministica, Func_Month),
    VELMO_DEF("day", 1, Deterministica, Func_Day),
    VELMO_DEF("datediff", 3, Deterministica, Func_DateDiff),
    VELMO_DEF("datediff", 4, Deterministica, Func_DateDiff),
    VELMO_DEF("datediff", 5, Deterministica, Func_DateDiff),
    VELMO_DEF("dateadd", 3, Deterministica, Func_DateAdd),
    VELMO_DEF("datevalue", 1, Deterministica, Func_DateValue),
    VELMO_DEF("isdate", 1, Deterministica, Func_IsDate),
    VELMO_DEF("time", 0, Variavel, Func_Time),
    VELMO_DEF("hour", 1, Deterministica, Func_Hour),
    VELMO_DEF("minute", 1, Deterministica, Func_Minute),
    VELMO_DEF("second", 1, Deterministica, Func_Second),
    VELMO_DEF("weekday", 1, Deterministica, Func_Weekday),
    VELMO_DEF("weekday", 2, Deterministica, Func_Weekday),
    VELMO_DEF("datepart", 2, Deterministica, Func_DatePart),
    VELMO_DEF("datepart", 3, Deterministica, Func_DatePart),
    VELMO_DEF("datepart", 4, Deterministica, Func_DatePart),
    VELMO_DEF("dateserial", 3, Deterministica, Func_DateSerial),
    VELMO_DEF("timeserial", 3, Deterministica, Func_TimeSerial),
    VELMO_DEF("timevalue", 1, Deterministica, Func_TimeValue),
    // numbers
    VELMO_DEF("int", 1, Deterministica, Func_Int),
    VELMO_DEF("abs", 1, Deterministica, Func_Abs),
    VELMO_DEF("round", 1, Deterministica, Func_Round),
    VELMO_DEF("round", 2, Deterministica, Func_Round),
    VELMO_DEF("val", 1, Deterministica, Func_Val),
    VELMO_DEF("isnumeric", 1, Deterministica, Func_IsNumeric),
    VELMO_DEF("fix", 1, Deterministica, Func_Fix),
    VELMO_DEF("sgn", 1, Deterministica, Func_Sgn),
    VELMO_DEF("velmo_soma", 2, Deterministica, Func_Soma),
    VELMO_DEF("velmo_mod", 2, Deterministica, Func_Mod),
    VELMO_DEF("velmo_divide", 2, Deterministica, Func_Divide),
    VELMO_DEF("velmo_potencia", 2, Deterministica, Func_Potencia),
    VELMO_DEF("velmo_divint", 2, Deterministica, Func_DivInt),
    // Currency arithmetic, exact on the four decimals
    VELMO_DEF("velmo_moeda_soma", 2, Deterministica, Func_MoedaSoma),
    VELMO_DEF("velmo_moeda_diferenca", 2, Deterministica, Func_MoedaDiferenca),
    VELMO_DEF("velmo_moeda_produto", 2, Deterministica, Func_MoedaProduto),
    VELMO_AGREGADA("velmo_soma_moeda", 1, Func_SomaMoedaPasso, Func_SomaMoedaFinal),
    VELMO_AGREGADA("velmo_media_moeda", 1, Func_SomaMoedaPasso, Func_MediaMoedaFinal),
    // conversions and logic
    VELMO_DEF("cdbl", 1, Deterministica, Func_CDbl),
    VELMO_DEF("clng", 1, Deterministica, Func_CLng),
    VELMO_DEF("cint", 1, Deterministica, Func_CInt),
    VELMO_DEF("cstr", 1, Deterministica, Func_CStr),
    VELMO_DEF("ccur", 1, Deterministica, Func_CCur),
    VELMO_DEF("csng", 1, Deterministica, Func_CSng),
    VELMO_DEF("cbool", 1, Deterministica, Func_CBool),
    VELMO_DEF("cbyte", 1, Deterministica, Func_CByte),
    VELMO_DEF("cvdate", 1, Deterministica, Func_CVDate),
    VELMO_DEF("cdate", 1, Deterministica, Func_CDate),
    VELMO_DEF("str", 1, Deterministica, Func_Str),
    VELMO_DEF("nz", 1, Deterministica, Func_Nz),
    VELMO_DEF("nz", 2, Deterministica, Func_Nz),
    VELMO_DEF("isnull", 1, Deterministica, Func_IsNull),
    VELMO_DEF("iif", 3, Deterministica, Func_IIf),
    VELMO_DEF("choose", -1, Deterministica, Func_Choose),
    VELMO_DEF("velmo_data", 1, Deterministica, Func_Data),
    VELMO_DEF("velmo_texto_data", 1, Deterministica, Func_TextoData),
    VELMO_DEF("velmo_compara", 2, Deterministica, Func_Compara),
    // FORMAT
    VELMO_DEF("format", 1, Deterministica, Func_Format),
    VELMO_DEF("format", 2, Deterministica, Func_Format),
    VELMO_DEF("format", 3, Deterministica, Func_Format),
    VELMO_DEF("format", 4, Deterministica, Func_Format),
};

#undef VELMO_DEF
#undef VELMO_AGREGADA

}  // namespace

// Registers the rows in table order. The first failure throws ErroEngine, naming the function and
// SQLite's text for the error code, and the rows before it stay registered on the connection.
void RegistrarFuncoesDialeto(sqlite3* conexao) {
    for (const Definicao& definicao : funcoes) {
        // The same row shape serves both kinds, so this flag picks which of SQLite's callback
        // slots each pointer fills.
        const bool agregada = definicao.final != nullptr;
        // SQLite requires either the scalar callback alone or the step and final callbacks
        // together. A scalar row therefore passes nullptr for step and final, and an aggregate
        // passes nullptr for the scalar slot. No user data and no destroy callback are given.
        const int resultado =
            sqlite3_create_function_v2(conexao, definicao.nome, definicao.argumentos, definicao.opcoes,
                                       nullptr, agregada ? nullptr : definicao.funcao,
                                       agregada ? definicao.funcao : nullptr, definicao.final, nullptr);
        // A later row with the same name and argument count replaces an earlier one. Only a
        // failure code from SQLite stops registration.
        if (resultado != SQLITE_OK) {
            throw ErroEngine(
                Erro::OperacaoInvalida,
                QStringLiteral("Não foi possível registrar a função %1: %2")
                    .arg(QString::fromUtf8(definicao.nome), QString::fromUtf8(sqlite3_errstr(resultado))));
        }
    }
}

}  // namespace Motor::Local
