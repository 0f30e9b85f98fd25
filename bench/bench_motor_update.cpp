// The engine's single-row UPDATE loop against plain SQLite, side by side: 100,000 UPDATE
// statements, each committed on its own, through the engine (the ERP's dialect, translated, typed
// writes) and through plain SQLite with the same journal settings (WAL, synchronous=NORMAL) on the
// same rows, its statement prepared once and bound for each row. The engine chooses the journal by where a
// file lives (WAL only inside the user's profile folder), so the benchmark's folder is made the profile, and
// the journal mode the file shows while the engine has it open is printed beside the figures. Each of the
// engine's statements carries its own literals, as the layer's UPDATE builder writes them. Plain SQLite runs
// twice: with its default WAL checkpoint (every 1,000 pages) and with the engine's (every 4,000 pages). The
// counters give both times and the ratios; the goal is razao <= 1.2. Both wall time and the process's CPU
// time are given: on a loaded machine the CPU ratio says more about the engine's own work than the wall-clock
// one.

#include "engine/objetos.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <cstdio>
#include <string>

namespace {

constexpr int kLinhas = 100000;

struct Tempo {
    double parede = 0;  // seconds of wall-clock time
    double cpu = 0;     // seconds of CPU time of the process (user and system)
};

double CpuDoProcesso() {
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    return double(uso.ru_utime.tv_sec + uso.ru_stime.tv_sec) +
           double(uso.ru_utime.tv_usec + uso.ru_stime.tv_usec) / 1e6;
}

// Times the loop.
template <typename Laco>
Tempo Medir(Laco&& laco) {
    QElapsedTimer relogio;
    const double cpu = CpuDoProcesso();
    relogio.start();
    laco();
    return {relogio.nsecsElapsed() / 1e9, CpuDoProcesso() - cpu};
}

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

// The journal mode the file shows to another connection.
std::string ModoDoDiario(const QString& caminho) {
    sqlite3* conexao = nullptr;
    sqlite3_open(caminho.toUtf8().constData(), &conexao);
    sqlite3_stmt* instrucao = nullptr;
    std::string modo = "?";
    if (sqlite3_prepare_v2(conexao, "PRAGMA journal_mode", -1, &instrucao, nullptr) == SQLITE_OK &&
        sqlite3_step(instrucao) == SQLITE_ROW)
        modo = reinterpret_cast<const char*>(sqlite3_column_text(instrucao, 0));
    sqlite3_finalize(instrucao);
    sqlite3_close(conexao);
    return modo;
}

// The loop through the engine.
Tempo Motor(const QString& caminho, benchmark::State& estado) {
    auto banco = Motor::Engine().OpenDatabase(caminho);
    std::printf("diario do motor: %s\n", ModoDoDiario(caminho).c_str());
    const Tempo tempo = Medir([&] {
        for (int i = 1; i <= kLinhas; ++i) {
            banco->Execute(
                QStringLiteral("UPDATE TABELA_PRO SET Base_PIS = 100, Aliquota_PIS = 0.165, "
                               "DATA_ATUALIZADO =  CDBL(CVDATE('25/12/2020'))  WHERE Codigo = '%1'")
                    .arg(i),
                Motor::dbFailOnError);
            if (banco->RecordsAffected() != 1) estado.SkipWithError("linha não atualizada");
        }
    });
    banco->Close();
    return tempo;
}

// The same loop in plain SQLite; checkpoint: pages between WAL checkpoints.
Tempo Sqlite(const QString& caminho, int checkpoint, benchmark::State& estado) {
    sqlite3* conexao = nullptr;
    sqlite3_open(caminho.toUtf8().constData(), &conexao);
    const std::string ajustes =
        "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA wal_autocheckpoint=" +
        std::to_string(checkpoint) + ";";
    sqlite3_exec(conexao, ajustes.c_str(), nullptr, nullptr, nullptr);
    // One statement prepared once and bound for each row, as the engine reuses its own prepared
    // statement for statements that differ only in their literals.
    sqlite3_stmt* atualizar = nullptr;
    sqlite3_prepare_v2(
        conexao,
        "UPDATE TABELA_PRO SET Base_PIS = 100, Aliquota_PIS = 0.165, DATA_ATUALIZADO = 44190.0 "
        "WHERE CODIGO = ?1",
        -1, &atualizar, nullptr);
    const Tempo tempo = Medir([&] {
        for (int i = 1; i <= kLinhas; ++i) {
            const std::string codigo = std::to_string(i);
            sqlite3_bind_text(atualizar, 1, codigo.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(atualizar) != SQLITE_DONE || sqlite3_changes(conexao) != 1)
                estado.SkipWithError("linha não atualizada");
            sqlite3_reset(atualizar);
        }
    });
    sqlite3_finalize(atualizar);
    sqlite3_close(conexao);
    return tempo;
}

void BM_MotorContraSqlite(benchmark::State& estado) {
    QTemporaryDir pasta;
    qputenv("USERPROFILE", QFile::encodeName(pasta.path()));
    const QString motorArquivo = CriarBanco(pasta, QStringLiteral("motor.mdb"));
    const QString padrao = CriarBanco(pasta, QStringLiteral("sqlite.mdb"));
    const QString igual = CriarBanco(pasta, QStringLiteral("sqlite4000.mdb"));
    for (auto _ : estado) {
        const Tempo sqlite = Sqlite(padrao, 1000, estado);
        const Tempo motor = Motor(motorArquivo, estado);
        const Tempo sqlite4000 = Sqlite(igual, 4000, estado);
        estado.counters["motor_s"] = motor.parede;
        estado.counters["sqlite_s"] = sqlite.parede;
        estado.counters["sqlite4000_s"] = sqlite4000.parede;
        estado.counters["razao"] = motor.parede / sqlite.parede;
        estado.counters["razao4000"] = motor.parede / sqlite4000.parede;
        estado.counters["razao_cpu"] = motor.cpu / sqlite.cpu;
        std::printf(
            "parede: motor %.3f s | sqlite %.3f s (checkpoint 1000) %.3f s (checkpoint 4000) | razao %.2fx / "
            "%.2fx\n"
            "cpu:    motor %.3f s | sqlite %.3f s (checkpoint 1000) %.3f s (checkpoint 4000) | razao %.2fx / "
            "%.2fx\n",
            motor.parede, sqlite.parede, sqlite4000.parede, motor.parede / sqlite.parede,
            motor.parede / sqlite4000.parede, motor.cpu, sqlite.cpu, sqlite4000.cpu, motor.cpu / sqlite.cpu,
            motor.cpu / sqlite4000.cpu);
    }
}

BENCHMARK(BM_MotorContraSqlite)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
