// The tool's runs against the same work done by plain SQLite on the same file, like with like: the
// same journal mode and sync as the engine uses for the file (rollback journal with full syncs for a
// file outside the user's profile, a shared folder's case; WAL with NORMAL syncs inside it, the
// working copy's), plain statements prepared once.
// - count: the count run (rule by rule, every default rule) against one scan that counts each
//   checked rule's products, a product of two rules once for each as the tool counts it;
// - update: the update run (with its journal, as users run it; and without) against one UPDATE of
//   the same rows with the same values;
// - undo: the undo of that update from its journal against one plain UPDATE that puts the earlier
//   values back from a copy of the file taken before the update;
// - end to end: the installed program's headless update (start-up, password check, journal) against
//   the sqlite3 shell's UPDATE, each as a process of its own.
// Each run starts from a fresh copy of the file, and after it the table's checksum is compared
// with plain SQLite's, so "identical results" is checked, not assumed. The argument of each
// benchmark is the journal mode: 0 rollback + FULL, 1 WAL + NORMAL.
//
// The database is the demo of `velmo-sql demo FILE --produtos 200000 --seed 7` (VELMO_BENCH_PRODUTOS
// changes the number), generated once and kept beside the executable.

#include "app/demo_banco.h"
#include "app/execucao_regra.h"
#include "app/ferramentas/diario_execucao.h"
#include "app/regras_ncm.h"
#include "app/rotinas_converte.h"
#include "dblayer/camada_basedados.h"
#include "util/configuracao.h"
#include "util/plataforma_teste.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <sys/resource.h>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

const int kProdutos = qEnvironmentVariableIsSet("VELMO_BENCH_PRODUTOS")
                          ? qEnvironmentVariableIntValue("VELMO_BENCH_PRODUTOS")
                          : 200'000;
constexpr quint32 kSemente = 7;
const QDate kHoje(2024, 5, 17);

QString BancoBase() {
    const QString pasta = QCoreApplication::applicationDirPath() + QStringLiteral("/bench_converte_dados");
    const QString caminho = pasta + QStringLiteral("/Velmo_%1_semente_%2.mdb").arg(kProdutos).arg(kSemente);
    if (!QFile::exists(caminho)) {
        QDir().mkpath(pasta);
        OpcoesDemo opcoes;
        opcoes.produtos = kProdutos;
        opcoes.semente = kSemente;
        const QString provisorio = caminho + QStringLiteral(".novo");
        QFile::remove(provisorio);
        CriarBancoDemo(provisorio, opcoes);
        QFile::rename(provisorio, caminho);
    }
    return caminho;
}

// A fresh copy of the database as Velmo.mdb in a folder of its own, which the test platform
// presents as the current folder, with the clock pinned so both sides write the same date. `wal`:
// the folder is the user's profile, where the engine uses WAL.
class Copia {
public:
    explicit Copia(bool wal, const QString& origem = BancoBase()) {
        QFile::copy(origem, Caminho());
        plataforma_->pastaAtual = pasta_.path();
        plataforma_->agora = QDateTime(kHoje, QTime(10, 0));
        plataforma_->variaveis.insert(QStringLiteral("USERPROFILE"),
                                      wal ? pasta_.path() : QStringLiteral("/nenhum_perfil"));
    }
    ~Copia() { LiberarBaseDados(); }
    QString Caminho() const { return pasta_.filePath(QStringLiteral("Velmo.mdb")); }
    QString Pasta() const { return pasta_.path(); }
    Plataforma::PlataformaTeste& Plataforma() { return *plataforma_; }

private:
    QTemporaryDir pasta_;
    Plataforma::PlataformaTesteInstalada plataforma_;
};

double CpuDoProcesso() {
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    return double(uso.ru_utime.tv_sec + uso.ru_stime.tv_sec) +
           double(uso.ru_utime.tv_usec + uso.ru_stime.tv_usec) / 1e6;
}

double CpuDosFilhos() {
    rusage uso{};
    getrusage(RUSAGE_CHILDREN, &uso);
    return double(uso.ru_utime.tv_sec + uso.ru_stime.tv_sec) +
           double(uso.ru_utime.tv_usec + uso.ru_stime.tv_usec) / 1e6;
}

// The CPU seconds of the timed part of the iterations, as a counter beside the wall time.
class CpuMedido {
public:
    void Iniciar() { inicio_ = CpuDoProcesso() + CpuDosFilhos(); }
    void Parar() { total_ += CpuDoProcesso() + CpuDosFilhos() - inicio_; }
    void Informar(benchmark::State& estado) const {
        estado.counters["cpu_ms"] = 1000 * total_ / static_cast<double>(estado.iterations());
    }

private:
    double inicio_ = 0;
    double total_ = 0;
};

// ---- Plain SQLite --------------------------------------------------------------------------------

class SQLite {
public:
    // The engine's settings for the file: WAL and NORMAL inside the profile, the rollback journal
    // and FULL elsewhere.
    SQLite(const QString& caminho, bool wal) {
        sqlite3* bruta = nullptr;
        sqlite3_open(caminho.toUtf8().constData(), &bruta);
        conexao_.reset(bruta);
        Executar(wal ? QStringLiteral("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL")
                     : QStringLiteral("PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL"));
    }
    sqlite3* operator*() const { return conexao_.get(); }
    double Numero(const QString& sql) const {
        sqlite3_stmt* instrucao = nullptr;
        sqlite3_prepare_v2(conexao_.get(), sql.toUtf8().constData(), -1, &instrucao, nullptr);
        double valor = 0;
        if (sqlite3_step(instrucao) == SQLITE_ROW) valor = sqlite3_column_double(instrucao, 0);
        sqlite3_finalize(instrucao);
        return valor;
    }
    long Executar(const QString& sql) const {
        char* erro = nullptr;
        if (sqlite3_exec(conexao_.get(), sql.toUtf8().constData(), nullptr, nullptr, &erro) != SQLITE_OK) {
            const std::string texto = erro ? erro : "?";
            sqlite3_free(erro);
            throw std::runtime_error(texto);
        }
        return sqlite3_changes(conexao_.get());
    }
    // A statement prepared before the timing and stepped inside it.
    sqlite3_stmt* Preparar(const QString& sql) const {
        sqlite3_stmt* instrucao = nullptr;
        if (sqlite3_prepare_v2(conexao_.get(), sql.toUtf8().constData(), -1, &instrucao, nullptr) !=
            SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(conexao_.get()));
        return instrucao;
    }
    long Passo(sqlite3_stmt* instrucao) const {
        if (sqlite3_step(instrucao) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(conexao_.get()));
        sqlite3_finalize(instrucao);
        return sqlite3_changes(conexao_.get());
    }

private:
    std::unique_ptr<sqlite3, decltype(&sqlite3_close)> conexao_{nullptr, &sqlite3_close};
};

// The rules the tool checks by default, as list texts (read from the tool after its start-up).
QStringList RegrasMarcadas() {
    static const QStringList regras = [] {
        Copia copia(false);
        RotinasConverte rotinas;
        rotinas.Form_Load();
        rotinas.Form_Activate();
        QStringList marcadas;
        for (int item = 0; item < rotinas.lstTabelas.Quantidade(); ++item)
            if (rotinas.lstTabelas.Marcado(item)) marcadas << rotinas.lstTabelas.Texto(item);
        return marcadas;
    }();
    return regras;
}

// One rule's keyword test in plain SQL (1 or 0, never null).
QString TestePalavras(const QString& palavrasChave) {
    const QStringList palavras = SepararPalavrasChave(palavrasChave);
    if (palavras.isEmpty()) return QStringLiteral("1");
    QStringList testes;
    for (const QString& palavra : palavras) testes << QStringLiteral("DESCRICAO LIKE '%%1%'").arg(palavra);
    return QStringLiteral("IFNULL((") + testes.join(QStringLiteral(" OR ")) + QStringLiteral("), 0)");
}

// CASE substr(NCM,1,8) WHEN code THEN <per-code expression> ... ELSE 0 END, one branch per code;
// `juntar` combines the tests of rules sharing a code (" + " counts each, " OR " selects once).
QString CasoPorCodigo(const QString& juntar) {
    QMap<QString, QStringList> porCodigo;
    for (const QString& regra : RegrasMarcadas())
        porCodigo[CodigoDoItem(regra)] << TestePalavras(PalavrasChaveDoItem(regra));
    QString caso = QStringLiteral("CASE substr(NCM, 1, 8)");
    for (auto codigo = porCodigo.cbegin(); codigo != porCodigo.cend(); ++codigo) {
        if (codigo.key().size() != 8) throw std::logic_error("built-in codes have 8 digits");
        caso += QStringLiteral(" WHEN '%1' THEN (%2)").arg(codigo.key(), codigo.value().join(juntar));
    }
    return caso + QStringLiteral(" ELSE 0 END");
}

// A checksum of the seven written fields of every row, to tell two results apart.
double Verificacao(const QString& caminho) {
    return SQLite(caminho, false)
        .Numero(QStringLiteral(
            "SELECT TOTAL((rowid % 9973) * (IFNULL(Base_PIS, 0) + 3 * IFNULL(Aliquota_PIS, 0) + "
            "7 * IFNULL(Base_Cofins, 0) + 11 * IFNULL(Aliquota_Cofins, 0) + 13 * IFNULL(DATA_ATUALIZADO, 0) "
            "+ "
            "17 * IFNULL(DATA_KVT, 0) + 19 * IFNULL(DATA_WEB, 0))) FROM TABELA_PRO"));
}

qint32 TotalDoTexto(const QString& texto) {
    return texto.section(QStringLiteral("\r\n\r\n"), 1, 1).section(QLatin1Char(' '), 0, 0).toInt();
}

// ---- The benchmarks ------------------------------------------------------------------------------

// The plain UPDATE of the update run, for plain SQLite.
QString AtualizacaoSQLite(const QDate& hoje = kHoje) {
    const double dia = QDate(1899, 12, 30).daysTo(hoje);
    // Option 9141 is enabled in the demo: the 0.165/0.76 pair.
    return QStringLiteral(
               "UPDATE TABELA_PRO SET Base_PIS = 100, Aliquota_PIS = 0.165, Base_Cofins = 100, "
               "Aliquota_Cofins = 0.76, DATA_ATUALIZADO = %1, DATA_KVT = %1, DATA_WEB = %1 WHERE "
               "SITUACAO_TRIBUTARIA_PIS = 6 AND CODIGO IS NOT NULL AND ")
               .arg(dia, 0, 'f', 1) +
           CasoPorCodigo(QStringLiteral(" OR "));
}

// The file after plain SQLite's update, made once: the undo's starting point for plain SQLite.
QString BancoAtualizado() {
    static const QString caminho = [] {
        const QString destino = BancoBase() + QStringLiteral(".atualizado");
        QFile::remove(destino);
        QFile::copy(BancoBase(), destino);
        SQLite(destino, false).Executar(AtualizacaoSQLite());
        return destino;
    }();
    return caminho;
}

void BM_Contagem_Converte(benchmark::State& estado) {
    Copia copia(estado.range(0) != 0);
    RotinasConverte rotinas;
    QString final;
    rotinas.aoFinalizar = [&final](const QString& texto) { final = texto; };
    rotinas.Form_Load();
    rotinas.Form_Activate();
    CpuMedido cpu;
    for (auto _ : estado) {
        estado.PauseTiming();
        rotinas.pCarregarNCMsVelmo();  // the default marks, results cleared
        cpu.Iniciar();
        estado.ResumeTiming();
        rotinas.pAtualizar(false);
        cpu.Parar();
    }
    cpu.Informar(estado);
    estado.counters["produtos"] = TotalDoTexto(final);
    estado.counters["regras"] = static_cast<double>(RegrasMarcadas().size());
}

void BM_Contagem_SQLite(benchmark::State& estado) {
    Copia copia(estado.range(0) != 0);
    SQLite banco(copia.Caminho(), estado.range(0) != 0);
    const QString sql = QStringLiteral("SELECT TOTAL(") + CasoPorCodigo(QStringLiteral(" + ")) +
                        QStringLiteral(") FROM TABELA_PRO WHERE SITUACAO_TRIBUTARIA_PIS = 6");
    double total = 0;
    CpuMedido cpu;
    for (auto _ : estado) {
        cpu.Iniciar();
        total = banco.Numero(sql);
        cpu.Parar();
    }
    cpu.Informar(estado);
    estado.counters["produtos"] = total;
}

// The tool's update on a fresh copy (range 0: the journal mode); range 1 = 0 measures it without
// its journal. Returns through the counters the longest time other stations wait for the write
// lock: a second connection tries to take it every few milliseconds while the run goes on.
void Atualizar(benchmark::State& estado, bool diario) {
    const bool wal = estado.range(0) != 0;
    qint32 total = 0;
    qint64 linhasDiario = 0;
    double verificacao = 0;
    CpuMedido cpu;
    for (auto _ : estado) {
        estado.PauseTiming();
        auto copia = std::make_unique<Copia>(wal);
        RotinasConverte rotinas;
        QString final;
        rotinas.aoFinalizar = [&final](const QString& texto) { final = texto; };
        rotinas.gravarDiario = diario;
        rotinas.Form_Load();
        rotinas.Form_Activate();
        copia->Plataforma().respostas = {Plataforma::RespostaSim};
        cpu.Iniciar();
        estado.ResumeTiming();
        rotinas.pAtualizar(true);
        total = TotalDoTexto(final);
        cpu.Parar();
        estado.PauseTiming();
        // The journal names every changed product: one line for each (rule, product) pair.
        if (diario) linhasDiario = static_cast<qint64>(LerDiario(rotinas.CaminhoDiario()).size());
        LiberarBaseDados();
        verificacao = Verificacao(copia->Caminho());
        copia.reset();
        estado.ResumeTiming();
    }
    cpu.Informar(estado);
    estado.counters["alterados"] = total;
    if (diario) estado.counters["linhas_diario"] = static_cast<double>(linhasDiario);
    estado.counters["verificacao"] = verificacao;
}

void BM_Atualizacao_Converte(benchmark::State& estado) {
    Atualizar(estado, true);
}
void BM_Atualizacao_ConverteSemDiario(benchmark::State& estado) {
    Atualizar(estado, false);
}

void BM_Atualizacao_SQLite(benchmark::State& estado) {
    const bool wal = estado.range(0) != 0;
    long alterados = 0;
    double verificacao = 0;
    const QString sql = AtualizacaoSQLite();
    CpuMedido cpu;
    for (auto _ : estado) {
        estado.PauseTiming();
        auto copia = std::make_unique<Copia>(wal);
        auto banco = std::make_unique<SQLite>(copia->Caminho(), wal);
        sqlite3_stmt* instrucao = banco->Preparar(sql);
        cpu.Iniciar();
        estado.ResumeTiming();
        alterados = banco->Passo(instrucao);
        cpu.Parar();
        estado.PauseTiming();
        banco.reset();
        verificacao = Verificacao(copia->Caminho());
        copia.reset();
        estado.ResumeTiming();
    }
    cpu.Informar(estado);
    estado.counters["alterados"] = static_cast<double>(alterados);
    estado.counters["verificacao"] = verificacao;
}

// The undo of the tool's update, from its journal, on a fresh copy; the checksum afterwards is the
// original file's.
void BM_Desfazer_Converte(benchmark::State& estado) {
    const bool wal = estado.range(0) != 0;
    double verificacao = 0;
    qint64 linhas = 0;
    double leitura = 0;
    CpuMedido cpu;
    for (auto _ : estado) {
        estado.PauseTiming();
        auto copia = std::make_unique<Copia>(wal);
        RotinasConverte rotinas;
        QString final;
        rotinas.aoFinalizar = [&final](const QString& texto) { final = texto; };
        rotinas.Form_Load();
        rotinas.Form_Activate();
        copia->Plataforma().respostas = {Plataforma::RespostaSim};
        rotinas.pAtualizar(true);
        const QString diario = rotinas.CaminhoDiario();
        QElapsedTimer relogio;
        relogio.start();
        linhas = static_cast<qint64>(LerDiario(diario).size());
        leitura = static_cast<double>(relogio.nsecsElapsed()) / 1e6;
        copia->Plataforma().agora = QDateTime(kHoje, QTime(11, 0));
        copia->Plataforma().respostas = {Plataforma::RespostaSim};
        cpu.Iniciar();
        estado.ResumeTiming();
        rotinas.pDesfazer(diario);
        cpu.Parar();
        estado.PauseTiming();
        if (rotinas.UltimaExecucao() != RotinasConverte::Execucao::Concluida)
            estado.SkipWithError("o desfazer não terminou");
        LiberarBaseDados();
        verificacao = Verificacao(copia->Caminho());
        copia.reset();
        estado.ResumeTiming();
    }
    cpu.Informar(estado);
    estado.counters["linhas_diario"] = static_cast<double>(linhas);
    estado.counters["leitura_diario_ms"] = leitura;
    estado.counters["verificacao"] = verificacao;
    estado.counters["verificacao_original"] = Verificacao(BancoBase());
}

// Plain SQLite's undo: the earlier values put back, with one UPDATE, from a copy of the file taken
// before the update, on the rows the update changed.
void BM_Desfazer_SQLite(benchmark::State& estado) {
    const bool wal = estado.range(0) != 0;
    double verificacao = 0;
    long alterados = 0;
    const double dia = QDate(1899, 12, 30).daysTo(kHoje);
    CpuMedido cpu;
    for (auto _ : estado) {
        estado.PauseTiming();
        auto copia = std::make_unique<Copia>(wal, BancoAtualizado());
        auto banco = std::make_unique<SQLite>(copia->Caminho(), wal);
        banco->Executar(QStringLiteral("ATTACH '%1' AS antes").arg(BancoBase()));
        sqlite3_stmt* instrucao = banco->Preparar(
            QStringLiteral(
                "UPDATE TABELA_PRO SET Base_PIS = a.Base_PIS, Aliquota_PIS = a.Aliquota_PIS, "
                "Base_Cofins = a.Base_Cofins, Aliquota_Cofins = a.Aliquota_Cofins, DATA_ATUALIZADO "
                "= a.DATA_ATUALIZADO, DATA_KVT = a.DATA_KVT, DATA_WEB = a.DATA_WEB FROM "
                "antes.TABELA_PRO AS a WHERE a.rowid = TABELA_PRO.rowid AND TABELA_PRO.DATA_WEB = %1 "
                "AND TABELA_PRO.Base_PIS = 100")
                .arg(dia, 0, 'f', 1));
        cpu.Iniciar();
        estado.ResumeTiming();
        alterados = banco->Passo(instrucao);
        cpu.Parar();
        estado.PauseTiming();
        banco.reset();
        verificacao = Verificacao(copia->Caminho());
        copia.reset();
        estado.ResumeTiming();
    }
    cpu.Informar(estado);
    estado.counters["alterados"] = static_cast<double>(alterados);
    estado.counters["verificacao"] = verificacao;
}

// End to end: the program's headless update as a process (start-up and password check included)
// against the sqlite3 shell's UPDATE as a process, on fresh copies in the same kind of folder. The
// program writes the real day's date, so the shell's statement does too.
void BM_Processo_Converte(benchmark::State& estado) {
    const bool wal = estado.range(0) != 0;
    const QString programa = QCoreApplication::applicationDirPath() + QStringLiteral("/converte");
    double verificacao = 0;
    CpuMedido cpu;
    for (auto _ : estado) {
        estado.PauseTiming();
        auto copia = std::make_unique<Copia>(wal);
        QProcess processo;
        processo.setWorkingDirectory(copia->Pasta());
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert(QStringLiteral("USERPROFILE"),
                        wal ? copia->Pasta() : QStringLiteral("/nenhum_perfil"));
        ambiente.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        processo.setProcessEnvironment(ambiente);
        cpu.Iniciar();
        estado.ResumeTiming();
        processo.start(programa, {QStringLiteral("--atualizar"), QStringLiteral("--sim")});
        processo.waitForFinished(-1);
        cpu.Parar();
        estado.PauseTiming();
        if (processo.exitCode() != 0)
            estado.SkipWithError(QString::fromUtf8(processo.readAllStandardError()).toStdString().c_str());
        verificacao = Verificacao(copia->Caminho());
        copia.reset();
        estado.ResumeTiming();
    }
    cpu.Informar(estado);
    estado.counters["verificacao"] = verificacao;
}

void BM_Processo_SQLite(benchmark::State& estado) {
    const bool wal = estado.range(0) != 0;
    const QString sql = (wal ? QStringLiteral("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; ")
                             : QStringLiteral("PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL; ")) +
                        AtualizacaoSQLite(QDate::currentDate()) + QStringLiteral(";");
    double verificacao = 0;
    CpuMedido cpu;
    for (auto _ : estado) {
        estado.PauseTiming();
        auto copia = std::make_unique<Copia>(wal);
        QProcess processo;
        cpu.Iniciar();
        estado.ResumeTiming();
        processo.start(QStringLiteral("sqlite3"), {copia->Caminho(), sql});
        processo.waitForFinished(-1);
        cpu.Parar();
        estado.PauseTiming();
        if (processo.exitCode() != 0) estado.SkipWithError("sqlite3 falhou");
        verificacao = Verificacao(copia->Caminho());
        copia.reset();
        estado.ResumeTiming();
    }
    cpu.Informar(estado);
    estado.counters["verificacao"] = verificacao;
}

// The longest times other stations wait while the update runs, each on its own connection (plain
// SQLite, its own thread), every 2 ms: one takes and gives back the write lock (maior_espera_ms);
// one reads a product (maior_leitura_ms: with the rollback journal a commit's exclusive lock stops
// readers); with `comGravacao` one commits a change of another table (a real change: SQLite commits
// nothing for an UPDATE that writes what the row holds) (maior_gravacao_ms: with the
// rollback journal a reader's shared lock holds back commits, and every commit during the run's
// reading makes it read again under the lock, the worst case for the others). With `desfazer` the
// run measured is the undo of an update made before the stations start.
void Bloqueio(benchmark::State& estado, bool comGravacao, bool desfazer = false) {
    const bool wal = estado.range(0) != 0;
    double maiorEspera = 0;
    double maiorLeitura = 0;
    double maiorGravacao = 0;
    for (auto _ : estado) {
        estado.PauseTiming();
        auto copia = std::make_unique<Copia>(wal);
        RotinasConverte rotinas;
        rotinas.aoFinalizar = [](const QString&) {};
        rotinas.Form_Load();
        rotinas.Form_Activate();
        copia->Plataforma().respostas = {Plataforma::RespostaSim};
        QString diario;
        if (desfazer) {
            rotinas.pAtualizar(true);
            diario = rotinas.CaminhoDiario();
            copia->Plataforma().agora = QDateTime(kHoje, QTime(11, 0));
            copia->Plataforma().respostas = {Plataforma::RespostaSim};
        }
        copia->Plataforma().caixas.clear();
        std::atomic<bool> fim = false;
        std::atomic<double> maior = 0;
        std::atomic<double> maiorLida = 0;
        std::atomic<double> maiorGravada = 0;
        // Each station's connection is opened here, before the run, so that setting its journal
        // mode meets no lock.
        std::vector<std::unique_ptr<SQLite>> conexoes;
        const auto estacao = [&](std::atomic<double>& recorde, const char* sql) {
            conexoes.push_back(std::make_unique<SQLite>(copia->Caminho(), wal));
            SQLite* outra = conexoes.back().get();
            sqlite3_busy_timeout(**outra, 600000);
            return std::thread([&recorde, sql, &fim, outra] {
                while (!fim) {
                    QElapsedTimer espera;
                    espera.start();
                    sqlite3_exec(**outra, sql, nullptr, nullptr, nullptr);
                    const double ms = static_cast<double>(espera.nsecsElapsed()) / 1e6;
                    if (ms > recorde) recorde = ms;
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                }
            });
        };
        std::vector<std::thread> estacoes;
        estacoes.push_back(estacao(maior, "BEGIN IMMEDIATE; ROLLBACK"));
        estacoes.push_back(estacao(maiorLida, "SELECT CODIGO FROM TABELA_PRO WHERE _rowid_ = 1"));
        if (comGravacao)
            estacoes.push_back(estacao(maiorGravada, "UPDATE TABELA_CONFIG SET MINHA_UN = MINHA_UN + 1"));
        estado.ResumeTiming();
        if (desfazer)
            rotinas.pDesfazer(diario);
        else
            rotinas.pAtualizar(true);
        estado.PauseTiming();
        fim = true;
        for (std::thread& outra : estacoes) outra.join();
        conexoes.clear();
        // A run that failed (its report is the box after the confirmation) is no measure.
        if (rotinas.UltimaExecucao() != RotinasConverte::Execucao::Concluida) {
            const auto& caixas = copia->Plataforma().caixas;
            estado.SkipWithError(((desfazer ? "o desfazer não terminou: " : "a atualização não terminou: ") +
                                  (caixas.empty() ? QString() : caixas.back().texto).toStdString())
                                     .c_str());
        }
        maiorEspera = std::max(maiorEspera, maior.load());
        maiorLeitura = std::max(maiorLeitura, maiorLida.load());
        maiorGravacao = std::max(maiorGravacao, maiorGravada.load());
        copia.reset();
        estado.ResumeTiming();
    }
    estado.counters["maior_espera_ms"] = maiorEspera;
    estado.counters["maior_leitura_ms"] = maiorLeitura;
    if (comGravacao) estado.counters["maior_gravacao_ms"] = maiorGravacao;
}

void BM_Bloqueio_Converte(benchmark::State& estado) {
    Bloqueio(estado, false);
}
void BM_Bloqueio_ConverteComGravacao(benchmark::State& estado) {
    Bloqueio(estado, true);
}
void BM_Bloqueio_Desfazer(benchmark::State& estado) {
    Bloqueio(estado, false, true);
}

#define MODOS ->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()
BENCHMARK(BM_Contagem_Converte) MODOS->Iterations(5);
BENCHMARK(BM_Contagem_SQLite) MODOS->Iterations(5);
BENCHMARK(BM_Atualizacao_Converte) MODOS->Iterations(3);
BENCHMARK(BM_Atualizacao_ConverteSemDiario) MODOS->Iterations(3);
BENCHMARK(BM_Atualizacao_SQLite) MODOS->Iterations(3);
BENCHMARK(BM_Desfazer_Converte) MODOS->Iterations(3);
BENCHMARK(BM_Desfazer_SQLite) MODOS->Iterations(3);
BENCHMARK(BM_Processo_Converte) MODOS->Iterations(3);
BENCHMARK(BM_Processo_SQLite) MODOS->Iterations(3);
BENCHMARK(BM_Bloqueio_Converte) MODOS->Iterations(1);
BENCHMARK(BM_Bloqueio_ConverteComGravacao) MODOS->Iterations(1);
BENCHMARK(BM_Bloqueio_Desfazer) MODOS->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication aplicacao(argc, argv);
    benchmark::Initialize(&argc, argv);
    BancoBase();  // generated before any timing starts
    RegrasMarcadas();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
