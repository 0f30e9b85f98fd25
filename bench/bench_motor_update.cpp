// The engine's single-row UPDATE loop against plain SQLite, side by side: 100,000 UPDATE
// statements, each committed on its own, through the engine (the ERP's dialect, translated, typed
// writes) and through plain SQLite with the same journal settings (WAL, synchronous=NORMAL) on the
// same rows. Each statement carries its own literals, as the layer's UPDATE builder writes them,
// so plain SQLite prepares every one. Plain SQLite runs twice: with its default WAL checkpoint
// (every 1,000 pages) and with the engine's (every 4,000 pages). The counters give both times and
// the ratios; the goal is razao <= 1.2.

#include "dblayer/engine/objetos.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <string>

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

// Seconds for the loop through the engine.
double Motor(const QString& caminho, benchmark::State& estado) {
    auto banco = Motor::Engine().OpenDatabase(caminho);
    QElapsedTimer relogio;
    relogio.start();
    for (int i = 1; i <= kLinhas; ++i) {
        banco->Execute(QStringLiteral("UPDATE TABELA_PRO SET Base_PIS = 100, Aliquota_PIS = 0.165, "
                                      "DATA_ATUALIZADO =  CDBL(CVDATE('25/12/2020'))  WHERE Codigo = '%1'")
                           .arg(i),
                       Motor::dbFailOnError);
        if (banco->RecordsAffected() != 1) estado.SkipWithError("linha não atualizada");
    }
    const double segundos = relogio.nsecsElapsed() / 1e9;
    banco->Close();
    return segundos;
}

// Seconds for the same loop in plain SQLite; checkpoint: pages between WAL checkpoints.
double Sqlite(const QString& caminho, int checkpoint, benchmark::State& estado) {
    sqlite3* conexao = nullptr;
    sqlite3_open(caminho.toUtf8().constData(), &conexao);
    const std::string ajustes =
        "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA wal_autocheckpoint=" +
        std::to_string(checkpoint) + ";";
    sqlite3_exec(conexao, ajustes.c_str(), nullptr, nullptr, nullptr);
    QElapsedTimer relogio;
    relogio.start();
    for (int i = 1; i <= kLinhas; ++i) {
        const std::string sql =
            "UPDATE TABELA_PRO SET Base_PIS = 100, Aliquota_PIS = 0.165, DATA_ATUALIZADO = 44190.0 "
            "WHERE CODIGO = '" +
            std::to_string(i) + "'";
        if (sqlite3_exec(conexao, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK ||
            sqlite3_changes(conexao) != 1)
            estado.SkipWithError("linha não atualizada");
    }
    const double segundos = relogio.nsecsElapsed() / 1e9;
    sqlite3_close(conexao);
    return segundos;
}

void BM_MotorContraSqlite(benchmark::State& estado) {
    QTemporaryDir pasta;
    const QString motor = CriarBanco(pasta, QStringLiteral("motor.mdb"));
    const QString padrao = CriarBanco(pasta, QStringLiteral("sqlite.mdb"));
    const QString igual = CriarBanco(pasta, QStringLiteral("sqlite4000.mdb"));
    for (auto _ : estado) {
        const double tempoSqlite = Sqlite(padrao, 1000, estado);
        const double tempoMotor = Motor(motor, estado);
        const double tempoIgual = Sqlite(igual, 4000, estado);
        estado.counters["motor_s"] = tempoMotor;
        estado.counters["sqlite_s"] = tempoSqlite;
        estado.counters["sqlite4000_s"] = tempoIgual;
        estado.counters["razao"] = tempoMotor / tempoSqlite;
        estado.counters["razao4000"] = tempoMotor / tempoIgual;
        std::printf(
            "motor %.3f s | sqlite %.3f s (checkpoint 1000) %.3f s (checkpoint 4000) | razao %.2fx / %.2fx\n",
            tempoMotor, tempoSqlite, tempoIgual, tempoMotor / tempoSqlite, tempoMotor / tempoIgual);
    }
}

BENCHMARK(BM_MotorContraSqlite)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
