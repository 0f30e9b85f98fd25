// The schema engine on an Access database through the local engine: every operation on a real
// file, a second run of the same queue, primary index replacement, ignored and reported failures,
// unknown operation codes.

#include "ambiente_estrutura.h"

namespace teste_estrutura {
namespace {

class ExecucaoAccess : public TesteAccess {
protected:
    void CriarBase() {
        Executar(
            "CREATE TABLE CLIENTES (CODIGO LONG, NOME TEXT(50), FONE TEXT(20), FAX TEXT(20), UF TEXT(2), "
            "CIDADE TEXT(40))");
        Executar("CREATE INDEX IX_CIDADE ON CLIENTES (CIDADE)");
        Executar("CREATE INDEX IX_VELHO ON CLIENTES (UF)");
        Executar("CREATE TABLE VELHA (A LONG)");
        Executar("CREATE TABLE ANTIGA (A LONG)");
        Executar("INSERT INTO CLIENTES (CODIGO, NOME, FONE, UF) VALUES (1, 'ANA', '5551', NULL)");
        Executar("INSERT INTO CLIENTES (CODIGO, NOME, FONE, UF) VALUES (2, 'BIA', '5552', 'RJ')");
    }

    // One operation of every kind. The calls are deliberately out of queue order: the index on the
    // new table is queued first and still runs after the table exists.
    void EnfileirarTudo() {
        camada_.Est_Indice_Criar("NOVA", "CODIGO", "PK_NOVA", true, true);
        camada_.Est_Campo_Criar("CLIENTES", "EMAIL TEXT(80)");
        camada_.Est_Tabela_Criar("NOVA", "CODIGO COUNTER,NOME TEXT(50)");
        camada_.Est_Tabela_Deletar("VELHA");
        camada_.Est_Tabela_AlterarNome("ANTIGA", "RENOMEADA");
        camada_.Est_Campo_Deletar("CLIENTES", "FAX");
        camada_.Est_Campo_AlterarNome("CLIENTES", "FONE", "TELEFONE");
        camada_.Est_Campo_AlterarValorPadrao("CLIENTES", "UF", "SP", true);
        camada_.Est_Campo_AlterarTamanho("CLIENTES", "NOME", 60);
        camada_.Est_Indice_Criar("CLIENTES", "NOME", "IX_NOME", false, false);
        camada_.Est_Indice_Criar("CLIENTES", "CODIGO", "IX_CODIGO", true, false);
        camada_.Est_Indice_Deletar("CLIENTES", "IX_VELHO");
        camada_.Est_Indice_AlterarNome("CLIENTES", "IX_CIDADE", "IX_MUNICIPIO");
    }

    void EsperarFilasVazias() {
        EXPECT_TRUE(camada_.EstruturaTabela.empty());
        EXPECT_TRUE(camada_.EstruturaCampo.empty());
        EXPECT_TRUE(camada_.EstruturaIndice.empty());
    }

    QString Dados() {
        Motor::RecordsetPtr r = Banco().OpenRecordset(
            "SELECT CODIGO, NOME, TELEFONE, UF FROM CLIENTES ORDER BY CODIGO", Motor::dbOpenSnapshot);
        QStringList linhas;
        for (; !r->Eof(); r->MoveNext()) {
            linhas << QStringLiteral("%1|%2|%3|%4")
                          .arg(r->Valor("CODIGO").toString(), r->Valor("NOME").toString(),
                               r->Valor("TELEFONE").toString(), r->Valor("UF").toString());
        }
        r->Close();
        return linhas.join(';');
    }
};

TEST_F(ExecucaoAccess, CadaOperacaoMudaOEsquemaEASegundaExecucaoNaoMudaNemRelataNada) {
    CriarBase();
    EnfileirarTudo();
    const Colecao_Estrutura processados = [&] {
        Colecao_Estrutura todos = camada_.EstruturaTabela;
        todos.insert(todos.end(), camada_.EstruturaCampo.begin(), camada_.EstruturaCampo.end());
        todos.insert(todos.end(), camada_.EstruturaIndice.begin(), camada_.EstruturaIndice.end());
        return todos;
    }();

    camada_.ESTRUTURA_Executar(true);

    EXPECT_TRUE(plataforma_->caixas.empty()) << plataforma_->Textos().join('\n').toStdString();
    EXPECT_EQ(camada_.ErroNumero, 0);
    EsperarFilasVazias();
    for (const auto& registro : processados) EXPECT_TRUE(registro->Criado) << registro->Tabela.toStdString();
    EXPECT_FALSE(camada_.Est_Campo_Criado(0, "CLIENTES", "EMAIL TEXT(80)"));  // the queue is gone

    // Tables.
    EXPECT_TRUE(TemTabela(Banco(), "NOVA"));
    EXPECT_FALSE(TemTabela(Banco(), "VELHA"));
    EXPECT_FALSE(TemTabela(Banco(), "ANTIGA"));
    EXPECT_TRUE(TemTabela(Banco(), "RENOMEADA"));
    Motor::TableDefPtr nova = Banco().TableDefs().Item("NOVA");
    EXPECT_EQ(nova->Fields().Item("NOME")->Size(), 50);
    EXPECT_EQ(nova->Fields().Item("CODIGO")->Type(), Motor::dbLong);

    // Fields.
    Motor::TableDefPtr clientes = Banco().TableDefs().Item("CLIENTES");
    EXPECT_EQ(clientes->Fields().Item("EMAIL")->Size(), 80);
    EXPECT_EQ(clientes->Fields().Item("EMAIL")->Type(), Motor::dbText);
    EXPECT_FALSE(TemCampo(Banco(), "CLIENTES", "FAX"));
    EXPECT_FALSE(TemCampo(Banco(), "CLIENTES", "FONE"));
    EXPECT_TRUE(TemCampo(Banco(), "CLIENTES", "TELEFONE"));
    EXPECT_EQ(clientes->Fields().Item("UF")->DefaultValue(), "SP");  // exactly as queued
    EXPECT_EQ(clientes->Fields().Item("NOME")->Size(), 60);
    // The rows kept their values through the changes; the empty UF got the default.
    EXPECT_EQ(Dados(), "1|ANA|5551|SP;2|BIA|5552|RJ");

    // Indexes.
    Motor::IndexPtr pk = Indice(Banco(), "NOVA", "PK_NOVA");
    ASSERT_TRUE(pk);
    EXPECT_TRUE(pk->Primary());
    EXPECT_TRUE(pk->Unique());
    Motor::IndexPtr nome = Indice(Banco(), "CLIENTES", "IX_NOME");
    ASSERT_TRUE(nome);
    EXPECT_FALSE(nome->Unique());
    EXPECT_FALSE(nome->Primary());
    Motor::IndexPtr codigo = Indice(Banco(), "CLIENTES", "IX_CODIGO");
    ASSERT_TRUE(codigo);
    EXPECT_TRUE(codigo->Unique());
    EXPECT_FALSE(Indice(Banco(), "CLIENTES", "IX_VELHO"));
    EXPECT_FALSE(Indice(Banco(), "CLIENTES", "IX_CIDADE"));
    EXPECT_TRUE(Indice(Banco(), "CLIENTES", "IX_MUNICIPIO"));

    // The same queue again, on a database reopened from its file: every change is in place, so
    // every failure is one of the tolerated ones.
    Reabrir();
    const QString esquema = DescreverEsquema(Banco());
    const QString dados = Dados();
    EnfileirarTudo();
    camada_.ESTRUTURA_Executar(true);

    EXPECT_TRUE(plataforma_->caixas.empty()) << plataforma_->Textos().join('\n').toStdString();
    EXPECT_EQ(camada_.ErroNumero, 0);
    EsperarFilasVazias();
    EXPECT_EQ(DescreverEsquema(Banco()), esquema);
    EXPECT_EQ(Dados(), dados);
}

TEST_F(ExecucaoAccess, IndicePrimarioNovoSubstituiOAntigo) {
    Executar("CREATE TABLE T (A LONG, B LONG)");
    Executar("CREATE UNIQUE INDEX PK_A ON T (A) WITH PRIMARY");
    Executar("CREATE INDEX IX_B ON T (B)");
    camada_.Est_Indice_Criar("T", "B", "PK_B", true, true);

    camada_.ESTRUTURA_Executar(true);

    EXPECT_TRUE(plataforma_->caixas.empty()) << plataforma_->Textos().join('\n').toStdString();
    EXPECT_FALSE(Indice(Banco(), "T", "PK_A"));
    Motor::IndexPtr pk = Indice(Banco(), "T", "PK_B");
    ASSERT_TRUE(pk);
    EXPECT_TRUE(pk->Primary());
    EXPECT_EQ(pk->Fields(), QStringList{"B"});
    EXPECT_TRUE(Indice(Banco(), "T", "IX_B"));  // only the primary index gave way
}

// A field named in brackets cannot be found through the object model, but the UPDATE that follows
// runs: with the ignore flag the failing step is skipped and the next one still runs.
TEST_F(ExecucaoAccess, IgnorarErroPulaOPassoQueFalhouERodaOsSeguintes) {
    Executar("CREATE TABLE T (A LONG, UF TEXT(2))");
    Executar("INSERT INTO T (A) VALUES (1)");
    camada_.Est_Campo_AlterarValorPadrao("T", "[UF]", "SP", true, true);
    camada_.Est_Campo_Criar("NAO_EXISTE", "X LONG", true);
    auto padrao = camada_.EstruturaCampo[0];
    auto semTabela = camada_.EstruturaCampo[1];

    camada_.ESTRUTURA_Executar(true);

    EXPECT_TRUE(plataforma_->caixas.empty()) << plataforma_->Textos().join('\n').toStdString();
    EXPECT_TRUE(padrao->Criado);
    EXPECT_TRUE(semTabela->Criado);
    EXPECT_EQ(Valor("SELECT UF FROM T").toString(), "SP");
    EXPECT_EQ(Banco().TableDefs().Item("T")->Fields().Item("UF")->DefaultValue(), "");
    EsperarFilasVazias();
}

TEST_F(ExecucaoAccess, FalhaRelatadaParaAFilaEUmaNovaExecucaoRecomecaDoPrimeiroRegistro) {
    Executar("CREATE TABLE T (A LONG)");
    camada_.Est_Tabela_Criar("U", "X LONG");
    camada_.Est_Campo_Criar("T", "B LONG");
    camada_.Est_Campo_AlterarValorPadrao("T", "[A]", "7", false);  // the object model cannot find [A]
    camada_.Est_Campo_Criar("T", "C LONG");
    camada_.Est_Indice_Criar("T", "A", "IX_A", false, false);
    const Colecao_Estrutura campos = camada_.EstruturaCampo;

    plataforma_->respostas = {Plataforma::RespostaOK};
    camada_.ESTRUTURA_Executar(true);

    // Reported once, as a structure update, with the operation's detail text.
    ASSERT_EQ(plataforma_->caixas.size(), 1u);
    EXPECT_EQ(camada_.ErroNumero, Motor::Erro::ItemNaoEncontrado);
    const QString inicio = QStringLiteral("Ocorreu o erro 3265 na ATUALIZAÇÃO da base de dados (Access). ");
    EXPECT_TRUE(camada_.ErroDescricao.startsWith(inicio)) << camada_.ErroDescricao.toStdString();
    EXPECT_TRUE(
        camada_.ErroDescricao.contains("\r\n\r\n\r\nAlterando Valor Padrão de Campo\tTabela: T\r\n\tCampo: "
                                       "[A]\r\n\tValor Padrão: 7\r\n\tCampo "
                                       "Texto: Não"));
    EXPECT_TRUE(camada_.ErroDescricao.endsWith("\r\n(Camada_BaseDados.ESTRUTURA_Executar)"));
    EXPECT_EQ(plataforma_->caixas[0].texto, camada_.ErroDescricao);

    // The table queue ran to its end; the field queue and the later one keep their records.
    EXPECT_TRUE(camada_.EstruturaTabela.empty());
    EXPECT_TRUE(TemTabela(Banco(), "U"));
    ASSERT_EQ(camada_.EstruturaCampo.size(), 3u);
    EXPECT_EQ(camada_.EstruturaIndice.size(), 1u);
    EXPECT_TRUE(camada_.Est_Campo_Criado(0, "T", "B LONG"));
    EXPECT_FALSE(camada_.Est_Campo_Criado(3, "T", "[A]"));
    EXPECT_FALSE(camada_.Est_Campo_Criado(0, "T", "C LONG"));
    EXPECT_FALSE(TemCampo(Banco(), "T", "C"));
    EXPECT_FALSE(Indice(Banco(), "T", "IX_A"));

    // Mended and run again: the field queue starts over from its first record (B already exists,
    // which is tolerated) and everything is applied.
    campos[1]->Campo = "A";
    camada_.ESTRUTURA_Executar(true);
    EXPECT_EQ(plataforma_->caixas.size(), 1u);
    EsperarFilasVazias();
    EXPECT_TRUE(TemCampo(Banco(), "T", "C"));
    EXPECT_EQ(Banco().TableDefs().Item("T")->Fields().Item("A")->DefaultValue(), "7");
    EXPECT_TRUE(Indice(Banco(), "T", "IX_A"));
}

TEST_F(ExecucaoAccess, FalhaSemCaixaQuandoNaoSeMostraErro) {
    camada_.Est_Campo_AlterarValorPadrao("NAO_EXISTE", "A", "1", false);
    camada_.ESTRUTURA_Executar(false);
    EXPECT_TRUE(plataforma_->caixas.empty());
    EXPECT_EQ(camada_.ErroNumero, Motor::Erro::ItemNaoEncontrado);
    EXPECT_TRUE(
        camada_.ErroDescricao.startsWith("Ocorreu o erro 3265 na ATUALIZAÇÃO da base de dados (Access)."));
    EXPECT_EQ(camada_.EstruturaCampo.size(), 1u);
}

TEST_F(ExecucaoAccess, CodigoDesconhecidoEPuladoEDescartadoComSuaFila) {
    auto desconhecidoTabela = std::make_shared<Camada_BaseDados_Estrutura>();
    desconhecidoTabela->AddTabela(3, "X", "A LONG", {}, false);
    auto desconhecidoCampo = std::make_shared<Camada_BaseDados_Estrutura>();
    desconhecidoCampo->AddCampo(5, "X", "A LONG", {}, {}, false, false);
    auto desconhecidoIndice = std::make_shared<Camada_BaseDados_Estrutura>();
    desconhecidoIndice->AddIndice(-1, "X", "IX", "A", false, false, {}, false);
    camada_.EstruturaTabela.push_back(desconhecidoTabela);
    camada_.Est_Tabela_Criar("X", "A LONG");
    camada_.EstruturaCampo.push_back(desconhecidoCampo);
    camada_.EstruturaIndice.push_back(desconhecidoIndice);

    camada_.ESTRUTURA_Executar(true);

    EXPECT_TRUE(plataforma_->caixas.empty());
    EXPECT_TRUE(TemTabela(Banco(), "X"));
    EXPECT_FALSE(desconhecidoTabela->Criado);
    EXPECT_FALSE(desconhecidoCampo->Criado);
    EXPECT_FALSE(desconhecidoIndice->Criado);
    EsperarFilasVazias();
}

TEST_F(ExecucaoAccess, SemBaseAbertaNadaAcontece) {
    camada_.BancoDados->Close();
    camada_.BancoDados.reset();
    camada_.Est_Tabela_Criar("X", "A LONG");
    camada_.Est_Campo_Criar("X", "B LONG");
    camada_.ESTRUTURA_Executar(true);
    EXPECT_EQ(camada_.EstruturaTabela.size(), 1u);
    EXPECT_EQ(camada_.EstruturaCampo.size(), 1u);
    EXPECT_FALSE(camada_.EstruturaTabela[0]->Criado);
    EXPECT_EQ(camada_.ErroNumero, 0);
    EXPECT_TRUE(plataforma_->caixas.empty());

    // Empty queues on an Access database: only the re-link step, which does nothing here.
    Reabrir();
    camada_.EstruturaTabela.clear();
    camada_.EstruturaCampo.clear();
    const QString esquema = DescreverEsquema(Banco());
    camada_.ESTRUTURA_Executar(true);
    EXPECT_EQ(DescreverEsquema(Banco()), esquema);
    EXPECT_TRUE(plataforma_->caixas.empty());
}

// A field definition the SQL Server translation cannot read gives the operation no statement: it
// is reported with the translation's own error, and nothing is sent in its place.
TEST_F(ExecucaoAccess, DefinicaoIlegivelNoSqlServerERelatadaSemEnviarNada) {
    camada_.TipoBancoDados = 1;
    camada_.Est_Campo_Criar("T", "NOME TEXT");
    camada_.ESTRUTURA_Executar(false);

    EXPECT_EQ(camada_.ErroNumero, 5);
    EXPECT_TRUE(camada_.ErroDescricao.startsWith(
        "Ocorreu o erro 5 na ATUALIZAÇÃO da base de dados (SQL Server). Chamada de procedimento ou argumento "
        "inválido"));
    EXPECT_TRUE(camada_.ErroDescricao.contains("\r\nCriando Campo\tTabela: T\r\n\tCampo: NOME TEXT"));
    EXPECT_EQ(Banco().QueryDefs().Count(), 0);  // no command definition was ever needed
    ASSERT_EQ(camada_.EstruturaCampo.size(), 1u);
    EXPECT_FALSE(camada_.EstruturaCampo[0]->Criado);
    EXPECT_TRUE(plataforma_->caixas.empty());
}

// The links are a SQL Server matter: on an Access database neither operation touches anything.
TEST_F(ExecucaoAccess, VinculosNaoFazemNadaNoAccess) {
    Executar("CREATE TABLE TABELA_CONFIG (MINHA_UN INTEGER, VERSAO TEXT(20))");
    const QString esquema = DescreverEsquema(Banco());
    camada_.Est_Tabela_Vincular("TABELA_NOVA");
    camada_.Est_Tabela_AtualizarVinculos();
    EXPECT_EQ(DescreverEsquema(Banco()), esquema);
    EXPECT_TRUE(plataforma_->caixas.empty());
}

}  // namespace
}  // namespace teste_estrutura
