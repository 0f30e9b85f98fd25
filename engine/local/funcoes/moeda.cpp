// Currency arithmetic of the dialect: a Currency value is a count of ten-thousandths, so sums,
// differences and products with Currency values or whole numbers are exact (no binary noise from
// doubles). The translator calls these where both operands of +, - or * are Currency or whole
// numbers and one of them is Currency, and for SUM and AVG of Currency values.

#include "engine/local/funcoes/comum.h"

#include <cstring>

namespace Motor::Local {

namespace {

using Dialeto::Moeda;

void ResultadoMoeda(sqlite3_context* contexto, const std::optional<Moeda>& moeda) {
    if (!moeda) ErroEstouro();
    sqlite3_result_double(contexto, moeda->Numero());
}

// The running total of SUM and AVG: 128 bits, so only the result must fit the Currency range. It
// lives in SQLite's aggregate memory, aligned for 8 bytes only: read and written by copy.
struct TotalMoeda {
    Dialeto::Inteiro128 escalado = 0;
    qint64 quantos = 0;
};

std::optional<TotalMoeda> LerTotal(sqlite3_context* contexto) {
    void* memoria = sqlite3_aggregate_context(contexto, 0);
    if (!memoria) return std::nullopt;
    TotalMoeda total;
    std::memcpy(&total, memoria, sizeof total);
    return total;
}

}  // namespace

// velmo_moeda_soma(a, b), velmo_moeda_diferenca(a, b), velmo_moeda_produto(a, b): null gives null.
Valor SomarMoeda(const Valor& a, const Valor& b) {
    Valor resultado;
    if (a.tipo == SQLITE_NULL || b.tipo == SQLITE_NULL) return resultado;
    const auto soma = MoedaDe(a).Mais(MoedaDe(b));
    if (!soma) ErroEstouro();
    resultado.tipo = SQLITE_FLOAT;
    resultado.real = soma->Numero();
    return resultado;
}

void Func_MoedaSoma(sqlite3_context* contexto, int, sqlite3_value** argv) {
    if (Nulo(argv[0]) || Nulo(argv[1])) return sqlite3_result_null(contexto);
    ResultadoValor(contexto, SomarMoeda(LerValor(argv[0]), LerValor(argv[1])));
}

void Func_MoedaDiferenca(sqlite3_context* contexto, int, sqlite3_value** argv) {
    if (Nulo(argv[0]) || Nulo(argv[1])) return sqlite3_result_null(contexto);
    ResultadoMoeda(contexto, MoedaDe(argv[0]).Menos(MoedaDe(argv[1])));
}

// A whole number is its own Currency value, so one product serves both: a Currency value times a
// whole number is exact, two Currency values round half to even at the fourth decimal.
void Func_MoedaProduto(sqlite3_context* contexto, int, sqlite3_value** argv) {
    if (Nulo(argv[0]) || Nulo(argv[1])) return sqlite3_result_null(contexto);
    ResultadoMoeda(contexto, MoedaDe(argv[0]).Vezes(MoedaDe(argv[1])));
}

// velmo_soma_moeda(x) and velmo_media_moeda(x), SUM and AVG of Currency values: nulls skipped,
// null when there is no value.
void Func_SomaMoedaPasso(sqlite3_context* contexto, int, sqlite3_value** argv) {
    if (Nulo(argv[0])) return;
    const qint64 escalado = MoedaDe(argv[0]).Escalado();
    void* memoria = sqlite3_aggregate_context(contexto, sizeof(TotalMoeda));
    if (!memoria) return sqlite3_result_error_nomem(contexto);
    TotalMoeda total;
    std::memcpy(&total, memoria, sizeof total);
    total.escalado += escalado;
    ++total.quantos;
    std::memcpy(memoria, &total, sizeof total);
}

void Func_SomaMoedaFinal(sqlite3_context* contexto) {
    const auto total = LerTotal(contexto);
    if (!total || total->quantos == 0) return sqlite3_result_null(contexto);
    ResultadoMoeda(contexto, Moeda::DeSoma(total->escalado));
}

void Func_MediaMoedaFinal(sqlite3_context* contexto) {
    const auto total = LerTotal(contexto);
    if (!total || total->quantos == 0) return sqlite3_result_null(contexto);
    const auto soma = Moeda::DeSoma(total->escalado);
    ResultadoMoeda(contexto, soma ? soma->Dividido(total->quantos) : std::nullopt);
}

}  // namespace Motor::Local
