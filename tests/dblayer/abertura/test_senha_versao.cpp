// Password repair of older databases and the hand-over to the external converter, on real files.

#include "ambiente_camada.h"

#include "dblayer/texto_erp.h"

#include <QElapsedTimer>
#include <QThread>

namespace {

using namespace CamadaTeste;
using Plataforma::Botoes;
using Plataforma::CaixaMensagem;
using Plataforma::Icone;

// Expected opening sentence of the critical boxes raised when an older file cannot be repaired.
// NenhumaSenhaConhecidaEncerra and ConfiguracaoSemRegistroFicaComoEstaEAAberturaFalha compare it
// character for character, so the layer's wording and this text must change together.
const QString kVersao9 = QStringLiteral("A base de dados do Velmo não se encontra na versão 9!");
// The exact box ConversorAusente expects when the converter file under the program's Dlls folder
// does not exist.
const QString kSemConversor = QStringLiteral("Não foi encontrada a DLL de conversão do banco de dados.");

// Builds real database files in the program folder and then reads what the test platform recorded:
// caixas holds the message boxes shown, iniciados the programs started, and encerradoCom the exit
// code asked for.
class SenhaVersaoTeste : public AmbienteCamada {
protected:
    // Abrir passes only the bare file name, so the layer has to resolve it to this same path in
    // the program folder.
    QString Caminho() const { return NoPrograma(QStringLiteral("Velmo.mdb")); }

    // A null version creates a file with TABELA_PRO only and no TABELA_CONFIG, as in the
    // sem_tabela_config case. A non-null version, even an empty one, creates a single config row
    // with MINHA_UN 1 and that version text.
    void CriarComSenha(const QString& senha, const QString& versao) const {
        if (versao.isNull()) {
            CriarBanco(Caminho(), senha, {QStringLiteral("CREATE TABLE TABELA_PRO (CODIGO TEXT(20))")});
            return;
        }
        CriarBanco(
            Caminho(), senha,
            {QStringLiteral("CREATE TABLE TABELA_CONFIG (MINHA_UN INTEGER, VERSAO TEXT(20))"),
             QStringLiteral("INSERT INTO TABELA_CONFIG (MINHA_UN, VERSAO) VALUES (1, '%1')").arg(versao)});
    }

    // Which password the file accepts now: 0 current, 1 and 2 the older ones, -1 none of them.
    int SenhaAceita() const {
        // The array order fixes the result: index 0 is the current password and 1 and 2 are the
        // older ones.
        const QString senhas[] = {Configuracao::SenhaBanco(), Configuracao::SenhaAntiga1(),
                                  Configuracao::SenhaAntiga2()};
        // Each password is tried in turn. An engine error counts as a refused password, and the
        // loop moves on to the next one.
        for (int i = 0; i < 3; ++i) {
            try {
                // The file is closed at once, so this probe does not hold it open for the later
                // steps of the test.
                Motor::Engine()
                    .OpenDatabase(Caminho(), false, false, QStringLiteral(";pwd=") + senhas[i])
                    ->Close();
                return i;
            } catch (const Motor::ErroEngine&) {
            }
        }
        // None of the three passwords opens the file.
        return -1;
    }

    // The file name is passed as a named variable, the same form
    // ArquivoAbertoPorOutroNaoTemASenhaTrocada uses.
    void Abrir(Camada_BaseDados& camada) {
        QString local = QStringLiteral("Velmo.mdb");
        camada.BASE_Definir(local, ArgumentoSenha(), false, true, false, true);
    }

    QString Conversor() const { return programa + QStringLiteral("/Dlls/AtualizaDB6x7.DLL"); }

    // Writes a shell script under the converter's name. The script records its argument count and
    // its first argument. It writes them to a .tmp file and then renames it to .args, so the poll
    // in ConversorRecebeOCaminhoComoUmArgumento only ever sees a complete file.
    void InstalarConversor() const {
        QDir().mkpath(programa + QStringLiteral("/Dlls"));
        EscreverArquivo(
            Conversor(),
            "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"$0.tmp\" && mv \"$0.tmp\" \"$0.args\"\n");
        // Without the owner execute bit, the real start in ConversorRecebeOCaminhoComoUmArgumento
        // could not run the script.
        QFile::setPermissions(Conversor(), QFile::permissions(Conversor()) | QFileDevice::ExeOwner);
    }
};

TEST_F(SenhaVersaoTeste, SenhaAtualNaoPrecisaDeReparo) {
    CriarComSenha(Configuracao::SenhaBanco(), QStringLiteral("11.2"));
    Camada_BaseDados camada;
    Abrir(camada);
    EXPECT_TRUE(camada.BancoDados && camada.BancoDados->IsOpen());
    // VersaoBase keeps the text before the dot. For example, "11.2" gives "11", "9.1" gives "9",
    // "10.02" gives "10" and "8" stays "8".
    EXPECT_EQ(camada.VersaoBase, QStringLiteral("11"));
    EXPECT_TRUE(plataforma->caixas.empty());
    EXPECT_TRUE(plataforma->iniciados.empty());
}

TEST_F(SenhaVersaoTeste, SenhasAntigasTrocadasPelaAtual) {
    struct Caso {
        const char* nome;
        QString senha;
        QString versao;  // null: no TABELA_CONFIG
        QString versaoBase;
    } casos[] = {
        {"primeira_antiga", Configuracao::SenhaAntiga1(), QStringLiteral("9.1"), QStringLiteral("9")},
        {"segunda_antiga", Configuracao::SenhaAntiga2(), QStringLiteral("8"), QStringLiteral("8")},
        {"sem_tabela_config", Configuracao::SenhaAntiga2(), QString(), QString()},
        // Version 10 and later begin with "1" but are not older than 7: no converter for them.
        {"versao_10", Configuracao::SenhaAntiga1(), QStringLiteral("10.02"), QStringLiteral("10")},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Each case starts from a fresh file, because the previous case left one behind that
        // already has the current password.
        QFile::remove(Caminho());
        CriarComSenha(caso.senha, caso.versao);
        Camada_BaseDados camada;
        Abrir(camada);
        ASSERT_TRUE(camada.BancoDados);
        EXPECT_EQ(camada.VersaoBase, caso.versaoBase);
        // The layer's handle is closed first, so SenhaAceita opens the file on its own.
        camada.BancoDados->Close();
        // A result of 0 shows that the older password was replaced by the current one.
        EXPECT_EQ(SenhaAceita(), 0);
        EXPECT_TRUE(plataforma->caixas.empty());
        EXPECT_TRUE(plataforma->iniciados.empty());
    }
}

// With no known password, the layer shows one critical box with a single OK button and then ends
// the program. Ending the program surfaces here as ProgramaEncerrado.
TEST_F(SenhaVersaoTeste, NenhumaSenhaConhecidaEncerra) {
    CriarComSenha(QStringLiteral("desconhecida"), QStringLiteral("9"));
    Camada_BaseDados camada;
    EXPECT_THROW(Abrir(camada), Plataforma::ProgramaEncerrado);
    ASSERT_EQ(plataforma->caixas.size(), 1u);
    // The ERP's sentence first, then what went wrong: the password.
    EXPECT_EQ(plataforma->caixas[0], (CaixaMensagem{kVersao9 + CRLF + CRLF + Camada::kSenhaNaoConfere,
                                                    {}, Botoes::OK, Icone::Critico, 1}));
}

// TABELA_CONFIG exists but holds no row. The failure is reported at step 310, and the file keeps
// the first older password.
TEST_F(SenhaVersaoTeste, ConfiguracaoSemRegistroFicaComoEstaEAAberturaFalha) {
    CriarBanco(Caminho(), Configuracao::SenhaAntiga1(),
               {QStringLiteral("CREATE TABLE TABELA_CONFIG (MINHA_UN INTEGER, VERSAO TEXT(20))")});
    Camada_BaseDados camada;
    EXPECT_THROW(Abrir(camada), Plataforma::ProgramaEncerrado);
    ASSERT_EQ(plataforma->caixas.size(), 1u);
    EXPECT_EQ(plataforma->caixas[0].texto,
              kVersao9 + QStringLiteral(" Erro na linha: 310") + CRLF + CRLF + Camada::kSenhaNaoConfere);
    EXPECT_EQ(SenhaAceita(), 1);
}

// "V9" does not start with a digit. The layer reports error 13 at step 110 and leaves the password
// untouched.
TEST_F(SenhaVersaoTeste, VersaoSemDigitoEErroDoPasso110) {
    CriarComSenha(Configuracao::SenhaAntiga1(), QStringLiteral("V9"));
    Camada_BaseDados camada;
    EXPECT_THROW(Abrir(camada), Plataforma::ProgramaEncerrado);
    ASSERT_EQ(plataforma->caixas.size(), 1u);
    EXPECT_TRUE(plataforma->caixas[0].texto.contains(QStringLiteral(
        "Ocorreu o erro 13. Entre em contato com seu fornecedor, informe o número do erro para solucionar "
        "este problema. Erro na linha: 110")))
        << plataforma->caixas[0].texto.toStdString();
    EXPECT_EQ(SenhaAceita(), 1);  // the file is released as it was
}

TEST_F(SenhaVersaoTeste, ArquivoAbertoPorOutroNaoTemASenhaTrocada) {
    CriarComSenha(Configuracao::SenhaAntiga1(), QStringLiteral("9"));
    // This second handle keeps the file busy for the whole repair attempt. It is closed only after
    // the throw.
    auto outro = Motor::Engine().OpenDatabase(Caminho(), false, false,
                                              QStringLiteral(";pwd=") + Configuracao::SenhaAntiga1());
    Camada_BaseDados camada;
    QString local = QStringLiteral("Velmo.mdb");
    EXPECT_THROW(camada.BASE_Definir(local, ArgumentoSenha(), false, true, false, true),
                 Plataforma::ProgramaEncerrado);
    outro->Close();
    ASSERT_EQ(plataforma->caixas.size(), 1u);
    EXPECT_EQ(plataforma->caixas[0],
              (CaixaMensagem{QStringLiteral("Não foi possível atualizar a versão da base Velmo.mdb") + CRLF +
                                 QStringLiteral("Certifique-se que ninguém esteja utilizando este arquivo!"),
                             {},
                             Botoes::OK,
                             Icone::Critico,
                             1}));
    // Because the file was busy, it still opens only with the first older password.
    EXPECT_EQ(SenhaAceita(), 1);
}

// Version 6.5 is below 7. The layer starts the converter and ends with exit code 0 without showing
// a box.
TEST_F(SenhaVersaoTeste, VersaoAbaixoDe7VaiParaOConversor) {
    InstalarConversor();
    CriarComSenha(Configuracao::SenhaAntiga2(), QStringLiteral("6.5"));
    // The program-wide object itself asks for the repair: it is released while its own routine runs.
    EXPECT_THROW(Abrir(BaseDados()), Plataforma::ProgramaEncerrado);
    // A false result shows that the program-wide object was released.
    EXPECT_FALSE(BaseDadosCriada());
    EXPECT_EQ(plataforma->encerradoCom, 0);
    EXPECT_TRUE(plataforma->caixas.empty());
    ASSERT_EQ(plataforma->iniciados.size(), 1u);
    EXPECT_EQ(plataforma->iniciados[0].programa, Conversor());
    // CaminhoBancoPadrao is empty in this program: the converter gets the database being repaired.
    EXPECT_EQ(plataforma->iniciados[0].argumentos, QStringList{Caminho()});
    EXPECT_EQ(SenhaAceita(), 2);  // the converter's business, not the repair's
}

// A host with a default database path hands that one to the converter.
TEST_F(SenhaVersaoTeste, VersaoAbaixoDe7ComCaminhoPadrao) {
    InstalarConversor();
    CriarComSenha(Configuracao::SenhaAntiga1(), QStringLiteral("6"));
    ValoresPrograma::CaminhoBancoPadrao = QStringLiteral("padrao.mdb");
    Camada_BaseDados camada;
    EXPECT_THROW(Abrir(camada), Plataforma::ProgramaEncerrado);
    ASSERT_EQ(plataforma->iniciados.size(), 1u);
    EXPECT_EQ(plataforma->iniciados[0].argumentos, QStringList{programa + QStringLiteral("/padrao.mdb")});
}

TEST_F(SenhaVersaoTeste, ConversorAusente) {
    // Version 5 also goes to the converter, but no converter is installed in this test.
    CriarComSenha(Configuracao::SenhaAntiga1(), QStringLiteral("5"));
    Camada_BaseDados camada;
    EXPECT_THROW(Abrir(camada), Plataforma::ProgramaEncerrado);
    ASSERT_EQ(plataforma->caixas.size(), 1u);
    EXPECT_EQ(plataforma->caixas[0], (CaixaMensagem{kSemConversor, {}, Botoes::OK, Icone::Critico, 1}));
    EXPECT_TRUE(plataforma->iniciados.empty());
}

// Atualizar_6x7 rewrites its argument. A bare name gets the program folder in front of it. An
// absolute path is kept, spaces included. A blank name becomes CaminhoBancoPadrao under the
// program folder.
TEST_F(SenhaVersaoTeste, Atualizar6x7CaminhosEFalhaAoIniciar) {
    InstalarConversor();
    struct Caso {
        QString base;
        QString esperado;
    } casos[] = {
        {QStringLiteral("Velmo.mdb"), programa + QStringLiteral("/Velmo.mdb")},
        {QStringLiteral("/dados/com espaço/Velmo.mdb"), QStringLiteral("/dados/com espaço/Velmo.mdb")},
        {QStringLiteral("   "), programa + QStringLiteral("/base padrão.mdb")},
    };
    ValoresPrograma::CaminhoBancoPadrao = QStringLiteral("base padrão.mdb");
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.base.toStdString());
        // Each case must record exactly one start, so the list from the previous case is emptied.
        plataforma->iniciados.clear();
        BaseDados();
        Camada_BaseDados camada;
        QString base = caso.base;
        EXPECT_THROW(camada.Atualizar_6x7(base), Plataforma::ProgramaEncerrado);
        EXPECT_EQ(base, caso.esperado);
        EXPECT_FALSE(BaseDadosCriada());
        ASSERT_EQ(plataforma->iniciados.size(), 1u);
        EXPECT_EQ(plataforma->iniciados[0].argumentos, QStringList{caso.esperado});
    }
    EXPECT_TRUE(plataforma->caixas.empty());

    // A converter that cannot be started: reported, and the caller goes on.
    plataforma->iniciarFunciona = false;
    plataforma->encerradoCom.reset();
    Camada_BaseDados camada;
    QString base = QStringLiteral("Velmo.mdb");
    EXPECT_NO_THROW(camada.Atualizar_6x7(base));
    EXPECT_FALSE(plataforma->encerradoCom.has_value());
    ASSERT_EQ(plataforma->caixas.size(), 1u);
    EXPECT_EQ(plataforma->caixas[0],
              (CaixaMensagem{
                  QStringLiteral(
                      "Error n°:75 (Erro de acesso ao caminho/arquivo) em Camada_BaseDados.Atualizar_6x7"),
                  {},
                  Botoes::OK,
                  Icone::Critico,
                  1}));
}

// A test platform that really starts the programs it is asked to start.
class PlataformaQueInicia : public Plataforma::PlataformaTeste {
public:
    // Records the call like the plain test platform does, then really starts the program and
    // returns whether that start succeeded.
    bool IniciarPrograma(const QString& programa, const QStringList& argumentos) override {
        PlataformaTeste::IniciarPrograma(programa, argumentos);
        return PlataformaConsole::IniciarPrograma(programa, argumentos);
    }
};

TEST_F(SenhaVersaoTeste, ConversorRecebeOCaminhoComoUmArgumento) {
    InstalarConversor();
    // Definir returns the platform that was in place before. The throw is caught with try rather
    // than EXPECT_THROW, so the old platform is restored before any assertion runs.
    auto anterior = Plataforma::Definir(std::make_unique<PlataformaQueInicia>());
    Camada_BaseDados camada;
    QString base = QStringLiteral("/dados/com espaço/Velmo.mdb");
    bool encerrou = false;
    try {
        camada.Atualizar_6x7(base);
    } catch (const Plataforma::ProgramaEncerrado&) {
        encerrou = true;
    }
    Plataforma::Definir(std::move(anterior));
    EXPECT_TRUE(encerrou);

    // The converter runs on its own; wait for what it wrote.
    const QString registro = Conversor() + QStringLiteral(".args");
    QElapsedTimer espera;
    espera.start();
    while (!QFile::exists(registro) && espera.elapsed() < 30000) QThread::msleep(20);
    QFile arquivo(registro);
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly)) << "the converter did not run";
    // The first line, "1", is the argument count. It shows that the path containing a space
    // arrived as a single argument.
    EXPECT_EQ(QString::fromUtf8(arquivo.readAll()), QStringLiteral("1\n/dados/com espaço/Velmo.mdb\n"));
}

}  // namespace
