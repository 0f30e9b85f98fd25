// The layer object's construction, destruction, pending field list, program-wide instance and the
// fill methods of its record class.

#include "ambiente_camada.h"

namespace {

using namespace CamadaTeste;

// Adds nothing to the shared set-up. TearDown's LiberarBaseDados still releases the program-wide
// instance after each test.
class CicloVidaTeste : public AmbienteCamada {};

TEST_F(CicloVidaTeste, ConstrucaoDefineAsOpcoesDoMotorEOsPadroes) {
    auto& motor = Motor::Engine();
    // Both options are set to 1 first, so the checks below prove that the constructor itself sets
    // 120000 and 60000.
    motor.SetOption(Motor::dbMaxLocksPerFile, 1);
    motor.SetOption(Motor::dbMaxBufferSize, 1);
    Camada_BaseDados camada;
    EXPECT_EQ(motor.Option(Motor::dbMaxLocksPerFile), 120000);
    EXPECT_EQ(motor.Option(Motor::dbMaxBufferSize), 60000);

    EXPECT_FALSE(camada.BancoDados);
    EXPECT_EQ(camada.TipoBancoDados, 0);
    EXPECT_EQ(camada.MinhaUN, 0);
    EXPECT_TRUE(camada.MinhaMaquina.isEmpty());
    EXPECT_FALSE(camada.EmTransacao);
    EXPECT_EQ(camada.RegistrosAfetados, 0);
    EXPECT_EQ(camada.ErroNumero, 0);
    EXPECT_TRUE(camada.EstruturaTabela.empty());
    EXPECT_TRUE(camada.EstruturaCampo.empty());
    EXPECT_TRUE(camada.EstruturaIndice.empty());
    EXPECT_TRUE(camada.EditarCampoValor.empty());
}

// A pending structure entry with no database open must be destroyed without a box, an exception or
// an end of program.
TEST_F(CicloVidaTeste, DestruirSemNadaAbertoNaoMostraNemFalha) {
    EXPECT_NO_THROW({
        Camada_BaseDados camada;
        camada.EstruturaTabela.push_back(std::make_shared<Camada_BaseDados_Estrutura>());
    });
    EXPECT_TRUE(plataforma->caixas.empty());
    EXPECT_FALSE(plataforma->encerradoCom.has_value());
}

TEST_F(CicloVidaTeste, DestruirFechaOBancoESoltaOArquivoDeBloqueio) {
    const QString caminho = NoPrograma(QStringLiteral("Velmo.mdb"));
    CriarBancoAccess(caminho);
    // The lock-file name the engine derives from the database path. It is in use while the
    // database is open and must be gone once the object is destroyed.
    const QString bloqueio = Motor::NomeArquivoBloqueio(caminho);
    Motor::DatabasePtr aberto;
    {
        Camada_BaseDados camada;
        QString local = QStringLiteral("Velmo.mdb");
        camada.BASE_Definir(local, ArgumentoSenha());
        aberto = camada.BancoDados;
        ASSERT_TRUE(aberto && aberto->IsOpen());
        EXPECT_TRUE(Motor::Engine().ArquivoBloqueioEmUso(bloqueio));
    }
    // The handle was kept beyond the object's scope to show that the destructor closed it.
    EXPECT_FALSE(aberto->IsOpen());
    EXPECT_FALSE(QFile::exists(bloqueio));
    // A database closed behind the object's back does not trouble the destruction either.
    {
        Camada_BaseDados camada;
        QString local = QStringLiteral("Velmo.mdb");
        camada.BASE_Definir(local, ArgumentoSenha());
        // Closed before the destructor runs, which must then cope with a database that is already
        // closed.
        camada.BancoDados->Close();
    }
    EXPECT_TRUE(plataforma->caixas.empty());
}

TEST_F(CicloVidaTeste, EditarLimparTrocaPorListaVazia) {
    Camada_BaseDados camada;
    auto par = std::make_shared<Camada_BaseDados_Estrutura>();
    par->AddCampoValor(QStringLiteral("CODIGO"), QStringLiteral("1"));
    camada.EditarCampoValor.push_back(par);
    camada.EDITAR_Limpar();
    EXPECT_TRUE(camada.EditarCampoValor.empty());
}

TEST_F(CicloVidaTeste, InstanciaDoProgramaCriadaNoPrimeiroUsoELiberadaExplicitamente) {
    LiberarBaseDados();  // nothing to release: does nothing
    EXPECT_FALSE(BaseDadosCriada());
    Camada_BaseDados& primeira = BaseDados();
    EXPECT_TRUE(BaseDadosCriada());
    // A second call returns the same object, not a new one.
    EXPECT_EQ(&BaseDados(), &primeira);

    const QString caminho = NoPrograma(QStringLiteral("Velmo.mdb"));
    CriarBancoAccess(caminho);
    QString local = QStringLiteral("Velmo.mdb");
    primeira.BASE_Definir(local, ArgumentoSenha());
    Motor::DatabasePtr aberto = primeira.BancoDados;
    // Releasing the instance also closes the database it had open.
    LiberarBaseDados();
    EXPECT_FALSE(BaseDadosCriada());
    EXPECT_FALSE(aberto->IsOpen());
}

// AddTabela and AddCampo set the fields they name and reset Criado to false. AddCampoValor touches
// only comCampo and comValor.
TEST(EstruturaTeste, MetodosDePreenchimento) {
    Camada_BaseDados_Estrutura r;
    r.Criado = true;
    r.Campo = QStringLiteral("fica");
    // The last argument is IgnorarErro. Campo is not among the fields AddTabela sets.
    r.AddTabela(2, QStringLiteral("T"), QStringLiteral("A LONG,B TEXT(5)"), QStringLiteral("T2"), true);
    EXPECT_EQ(r.TipoOperacao, 2);
    EXPECT_EQ(r.Tabela, QStringLiteral("T"));
    EXPECT_EQ(r.CamposSeparadosPorVirgula, QStringLiteral("A LONG,B TEXT(5)"));
    EXPECT_EQ(r.TabelaDestino, QStringLiteral("T2"));
    EXPECT_FALSE(r.Criado);
    EXPECT_TRUE(r.IgnorarErro);
    EXPECT_EQ(r.Campo, QStringLiteral("fica"));  // fields not named stay as they were

    Camada_BaseDados_Estrutura c;
    c.Criado = true;
    // The sixth argument sets CampoTexto and the seventh sets IgnorarErro.
    c.AddCampo(3, QStringLiteral("T"), QStringLiteral("NOME"), QStringLiteral("(60)"), QStringLiteral("abc"),
               true, false);
    EXPECT_EQ(c.TipoOperacao, 3);
    EXPECT_EQ(c.Campo, QStringLiteral("NOME"));
    EXPECT_EQ(c.CampoDestino, QStringLiteral("(60)"));
    EXPECT_EQ(c.ValorPadrao, QStringLiteral("abc"));
    EXPECT_TRUE(c.CampoTexto);
    EXPECT_FALSE(c.Criado);
    EXPECT_FALSE(c.IgnorarErro);

    Camada_BaseDados_Estrutura i;
    // The arguments after the field list are unique, primary, target index and ignore-error, in
    // that order.
    i.AddIndice(0, QStringLiteral("T"), QStringLiteral("IX_A"), QStringLiteral("A,B"), true, false,
                QStringLiteral("IX_B"), true);
    EXPECT_EQ(i.Indice, QStringLiteral("IX_A"));
    EXPECT_EQ(i.CamposSeparadosPorVirgula, QStringLiteral("A,B"));
    EXPECT_TRUE(i.Unico);
    EXPECT_FALSE(i.Primario);
    EXPECT_EQ(i.IndiceDestino, QStringLiteral("IX_B"));
    EXPECT_TRUE(i.IgnorarErro);

    Camada_BaseDados_Estrutura v;
    v.Criado = true;
    v.AddCampoValor(QStringLiteral("CODIGO"), QStringLiteral("'A'"));
    EXPECT_EQ(v.comCampo, QStringLiteral("CODIGO"));
    EXPECT_EQ(v.comValor, QStringLiteral("'A'"));
    EXPECT_TRUE(v.Criado);  // not touched
    EXPECT_EQ(v.TipoOperacao, 0);
}

}  // namespace
