// Opening an Access-kind database in place, the failure reports of the opening routine, the
// configuration table and the schema lookups, on real files through the real engine.

#include "ambiente_camada.h"

#include "dblayer/texto_erp.h"

#include <QFileInfo>

namespace {

using namespace CamadaTeste;
using Plataforma::Botoes;
using Plataforma::CaixaMensagem;
using Plataforma::Icone;

class AberturaTeste : public AmbienteCamada {
protected:
    // The report BASE_Definir composes for an error of `numero` with `texto` at `linha`.
    static QString Relatorio(long numero, const QString& descricao, const QString& texto, int linha,
                             const QString& local, const QString& acrescimo = {}) {
        return QStringLiteral("Ocorreu o erro ") + QString::number(numero) +
               QStringLiteral(" na base de dados (Access). ") + descricao + CRLF + CRLF + texto +
               QStringLiteral(" Erro na linha: ") + QString::number(linha) + CRLF +
               QStringLiteral("(Base de dados = ") + local + QStringLiteral(")") + acrescimo + CRLF + CRLF +
               QStringLiteral("(Camada_BaseDados.BASE_Definir)");
    }
};

// Builds the database in the program folder and passes only its bare name. With the current folder
// set to the program folder, the name resolves there and the file is opened in place, with no copy
// made under the profile.
TEST_F(AberturaTeste, AccessAbertoNoLugarSemCopia) {
    CriarBancoAccess(NoPrograma(QStringLiteral("Velmo.mdb")));
    Camada_BaseDados camada;
    camada.SQL_Servidor = QStringLiteral("servidor-antigo");  // settings of an earlier front-end stay
    // Set beforehand so the test can see the open replace it with the blank link string of a local
    // table.
    camada.vBancoOriginal_Conexao = QStringLiteral("ODBC;antiga");
    QString local = QStringLiteral("Velmo.mdb");
    // `local` is passed by reference and can be rewritten, as in the forced-copy test. Here it
    // must come back unchanged, as a relative name.
    camada.BASE_Definir(local, ArgumentoSenha());

    ASSERT_TRUE(camada.BancoDados);
    EXPECT_TRUE(camada.BancoDados->IsOpen());
    // Both sides go through canonicalFilePath, so they are reduced to one absolute form before
    // they are compared.
    EXPECT_EQ(QFileInfo(camada.BancoDados->Name()).canonicalFilePath(),
              QFileInfo(NoPrograma(QStringLiteral("Velmo.mdb"))).canonicalFilePath());
    EXPECT_EQ(local, QStringLiteral("Velmo.mdb"));
    EXPECT_EQ(camada.BancoDados_Local, QStringLiteral("Velmo.mdb"));
    EXPECT_EQ(camada.BancoDados_Senha, ArgumentoSenha());
    // 0 is the kind every Access-kind open in these tests yields.
    EXPECT_EQ(camada.TipoBancoDados, 0);
    EXPECT_EQ(camada.vBancoOriginal_Conexao, QString());  // the blank link string of a local table
    EXPECT_EQ(camada.SQL_Servidor, QStringLiteral("servidor-antigo"));
    // The 3 and '11.2' are CriarBancoAccess's defaults. VersaoBase keeps the part before the dot,
    // so '11.2' gives "11".
    EXPECT_EQ(camada.MinhaUN, 3);
    EXPECT_EQ(camada.VersaoCompletaBase, QStringLiteral("11.2"));
    EXPECT_EQ(camada.VersaoBase, QStringLiteral("11"));
    // "99" does not depend on the file: every case of the configuration test expects it too.
    EXPECT_EQ(camada.MinhaMaquina, QStringLiteral("99"));
    // No Temp folder under the profile means no local copy was made.
    EXPECT_FALSE(QFileInfo::exists(perfil + QStringLiteral("/Temp")));
    EXPECT_TRUE(plataforma->caixas.empty());

    // Opening again closes what is open first; BASE_Refresh does the same on the same file.
    const Motor::DatabasePtr primeiro = camada.BancoDados;
    // Reopens the same file. The earlier handle is closed, so it must not be used after this.
    camada.BASE_Refresh();
    EXPECT_FALSE(primeiro->IsOpen());
    ASSERT_TRUE(camada.BancoDados);
    EXPECT_TRUE(camada.BancoDados->IsOpen());
    EXPECT_EQ(camada.BancoDados_Local, QStringLiteral("Velmo.mdb"));
}

// Each case is a separate file holding a different state of TABELA_CONFIG. The layer must fall
// back to unit 1 and empty versions whenever the data is missing.
TEST_F(AberturaTeste, TabelaDeConfiguracao) {
    struct Caso {
        const char* nome;
        std::vector<QString> comandos;
        // The expected MinhaUN. A VERSAO column that is absent makes the layer ignore the 5 stored
        // in MINHA_UN and fall back to 1, the same as a missing table or record.
        qint16 unidade;
        QString versaoBase;
        QString versaoCompleta;
    };
    // MINHA_UN is DOUBLE here, unlike the INTEGER of CriarBancoAccess, so that fractional units
    // can be stored to test the rounding.
    const QString criar = QStringLiteral("CREATE TABLE TABELA_CONFIG (MINHA_UN DOUBLE, VERSAO TEXT(20))");
    const auto inserir = [](const QString& unidade, const QString& versao) {
        return QStringLiteral("INSERT INTO TABELA_CONFIG (MINHA_UN, VERSAO) VALUES (%1, %2)")
            .arg(unidade, versao);
    };
    // The last two cases show rounding half to even: 2.5 becomes 2 and 3.5 becomes 4. A version
    // with no dot, such as '11', gives the same text for both the base and the full version.
    const Caso casos[] = {
        {"sem_tabela", {}, 1, {}, {}},
        {"sem_registro", {criar}, 1, {}, {}},
        {"sem_coluna_versao",
         {QStringLiteral("CREATE TABLE TABELA_CONFIG (MINHA_UN INTEGER)"),
          QStringLiteral("INSERT INTO TABELA_CONFIG (MINHA_UN) VALUES (5)")},
         1,
         {},
         {}},
        {"nulos", {criar, inserir("NULL", "NULL")}, 1, {}, {}},
        {"versao_9_1", {criar, inserir("2", "'9.1'")}, 2, "9", "9.1"},
        {"versao_10_02", {criar, inserir("7", "'10.02'")}, 7, "10", "10.02"},
        {"meio_para_o_par_abaixo", {criar, inserir("2.5", "'11'")}, 2, "11", "11"},
        {"meio_para_o_par_acima", {criar, inserir("3.5", "'8'")}, 4, "8", "8"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Each case gets a file of its own name, so no case opens a file left by another.
        const QString caminho = NoPrograma(QString::fromLatin1(caso.nome) + QStringLiteral(".mdb"));
        // Built through the engine directly because the commands are a vector, and CriarBanco
        // takes only an initializer list.
        auto banco = Motor::Engine().CreateDatabase(caminho, Configuracao::SenhaBanco());
        for (const auto& comando : caso.comandos) banco->Execute(comando, Motor::dbFailOnError);
        banco->Close();

        Camada_BaseDados camada;
        // Planted so the test shows VersaoBase is overwritten in every case, even with an empty
        // text when no version is found.
        camada.VersaoBase = QStringLiteral("velha");
        // An absolute path this time, where the other tests pass a bare name.
        QString local = caminho;
        camada.BASE_Definir(local, ArgumentoSenha());
        EXPECT_EQ(camada.TipoBancoDados, 0);
        EXPECT_EQ(camada.MinhaUN, caso.unidade);
        EXPECT_EQ(camada.VersaoBase, caso.versaoBase);
        EXPECT_EQ(camada.VersaoCompletaBase, caso.versaoCompleta);
        EXPECT_EQ(camada.MinhaMaquina, QStringLiteral("99"));
    }
    EXPECT_TRUE(plataforma->caixas.empty());
}

// A unit of 40000 lies outside the range the layer reads it into. The conversion raises error 6,
// "Estouro", at step 860, and the program ends after one report box.
TEST_F(AberturaTeste, UnidadeForaDoIntervaloEErroDoPasso860) {
    CriarBancoAccess(NoPrograma(QStringLiteral("Velmo.mdb")), QStringLiteral("40000"));
    Camada_BaseDados camada;
    QString local = QStringLiteral("Velmo.mdb");
    // The test platform turns the end of the program into a ProgramaEncerrado exception, so the
    // test can go on after it.
    EXPECT_THROW(camada.BASE_Definir(local, ArgumentoSenha()), Plataforma::ProgramaEncerrado);
    ASSERT_EQ(plataforma->caixas.size(), 1u);
    EXPECT_EQ(plataforma->caixas[0].texto,
              Relatorio(6, QStringLiteral("Estouro"),
                        QStringLiteral(
                            "Ocorreu o erro 6. Entre em contato com seu fornecedor, informe o número do erro "
                            "para solucionar este problema."),
                        860, QStringLiteral("Velmo.mdb")));
}

// A missing file and a file that is not a database both fail at step 310. The report then carries
// the engine's own number and description.
TEST_F(AberturaTeste, FalhasDeAberturaComTextoEPasso) {
    const QString caminho = NoPrograma(QStringLiteral("Velmo.mdb"));
    const QString caminhoTexto = NoPrograma(QStringLiteral("Texto.mdb"));
    // A text file under a .mdb name, for the case of a file the engine cannot read as a database.
    EscreverArquivo(caminhoTexto, "Isto é um arquivo de texto, não uma base de dados.\r\n");

    struct Caso {
        const char* nome;
        QString local;
        QString absoluto;
        QString texto;
        QString acrescimo;  // after the path: what the report adds to the ERP's text
    } casos[] = {
        {"arquivo_ausente", QStringLiteral("Velmo.mdb"), caminho,
         QStringLiteral(
             "O programa não encontrou a base de dados. Para instalá-la use o CD original do Velmo."),
         CRLF + QStringLiteral("Pasta em que o programa procurou: ") +
             QDir::toNativeSeparators(QFileInfo(caminho).absolutePath())},
        {"arquivo_de_texto", caminhoTexto, caminhoTexto,
         QStringLiteral("A Base de dados precisa ser reparada."), {}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // The platform's records are shared across the loop, so each case clears the boxes and the
        // end-of-program state first.
        plataforma->caixas.clear();
        plataforma->encerradoCom.reset();
        long numero = 0;
        // The expected number and description come from the engine itself, by trying the same open
        // directly, so the test does not fix the engine's wording.
        const QString descricao = DescricaoDe(
            [&] { Motor::Engine().OpenDatabase(caso.absoluto, false, false, ArgumentoSenha()); }, &numero);
        // A missing file must give 3024. For the text file either 3049 or 3343 is accepted.
        if (QString::fromLatin1(caso.nome) == QStringLiteral("arquivo_ausente"))
            EXPECT_EQ(numero, 3024);
        else
            EXPECT_TRUE(numero == 3049 || numero == 3343) << numero;

        Camada_BaseDados camada;
        QString local = caso.local;
        EXPECT_THROW(camada.BASE_Definir(local, ArgumentoSenha()), Plataforma::ProgramaEncerrado);
        EXPECT_TRUE(plataforma->encerradoCom.has_value());
        ASSERT_EQ(plataforma->caixas.size(), 1u);
        // Only the missing-file case adds the folder searched, written with native separators.
        const QString relatorio = Relatorio(numero, descricao, caso.texto, 310, caso.local, caso.acrescimo);
        EXPECT_EQ(plataforma->caixas[0], (CaixaMensagem{relatorio, {}, Botoes::OK, Icone::Critico, 1}));
        // The same report text is kept in ErroDescricao, and no database handle is left behind.
        EXPECT_EQ(camada.ErroDescricao, relatorio);
        EXPECT_FALSE(camada.BancoDados);
    }
}

// The database is made with a password other than the settings' one. The open must show its own
// box, built from kSenhaNaoConfere, instead of the Relatorio layout, and record 3031.
TEST_F(AberturaTeste, SenhaErradaTemCaixaPropriaSemRelatorio) {
    CriarBanco(NoPrograma(QStringLiteral("Velmo.mdb")), QStringLiteral("outra-senha"),
               {QStringLiteral("CREATE TABLE TABELA_CONFIG (MINHA_UN INTEGER, VERSAO TEXT(20))")});
    Camada_BaseDados camada;
    QString local = QStringLiteral("Velmo.mdb");
    EXPECT_THROW(camada.BASE_Definir(local, ArgumentoSenha()), Plataforma::ProgramaEncerrado);
    ASSERT_EQ(plataforma->caixas.size(), 1u);
    EXPECT_EQ(plataforma->caixas[0],
              (CaixaMensagem{
                  QStringLiteral("A base de dados do Velmo não se encontra na versão 9! Erro na linha: 310") +
                      CRLF + CRLF + Camada::kSenhaNaoConfere,
                  {},
                  Botoes::OK,
                  Icone::Critico,
                  1}));
    EXPECT_EQ(camada.ErroNumero, 3031);
    // Confirms the report layout was not used: its "(Base de dados = ...)" part is absent.
    EXPECT_FALSE(camada.ErroDescricao.contains(QStringLiteral("Base de dados =")));
}

// With the third argument true the caller handles errors. The engine's 3024 for the missing file
// reaches the caller unchanged, with no box shown and no end of program.
TEST_F(AberturaTeste, ChamadorQueTrataErrosRecebeOErroDoMotor) {
    Camada_BaseDados camada;
    QString local = QStringLiteral("Velmo.mdb");
    try {
        camada.BASE_Definir(local, ArgumentoSenha(), true);
        // Reached only if BASE_Definir returns without throwing.
        FAIL() << "the open must fail";
    } catch (const Motor::ErroEngine& erro) {
        EXPECT_EQ(erro.Number(), 3024);
    }
    EXPECT_TRUE(plataforma->caixas.empty());
    EXPECT_FALSE(plataforma->encerradoCom.has_value());
}

TEST_F(AberturaTeste, PastaDaCopiaLocalForcada) {
    // The copy's folder by the program's title and executable name; the file is opened there
    // directly, and the caller's path is rewritten to it.
    struct Caso {
        QString titulo;
        QString executavel;
        QString pasta;
    } casos[] = {
        {QStringLiteral("Sistema Torvane"), QStringLiteral("Converte"), QStringLiteral("/Temp/Brixel/")},
        {QStringLiteral("Converte"), QStringLiteral("kvt"), QStringLiteral("/Temp/KVT/")},
        {QStringLiteral("Converte"), QStringLiteral("Velmo"), QStringLiteral("/Temp/")},
        {QStringLiteral("Converte"), QStringLiteral("Converte"), QStringLiteral("/Temp/Converte/")},
    };
    // Title and executable name pick the folder: "Sistema Torvane" gives /Temp/Brixel/, "kvt"
    // gives /Temp/KVT/, "Velmo" gives /Temp/, and any other name gives /Temp/<name>/.
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.pasta.toStdString());
        plataforma->titulo = caso.titulo;
        plataforma->nomeExecutavel = caso.executavel;
        const QString esperado = perfil + caso.pasta + QStringLiteral("Velmo.mdb");
        // The copy folder is made by the test beforehand, and the database is built inside it.
        QDir().mkpath(perfil + caso.pasta);
        CriarBancoAccess(esperado);

        Camada_BaseDados camada;
        QString local = NoPrograma(QStringLiteral("Velmo.mdb"));  // need not exist
        // This flag combination, which the next test uses too, is what sends the open to the copy
        // in the profile's Temp folder.
        camada.BASE_Definir(local, ArgumentoSenha(), false, true, false, false, false, true);
        EXPECT_EQ(local, esperado);
        EXPECT_EQ(camada.BancoDados_Local, esperado);
        ASSERT_TRUE(camada.BancoDados);
        EXPECT_EQ(camada.TipoBancoDados, 0);
        // Closed and deleted so that the next case, which may map to the same folder, starts
        // without this file.
        camada.BancoDados->Close();
        camada.BancoDados.reset();
        QFile::remove(esperado);
    }
    EXPECT_TRUE(plataforma->caixas.empty());
}

TEST_F(AberturaTeste, PerfilVemDeHomeSemUserprofile) {
    // USERPROFILE is left present but empty, so the fallback to HOME is shown to cover an empty
    // value, not only an absent one.
    plataforma->variaveis.remove(QStringLiteral("USERPROFILE"));
    plataforma->variaveis.insert(QStringLiteral("USERPROFILE"), QString());
    plataforma->variaveis.insert(QStringLiteral("HOME"), perfil);
    // Title and executable are both "Converte" from SetUp, which gives the /Temp/Converte/ folder.
    const QString esperado = perfil + QStringLiteral("/Temp/Converte/Velmo.mdb");
    QDir().mkpath(perfil + QStringLiteral("/Temp/Converte"));
    CriarBancoAccess(esperado);
    Camada_BaseDados camada;
    QString local = QStringLiteral("Velmo.mdb");
    camada.BASE_Definir(local, ArgumentoSenha(), false, true, false, false, false, true);
    EXPECT_EQ(local, esperado);
}

TEST_F(AberturaTeste, ArquivosEPastas) {
    Camada_BaseDados camada;
    // The bare file name of each path. A path ending in a slash, or an empty path, gives an empty
    // name.
    const std::pair<QString, QString> nomes[] = {
        {QStringLiteral("Velmo.mdb"), QStringLiteral("Velmo.mdb")},
        {QStringLiteral("/dados/erp/Velmo.mdb"), QStringLiteral("Velmo.mdb")},
        {QStringLiteral("/dados/erp/"), QString()},
        {QString(), QString()},
    };
    for (const auto& [caminho, nome] : nomes) EXPECT_EQ(camada.Outros_Arquivos_RetornaBanco(caminho), nome);

    EscreverArquivo(NoPrograma(QStringLiteral("a.txt")), "x");
    EXPECT_TRUE(camada.Outros_Arquivos_ExisteArquivo(NoPrograma(QStringLiteral("a.txt"))));
    // A relative name is checked against the current folder, which SetUp set to the program
    // folder.
    EXPECT_TRUE(camada.Outros_Arquivos_ExisteArquivo(QStringLiteral("a.txt")));  // from the current folder
    // A folder does not count as a file, and a file does not count as a folder.
    EXPECT_FALSE(camada.Outros_Arquivos_ExisteArquivo(programa));
    EXPECT_TRUE(camada.Outros_Arquivos_ExisteDiretorio(programa));
    EXPECT_FALSE(camada.Outros_Arquivos_ExisteDiretorio(NoPrograma(QStringLiteral("a.txt"))));
    camada.pExcluirArquivoLocal(NoPrograma(QStringLiteral("a.txt")));
    EXPECT_FALSE(QFile::exists(NoPrograma(QStringLiteral("a.txt"))));
    camada.pExcluirArquivoLocal(NoPrograma(QStringLiteral("a.txt")));  // already gone: ignored
}

TEST_F(AberturaTeste, ConsultasDeEsquema) {
    Camada_BaseDados camada;
    // Nothing open: every lookup answers no.
    EXPECT_FALSE(camada.Existe_Tabela(QStringLiteral("T")));
    EXPECT_FALSE(camada.Existe_Campo(QStringLiteral("T"), QStringLiteral("NOME")));
    EXPECT_FALSE(camada.Existe_Indice(QStringLiteral("T"), QStringLiteral("PK_T")));
    EXPECT_FALSE(camada.Existe_Indice_PrimarioExclusivo(QStringLiteral("T"), QStringLiteral("PK_T")));
    EXPECT_EQ(camada.Tipo_Campo_Tabela(QStringLiteral("T"), QStringLiteral("NOME")), 0);
    EXPECT_EQ(camada.Tamanho_Campo(QStringLiteral("T"), QStringLiteral("NOME")), 0);

    CriarBanco(NoPrograma(QStringLiteral("esquema.mdb")), Configuracao::SenhaBanco(),
               {QStringLiteral("CREATE TABLE T (CODIGO LONG CONSTRAINT PK_T PRIMARY KEY, NOME TEXT(50), "
                               "VALOR CURRENCY, OBS MEMO)"),
                QStringLiteral("CREATE UNIQUE INDEX IX_NOME ON T (NOME)"),
                QStringLiteral("CREATE INDEX IX_VALOR ON T (VALOR)")});
    QString local = QStringLiteral("esquema.mdb");
    camada.BASE_Definir(local, ArgumentoSenha());

    // Table and field names match regardless of case: "t" finds T and "nome" finds NOME.
    EXPECT_TRUE(camada.Existe_Tabela(QStringLiteral("t")));
    EXPECT_FALSE(camada.Existe_Tabela(QStringLiteral("NAO_EXISTE")));
    EXPECT_TRUE(camada.Existe_Campo(QStringLiteral("T"), QStringLiteral("nome")));
    EXPECT_FALSE(camada.Existe_Campo(QStringLiteral("T"), QStringLiteral("NADA")));
    // A field of a table that does not exist answers false instead of raising an error.
    EXPECT_FALSE(camada.Existe_Campo(QStringLiteral("NAO_EXISTE"), QStringLiteral("NOME")));
    EXPECT_TRUE(camada.Existe_Indice(QStringLiteral("T"), QStringLiteral("IX_VALOR")));
    EXPECT_FALSE(camada.Existe_Indice(QStringLiteral("T"), QStringLiteral("IX_NADA")));

    struct Indice {
        const char* nome;
        bool primarioExclusivo;
    } indices[] = {{"PK_T", true}, {"IX_NOME", false}, {"IX_VALOR", false}, {"IX_NADA", false}};
    for (const auto& indice : indices)
        EXPECT_EQ(
            camada.Existe_Indice_PrimarioExclusivo(QStringLiteral("T"), QString::fromLatin1(indice.nome)),
            indice.primarioExclusivo)
            << indice.nome;

    struct Campo {
        const char* nome;
        qint32 tipo;
        qint16 tamanho;
    } campos[] = {{"CODIGO", Motor::dbLong, 4},
                  {"NOME", Motor::dbText, 50},
                  {"VALOR", Motor::dbCurrency, 8},
                  {"NADA", 0, 0}};
    for (const auto& campo : campos) {
        EXPECT_EQ(camada.Tipo_Campo_Tabela(QStringLiteral("T"), QString::fromLatin1(campo.nome)), campo.tipo)
            << campo.nome;
        EXPECT_EQ(camada.Tamanho_Campo(QStringLiteral("T"), QString::fromLatin1(campo.nome)), campo.tamanho)
            << campo.nome;
    }
    // A missing table gives size 0, the same as a missing field.
    EXPECT_EQ(camada.Tamanho_Campo(QStringLiteral("NAO_EXISTE"), QStringLiteral("NOME")), 0);
    EXPECT_EQ(camada.ErroNumero, 0);  // the lookups leave the error state alone
    EXPECT_TRUE(plataforma->caixas.empty());
}

}  // namespace
