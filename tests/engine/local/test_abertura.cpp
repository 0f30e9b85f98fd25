// Opening a database: the error numbers of each kind of file, passwords, exclusive and shared
// opening across two processes, the lock file.

#include "apoio.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

namespace TesteMotor {
namespace {

// Each test gets its own temporary folder, so the lock files and databases of one test never meet
// another's; Caminho only joins a name onto that folder.
class Abertura : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(pasta_.isValid()); }
    QString Caminho(const QString& nome) const { return pasta_.filePath(nome); }
    // Makes table T with the columns the helper process writes (ID, PROC, N) and one row ('a', 0,
    // 1), then closes it so that the file is unheld, with no lock file, when the test opens it.
    void CriarBanco(const QString& nome, const QString& senha = {}) {
        auto banco = Motor::Engine().CreateDatabase(Caminho(nome), senha);
        banco->Execute(QStringLiteral("CREATE TABLE T (ID TEXT(20), PROC SHORT, N LONG)"),
                       Motor::dbFailOnError);
        banco->Execute(QStringLiteral("INSERT INTO T VALUES ('a', 0, 1)"), Motor::dbFailOnError);
        banco->Close();
    }
    // QFile closes when it leaves scope, so the bytes are on disk on return; an empty array leaves
    // a file of zero length.
    void Escrever(const QString& nome, const QByteArray& conteudo) {
        QFile arquivo(Caminho(nome));
        ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
        arquivo.write(conteudo);
    }
    QTemporaryDir pasta_;
};

TEST_F(Abertura, ArquivosQueNaoSaoBancosTemOsNumerosDoMotor) {
    CriarBanco(QStringLiteral("bom.mdb"));
    QFile bom(Caminho(QStringLiteral("bom.mdb")));
    ASSERT_TRUE(bom.open(QIODevice::ReadOnly));
    const QByteArray inteiro = bom.readAll();
    // 27 bytes repeated 50 times, 1350 bytes of text in all, long enough that a short read is not
    // what rejects it.
    Escrever(QStringLiteral("texto.mdb"), QByteArray("CODIGO;DESCRICAO\n1;Iogurte\n").repeated(50));
    Escrever(QStringLiteral("vazio.mdb"), {});
    // Only the first 60 bytes of a real database is still an unrecognized format, while a third of
    // the file reads as a database that is broken, which has its own number.
    Escrever(QStringLiteral("cabecalho.mdb"), inteiro.left(60));
    Escrever(QStringLiteral("truncado.mdb"), inteiro.left(inteiro.size() / 3));
    {
        // A valid SQLite file that the engine never created.
        sqlite3* conexao = nullptr;
        ASSERT_EQ(sqlite3_open(Caminho(QStringLiteral("alheio.mdb")).toUtf8().constData(), &conexao),
                  SQLITE_OK);
        sqlite3_exec(conexao, "CREATE TABLE X (A INTEGER)", nullptr, nullptr, nullptr);
        sqlite3_close(conexao);
    }
    // Every open of a name that is not there, an empty name included, must give
    // ArquivoNaoEncontrado and not a format error.
    const struct {
        const char* arquivo;
        long numero;
    } casos[] = {
        {"naoexiste.mdb", Motor::Erro::ArquivoNaoEncontrado},
        {"", Motor::Erro::ArquivoNaoEncontrado},
        {"texto.mdb", Motor::Erro::FormatoNaoReconhecido},
        {"vazio.mdb", Motor::Erro::FormatoNaoReconhecido},
        {"cabecalho.mdb", Motor::Erro::FormatoNaoReconhecido},
        {"truncado.mdb", Motor::Erro::NaoEBancoDeDados},
        {"alheio.mdb", Motor::Erro::FormatoNaoReconhecido},
    };
    // Each refusal is checked twice: its number, and that the refused open made no lock file
    // beside the path.
    for (const auto& caso : casos) {
        const QString caminho = Caminho(QString::fromUtf8(caso.arquivo));
        EXPECT_EQ(NumeroDoErro([&] { Motor::Engine().OpenDatabase(caminho); }), caso.numero) << caso.arquivo;
        // A failed open leaves no lock file behind.
        EXPECT_FALSE(QFileInfo::exists(Motor::NomeArquivoBloqueio(caminho))) << caso.arquivo;
    }
    // The folder itself counts as a file that is not found, not as a file in the wrong format.
    EXPECT_EQ(NumeroDoErro([&] { Motor::Engine().OpenDatabase(pasta_.path()); }),
              Motor::Erro::ArquivoNaoEncontrado);
    // CreateDatabase refuses to overwrite, even a file the engine made itself.
    EXPECT_EQ(NumeroDoErro([&] { Motor::Engine().CreateDatabase(Caminho(QStringLiteral("bom.mdb"))); }),
              Motor::Erro::BancoJaExiste);
}

// The cases show the key "pwd" matched with any case and a trailing ";" allowed, while the value
// is compared exactly: another case, an empty value or no key at all is refused.
TEST_F(Abertura, SenhaConfereComOVerificadorEBancoSemSenhaAceitaQualquerConexao) {
    CriarBanco(QStringLiteral("senha.mdb"), QStringLiteral("s3nh@ boa"));
    CriarBanco(QStringLiteral("livre.mdb"));
    const QString comSenha = Caminho(QStringLiteral("senha.mdb"));
    const struct {
        const char* conexao;
        long numero;
    } casos[] = {
        {";pwd=s3nh@ boa", 0},
        {";PWD=s3nh@ boa;", 0},
        {";pwd=S3NH@ BOA", Motor::Erro::SenhaInvalida},
        {";pwd=", Motor::Erro::SenhaInvalida},
        {"", Motor::Erro::SenhaInvalida},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(NumeroDoErro([&] {
                      Motor::Engine()
                          .OpenDatabase(comSenha, false, false, QString::fromUtf8(caso.conexao))
                          ->Close();
                  }),
                  caso.numero)
            << caso.conexao;
    // With no password set, whatever password the connection string carries is ignored.
    EXPECT_EQ(NumeroDoErro([&] {
                  Motor::Engine()
                      .OpenDatabase(Caminho(QStringLiteral("livre.mdb")), false, false,
                                    QStringLiteral(";pwd=qualquer"))
                      ->Close();
              }),
              0);
    // The password itself is nowhere in the file.
    QFile arquivo(comSenha);
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    // Checks that the password's plain bytes appear nowhere in the file's contents.
    EXPECT_FALSE(arquivo.readAll().contains("s3nh@ boa"));
}

// Changing the password needs an exclusive open and the right old password; after the change the
// old one is refused.
TEST_F(Abertura, NovaSenhaSoComBancoExclusivo) {
    CriarBanco(QStringLiteral("s.mdb"), QStringLiteral("velha"));
    const QString caminho = Caminho(QStringLiteral("s.mdb"));
    auto compartilhado = Motor::Engine().OpenDatabase(caminho, false, false, QStringLiteral(";pwd=velha"));
    EXPECT_EQ(
        NumeroDoErro([&] { compartilhado->NewPassword(QStringLiteral("velha"), QStringLiteral("nova")); }),
        Motor::Erro::SenhaEmModoCompartilhado);
    compartilhado->Close();
    auto exclusivo = Motor::Engine().OpenDatabase(caminho, true, false, QStringLiteral(";pwd=velha"));
    EXPECT_EQ(NumeroDoErro([&] { exclusivo->NewPassword(QStringLiteral("errada"), QStringLiteral("nova")); }),
              Motor::Erro::SenhaInvalida);
    exclusivo->NewPassword(QStringLiteral("velha"), QStringLiteral("nova"));
    exclusivo->Close();
    EXPECT_EQ(NumeroDoErro(
                  [&] { Motor::Engine().OpenDatabase(caminho, false, false, QStringLiteral(";pwd=velha")); }),
              Motor::Erro::SenhaInvalida);
    // A new password that is empty removes the protection, so the next open below succeeds with
    // any password.
    Motor::Engine()
        .OpenDatabase(caminho, true, false, QStringLiteral(";pwd=nova"))
        ->NewPassword(QStringLiteral("nova"), {});
    EXPECT_EQ(NumeroDoErro([&] {
                  Motor::Engine().OpenDatabase(caminho, false, false, QStringLiteral(";pwd=outra"))->Close();
              }),
              0);
}

TEST_F(Abertura, ExclusivoECompartilhadoEntreDoisProcessos) {
    CriarBanco(QStringLiteral("velmo.mdb"));
    const QString caminho = Caminho(QStringLiteral("velmo.mdb"));
    // velmo.mdb gives VELMO.LDB in the same folder: the base name in upper case with the extension
    // LDB.
    const QString bloqueio = Caminho(QStringLiteral("VELMO.LDB"));
    ASSERT_EQ(Motor::NomeArquivoBloqueio(caminho), bloqueio);
    const struct {
        const char* outro;  // how the other process holds the file
        bool exclusivo;     // how this one wants it
        long numero;
    } casos[] = {
        {"exclusivo", false, Motor::Erro::AbertoExclusivo},
        {"exclusivo", true, Motor::Erro::AbertoExclusivo},
        {"compartilhado", true, Motor::Erro::ArquivoEmUso},
        {"compartilhado", false, 0},
    };
    for (const auto& caso : casos) {
        // The helper opens the file in the given mode and holds it until its standard input
        // closes.
        auto outro = IniciarAuxiliar({QStringLiteral("abrir"), caminho, QString::fromUtf8(caso.outro)});
        ASSERT_TRUE(outro);
        EXPECT_TRUE(QFileInfo::exists(bloqueio));
        // While the helper lives it holds the lock file, so the engine reports it in use.
        EXPECT_TRUE(Motor::Engine().ArquivoBloqueioEmUso(bloqueio));
        EXPECT_EQ(NumeroDoErro([&] { Motor::Engine().OpenDatabase(caminho, caso.exclusivo)->Close(); }),
                  caso.numero)
            << caso.outro << " / " << caso.exclusivo;
        // Closing the helper's input ends its wait; it then closes the database and exits with 0,
        // and as the last one out it deletes the lock file.
        outro->closeWriteChannel();
        ASSERT_TRUE(outro->waitForFinished(20000));
        EXPECT_EQ(outro->exitCode(), 0);
        // The last one to close removes the lock file.
        EXPECT_FALSE(QFileInfo::exists(bloqueio));
    }
}

TEST_F(Abertura, ArquivoDeBloqueioDeProcessoMortoNaoImpede) {
    CriarBanco(QStringLiteral("velmo.mdb"));
    const QString caminho = Caminho(QStringLiteral("velmo.mdb"));
    const QString bloqueio = Motor::NomeArquivoBloqueio(caminho);
    auto outro = IniciarAuxiliar({QStringLiteral("abrir"), caminho, QStringLiteral("exclusivo")});
    ASSERT_TRUE(outro);
    // Killed, the helper never calls Close, so its lock file is left behind.
    outro->kill();
    ASSERT_TRUE(outro->waitForFinished(20000));
    // The file stays, but nobody holds it: it is stale.
    EXPECT_TRUE(QFileInfo::exists(bloqueio));
    EXPECT_FALSE(Motor::Engine().ArquivoBloqueioEmUso(bloqueio));
    // An exclusive open goes past the stale lock file, takes the file over and deletes it again on
    // Close.
    auto banco = Motor::Engine().OpenDatabase(caminho, true);
    EXPECT_TRUE(Motor::Engine().ArquivoBloqueioEmUso(bloqueio));
    EXPECT_EQ(TesteMotor::Linhas(*banco->OpenRecordset(QStringLiteral("SELECT ID FROM T"))),
              QStringLiteral("a"));
    banco->Close();
    EXPECT_FALSE(QFileInfo::exists(bloqueio));
}

TEST_F(Abertura, SomenteLeituraEBancoFechado) {
    CriarBanco(QStringLiteral("l.mdb"));
    // The third argument opens for reading only: changes to rows and to the schema both fail with
    // SomenteLeitura.
    auto banco = Motor::Engine().OpenDatabase(Caminho(QStringLiteral("l.mdb")), false, true);
    EXPECT_EQ(NumeroDoErro([&] { banco->Execute(QStringLiteral("DELETE FROM T"), Motor::dbFailOnError); }),
              Motor::Erro::SomenteLeitura);
    EXPECT_EQ(NumeroDoErro([&] { banco->Execute(QStringLiteral("DROP TABLE T"), Motor::dbFailOnError); }),
              Motor::Erro::SomenteLeitura);
    auto registros = banco->OpenRecordset(QStringLiteral("T"));
    // A recordset opened on the table name is not updatable here, and Edit is refused with the
    // same number.
    EXPECT_FALSE(registros->Updatable());
    EXPECT_EQ(NumeroDoErro([&] { registros->Edit(); }), Motor::Erro::SomenteLeitura);
    // After Close the database and the recordsets opened from it both answer with ObjetoInvalido,
    // not with a crash.
    banco->Close();
    EXPECT_FALSE(banco->IsOpen());
    EXPECT_EQ(NumeroDoErro([&] { banco->Execute(QStringLiteral("DELETE FROM T")); }),
              Motor::Erro::ObjetoInvalido);
    EXPECT_EQ(NumeroDoErro([&] { registros->MoveNext(); }), Motor::Erro::ObjetoInvalido);
    // Closed, the database is one file: no journal, no lock file beside it.
    const QStringList arquivos = QDir(pasta_.path()).entryList(QDir::Files);
    // Once closed, only the database file is left in the folder: no journal and no lock file.
    EXPECT_EQ(arquivos, QStringList{QStringLiteral("l.mdb")});
}

}  // namespace
}  // namespace TesteMotor
