// 100,000 single-row UPDATE statements, each committed on its own, through the engine (the ERP's
// dialect, translated, typed writes) and through plain SQLite with the same journal settings (WAL,
// synchronous=NORMAL) on the same rows. The ratio of the two times is the engine's overhead.
//
// Each statement has its own literal key, as the layer's UPDATE builder writes them, so neither
// side can reuse a prepared statement.

#include "dblayer/engine/objetos.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

constexpr int kLinhas = 100000;

QString CriarBanco(const QTemporaryDir& pasta, const QString& nome) {
    const QString caminho = pasta.filePath(nome);
    auto banco = Motor::Engine().CreateDatabase(caminho);
    banco->Execute(
        QStringLiteral(
            "CREATE TABLE TABELA_PRO (CODIGO TEXT(20) CONSTRAINT PK PRIMARY KEY, DESCRICAO TEXT(50), "
            "Base_PIS DOUBLE, Aliquota_PIS CURRENCY, DATA_ATUALIZADO DATETIME)"),
        Motor::dbFailOnError);
    banco->Close();
    // The rows go in through one SQLite transaction: the set-up is not what is measured.
    sqlite3* conexao = nullptr;
    sqlite3_open(caminho.toUtf8().constData(), &conexao);
    sqlite3_exec(conexao, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* inserir = nullptr;
    sqlite3_prepare_v2(conexao, "INSERT INTO TABELA_PRO (CODIGO, DESCRICAO) VALUES (?1, 'Produto ' || ?1)",
                       -1, &inserir, nullptr);
    for (int i = 1; i <= kLinhas; ++i) {
        const std::string codigo = std::to_string(i);
        sqlite3_bind_text(inserir, 1, codigo.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(inserir);
        sqlite3_reset(inserir);
    }
    sqlite3_finalize(inserir);
    sqlite3_exec(conexao, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(conexao);
    return caminho;
}

void BM_MotorUpdate(benchmark::State& estado) {
    QTemporaryDir pasta;
    const QString caminho = CriarBanco(pasta, QStringLiteral("motor.mdb"));
    auto banco = Motor::Engine().OpenDatabase(caminho);
    for (auto _ : estado) {
        for (int i = 1; i <= kLinhas; ++i) {
            banco->Execute(
                QStringLiteral("UPDATE TABELA_PRO SET Base_PIS = 100, Aliquota_PIS = 0.165, "
                               "DATA_ATUALIZADO =  CDBL(CVDATE('25/12/2020'))  WHERE Codigo = '%1'")
                    .arg(i),
                Motor::dbFailOnError);
            if (banco->RecordsAffected() != 1) estado.SkipWithError("linha não atualizada");
        }
    }
    estado.SetItemsProcessed(static_cast<int64_t>(estado.iterations()) * kLinhas);
    banco->Close();
}

void BM_SqliteUpdate(benchmark::State& estado) {
    QTemporaryDir pasta;
    const QString caminho = CriarBanco(pasta, QStringLiteral("sqlite.mdb"));
    sqlite3* conexao = nullptr;
    sqlite3_open(caminho.toUtf8().constData(), &conexao);
    sqlite3_exec(conexao, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr);
    for (auto _ : estado) {
        for (int i = 1; i <= kLinhas; ++i) {
            const std::string sql =
                "UPDATE TABELA_PRO SET Base_PIS = 100, Aliquota_PIS = 0.165, DATA_ATUALIZADO = 44190.0 "
                "WHERE CODIGO = '" +
                std::to_string(i) + "'";
            if (sqlite3_exec(conexao, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK ||
                sqlite3_changes(conexao) != 1)
                estado.SkipWithError("linha não atualizada");
        }
    }
    estado.SetItemsProcessed(static_cast<int64_t>(estado.iterations()) * kLinhas);
    sqlite3_close(conexao);
}

BENCHMARK(BM_MotorUpdate)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SqliteUpdate)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
