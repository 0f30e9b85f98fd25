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
#include <QTemporaryDir>

#include <iostream>

#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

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

QByteArray Bytes(const QString& caminho) {
    QFile arquivo(caminho);
    return arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll() : QByteArray();
}

// SQLite's own verdict on the file.
QString Integridade(const QString& caminho) {
    SqlitePuro verificacao(caminho);
    sqlite3_stmt* instrucao = nullptr;
    if (sqlite3_prepare_v2(verificacao.conexao, "PRAGMA integrity_check", -1, &instrucao, nullptr) !=
        SQLITE_OK)
        return QStringLiteral("sem verificação");
    QString resultado;
    if (sqlite3_step(instrucao) == SQLITE_ROW)
        resultado = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(instrucao, 0)));
    sqlite3_finalize(instrucao);
    return resultado;
}

// A file left in WAL mode by a program killed with rows committed only in its log: the two files
// copied while the program still has them open.
void CopiarDeixadoEmWal(const QString& origem, const QString& destino, const char* alteracao) {
    SqlitePuro outro(origem);
    ASSERT_EQ(outro.Executar("PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0"), SQLITE_OK);
    ASSERT_EQ(outro.Executar(alteracao), SQLITE_OK);
    ASSERT_TRUE(QFile::copy(origem, destino));
    ASSERT_TRUE(QFile::copy(origem + QStringLiteral("-wal"), destino + QStringLiteral("-wal")));
}

// Plays the folder at a second place (a bind mount) where the test may mount; false otherwise.
bool MontarEm(const QString& pasta, const QString& segundoLugar) {
    return ::geteuid() == 0 &&
           ::mount(QFile::encodeName(pasta).constData(), QFile::encodeName(segundoLugar).constData(), nullptr,
                   MS_BIND, nullptr) == 0;
}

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
    // T with this many rows, N equal in all.
    void Preencher(int linhas) {
        SqlitePuro sqlite(Caminho());
        ASSERT_EQ(sqlite.Executar(QStringLiteral("DELETE FROM T; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                                                 "SELECT i + 1 FROM n WHERE i < %1) INSERT INTO T "
                                                 "SELECT 'p' || i, 0, 0 FROM n")
                                      .arg(linhas)
                                      .toUtf8()
                                      .constData()),
                  SQLITE_OK);
    }
    // A log of another history of the file beside it, as a backup restored over a file that was in
    // WAL mode leaves it: a copy changed in WAL mode, its log kept.
    void DeixarWalAlheio(const QString& nomeCopia) {
        const QString copia = Caminho(nomeCopia);
        ASSERT_TRUE(QFile::copy(Caminho(), copia));
        SqlitePuro outro(copia);
        ASSERT_EQ(
            outro.Executar("PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; DELETE FROM T; "
                           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
                           "INSERT INTO T SELECT 'x' || i, 0, i FROM n"),
            SQLITE_OK);
        QFile::remove(Caminho() + QStringLiteral("-wal"));
        ASSERT_TRUE(QFile::copy(copia + QStringLiteral("-wal"), Caminho() + QStringLiteral("-wal")));
    }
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

// A restored backup with the log of the file it replaced beside it: never replayed. Where the log
// cannot be set aside the open is refused and nothing changes; elsewhere it is set aside, nothing
// deleted, and the file is read as it stands.
TEST_F(Armazenamento, WalAlheioAoLadoDeArquivoEmRollbackNuncaEReproduzido) {
    DeixarWalAlheio(QStringLiteral("outro.mdb"));
    const QByteArray arquivo = Bytes(Caminho());
    const QByteArray wal = Bytes(Caminho() + QStringLiteral("-wal"));
    ASSERT_FALSE(wal.isEmpty());

    plataforma_->sistemasArquivos.insert(pasta_.path(), Plataforma::SistemaArquivos{false, true});
    EXPECT_EQ(NumeroDoErro([&] { Abrir(); }), Motor::Erro::SemPermissao);
    EXPECT_EQ(Bytes(Caminho()), arquivo);
    EXPECT_EQ(Bytes(Caminho() + QStringLiteral("-wal")), wal);
    EXPECT_FALSE(QFileInfo::exists(Caminho() + QStringLiteral("-shm")));

    plataforma_->sistemasArquivos.clear();
    banco_ = Abrir(true);
    EXPECT_EQ(Consultar(QStringLiteral("SELECT ID, N FROM T")), QStringLiteral("a|1"));
    banco_->Close();
    banco_.reset();
    EXPECT_EQ(Bytes(Caminho()), arquivo);
    EXPECT_FALSE(QFileInfo::exists(Caminho() + QStringLiteral("-wal")));
    EXPECT_EQ(Bytes(Caminho() + QStringLiteral("-wal.antigo")), wal);

    // A second one goes beside the first; a writer finds the file whole.
    DeixarWalAlheio(QStringLiteral("outro2.mdb"));
    banco_ = Abrir();
    Executar(QStringLiteral("UPDATE T SET N = 2"));
    EXPECT_EQ(Consultar(QStringLiteral("SELECT ID, N FROM T")), QStringLiteral("a|2"));
    banco_->Close();
    banco_.reset();
    EXPECT_TRUE(QFileInfo::exists(Caminho() + QStringLiteral("-wal.antigo2")));
    EXPECT_EQ(Integridade(Caminho()), QStringLiteral("ok"));

    // A program that opened the file with such a log anyway holds the log's index: in use.
    DeixarWalAlheio(QStringLiteral("outro3.mdb"));
    SqlitePuro outro(Caminho());
    ASSERT_EQ(outro.Executar("SELECT count(*) FROM T"), SQLITE_OK);
    EXPECT_EQ(NumeroDoErro([&] { Abrir(); }), Motor::Erro::ArquivoEmUso);
    EXPECT_TRUE(QFileInfo::exists(Caminho() + QStringLiteral("-wal")));
}

// An open refused (a file that is no database of the engine, a wrong password) leaves a file found
// in WAL mode as it was: header, file and log. An accepted one converts it with every row.
TEST_F(Armazenamento, AberturaRecusadaNaoMudaArquivoDeixadoEmWal) {
    const QString alheio = Caminho(QStringLiteral("alheio.db"));
    {
        SqlitePuro criar(alheio);
        ASSERT_EQ(criar.Executar("CREATE TABLE X (A INTEGER); INSERT INTO X VALUES (1)"), SQLITE_OK);
    }
    CopiarDeixadoEmWal(alheio, Caminho(QStringLiteral("alheio_copia.db")), "INSERT INTO X VALUES (2)");

    {
        auto comSenha =
            Motor::Engine().CreateDatabase(Caminho(QStringLiteral("senha.mdb")), QStringLiteral("segredo"));
        comSenha->Execute(QStringLiteral("CREATE TABLE T (ID TEXT(20), N LONG)"), Motor::dbFailOnError);
        comSenha->Execute(QStringLiteral("INSERT INTO T VALUES ('a', 1)"), Motor::dbFailOnError);
        comSenha->Close();
    }
    const QString senha = Caminho(QStringLiteral("senha_copia.mdb"));
    CopiarDeixadoEmWal(Caminho(QStringLiteral("senha.mdb")), senha, "INSERT INTO T VALUES ('b', 2)");

    const struct {
        QString caminho;
        QString conexao;
        long erro;
    } recusadas[] = {
        {Caminho(QStringLiteral("alheio_copia.db")), QString(), Motor::Erro::FormatoNaoReconhecido},
        {senha, QStringLiteral(";pwd=errada"), Motor::Erro::SenhaInvalida},
    };
    for (const auto& caso : recusadas) {
        const QByteArray arquivo = Bytes(caso.caminho);
        const QByteArray wal = Bytes(caso.caminho + QStringLiteral("-wal"));
        ASSERT_TRUE(EmWal(caso.caminho));
        ASSERT_FALSE(wal.isEmpty());
        EXPECT_EQ(
            NumeroDoErro([&] { Motor::Engine().OpenDatabase(caso.caminho, false, false, caso.conexao); }),
            caso.erro)
            << caso.caminho.toStdString();
        EXPECT_EQ(Bytes(caso.caminho), arquivo) << caso.caminho.toStdString();
        EXPECT_EQ(Bytes(caso.caminho + QStringLiteral("-wal")), wal) << caso.caminho.toStdString();
        EXPECT_FALSE(QFileInfo::exists(caso.caminho + QStringLiteral("-shm"))) << caso.caminho.toStdString();
    }

    // Accepted, even for reading only: converted with every row.
    auto aceita = Motor::Engine().OpenDatabase(senha, false, true, QStringLiteral(";pwd=segredo"));
    EXPECT_FALSE(EmWal(senha));
    EXPECT_EQ(
        Linhas(*aceita->OpenRecordset(QStringLiteral("SELECT ID FROM T ORDER BY ID"), Motor::dbOpenSnapshot)),
        QStringLiteral("a;b"));
    aceita->Close();
    EXPECT_FALSE(QFileInfo::exists(senha + QStringLiteral("-wal")));
}

// A station opened the file as a network share, in rollback mode, and sits idle (no lock on the
// database). The host, for which the folder is local and in its profile, opens it too: it must not
// switch the file into WAL under the station. The station is another process, reaching the folder
// through a second path where the test may bind-mount it.
TEST_F(Armazenamento, AbridorEmWalNaoMudaODiarioSobEstacaoAbertaEmRollback) {
    QTemporaryDir segundoLugar;
    const bool montado = MontarEm(pasta_.path(), segundoLugar.path());
    auto estacao =
        montado
            ? IniciarAuxiliar({QStringLiteral("abrir"), segundoLugar.filePath(QStringLiteral("teste.mdb")),
                               QStringLiteral("compartilhado")})
            : IniciarAuxiliar({QStringLiteral("--estacao-rede"), QStringLiteral("abrir"), Caminho(),
                               QStringLiteral("compartilhado")});
    ASSERT_TRUE(estacao);
    plataforma_->variaveis.insert(QStringLiteral("USERPROFILE"), pasta_.path());
    banco_ = Abrir();
    Executar(QStringLiteral("UPDATE T SET N = N + 1"));
    EXPECT_FALSE(EmWal(Caminho()));
    EXPECT_FALSE(QFileInfo::exists(Caminho() + QStringLiteral("-wal")));
    EXPECT_FALSE(QFileInfo::exists(Caminho() + QStringLiteral("-shm")));
    banco_->Close();
    banco_.reset();
    estacao->closeWriteChannel();
    ASSERT_TRUE(estacao->waitForFinished(20000));
    EXPECT_EQ(estacao->exitCode(), 0);
    if (montado) ::umount2(QFile::encodeName(segundoLugar.path()).constData(), MNT_DETACH);

    // Alone with the file, the host uses WAL while it is open.
    banco_ = Abrir();
    Executar(QStringLiteral("UPDATE T SET N = N + 1"));
    EXPECT_TRUE(EmWal(Caminho()));
    EXPECT_EQ(Consultar(QStringLiteral("SELECT N FROM T")), QStringLiteral("3"));
}

// A user without write rights (folder and file) reads while another station updates every row in
// each statement: each read sees all rows before or all after a statement, never part of one.
// Opening again for every read, so that some opens find the writer's journal beside the file.
TEST_F(Armazenamento, LeitorSemDireitoDeGravarDuranteGravacoesNuncaLeMeiaInstrucao) {
    Preencher(20000);
    ASSERT_EQ(::chmod(QFile::encodeName(pasta_.path()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(Caminho()).constData(), 0644), 0);
    auto leitor = IniciarAuxiliar(
        {QStringLiteral("--como-ninguem"), QStringLiteral("ler-repetindo"), Caminho(), QStringLiteral("120")},
        nullptr);
    ASSERT_TRUE(leitor);
    banco_ = Abrir();
    int atualizacoes = 0;
    while (leitor->state() != QProcess::NotRunning) {
        Executar(QStringLiteral("UPDATE T SET N = N + 1"));
        ++atualizacoes;
        leitor->waitForFinished(1);
    }
    ::chmod(QFile::encodeName(pasta_.path()).constData(), 0700);
    const QString saida = QString::fromUtf8(leitor->readAllStandardOutput().trimmed());
    const QStringList partes = saida.split(QLatin1Char(' '));
    ASSERT_EQ(partes.size(), 6) << saida.toStdString();
    EXPECT_GT(partes[1].toInt(), 0) << saida.toStdString();
    EXPECT_EQ(partes[3].toInt(), 0) << saida.toStdString();
    EXPECT_GT(atualizacoes, 0);
    std::cout << "leitor: " << saida.toStdString() << ", " << atualizacoes << " atualizações\n";
}

// A statement killed halfway leaves its journal hot; copied with the file into a folder where the
// reader cannot write, the journal cannot be rolled back there: the read-only open is refused, never
// read as the half-written file. A writer rolls it back, and a cold journal left beside the file
// does not stop readers.
TEST_F(Armazenamento, JornalQuenteEmPastaSomenteLeituraERecusadoNuncaLidoPelaMetade) {
    Preencher(20000);
    QTemporaryDir copia;
    const QString quente = copia.filePath(QStringLiteral("teste.mdb"));
    {
        SqlitePuro escritor(Caminho());
        // A small cache makes the statement write pages into the file before its commit.
        ASSERT_EQ(escritor.Executar("PRAGMA cache_size=10; BEGIN; UPDATE T SET N = N + 1"), SQLITE_OK);
        ASSERT_TRUE(QFile::copy(Caminho(), quente));
        ASSERT_TRUE(QFile::copy(Caminho() + QStringLiteral("-journal"), quente + QStringLiteral("-journal")));
        escritor.Executar("ROLLBACK");
    }
    const QByteArray arquivo = Bytes(quente);
    const QByteArray jornal = Bytes(quente + QStringLiteral("-journal"));
    ASSERT_FALSE(jornal.isEmpty());

    ASSERT_EQ(::chmod(QFile::encodeName(copia.path()).constData(), 0555), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(quente).constData(), 0644), 0);
    auto leitor =
        IniciarAuxiliar({QStringLiteral("--como-ninguem"), QStringLiteral("consultar"), quente}, nullptr);
    ASSERT_TRUE(leitor);
    ASSERT_TRUE(leitor->waitForFinished(30000));
    ::chmod(QFile::encodeName(copia.path()).constData(), 0700);
    EXPECT_EQ(leitor->readAllStandardOutput().trimmed(), QByteArray("erro 3051"));
    plataforma_->sistemasArquivos.insert(copia.path(), Plataforma::SistemaArquivos{false, true});
    EXPECT_EQ(NumeroDoErro([&] { Motor::Engine().OpenDatabase(quente); }), Motor::Erro::SemPermissao);
    EXPECT_EQ(Bytes(quente), arquivo);
    EXPECT_EQ(Bytes(quente + QStringLiteral("-journal")), jornal);

    plataforma_->sistemasArquivos.clear();
    const QString consulta = QStringLiteral("SELECT COUNT(*), MIN(N), MAX(N) FROM T");
    {
        auto escritor = Motor::Engine().OpenDatabase(quente);
        EXPECT_EQ(Linhas(*escritor->OpenRecordset(consulta, Motor::dbOpenSnapshot)),
                  QStringLiteral("20000|0|0"));
        escritor->Close();
    }
    QFile frio(quente + QStringLiteral("-journal"));
    ASSERT_TRUE(frio.open(QIODevice::WriteOnly));
    frio.close();
    plataforma_->sistemasArquivos.insert(copia.path(), Plataforma::SistemaArquivos{false, true});
    auto leitura = Motor::Engine().OpenDatabase(quente);
    EXPECT_EQ(Linhas(*leitura->OpenRecordset(consulta, Motor::dbOpenSnapshot)), QStringLiteral("20000|0|0"));
    leitura->Close();
}

// A second open of a file inside a program that has it in a transaction keeps the transaction's
// locks: reading the file's header must not drop them (closing any descriptor of a file drops every
// POSIX lock the process holds on it), or another process could write into the transaction.
TEST_F(Armazenamento, SegundaAberturaNoMesmoProcessoMantemOsBloqueiosDaTransacao) {
    banco_ = Abrir();
    banco_->BeginTrans();
    Executar(QStringLiteral("UPDATE T SET N = 5"));
    for (bool somenteLeitura : {false, true}) {
        auto segunda = Abrir(somenteLeitura);
        segunda->Close();
        // Another process's writer cannot get in: plain SQLite, no wait, fails at BEGIN IMMEDIATE.
        auto outro = IniciarAuxiliar({QStringLiteral("segurar"), Caminho()}, nullptr);
        ASSERT_TRUE(outro);
        outro->closeWriteChannel();
        ASSERT_TRUE(outro->waitForFinished(20000));
        EXPECT_EQ(outro->exitCode(), 4) << "somente leitura: " << somenteLeitura;
    }
    banco_->CommitTrans();
    EXPECT_EQ(Consultar(QStringLiteral("SELECT N FROM T")), QStringLiteral("5"));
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

    // A file an older program left in WAL mode needs index files that this user cannot make there,
    // and may be written by users who can: refused, not read without locks.
    {
        SqlitePuro outro(Caminho());
        ASSERT_EQ(outro.Executar("PRAGMA journal_mode=WAL"), SQLITE_OK);
    }
    ASSERT_TRUE(EmWal(Caminho()));
    const QByteArray arquivo = Bytes(Caminho());
    ASSERT_EQ(::chmod(QFile::encodeName(pasta_.path()).constData(), 0555), 0);
    leitor = IniciarAuxiliar({QStringLiteral("--como-ninguem"), QStringLiteral("consultar"), Caminho()}, nullptr);
    ASSERT_TRUE(leitor);
    ASSERT_TRUE(leitor->waitForFinished(30000));
    ::chmod(QFile::encodeName(pasta_.path()).constData(), 0700);
    EXPECT_EQ(leitor->readAllStandardOutput().trimmed(), QByteArray("erro 3051"));
    EXPECT_EQ(Bytes(Caminho()), arquivo);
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
