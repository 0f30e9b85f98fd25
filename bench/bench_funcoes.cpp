// The dialect's SQL functions over a table of 200,000 products in memory, each against SQLite's own
// equivalent where there is one (LIKE, substr, instr, upper, trim, ||). A query counts the rows an
// expression keeps, so every row calls the function once.

#include "engine/local/funcoes/funcoes.h"

#include <QLocale>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>

namespace {

// Builds one in-memory SQLite database with the dialect's functions registered, fills a product
// table once, and times queries over it. Banco builds the connection on first use and keeps it for
// the whole process, so every case reads the same rows. UmaLinha prepares a statement once and
// steps it on each iteration; Contar and Agregar only wrap an expression in a COUNT query or a
// one-row SELECT.
constexpr int kLinhas = 200000;

struct Conexao {
    std::unique_ptr<sqlite3, decltype(&sqlite3_close)> db{nullptr, &sqlite3_close};

    Conexao() {
        // The default Qt locale is set before anything runs, so any function that reads it sees
        // Brazilian Portuguese in every case.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        sqlite3* bruta = nullptr;
        sqlite3_open(":memory:", &bruta);
        db.reset(bruta);
        Motor::Local::RegistrarFuncoesDialeto(bruta);
        // Row i gets codigo i, an unaccented and an accented description, an eight-digit ncm,
        // preco i*1.5 and a date with a fraction of a day; for i = 3 that is ncm 00000111, preco
        // 4.5 and data 40003 + 3/86400.
        const std::string criar =
            "CREATE TABLE p(codigo TEXT, descricao TEXT, acentuada TEXT, ncm TEXT, preco REAL, data REAL);"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
            std::to_string(kLinhas) +
            ") INSERT INTO p SELECT i, printf('PRODUTO %d FEIJAO PRETO TIPO 1 KG', i), "
            "printf('PRODUTO %d FEIJÃO PRETO AÇÚCAR', i), printf('%08d', i * 37 % 100000000), i * 1.5, "
            "40000 + i % 5000 + (i % 86400) / 86400.0 FROM n;";
        sqlite3_exec(bruta, criar.c_str(), nullptr, nullptr, nullptr);
    }
};

Conexao& Banco() {
    // A function-local static, so the rows are built once, when the first benchmark calls it
    // before its timing loop starts.
    static Conexao conexao;
    return conexao;
}

// One statement that gives one row, run again and again over the whole table.
void UmaLinha(benchmark::State& estado, const std::string& sql) {
    sqlite3* db = Banco().db.get();
    sqlite3_stmt* instrucao = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &instrucao, nullptr) != SQLITE_OK) {
        // A statement that fails to prepare, such as one naming an unregistered function, skips
        // only that case, with SQLite's message.
        estado.SkipWithError(sqlite3_errmsg(db));
        return;
    }
    for (auto _ : estado) {
        // The finished statement is rewound so each iteration runs the whole query again over
        // every row.
        sqlite3_reset(instrucao);
        if (sqlite3_step(instrucao) != SQLITE_ROW) estado.SkipWithError(sqlite3_errmsg(db));
        benchmark::DoNotOptimize(sqlite3_column_double(instrucao, 0));
    }
    sqlite3_finalize(instrucao);
    // Throughput counts rows, not queries: two iterations report 400,000 items.
    estado.SetItemsProcessed(estado.iterations() * kLinhas);
}

void Contar(benchmark::State& estado, const char* condicao) {
    UmaLinha(estado, std::string("SELECT COUNT(*) FROM p WHERE ") + condicao);
}

// One aggregate over the whole table.
void Agregar(benchmark::State& estado, const char* expressao) {
    UmaLinha(estado, std::string("SELECT ") + expressao + " FROM p");
}

// Each case is registered as Contar/<nome> and reported in milliseconds.
#define CASO(nome, condicao) BENCHMARK_CAPTURE(Contar, nome, condicao)->Unit(benchmark::kMillisecond)

CASO(sqlite_like, "descricao LIKE '%feijao%'");
CASO(velmo_like, "velmo_like(descricao, '*feijao*')");
CASO(velmo_like_prefixo, "velmo_like(ncm, '0101*')");
CASO(velmo_like_acentos, "velmo_like(acentuada, '*feijão*açúcar')");
CASO(sqlite_substr, "substr(ncm, 1, 4) = '0101'");
// The double quotes make left an identifier, because LEFT is an SQL keyword.
CASO(left, "\"left\"(ncm, 4) = '0101'");
CASO(mid_acentos, "mid(acentuada, 10, 6) <> ''");
CASO(sqlite_instr, "instr(descricao, 'PRETO') > 0");
// The rows hold only uppercase PRETO, so a count above zero needs a case-insensitive match.
CASO(instr_sem_caixa, "instr(descricao, 'preto') > 0");
CASO(sqlite_upper, "upper(descricao) <> ''");
CASO(ucase, "ucase(descricao) <> ''");
CASO(trim, "trim(descricao) <> ''");
CASO(replace, "replace(ncm, '0', '') <> ''");
CASO(sqlite_concat, "codigo || descricao <> ''");
CASO(velmo_concat, "velmo_concat(codigo, descricao) <> ''");
CASO(val, "val(codigo) > 0");
CASO(format_data, "format(data, 'dd/mm/yyyy') <> ''");
CASO(format_padrao, "format(preco, 'Standard') <> ''");
CASO(format_moeda, "format(preco, 'Currency') <> ''");
CASO(datediff_meses, "datediff('m', data, 44190) > 0");
CASO(year, "year(data) = 2010");
CASO(cvdate_texto, "cvdate('25/12/2020') > data");
CASO(sqlite_soma, "preco + preco > 0");
CASO(velmo_soma, "velmo_soma(preco, preco) > 0");
CASO(ccur, "ccur(preco) > 0");
CASO(moeda_soma, "velmo_moeda_soma(preco, preco) > 0");
CASO(moeda_produto, "velmo_moeda_produto(preco, 3) > 0");

#define AGREGADA(nome, expressao) BENCHMARK_CAPTURE(Agregar, nome, expressao)->Unit(benchmark::kMillisecond)

// Each aggregate returns a single row, so UmaLinha reads the sum itself as the result.
AGREGADA(sqlite_sum, "sum(preco)");
AGREGADA(soma_moeda, "velmo_soma_moeda(preco)");
AGREGADA(media_moeda, "velmo_media_moeda(preco)");

}  // namespace

BENCHMARK_MAIN();
