// A SQL Server-kind front-end (TABELA_CONFIG linked over ODBC to the test server) opened through its
// private working copy under the profile folder: made, reused, replaced and refreshed.

#include "ambiente_camada.h"

#include <QRegularExpression>

#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

namespace {

using namespace CamadaTeste;

// Runs one statement on the server through a pass-through query of a scratch front-end.
void ExecutarNoServidor(const QString& conexao, const QString& sql) {
    QTemporaryDir rascunho;
    auto banco = Motor::Engine().CreateDatabase(rascunho.filePath(QStringLiteral("rascunho.mdb")));
    auto consulta = banco->CreateQueryDef(QStringLiteral("EXECUTAR_NO_SERVIDOR"), sql);
    consulta->setConnect(QStringLiteral("ODBC;") + conexao);
    consulta->setReturnsRecords(false);
    consulta->setSQL(sql);
    consulta->Execute(Motor::dbFailOnError);
    banco->Close();
}

// A database of its own on the test server for this executable's run, so other tests sharing the
// server never see these tables.
struct BaseServidor {
    QString conexao;  // the test server's connect string, pointed at this database
    QString nome;
    QString senha;
};

class CopiaTrabalhoTeste : public AmbienteCamada {
protected:
    static void SetUpTestSuite() {
        const QString conexao = qEnvironmentVariable("VELMO_TEST_PG");
        if (conexao.isEmpty()) return;
        base_ = std::make_unique<BaseServidor>();
        base_->nome = QStringLiteral("velmo_camada_%1").arg(getpid());
        try {
            ExecutarNoServidor(conexao, QStringLiteral("DROP DATABASE IF EXISTS ") + base_->nome);
        } catch (const Motor::ErroEngine& erro) {
            // An engine without query and table definitions cannot make a front-end at all.
            if (erro.Number() != Motor::Erro::OperacaoInvalida) throw;
            semDefinicoes_ = true;
            base_.reset();
            return;
        }
        ExecutarNoServidor(conexao, QStringLiteral("CREATE DATABASE ") + base_->nome);
        base_->conexao = QString(conexao).replace(QRegularExpression(QStringLiteral("DATABASE=[^;]*")),
                                                  QStringLiteral("DATABASE=") + base_->nome);
        base_->senha = QRegularExpression(QStringLiteral("PWD=([^;]*)")).match(conexao).captured(1);
        ExecutarNoServidor(base_->conexao, QStringLiteral("CREATE TABLE tabela_config (codigo integer)"));
    }

    static void TearDownTestSuite() {
        if (!base_) return;
        try {
            ExecutarNoServidor(
                qEnvironmentVariable("VELMO_TEST_PG"),
                QStringLiteral("DROP DATABASE IF EXISTS ") + base_->nome + QStringLiteral(" WITH (FORCE)"));
        } catch (const Motor::ErroEngine&) {
            // The test server is a temporary one; a leftover database goes with it.
        }
        base_.reset();
    }

    void SetUp() override {
        AmbienteCamada::SetUp();
        if (qEnvironmentVariable("VELMO_TEST_PG").isEmpty())
            GTEST_SKIP() << "VELMO_TEST_PG is not set: no ODBC test server for the working copy";
        if (semDefinicoes_)
            GTEST_SKIP() << "the engine cannot create links yet (its table and query definitions raise 3219)";
        servidor = base_.get();
        ASSERT_TRUE(servidor);
        compartilhado = NoPrograma(QStringLiteral("Velmo.mdb"));
        copia = perfil + QStringLiteral("/Temp/Converte/Velmo.mdb");
        bloqueio = Motor::NomeArquivoBloqueio(copia);
        CriarFrontEnd(compartilhado, QStringLiteral("ODBC;") + servidor->conexao);
    }

    // A front-end whose TABELA_CONFIG is a link to the server's table of that name. The server's table
    // has neither MINHA_UN nor VERSAO, so the open reads nothing through the pass-through query, whose
    // Transact-SQL batch the PostgreSQL test server would refuse.
    static void CriarFrontEnd(const QString& caminho, const QString& conexao) {
        auto banco = Motor::Engine().CreateDatabase(caminho, Configuracao::SenhaBanco());
        auto vinculo = banco->CreateTableDef(QStringLiteral("TABELA_CONFIG"));
        vinculo->setConnect(conexao);
        vinculo->setSourceTableName(QStringLiteral("tabela_config"));
        vinculo->setAttributes(Motor::dbAttachSavePWD);
        banco->TableDefs().Append(vinculo);
        banco->Close();
    }

    // A working copy made earlier, with a local table MARCA that tells it from a fresh copy.
    void CriarCopiaAntiga() const {
        QDir().mkpath(perfil + QStringLiteral("/Temp/Converte"));
        ASSERT_TRUE(QFile::copy(compartilhado, copia));
        auto banco = Motor::Engine().OpenDatabase(copia, false, false, ArgumentoSenha());
        banco->Execute(QStringLiteral("CREATE TABLE MARCA (X INTEGER)"), Motor::dbFailOnError);
        banco->Close();
    }

    // The same server with the items of the connect string in another order: a different link text.
    QString OutraOrdem() const {
        return QStringLiteral("ODBC;") + servidor->conexao.section(QLatin1Char(';'), 1) +
               QStringLiteral(";") + servidor->conexao.section(QLatin1Char(';'), 0, 0);
    }

    static bool TemMarca(Camada_BaseDados& camada) { return camada.Existe_Tabela(QStringLiteral("MARCA")); }

    void Abrir(Camada_BaseDados& camada, bool naoExcluirTemporario = false) {
        QString local = QStringLiteral("Velmo.mdb");
        camada.BASE_Definir(local, ArgumentoSenha(), false, true, false, false, naoExcluirTemporario);
        EXPECT_EQ(local, QStringLiteral("Velmo.mdb"));
    }

    // Opens the copy in a child process and kills it, as a crash would: its lock file stays behind
    // with nobody holding it.
    void BloqueioDeProcessoMorto() const {
        int canal[2];
        ASSERT_EQ(pipe(canal), 0);
        const pid_t filho = fork();
        ASSERT_GE(filho, 0);
        if (filho == 0) {
            close(canal[0]);
            char pronto = 'n';
            Motor::DatabasePtr aberto;
            try {
                aberto = Motor::Engine().OpenDatabase(copia, false, false, ArgumentoSenha());
                pronto = 'x';
            } catch (...) {
            }
            [[maybe_unused]] auto escrito = write(canal[1], &pronto, 1);
            for (;;) pause();
        }
        // The child goes whatever happens here.
        struct Matar {
            pid_t pid;
            ~Matar() {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
            }
        } matar{filho};
        close(canal[1]);
        char lido = 0;
        const auto lidos = read(canal[0], &lido, 1);
        close(canal[0]);
        ASSERT_EQ(lidos, 1);
        ASSERT_EQ(lido, 'x') << "the child could not open the copy";
    }

    static inline std::unique_ptr<BaseServidor> base_;
    static inline bool semDefinicoes_ = false;
    BaseServidor* servidor = nullptr;
    QString compartilhado;
    QString copia;
    QString bloqueio;
};

TEST_F(CopiaTrabalhoTeste, FrontEndCopiadoParaOPerfilEReabertoNaCopia) {
    Camada_BaseDados camada;
    Abrir(camada);
    ASSERT_TRUE(camada.BancoDados);
    EXPECT_EQ(camada.TipoBancoDados, 1);
    EXPECT_EQ(camada.BancoDados_Local, copia);
    EXPECT_EQ(QFileInfo(camada.BancoDados->Name()).canonicalFilePath(), QFileInfo(copia).canonicalFilePath());
    EXPECT_TRUE(Motor::Engine().ArquivoBloqueioEmUso(bloqueio));
    EXPECT_FALSE(Motor::Engine().ArquivoBloqueioEmUso(Motor::NomeArquivoBloqueio(compartilhado)));
    EXPECT_EQ(camada.vBancoOriginal_Conexao, QStringLiteral("ODBC;") + servidor->conexao);
    EXPECT_EQ(camada.SQL_Servidor, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(camada.SQL_User, QStringLiteral("velmo"));
    EXPECT_EQ(camada.SQL_Base, servidor->nome);
    EXPECT_EQ(camada.SQL_Password, servidor->senha);
    EXPECT_EQ(camada.MinhaUN, 1);  // the server's table has neither MINHA_UN nor VERSAO
    EXPECT_EQ(camada.MinhaMaquina, QStringLiteral("99"));
    EXPECT_TRUE(plataforma->caixas.empty());

    // Refreshing re-opens the copy itself: nothing is stale, nothing copied.
    const Motor::DatabasePtr antes = camada.BancoDados;
    camada.BASE_Refresh();
    EXPECT_FALSE(antes->IsOpen());
    EXPECT_EQ(camada.BancoDados_Local, copia);
    EXPECT_EQ(camada.TipoBancoDados, 1);
    EXPECT_TRUE(plataforma->caixas.empty());

    // An Access database opened afterwards leaves the server settings as they were.
    CriarBancoAccess(NoPrograma(QStringLiteral("Access.mdb")));
    QString access = QStringLiteral("Access.mdb");
    camada.BASE_Definir(access, ArgumentoSenha());
    EXPECT_EQ(camada.TipoBancoDados, 0);
    EXPECT_EQ(camada.SQL_Base, servidor->nome);
}

TEST_F(CopiaTrabalhoTeste, CopiaReaproveitadaOuSubstituida) {
    enum class Bloqueio { Nenhum, Vivo, ProcessoMorto };
    struct Caso {
        const char* nome;
        Bloqueio bloqueio;
        bool naoExcluir;
        bool reaproveitada;
    } casos[] = {
        {"sem_bloqueio_substituida", Bloqueio::Nenhum, false, false},
        {"bloqueio_vivo_reaproveitada", Bloqueio::Vivo, false, true},
        {"bloqueio_de_processo_morto_substituida", Bloqueio::ProcessoMorto, false, false},
        {"nao_excluir_temporario_reaproveitada", Bloqueio::Nenhum, true, true},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        QFile::remove(copia);
        QFile::remove(bloqueio);
        CriarCopiaAntiga();
        Motor::DatabasePtr outro;
        if (caso.bloqueio == Bloqueio::Vivo)
            outro = Motor::Engine().OpenDatabase(copia, false, false, ArgumentoSenha());
        if (caso.bloqueio == Bloqueio::ProcessoMorto) {
            BloqueioDeProcessoMorto();
            ASSERT_TRUE(QFile::exists(bloqueio));
            ASSERT_FALSE(Motor::Engine().ArquivoBloqueioEmUso(bloqueio));
        }

        {
            Camada_BaseDados camada;
            Abrir(camada, caso.naoExcluir);
            ASSERT_TRUE(camada.BancoDados);
            EXPECT_EQ(camada.BancoDados_Local, copia);
            EXPECT_EQ(TemMarca(camada), caso.reaproveitada);
            EXPECT_EQ(camada.TipoBancoDados, 1);
        }
        if (outro) outro->Close();
        EXPECT_TRUE(plataforma->caixas.empty()) << plataforma->Textos().join("|").toStdString();
    }
}

TEST_F(CopiaTrabalhoTeste, BloqueioSemCopiaNaoCopiaEAAberturaFalha) {
    // Another instance holds the lock file of a copy that is gone: nothing is copied, and the open
    // of the copy reports the missing file.
    CriarCopiaAntiga();
    auto outro = Motor::Engine().OpenDatabase(copia, false, false, ArgumentoSenha());
    ASSERT_TRUE(QFile::remove(copia));
    Camada_BaseDados camada;
    EXPECT_THROW(Abrir(camada), Plataforma::ProgramaEncerrado);
    outro->Close();
    ASSERT_EQ(plataforma->caixas.size(), 1u);
    EXPECT_TRUE(plataforma->caixas[0].texto.contains(
        QStringLiteral(
            "O programa não encontrou a base de dados. Para instalá-la use o CD original do Velmo. Erro na "
            "linha: 310") +
        CRLF + QStringLiteral("(Base de dados = ") + copia + QStringLiteral(")")))
        << plataforma->caixas[0].texto.toStdString();
    EXPECT_FALSE(QFile::exists(copia));
}

TEST_F(CopiaTrabalhoTeste, CopiaComVinculoDiferenteSubstituidaNoPasso810) {
    Camada_BaseDados camada;
    Abrir(camada);
    camada.BancoDados->Close();
    camada.BancoDados.reset();

    // The copy's link now reads differently from the shared file's (the same server, items in
    // another order) and carries a mark of its own.
    const QString outraOrdem = OutraOrdem();
    {
        auto banco = Motor::Engine().OpenDatabase(copia, false, false, ArgumentoSenha());
        auto vinculo = banco->TableDefs().Item(QStringLiteral("TABELA_CONFIG"));
        vinculo->setConnect(outraOrdem);
        vinculo->RefreshLink();
        banco->Execute(QStringLiteral("CREATE TABLE MARCA (X INTEGER)"), Motor::dbFailOnError);
        banco->Close();
    }

    // Opening the copy while keeping the shared file's data: the copy is stale and copied afresh.
    QString local = copia;
    camada.BASE_Definir(local, ArgumentoSenha(), false, true, true);
    ASSERT_TRUE(camada.BancoDados);
    EXPECT_EQ(camada.BancoDados_Local, copia);
    EXPECT_FALSE(TemMarca(camada));
    EXPECT_EQ(camada.BancoDados->TableDefs().Item(QStringLiteral("TABELA_CONFIG"))->Connect(),
              QStringLiteral("ODBC;") + servidor->conexao);
    EXPECT_TRUE(plataforma->caixas.empty());
}

TEST_F(CopiaTrabalhoTeste, CopiaDesatualizadaEmUsoNaoESobrescrita) {
    Camada_BaseDados camada;
    Abrir(camada);
    camada.BancoDados->Close();
    camada.BancoDados.reset();
    {
        auto banco = Motor::Engine().OpenDatabase(copia, false, false, ArgumentoSenha());
        banco->Execute(QStringLiteral("CREATE TABLE MARCA (X INTEGER)"), Motor::dbFailOnError);
        auto vinculo = banco->TableDefs().Item(QStringLiteral("TABELA_CONFIG"));
        vinculo->setConnect(OutraOrdem());
        vinculo->RefreshLink();
        banco->Close();
    }
    auto outro = Motor::Engine().OpenDatabase(copia, false, false, ArgumentoSenha());
    QString local = copia;
    EXPECT_THROW(camada.BASE_Definir(local, ArgumentoSenha(), false, true, true),
                 Plataforma::ProgramaEncerrado);
    ASSERT_EQ(plataforma->caixas.size(), 1u);
    EXPECT_TRUE(plataforma->caixas[0].texto.contains(
        QStringLiteral("Ocorreu o erro 70. Entre em contato com seu fornecedor, informe o número do erro "
                       "para solucionar este "
                       "problema. Erro na linha: 810")))
        << plataforma->caixas[0].texto.toStdString();
    EXPECT_TRUE(outro->TableDefs().Item(QStringLiteral("MARCA")) != nullptr);
    outro->Close();
}

TEST_F(CopiaTrabalhoTeste, ItensDaConexaoComoEstaoEscritos) {
    // "pwd=" in lower case is not the item the layer reads (the driver takes it all the same), and
    // the last item has no ";" after it.
    QStringList itens = servidor->conexao.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    QString base;
    QStringList outros;
    for (const auto& item : itens) {
        if (item.startsWith(QStringLiteral("DATABASE=")))
            base = item;
        else if (item.startsWith(QStringLiteral("PWD=")))
            outros << QStringLiteral("pwd=") + item.mid(4);
        else
            outros << item;
    }
    QFile::remove(compartilhado);
    CriarFrontEnd(compartilhado,
                  QStringLiteral("ODBC;") + outros.join(QLatin1Char(';')) + QStringLiteral(";") + base);
    Camada_BaseDados camada;
    Abrir(camada);
    EXPECT_EQ(camada.TipoBancoDados, 1);
    EXPECT_EQ(camada.SQL_Password, QString());
    EXPECT_EQ(camada.SQL_Base, servidor->nome);
    EXPECT_EQ(camada.SQL_Servidor, QStringLiteral("127.0.0.1"));
}

TEST_F(CopiaTrabalhoTeste, ErroOdbcCapturadoPeloPrimeiroRegistroDaLista) {
    Camada_BaseDados camada;
    Abrir(camada);
    try {
        camada.BancoDados->OpenRecordset(QStringLiteral("SELECT nao_existe FROM TABELA_CONFIG"),
                                         Motor::dbOpenSnapshot);
        FAIL() << "the server must refuse the column";
    } catch (const Motor::ErroEngine& erro) {
        EXPECT_EQ(erro.Number(), 3146);
        camada.Erro_Carregar();
    }
    const auto registros = Motor::Engine().Errors();
    ASSERT_GE(registros.size(), 2u);
    EXPECT_EQ(camada.ErroNumero, registros.front().Number);
    EXPECT_EQ(camada.ErroDescricao, registros.front().Description);
    QString lista;
    for (const auto& registro : registros)
        lista += QStringLiteral("(") + QString::number(registro.Number) + QStringLiteral("-") +
                 registro.Description + QStringLiteral(")");
    EXPECT_EQ(camada.Func_Get_Error_DAO(), CRLF + lista);
}

}  // namespace
