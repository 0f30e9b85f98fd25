// The tool's two runs against the same work done by one statement of plain SQLite on the same file:
// the count run (rule by rule, every default rule) against one scan that counts each checked
// rule's products, a product of two rules once for each as the tool counts it; the update run
// against one UPDATE of the same rows with the same values. The update runs with its journal (as
// users run it: each statement's lines forced to disk before its commit, and counted afterwards),
// without it (what the journal costs) and in the shape it had before, one UPDATE per product (for
// reference). Each update starts from a fresh copy of the file, and after it the
// table's checksum is compared with plain SQLite's, so "identical results" is checked, not assumed.
//
// The database is the demo of `velmo-sql demo FILE --produtos 200000 --seed 7`, generated once and
// kept beside the executable.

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
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>

namespace {

constexpr int kProdutos = 200'000;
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
// presents as the current folder, with the clock pinned so both sides write the same date.
class Copia {
public:
    Copia() {
        QFile::copy(BancoBase(), Caminho());
        plataforma_->pastaAtual = pasta_.path();
        plataforma_->agora = QDateTime(kHoje, QTime(10, 0));
    }
    ~Copia() { LiberarBaseDados(); }
    QString Caminho() const { return pasta_.filePath(QStringLiteral("Velmo.mdb")); }
    Plataforma::PlataformaTeste& Plataforma() { return *plataforma_; }

private:
    QTemporaryDir pasta_;
    Plataforma::PlataformaTesteInstalada plataforma_;
};

// ---- Plain SQLite --------------------------------------------------------------------------------

class SQLite {
public:
    explicit SQLite(const QString& caminho) {
        sqlite3* bruta = nullptr;
        sqlite3_open(caminho.toUtf8().constData(), &bruta);
        conexao_.reset(bruta);
        // The engine's own settings for a local file: the journal mode the file has, synchronous
        // NORMAL.
        sqlite3_exec(bruta, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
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

private:
    std::unique_ptr<sqlite3, decltype(&sqlite3_close)> conexao_{nullptr, &sqlite3_close};
};

// The rules the tool checks by default, as list texts (read from the tool after its start-up).
QStringList RegrasMarcadas() {
    static const QStringList regras = [] {
        Copia copia;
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
    return SQLite(caminho).Numero(QStringLiteral(
        "SELECT TOTAL((rowid % 9973) * (IFNULL(Base_PIS, 0) + 3 * IFNULL(Aliquota_PIS, 0) + "
        "7 * IFNULL(Base_Cofins, 0) + 11 * IFNULL(Aliquota_Cofins, 0) + 13 * IFNULL(DATA_ATUALIZADO, 0) + "
        "17 * IFNULL(DATA_KVT, 0) + 19 * IFNULL(DATA_WEB, 0))) FROM TABELA_PRO"));
}

qint32 TotalDoTexto(const QString& texto) {
    return texto.section(QStringLiteral("\r\n\r\n"), 1, 1).section(QLatin1Char(' '), 0, 0).toInt();
}

// ---- The benchmarks ------------------------------------------------------------------------------

void BM_Contagem_Converte(benchmark::State& estado) {
    Copia copia;
    RotinasConverte rotinas;
    QString final;
    rotinas.aoFinalizar = [&final](const QString& texto) { final = texto; };
    rotinas.Form_Load();
    rotinas.Form_Activate();
    for (auto _ : estado) {
        estado.PauseTiming();
        rotinas.pCarregarNCMsVelmo();  // the default marks, results cleared
        estado.ResumeTiming();
        rotinas.pAtualizar(false);
    }
    estado.counters["produtos"] = TotalDoTexto(final);
    estado.counters["regras"] = static_cast<double>(RegrasMarcadas().size());
}

void BM_Contagem_SQLite(benchmark::State& estado) {
    Copia copia;
    SQLite banco(copia.Caminho());
    const QString sql = QStringLiteral("SELECT TOTAL(") + CasoPorCodigo(QStringLiteral(" + ")) +
                        QStringLiteral(") FROM TABELA_PRO WHERE SITUACAO_TRIBUTARIA_PIS = 6");
    double total = 0;
    for (auto _ : estado) total = banco.Numero(sql);
    estado.counters["produtos"] = total;
}

// The tool's update on a fresh copy; `diario` false measures it without its journal, `porProduto`
// true runs the earlier shape (one UPDATE per product, keyed by its code).
void Atualizar(benchmark::State& estado, bool diario, bool porProduto) {
    qint32 total = 0;
    qint64 linhasDiario = 0;
    double verificacao = 0;
    for (auto _ : estado) {
        estado.PauseTiming();
        auto copia = std::make_unique<Copia>();
        RotinasConverte rotinas;
        QString final;
        rotinas.aoFinalizar = [&final](const QString& texto) { final = texto; };
        rotinas.gravarDiario = diario;
        rotinas.Form_Load();
        rotinas.Form_Activate();
        copia->Plataforma().respostas = {Plataforma::RespostaSim};
        estado.ResumeTiming();
        if (porProduto) {
            Camada_BaseDados& base = BaseDados();
            const ValoresAtualizacao valores{AliquotaPIS(rotinas.bHabilita9141),
                                             AliquotaCofins(rotinas.bHabilita9141), kHoje};
            total = 0;
            for (const QString& regra : RegrasMarcadas()) {
                qint16 tempo = 270;
                auto registros = base.CONSULTA_Carregar(
                    ConsultaRegra(base, CodigoDoItem(regra), PalavrasChaveDoItem(regra)), false, true, tempo);
                for (; !registros->Eof(); registros->MoveNext()) {
                    EnfileirarValores(base, valores);
                    base.EDITAR_Executar_UPDATE(
                        QStringLiteral("TABELA_PRO"),
                        CondicaoProduto(registros->Valor(QStringLiteral("Codigo")).toString()), true, false,
                        3);
                    total += base.RegistrosAfetados;
                }
                registros->Close();
            }
        } else {
            rotinas.pAtualizar(true);
            total = TotalDoTexto(final);
        }
        estado.PauseTiming();
        // The journal names every changed product: one line for each row the statements changed.
        if (diario) linhasDiario = static_cast<qint64>(LerDiario(rotinas.CaminhoDiario()).size());
        LiberarBaseDados();
        verificacao = Verificacao(copia->Caminho());
        copia.reset();
        estado.ResumeTiming();
    }
    estado.counters["alterados"] = total;
    if (diario) estado.counters["linhas_diario"] = static_cast<double>(linhasDiario);
    estado.counters["verificacao"] = verificacao;
}

void BM_Atualizacao_Converte(benchmark::State& estado) {
    Atualizar(estado, true, false);
}
void BM_Atualizacao_ConverteSemDiario(benchmark::State& estado) {
    Atualizar(estado, false, false);
}
void BM_Atualizacao_ConvertePorProduto(benchmark::State& estado) {
    Atualizar(estado, false, true);
}

void BM_Atualizacao_SQLite(benchmark::State& estado) {
    long alterados = 0;
    double verificacao = 0;
    const double dia = QDate(1899, 12, 30).daysTo(kHoje);
    // Option 9141 is enabled in the demo: the 0.165/0.76 pair.
    const QString sql =
        QStringLiteral(
            "UPDATE TABELA_PRO SET Base_PIS = 100, Aliquota_PIS = 0.165, Base_Cofins = 100, "
            "Aliquota_Cofins = 0.76, DATA_ATUALIZADO = %1, DATA_KVT = %1, DATA_WEB = %1 WHERE "
            "SITUACAO_TRIBUTARIA_PIS = 6 AND CODIGO IS NOT NULL AND ")
            .arg(dia, 0, 'f', 1) +
        CasoPorCodigo(QStringLiteral(" OR "));
    for (auto _ : estado) {
        estado.PauseTiming();
        auto copia = std::make_unique<Copia>();
        auto banco = std::make_unique<SQLite>(copia->Caminho());
        estado.ResumeTiming();
        alterados = banco->Executar(sql);
        estado.PauseTiming();
        banco.reset();
        verificacao = Verificacao(copia->Caminho());
        copia.reset();
        estado.ResumeTiming();
    }
    estado.counters["alterados"] = static_cast<double>(alterados);
    estado.counters["verificacao"] = verificacao;
}

BENCHMARK(BM_Contagem_Converte)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_Contagem_SQLite)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_Atualizacao_Converte)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_Atualizacao_ConverteSemDiario)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_Atualizacao_SQLite)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_Atualizacao_ConvertePorProduto)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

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
