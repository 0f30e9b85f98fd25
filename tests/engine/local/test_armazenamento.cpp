// Where a database lives: the journal mode by file system (a shared folder never in WAL mode, even
// with stations on two machines writing), read-only folders, things that are not files, and
// consistent copies of open databases.

#include "apoio.h"

#include "engine/local/conexao_sqlite.h"
#include "util/plataforma_teste.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>
#include <sys/stat.h>

namespace TesteMotor {
namespace {

// The journal mode stored in the file's header: true for WAL.
bool EmWal(const QString& caminho) {
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly)) return false;
    const QByteArray cabecalho = arquivo.read(20);
    return cabecalho.size() == 20 && (cabecalho[18] == 2 || cabecalho[19] == 2);
}

// A connection of plain SQLite, as another program would hold the file.
struct SqlitePuro {
    explicit SqlitePuro(const QString& caminho) {
        sqlite3_open(QFile::encodeName(caminho).constData(), &conexao);
        sqlite3_busy_timeout(conexao, 5000);
    }
    ~SqlitePuro() { sqlite3_close_v2(conexao); }
    int Executar(const char* sql) { return sqlite3_exec(conexao, sql, nullptr, nullptr, nullptr); }
    sqlite3* conexao = nullptr;
};

class Armazenamento : public BancoTemporario {
protected:
    void SetUp() override {
        BancoTemporario::SetUp();
        Executar(
            QStringLiteral("CREATE TABLE T (ID TEXT(20) CONSTRAINT PK PRIMARY KEY, PROC SHORT, N LONG)"));
        Executar(QStringLiteral("INSERT INTO T VALUES ('a', 0, 1)"));
        banco_->Close();
        banco_.reset();
    }
    Motor::DatabasePtr Abrir(bool somenteLeitura = false) {
        return Motor::Engine().OpenDatabase(Caminho(), false, somenteLeitura);
    }
    QString Bloqueio() const { return Caminho(Motor::NomeArquivoBloqueio(QStringLiteral("teste.mdb"))); }
    Plataforma::PlataformaTesteInstalada plataforma_;
};

TEST_F(Armazenamento, DiarioPeloLugarDoArquivoENuncaWalEmRepouso) {
    const QString pasta = pasta_.path();
    const struct {
        const char* caso;
        bool rede;
        bool noPerfil;
        bool walAberto;
    } casos[] = {
        {"local, no perfil: WAL enquanto aberto", false, true, true},
        {"local, fora do perfil (pasta compartilhada)", false, false, false},
        {"rede, mesmo no perfil", true, true, false},
    };
    for (const auto& caso : casos) {
        plataforma_->sistemasArquivos.clear();
        plataforma_->sistemasArquivos.insert(pasta, Plataforma::SistemaArquivos{caso.rede, false});
        plataforma_->variaveis.insert(QStringLiteral("USERPROFILE"),
                                      caso.noPerfil ? pasta : QStringLiteral("/nenhum/perfil"));
        banco_ = Abrir();
        Executar(QStringLiteral("UPDATE T SET N = N + 1"));
        EXPECT_EQ(EmWal(Caminho()), caso.walAberto) << caso.caso;
        EXPECT_EQ(QFileInfo::exists(Caminho() + QStringLiteral("-wal")), caso.walAberto) << caso.caso;
        banco_->Close();
        banco_.reset();
        // At rest: rollback mode, one file.
        EXPECT_FALSE(EmWal(Caminho())) << caso.caso;
        EXPECT_FALSE(QFileInfo::exists(Caminho() + QStringLiteral("-wal"))) << caso.caso;
        EXPECT_FALSE(QFileInfo::exists(Caminho() + QStringLiteral("-shm"))) << caso.caso;
    }
    banco_ = Abrir();
    EXPECT_EQ(Consultar(QStringLiteral("SELECT N FROM T")), QStringLiteral("4"));
}

TEST_F(Armazenamento, ArquivoDeixadoEmWalEConvertidoOuRecusadoNaRede) {
    plataforma_->sistemasArquivos.insert(pasta_.path(), Plataforma::SistemaArquivos{true, false});
    {
        // A program left the file in WAL mode, with committed rows still in its -wal.
        SqlitePuro outro(Caminho());
        ASSERT_EQ(outro.Executar("PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;"
                                 "INSERT INTO T VALUES ('b', 0, 2)"),
                  SQLITE_OK);
        ASSERT_TRUE(EmWal(Caminho()));
        // While it has the file open in WAL mode, a station on the network cannot share its index.
        EXPECT_EQ(NumeroDoErro([&] { Abrir(); }), Motor::Erro::ArquivoEmUso);
        EXPECT_FALSE(QFileInfo::exists(Bloqueio()));
    }
    // Once it is gone the station converts the file and keeps every row.
    QFile::remove(Caminho() + QStringLiteral("-shm"));
    banco_ = Abrir();
    EXPECT_FALSE(EmWal(Caminho()));
    EXPECT_EQ(Consultar(QStringLiteral("SELECT ID FROM T ORDER BY ID")), QStringLiteral("a;b"));
}

TEST_F(Armazenamento, DuasEstacoesDeMaquinasDiferentesGravandoNadaPerdemENuncaUsamWal) {
    constexpr int kLinhas = 120;
    banco_ = Abrir();
    Executar(QStringLiteral("DELETE FROM T"));
    banco_->Close();
    banco_.reset();
    auto primeira = IniciarAuxiliar({QStringLiteral("--estacao-rede"), QStringLiteral("inserir"), Caminho(),
                                     QStringLiteral("1"), QString::number(kLinhas)},
                                    nullptr);
    auto segunda = IniciarAuxiliar({QStringLiteral("--estacao-rede"), QStringLiteral("inserir"), Caminho(),
                                    QStringLiteral("2"), QString::number(kLinhas)},
                                   nullptr);
    ASSERT_TRUE(primeira && segunda);
    int vistasEmWal = 0;
    while (primeira->state() != QProcess::NotRunning || segunda->state() != QProcess::NotRunning) {
        if (EmWal(Caminho()) || QFileInfo::exists(Caminho() + QStringLiteral("-wal"))) ++vistasEmWal;
        primeira->waitForFinished(5);
        segunda->waitForFinished(5);
    }
    EXPECT_EQ(vistasEmWal, 0);
    for (QProcess* processo : {primeira.get(), segunda.get()}) {
        EXPECT_EQ(processo->exitCode(), 0);
        EXPECT_EQ(processo->readAllStandardOutput().trimmed(),
                  QByteArray("visto ") + QByteArray::number(kLinhas));
    }
    EXPECT_FALSE(EmWal(Caminho()));
    banco_ = Abrir();
    EXPECT_EQ(Consultar(QStringLiteral("SELECT PROC, COUNT(*) AS N FROM T GROUP BY PROC ORDER BY PROC")),
              QStringLiteral("1|%1;2|%1").arg(kLinhas));
}

TEST_F(Armazenamento, PastaSomenteLeituraAbreParaLeituraSemArquivoDeBloqueio) {
    // Tests run as root, whom permission bits do not stop: the seam plays the read-only medium,
    // and the engine opens the file as it would there (SQLite's read-only open).
    plataforma_->sistemasArquivos.insert(pasta_.path(), Plataforma::SistemaArquivos{false, true});
    banco_ = Abrir();
    EXPECT_FALSE(QFileInfo::exists(Bloqueio()));
    EXPECT_EQ(Consultar(QStringLiteral("SELECT ID, N FROM T")), QStringLiteral("a|1"));
    EXPECT_EQ(NumeroDoErro([&] { Executar(QStringLiteral("UPDATE T SET N = 2")); }),
              Motor::Erro::SomenteLeitura);
    EXPECT_EQ(NumeroDoErro([&] { Executar(QStringLiteral("CREATE TABLE U (A LONG)")); }),
              Motor::Erro::SomenteLeitura);
    banco_->Close();
    banco_.reset();
    EXPECT_EQ(QDir(pasta_.path()).entryList(QDir::Files), QStringList{QStringLiteral("teste.mdb")});

    // A backup taken while the file was in WAL mode, on a read-only mount (where no one writes),
    // is read as immutable.
    plataforma_->sistemasArquivos.insert(pasta_.path(), Plataforma::SistemaArquivos{false, true, true});
    {
        SqlitePuro outro(Caminho());
        ASSERT_EQ(outro.Executar("PRAGMA journal_mode=WAL"), SQLITE_OK);
    }
    ASSERT_TRUE(EmWal(Caminho()));
    banco_ = Abrir();
    EXPECT_EQ(Consultar(QStringLiteral("SELECT ID, N FROM T")), QStringLiteral("a|1"));
    EXPECT_FALSE(QFileInfo::exists(Caminho() + QStringLiteral("-shm")));
    EXPECT_FALSE(QFileInfo::exists(Bloqueio()));
}

TEST_F(Armazenamento, QuemNaoPodeGravarNaPastaLeSemArquivoDeBloqueio) {
    // A real permission, for a process that permission bits do stop: the helper drops to "nobody".
    ASSERT_EQ(::chmod(QFile::encodeName(pasta_.path()).constData(), 0555), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(Caminho()).constData(), 0644), 0);
    auto leitor =
        IniciarAuxiliar({QStringLiteral("--como-ninguem"), QStringLiteral("consultar"), Caminho()}, nullptr);
    ASSERT_TRUE(leitor);
    ASSERT_TRUE(leitor->waitForFinished(30000));
    ::chmod(QFile::encodeName(pasta_.path()).constData(), 0700);
    // Read, no lock file, and the write refused as read-only.
    EXPECT_EQ(leitor->readAllStandardOutput().trimmed(), QByteArray("linhas 1\nerro 3027"));
    EXPECT_FALSE(QFileInfo::exists(Bloqueio()));
}

TEST_F(Armazenamento, OQueNaoEArquivoComumERecusadoSemArquivoDeBloqueio) {
    const QString fifo = Caminho(QStringLiteral("fifo.mdb"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QElapsedTimer relogio;
    relogio.start();
    EXPECT_EQ(NumeroDoErro([&] { Motor::Engine().OpenDatabase(fifo); }), Motor::Erro::FormatoNaoReconhecido);
    EXPECT_FALSE(QFileInfo::exists(Caminho(QStringLiteral("FIFO.LDB"))));
    EXPECT_EQ(NumeroDoErro([&] { Motor::Engine().CopiarBanco(fifo, Caminho(QStringLiteral("copia.mdb"))); }),
              Motor::Erro::FormatoNaoReconhecido);
    EXPECT_LT(relogio.elapsed(), 20000);  // refused, not a hang
}

TEST_F(Armazenamento, CopiaDeBancoAbertoPorOutroTemTodasAsLinhasConfirmadas) {
    SqlitePuro outro(Caminho());
    ASSERT_EQ(outro.Executar("PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;"
                             "INSERT INTO T VALUES ('b', 0, 2); INSERT INTO T VALUES ('c', 0, 3)"),
              SQLITE_OK);
    // A copy of the bytes misses what is still in the -wal file.
    ASSERT_TRUE(QFile::copy(Caminho(), Caminho(QStringLiteral("bytes.mdb"))));
    auto bytes = Motor::Engine().OpenDatabase(Caminho(QStringLiteral("bytes.mdb")));
    EXPECT_EQ(Linhas(*bytes->OpenRecordset(QStringLiteral("SELECT COUNT(*) FROM T"), Motor::dbOpenSnapshot)),
              QStringLiteral("1"));
    bytes->Close();

    // The engine's copy has them all, over a target whose dead -wal/-shm would be replayed into it.
    const QString copia = Caminho(QStringLiteral("copia.mdb"));
    for (const char* anexo : {"-wal", "-shm"})
        ASSERT_TRUE(QFile::copy(Caminho() + QLatin1String(anexo), copia + QLatin1String(anexo)));
    Motor::Engine().CopiarBanco(Caminho(), copia);
    EXPECT_FALSE(QFileInfo::exists(copia + QStringLiteral("-wal")));
    EXPECT_FALSE(EmWal(copia));
    auto banco = Motor::Engine().OpenDatabase(copia);
    EXPECT_EQ(
        Linhas(*banco->OpenRecordset(QStringLiteral("SELECT ID FROM T ORDER BY ID"), Motor::dbOpenSnapshot)),
        QStringLiteral("a;b;c"));
    banco->Close();
    SqlitePuro verificacao(copia);
    sqlite3_stmt* instrucao = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(verificacao.conexao, "PRAGMA integrity_check", -1, &instrucao, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(instrucao), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(instrucao, 0)), "ok");
    sqlite3_finalize(instrucao);

    // Deleting a database takes its leftovers with it.
    for (const char* anexo : {"-wal", "-shm", "-journal"}) {
        QFile arquivo(copia + QLatin1String(anexo));
        ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    }
    EXPECT_TRUE(Motor::Engine().ApagarBanco(copia));
    EXPECT_EQ(QDir(pasta_.path()).entryList({QStringLiteral("copia*")}, QDir::Files), QStringList());
}

}  // namespace
}  // namespace TesteMotor
