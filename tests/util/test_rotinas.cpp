// The file and interface routines on real files and folders of a temporary folder.

#include "util/plataforma_teste.h"
#include "util/rotinas.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

#include <unistd.h>

namespace {

using Rotinas::ErroArquivo;

// Runs a block as an ordinary user. Tests run as root in the build containers, and root reads and
// deletes whatever it likes; the permission cases need the checks an ordinary user meets.
class ComoUsuarioComum {
public:
    // Switches the effective user only when running as root; any other user already meets the
    // ordinary checks, so it counts as ready without switching.
    ComoUsuarioComum() {
        if (geteuid() != 0) {
            pronto_ = true;
            return;
        }
        pronto_ = seteuid(65534) == 0;  // nobody
        // Only a switch that succeeded is undone, so the destructor never tries to become root for
        // a caller that was not.
        trocou_ = pronto_;
    }
    ~ComoUsuarioComum() {
        // Goes back to root when the switch was made; the result is ignored because a destructor
        // cannot report it.
        if (trocou_) [[maybe_unused]]
            int ignorado = seteuid(0);
    }
    bool pronto() const { return pronto_; }

private:
    bool pronto_ = false;
    bool trocou_ = false;
};

// Read and traverse for owner, group and others, with no write at all; adding WriteOwner lets the
// owner change the folder again.
constexpr auto kTodosLeem = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther |
                            QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;

class RotinasTeste : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pasta.isValid());
        // The ordinary user must be able to walk into the folder.
        QFile::setPermissions(pasta.path(), kTodosLeem | QFileDevice::WriteOwner);
    }

    QString Caminho(const QString& nome) const { return pasta.filePath(nome); }

    // Writes the bytes to a file in the temporary folder and returns its full path; the QFile
    // closes and flushes when it goes out of scope.
    QString Escrever(const QString& nome, const QByteArray& conteudo) const {
        QFile arquivo(Caminho(nome));
        EXPECT_TRUE(arquivo.open(QIODevice::WriteOnly));
        arquivo.write(conteudo);
        return arquivo.fileName();
    }

    static QByteArray Ler(const QString& caminho) {
        QFile arquivo(caminho);
        // An unreadable file yields a marker text rather than empty bytes, so a comparison with
        // the expected content fails visibly.
        if (!arquivo.open(QIODevice::ReadOnly)) return "<ilegível>";
        return arquivo.readAll();
    }

    // Every test of the fixture runs with the test platform installed, so the routines' clock,
    // pauses and event processing go to it.
    Plataforma::PlataformaTesteInstalada plataforma;
    QTemporaryDir pasta;
};

TEST_F(RotinasTeste, ExisteArquivoSoParaArquivosLegiveis) {
    const QString arquivo = Escrever("a.txt", "x");
    QDir(pasta.path()).mkdir("sub");
    struct Caso {
        QString caminho;
        bool esperado;
    } casos[] = {
        {arquivo, true},           {Caminho("sub"), false},   {Caminho("nao_existe.txt"), false},
        {Caminho("*.txt"), false}, {Caminho("a.tx?"), false}, {QString(), false},
    };
    // Folders, missing names, wildcard patterns and the empty path all count as absent; only the
    // written file is found.
    for (const auto& caso : casos)
        EXPECT_EQ(Rotinas::ExisteArquivo(caso.caminho), caso.esperado) << caso.caminho.toStdString();
    // Pending window events run before each test of the file system.
    EXPECT_GE(plataforma->eventosProcessados, 6);
}

TEST_F(RotinasTeste, ArquivoSemPermissaoDeLeituraContaComoAusente) {
    const QString arquivo = Escrever("fechado.txt", "segredo");
    // Only the owner may write, so an ordinary user cannot read the file while root still could;
    // hence the switch below.
    QFile::setPermissions(arquivo, QFileDevice::WriteOwner);
    ComoUsuarioComum usuario;
    if (!usuario.pronto()) GTEST_SKIP() << "cannot switch to an ordinary user here";
    EXPECT_FALSE(Rotinas::ExisteArquivo(arquivo));
}

TEST_F(RotinasTeste, ExisteDiretorio) {
    const QString arquivo = Escrever("a.txt", "x");
    EXPECT_TRUE(Rotinas::ExisteDiretorio(pasta.path()));
    EXPECT_FALSE(Rotinas::ExisteDiretorio(arquivo));
    EXPECT_FALSE(Rotinas::ExisteDiretorio(Caminho("nada")));
    EXPECT_FALSE(Rotinas::ExisteDiretorio(QString()));
}

TEST_F(RotinasTeste, CriarDiretorioUmNivelEErrosParaOChamador) {
    const QString nova = Caminho("nova");
    // Creates one level; the second call on an existing folder must leave the folder and its
    // contents in place.
    Rotinas::CriarDiretorio(nova);
    EXPECT_TRUE(QFileInfo(nova).isDir());
    QFile marca(nova + "/marca");
    ASSERT_TRUE(marca.open(QIODevice::WriteOnly));
    marca.close();
    Rotinas::CriarDiretorio(nova);  // existing: nothing happens
    EXPECT_TRUE(QFile::exists(nova + "/marca"));

    try {
        Rotinas::CriarDiretorio(Caminho("falta/nivel"));
        FAIL() << "a missing parent must fail";
    } catch (const ErroArquivo& erro) {
        EXPECT_EQ(erro.Numero(), ErroArquivo::CaminhoNaoEncontrado);
        EXPECT_EQ(erro.Descricao(), QStringLiteral("Caminho não encontrado"));
    }
    // A plain file that already holds the name is reported as an access error rather than as a
    // missing path.
    Escrever("ocupado", "x");
    try {
        Rotinas::CriarDiretorio(Caminho("ocupado"));
        FAIL() << "a file of that name must fail";
    } catch (const ErroArquivo& erro) {
        EXPECT_EQ(erro.Numero(), ErroArquivo::ErroAcessoCaminho);
    }
}

TEST_F(RotinasTeste, ApagarArquivoApagaOuDesisteAposDezSegundosDoRelogio) {
    // A missing file: nothing to wait for.
    plataforma->segundos = 1000;
    plataforma->passoSegundos = 1;
    Rotinas::ApagarArquivo(Caminho("nada"));
    EXPECT_EQ(plataforma->milissegundosDormidos, 0);

    const QString livre = Escrever("livre.txt", "x");
    Rotinas::ApagarArquivo(livre);
    EXPECT_FALSE(QFile::exists(livre));
    EXPECT_EQ(plataforma->milissegundosDormidos, 0);

    // Readable but not deletable (its folder is read-only for an ordinary user). The clock moves one
    // second per reading and starts just before midnight, so the bound must survive the wrap.
    QDir(pasta.path()).mkdir("travada");
    QFile preso(Caminho("travada/preso.txt"));
    ASSERT_TRUE(preso.open(QIODevice::WriteOnly));
    preso.write("x");
    preso.close();
    QFile::setPermissions(preso.fileName(), kTodosLeem);
    // The file stays readable while the folder loses its write permission, and that is what denies
    // the delete.
    QFile::setPermissions(Caminho("travada"), kTodosLeem);
    plataforma->segundos = 86395;
    {
        // The inner scope returns to root before the checks and before the folder's permissions
        // are restored; a skip also restores root through the destructor.
        ComoUsuarioComum usuario;
        if (!usuario.pronto()) GTEST_SKIP() << "cannot switch to an ordinary user here";
        Rotinas::ApagarArquivo(preso.fileName());
    }
    EXPECT_TRUE(QFile::exists(preso.fileName()));
    // The start plus ten readings of one second each, with a pause after each failed try.
    EXPECT_EQ(*plataforma->segundos, 86395 + 11 - 86400);
    EXPECT_GT(plataforma->milissegundosDormidos, 0);
    // Gives the owner write permission again so the temporary folder can be removed at the end.
    QFile::setPermissions(Caminho("travada"), kTodosLeem | QFileDevice::WriteOwner);
}

TEST_F(RotinasTeste, CopiarArquivo) {
    const QString origem = Escrever("origem.txt", "novo");
    const QString destino = Escrever("destino.txt", "antigo e mais longo");

    // A missing source leaves the target alone.
    Rotinas::CopiarArquivo(Caminho("nao_existe"), destino);
    // A missing source is no error: the target keeps its longer old content.
    EXPECT_EQ(Ler(destino), "antigo e mais longo");

    Rotinas::CopiarArquivo(origem, destino);
    // The shorter new content replaces the old entirely, leaving no tail of the longer text.
    EXPECT_EQ(Ler(destino), "novo");
    EXPECT_TRUE(QFile::exists(origem));

    Rotinas::CopiarArquivo(origem, Caminho("movido.txt"), true);
    EXPECT_EQ(Ler(Caminho("movido.txt")), "novo");
    EXPECT_FALSE(QFile::exists(origem));

    try {
        Rotinas::CopiarArquivo(destino, Caminho("falta/x.txt"));
        FAIL() << "a copy into a missing folder must fail";
    } catch (const ErroArquivo& erro) {
        EXPECT_EQ(erro.Numero(), ErroArquivo::CaminhoNaoEncontrado);
    }
}

// Unlike CopiarArquivo, this routine treats a missing source as an error and creates no target.
TEST_F(RotinasTeste, CopiarArquivoSobreFalhaComOrigemAusente) {
    try {
        Rotinas::CopiarArquivoSobre(Caminho("nao_existe"), Caminho("x"));
        FAIL();
    } catch (const ErroArquivo& erro) {
        EXPECT_EQ(erro.Numero(), ErroArquivo::ArquivoNaoEncontrado);
        EXPECT_EQ(erro.Descricao(), QStringLiteral("Arquivo não encontrado"));
    }
    EXPECT_FALSE(QFile::exists(Caminho("x")));
}

TEST_F(RotinasTeste, RenomearArquivo) {
    const QString antigo = Escrever("antigo.txt", "conteudo");
    const QString novo = Escrever("novo.txt", "ocupava o lugar");
    // A missing source leaves the occupied target untouched; renaming a present file then replaces
    // the target.
    Rotinas::RenomearArquivo(Caminho("nao_existe"), novo);
    EXPECT_EQ(Ler(novo), "ocupava o lugar");

    Rotinas::RenomearArquivo(antigo, novo);
    EXPECT_FALSE(QFile::exists(antigo));
    EXPECT_EQ(Ler(novo), "conteudo");

    try {
        Rotinas::RenomearArquivo(novo, Caminho("falta/novo.txt"));
        FAIL();
    } catch (const ErroArquivo& erro) {
        EXPECT_EQ(erro.Numero(), ErroArquivo::CaminhoNaoEncontrado);
    }
}

// The same file as source and target, however written, keeps its data and reports the situation.
TEST_F(RotinasTeste, CopiarERenomearSobreSiMesmoMantemOsDados) {
    ASSERT_TRUE(QDir(pasta.path()).mkdir("dir"));
    const QString arquivo = Escrever("dir/a.txt", "unica copia");
    // QFile::link makes a symbolic link on Unix, while ::link below makes a hard link, giving two
    // more names for the same file.
    ASSERT_TRUE(QFile::link(arquivo, Caminho("atalho.txt")));
    ASSERT_EQ(
        ::link(QFile::encodeName(arquivo).constData(), QFile::encodeName(Caminho("rigido.txt")).constData()),
        0);
    // Five names for the one file: the path itself, two spellings through . and .., the symbolic
    // link and the hard link.
    const QString apelidos[] = {arquivo, Caminho("dir/./a.txt"), Caminho("dir/../dir/a.txt"),
                                Caminho("atalho.txt"), Caminho("rigido.txt")};
    for (const QString& apelido : apelidos) {
        // Copy, move onto the original, copy-over and rename, each with the same file at both
        // ends.
        const std::function<void()> acoes[] = {
            [&] { Rotinas::CopiarArquivo(arquivo, apelido); },
            [&] { Rotinas::CopiarArquivo(apelido, arquivo, true); },
            [&] { Rotinas::CopiarArquivoSobre(arquivo, apelido); },
            [&] { Rotinas::RenomearArquivo(apelido, arquivo); },
        };
        for (const auto& acao : acoes) {
            try {
                acao();
                ADD_FAILURE() << apelido.toStdString() << ": no error";
            } catch (const ErroArquivo& erro) {
                EXPECT_EQ(erro.Numero(), ErroArquivo::ErroAcessoCaminho) << apelido.toStdString();
            }
            EXPECT_EQ(Ler(arquivo), "unica copia") << apelido.toStdString();
        }
    }
}

TEST(Rotinas, SomenteNumeros) {
    // Only ASCII digits are kept: "12.345.678-90" gives "1234567890", and the full-width digit in
    // the last case is dropped, leaving "3".
    const std::pair<QString, QString> casos[] = {
        {"", ""}, {"   ", ""}, {"12.345.678-90", "1234567890"}, {"abc", ""}, {" 7a8 ", "78"}, {"２3", "3"},
    };
    for (const auto& [texto, esperado] : casos)
        EXPECT_EQ(Rotinas::SomenteNumeros(texto), esperado) << texto.toStdString();
}

class BarraFalsa : public Rotinas::BarraProgresso {
public:
    int valor = 0;
    int maximo = 2;
    int Valor() const override { return valor; }
    int Maximo() const override { return maximo; }
    void DefinirValor(int novo) override { valor = novo; }
};

TEST(Rotinas, AvancarProgresso) {
    Plataforma::PlataformaTesteInstalada plataforma;
    // Without a bar set the call changes no value but still processes events, which are counted in
    // the total below.
    Rotinas::AvancarProgresso();  // no window: nothing happens
    BarraFalsa barra;
    Rotinas::DefinirBarraProgresso(&barra);
    for (int i = 0; i < 3; ++i) Rotinas::AvancarProgresso();
    // The bar is unset before it goes out of scope, so no routine is left holding its address.
    Rotinas::DefinirBarraProgresso(nullptr);
    EXPECT_EQ(barra.valor, 2);  // stops at the maximum
    // One event pass per call: the first call without a bar plus the three calls with it.
    EXPECT_EQ(plataforma->eventosProcessados, 4);
}

class ControleFalso : public Rotinas::ControleFocavel {
public:
    bool visivel = true;
    bool habilitado = true;
    int focos = 0;
    bool Visivel() const override { return visivel; }
    bool Habilitado() const override { return habilitado; }
    void ReceberFoco() override { ++focos; }
};

TEST(Rotinas, DefinirFocoSoEmControleVisivelEHabilitado) {
    // All four combinations are tried; focus is given only when the control is both visible and
    // enabled.
    for (const bool visivel : {false, true}) {
        for (const bool habilitado : {false, true}) {
            ControleFalso controle;
            controle.visivel = visivel;
            controle.habilitado = habilitado;
            Rotinas::DefinirFoco(controle);
            EXPECT_EQ(controle.focos, visivel && habilitado ? 1 : 0);
        }
    }
}

}  // namespace
