// The window's routines without the window: start-up, the gates, the default marks, the count and
// update runs and their error path, the menu commands and the hidden file picker, all on real
// database files through the engine.

#include "ambiente_converte.h"

#include "app/rotinas_converte.h"
#include "util/versao.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <set>

namespace {

using namespace TesteConverte;
using Plataforma::Botoes;
using Plataforma::CaixaMensagem;
using Plataforma::Icone;

// Builds the box every refusal is expected to show: the given text, the second field left empty,
// OK only, the critical icon and a trailing 1. Comparing whole boxes makes a wrong icon or button
// set fail the test.
CaixaMensagem Critica(const QString& texto) {
    return {texto, {}, Botoes::OK, Icone::Critico, 1};
}

// The products the run tests work on. Each line says which rule selects it and why.
std::vector<Produto> ProdutosDaExecucao() {
    // The run tests expect eight counts over seven distinct products, and they come from this
    // list. A1, A4, B2, C1, D1 and "12'3" are each selected once, and B1 twice, by rules 20 and
    // 21. The apostrophe in "12'3" checks that codes are quoted. The rows sharing NCM 22030000 but
    // with PIS 4 or 1 check that the PIS situation, not the NCM alone, decides.
    return {
        {QStringLiteral("A1"), QStringLiteral("04032000"), 6,
         QStringLiteral("IOGURTE NATURAL 170G")},                                               // rule 7
        {QStringLiteral("A2"), QStringLiteral("04032000"), 6, QStringLiteral("QUEIJO MINAS")},  // no keyword
        {QStringLiteral("A3"), QStringLiteral("04032000"), 1, QStringLiteral("IOGURTE MORANGO")},  // PIS 1
        {QStringLiteral("A4"), QStringLiteral("0403200010"), 6,
         QStringLiteral("iogurte grego")},  // 10 digits, lower case
        {QStringLiteral("B1"), QStringLiteral("07102900"), 6,
         QStringLiteral("COGUMELO E GRAO DE BICO CONG")},  // rules 20 and 21
        {QStringLiteral("B2"), QStringLiteral("07102900"), 6, QStringLiteral("COGUMELO PARIS")},  // rule 20
        {QStringLiteral("C1"), QStringLiteral("07131090"), 6,
         QStringLiteral("FEIJAO FRADINHO")},                                // rule 37: trailing ";"
        {QStringLiteral("C2"), QStringLiteral("07131090"), 6, QVariant()},  // null description
        {QStringLiteral("D1"), QStringLiteral("04079000"), 6, QVariant()},  // rule 12: no keywords
        {QStringLiteral("12'3"), QStringLiteral("22030000"), 6,
         QStringLiteral("CERVEJA PILSEN")},                                                       // rule 112
        {QStringLiteral("12"), QStringLiteral("22030000"), 4, QStringLiteral("CERVEJA PILSEN")},  // PIS 4
        {QStringLiteral("3"), QStringLiteral("22030000"), 1, QStringLiteral("CERVEJA PILSEN")},   // PIS 1
        {QStringLiteral("E1"), QStringLiteral("99999999"), 6, QStringLiteral("IOGURTE")},         // other NCM
        {QStringLiteral("E2"), QStringLiteral("0403"), 6, QStringLiteral("IOGURTE")},             // short NCM
        {QStringLiteral("E3"), QVariant(), 6, QStringLiteral("IOGURTE")},                         // null NCM
    };
}

// Fixture holding one RotinasConverte over the environment's database file. Each test calls Criar
// to build the file before Iniciar, so start-up finds the tables and products it reads.
class Rotinas : public AmbienteConverte {
protected:
    // Runs the two start-up steps in the window's order: Form_Load sets the program values, and
    // Form_Activate passes the gates, fills the list and applies the default marks. The gate tests
    // call the two apart because a refusal throws from Form_Activate.
    void Iniciar() {
        rotinas.Form_Load();
        rotinas.Form_Activate();
    }

    // Returns the marked items numbered from 1, the numbering MarcasEsperadas and the rule
    // comments use, so the sets compare directly. List indexes start at 0, hence item + 1.
    std::set<int> Marcados() const {
        std::set<int> marcados;
        for (int item = 0; item < rotinas.lstTabelas.Quantidade(); ++item)
            if (rotinas.lstTabelas.Marcado(item)) marcados.insert(item + 1);
        return marcados;
    }

    // The items whose code some product with PIS situation 6 begins with: the default marks,
    // worked out from the products.
    static std::set<int> MarcasEsperadas(const std::vector<Produto>& produtos) {
        std::set<int> marcados;
        // linha counts the rules from 1 in RegrasNCM order, matching Marcados. When two rows carry
        // the same code, a matching product marks both rows.
        int linha = 0;
        for (const RegraNCM& regra : RegrasNCM()) {
            ++linha;
            const QString codigo = QString::fromUtf8(regra.codigo);
            // Only the first eight characters of the NCM are compared. So "0403200010" marks the
            // 04032000 row, while "0403" or a null NCM marks nothing. Keywords play no part in the
            // default marks.
            for (const Produto& produto : produtos)
                if (produto.situacaoPIS == 6 && !produto.ncm.isNull() &&
                    produto.ncm.toString().left(8) == codigo)
                    marcados.insert(linha);
        }
        return marcados;
    }

    // Built fresh for each test; its list holds no items until Form_Activate loads it.
    RotinasConverte rotinas;
};

// ---- Load and the statements -----------------------------------------------------------------------

TEST_F(Rotinas, CarregarDefineValoresDoPrograma) {
    // Each case pairs the folder the platform reports with the value both program directories must
    // take. A trailing separator is dropped, so pasta + "/" and pasta give the same result.
    const struct {
        QString pasta;
        QString esperado;
    } casos[] = {
        {pasta.path() + QStringLiteral("/"), pasta.path()},
        {pasta.path(), pasta.path()},
        {QStringLiteral("/"), QString()},  // the root loses its separator, as "C:\" becomes "C:"
    };
    // Form_Load runs once per case with the version fields set again each time. The checks after
    // the loop therefore see the values of the last run, the "/" case.
    for (const auto& caso : casos) {
        plataforma->pastaAtual = caso.pasta;
        plataforma->versaoMaior = 11;
        plataforma->versaoMenor = 2;
        plataforma->versaoRevisao = 1234;
        rotinas.Form_Load();
        EXPECT_EQ(ValoresPrograma::DiretorioInicial, caso.esperado);
        EXPECT_EQ(ValoresPrograma::DiretorioSistema, caso.esperado);
    }
    // The database password value is the configured password with ";pwd=" in front of it.
    EXPECT_EQ(ValoresPrograma::SenhaBanco, QStringLiteral(";pwd=") + Configuracao::SenhaBanco());
    EXPECT_TRUE(ValoresPrograma::CaminhoBancoPadrao.isEmpty());
    // The minor number is padded to two digits and the label begins with a space: 11, 2 and 1234
    // become " Versão 11.02.1234".
    EXPECT_EQ(rotinas.Controles().lbVersao, QStringLiteral(" Versão 11.02.1234"));
    // No run is in progress right after loading.
    EXPECT_FALSE(rotinas.bProcessando);
}

// Checks the text of the statements a run builds for each layer. A default Camada_BaseDados uses
// plain quotes and '*' as the LIKE wildcard, and each keyword becomes one LIKE term joined by OR.
TEST(InstrucoesDaExecucao, ComoAsLojasAsVeem) {
    Camada_BaseDados access;
    EXPECT_EQ(
        ConsultaRegra(access, QStringLiteral("04032000"),
                      QStringLiteral("IOG;IOGURTE;BEB LACT;DANONINHO;GREGO;CHAMYTO")),
        QStringLiteral(
            "SELECT CODIGO FROM TABELA_PRO WHERE LEFT(NCM,8) = '04032000' AND SITUACAO_TRIBUTARIA_PIS = 6  "
            "AND ( (DESCRICAO LIKE '*IOG*')  OR  (DESCRICAO LIKE '*IOGURTE*')  OR  (DESCRICAO LIKE "
            "'*BEB LACT*')  OR  (DESCRICAO LIKE '*DANONINHO*')  OR  (DESCRICAO LIKE '*GREGO*')  OR  "
            "(DESCRICAO LIKE '*CHAMYTO*') )"));
    // With no keywords the statement ends right after the PIS condition, with a single trailing
    // space and no AND clause. With keywords there are two spaces before AND.
    EXPECT_EQ(
        ConsultaRegra(access, QStringLiteral("04079000"), QString()),
        QStringLiteral(
            "SELECT CODIGO FROM TABELA_PRO WHERE LEFT(NCM,8) = '04079000' AND SITUACAO_TRIBUTARIA_PIS = 6 "));
    // A trailing ";" gives an empty keyword: every non-null description.
    EXPECT_EQ(
        ClausulaPalavrasChave(access, QStringLiteral("LENTILHA 500;LENTILHA 400;")),
        QStringLiteral("( (DESCRICAO LIKE '*LENTILHA 500*')  OR  (DESCRICAO LIKE '*LENTILHA 400*')  OR  "
                       "(DESCRICAO LIKE '**') )"));

    // TipoBancoDados = 1 switches the builder to the other dialect: every literal gets an N prefix
    // and the wildcard becomes '%'.
    Camada_BaseDados servidor;
    servidor.TipoBancoDados = 1;
    EXPECT_EQ(
        ConsultaRegra(servidor, QStringLiteral("03044100"), QStringLiteral("SALMAO;BACALHAU")),
        QStringLiteral(
            "SELECT CODIGO FROM TABELA_PRO WHERE LEFT(NCM,8) = N'03044100' AND SITUACAO_TRIBUTARIA_PIS = 6  "
            "AND ( (DESCRICAO LIKE N'%SALMAO%')  OR  (DESCRICAO LIKE N'%BACALHAU%') )"));

    // Keywords are data: quoted by the layer's builder, their wildcards literal in either dialect, and
    // a lone "*" (a rules file's "any description") the pattern that lets every description through.
    const struct {
        // Each case gives the keyword text and the clause expected from the access layer and from
        // the server layer.
        const char* palavras;
        const char* access;
        const char* servidor;
    } literais[] = {
        {"PAO D'ALHO", "( (DESCRICAO LIKE '*PAO D''ALHO*') )", "( (DESCRICAO LIKE N'%PAO D''ALHO%') )"},
        {"*')) OR ((DESCRICAO LIKE '*", "( (DESCRICAO LIKE '*[*]'')) OR ((DESCRICAO LIKE ''[*]*') )",
         "( (DESCRICAO LIKE N'%[*]'')) OR ((DESCRICAO LIKE ''[*]%') )"},
        {"50%;A_B;1?2;#1;[A]",
         "( (DESCRICAO LIKE '*50[%]*')  OR  (DESCRICAO LIKE '*A[_]B*')  OR  "
         "(DESCRICAO LIKE '*1[?]2*')  OR  (DESCRICAO LIKE '*[#]1*')  OR  "
         "(DESCRICAO LIKE '*[[]A]*') )",
         "( (DESCRICAO LIKE N'%50[%]%')  OR  (DESCRICAO LIKE N'%A[_]B%')  OR  (DESCRICAO LIKE N'%1[?]2%')  "
         "OR  "
         "(DESCRICAO LIKE N'%[#]1%')  OR  (DESCRICAO LIKE N'%[[]A]%') )"},
        {"IOG;*", "( (DESCRICAO LIKE '*IOG*')  OR  (DESCRICAO LIKE '**') )",
         "( (DESCRICAO LIKE N'%IOG%')  OR  (DESCRICAO LIKE N'%%') )"},
    };
    // Trace of the second case: the keyword holds quotes and a '*'. Each quote is doubled and the
    // '*' wrapped in brackets, so the whole text stays inside one LIKE pattern and cannot close
    // it. %, _, ?, # and [ are bracketed the same way in both dialects. A lone "*" still yields
    // '**' or '%%'.
    for (const auto& caso : literais) {
        // Labels any failure with the keyword text, since all cases share one pair of assertions.
        SCOPED_TRACE(caso.palavras);
        EXPECT_EQ(ClausulaPalavrasChave(access, QString::fromUtf8(caso.palavras)),
                  QString::fromUtf8(caso.access));
        EXPECT_EQ(ClausulaPalavrasChave(servidor, QString::fromUtf8(caso.palavras)),
                  QString::fromUtf8(caso.servidor));
    }

    // The product's code is data: quoted by the layer's builder, its apostrophes doubled, so a
    // crafted code stays one literal.
    const struct {
        const char* codigo;
        const char* access;
        const char* servidor;
    } codigos[] = {
        {"7", "Codigo = '7'", "Codigo = N'7'"},
        {"12'3", "Codigo = '12''3'", "Codigo = N'12''3'"},
        {"' OR ''='", "Codigo = ''' OR ''''='''", "Codigo = N''' OR ''''='''"},
        {"", "Codigo = ''", "Codigo = N''"},
    };
    // Trace of the third case: "' OR ''='" has its five quotes doubled inside one pair of outer
    // quotes, giving ''' OR ''''='''. The empty code still yields a quoted empty literal, so the
    // comparison keeps its right-hand operand.
    for (const auto& caso : codigos) {
        SCOPED_TRACE(caso.codigo);
        EXPECT_EQ(CondicaoProduto(access, QString::fromUtf8(caso.codigo)), QString::fromUtf8(caso.access));
        EXPECT_EQ(CondicaoProduto(servidor, QString::fromUtf8(caso.codigo)),
                  QString::fromUtf8(caso.servidor));
    }
}

// Checks the fixed texts the routines build from counts: the confirmation with and without a
// product count, the stop message, and the closing messages of update and count runs.
TEST(TextosDaExecucao, ConfirmacaoEMensagensFinais) {
    // The confirmation says what will be changed: the marked rules and, after a count of all of
    // them, the products it found.
    const QString inicio = QStringLiteral(
        "As alterações que serão realizadas nos produtos dependem de informações que estão gravadas no "
        "cadastro dos seus produtos, como o NCM, a descrição do produto e a Situação Tributária de Saída "
        "de Pis/Cofins, e são de inteira responsabilidade da sua empresa.\r\n\r\nOs produtos com os "
        "respectivo NCMs e palavras chaves na descrição e CST de Pis/Cofins Isentos serão atualizados "
        "com as alíquotas de 10% da alíquota padrão.\r\n\r\nA Quintar se isenta de qualquer "
        "responsabilidade quanto as alterações que serão realizadas.\r\n\r\n");
    // Shared tail of both confirmations: the question and the Sim/Não instructions, separated by
    // CRLF pairs like the rest of the text.
    const QString fim = QStringLiteral(
        "\r\n\r\nVocê deseja continuar?\r\n\r\nClique em SIM para iniciar\r\nClique em NÃO caso não "
        "concorde");
    // With one argument only the rule count appears. A second argument ends the sentence with ": N
    // produto(s), segundo a última consulta.", the count from the last run.
    EXPECT_EQ(
        TextoConfirmacaoAtualizacao(3),
        inicio + QStringLiteral("Serão alterados os produtos de 3 regra(s) marcada(s) na lista.") + fim);
    EXPECT_EQ(TextoConfirmacaoAtualizacao(128, 1765),
              inicio +
                  QStringLiteral("Serão alterados os produtos de 128 regra(s) marcada(s) na lista: 1765 "
                                 "produto(s), segundo a última consulta.") +
                  fim);
    // Zero changes reads "Nenhum produto foi alterado." instead of a number, both when stopped and
    // when finished.
    EXPECT_EQ(
        TextoAtualizacaoParada(0),
        QStringLiteral("Operação interrompida a pedido do usuário.\r\n\r\nNenhum produto foi alterado."));
    EXPECT_EQ(
        TextoAtualizacaoParada(37),
        QStringLiteral("Operação interrompida a pedido do usuário.\r\n\r\n37 produtos foram alterados."));
    EXPECT_EQ(TextoFinal(true, 0),
              QStringLiteral("Operação finalizada.\r\n\r\nNenhum produto foi alterado."));
    EXPECT_EQ(TextoFinal(true, 12),
              QStringLiteral("Operação finalizada.\r\n\r\n12 produtos foram alterados."));
    // A count run (false) speaks of products found. Its singular and plural are written with
    // parentheses, not chosen by the number, so 1 and larger counts share one form.
    EXPECT_EQ(TextoFinal(false, 0),
              QStringLiteral("Consulta finalizada.\r\n\r\nNenhum produto foi localizado para a "
                             "alteração das alíquotas de Pis/Cofins."));
    EXPECT_EQ(TextoFinal(false, 1),
              QStringLiteral("Consulta finalizada.\r\n\r\n1 produto(s) foi(foram) localizado(s) para "
                             "a alteração das alíquotas de Pis/Cofins."));
}

// ---- The gates -------------------------------------------------------------------------------------

TEST_F(Rotinas, PortoesDeInicio) {
    // The three refusal texts; each refused case must show exactly one of them in a critical box.
    const QString invalido = QStringLiteral("Este banco de dados não é válido!");
    const QString versao = QStringLiteral("Este módulo somente está disponível para a versão 11 do Velmo!");
    const QString simples =
        QStringLiteral("Esta operação não se aplica a cliente do regime do Simples Nacional.");
    // std::optional separates a missing version record (nullopt) from a record holding null (an
    // empty QVariant). The first gets the invalid-database message and the second the version
    // message.
    struct Caso {
        const char* nome;
        std::optional<QVariant> versao;
        std::vector<Opcao> opcoes;
        QString mensagem;  // empty: loading goes on
        bool habilita9141 = false;
    };
    // Versions "11" and "110" pass, while "1" and "10.5" are refused. Option 9072 on requires 9122
    // present and true; off or null is refused even with 9141 on. Option 9141 sets bHabilita9141
    // only when true; null leaves it false.
    const Caso casos[] = {
        {"sem registro", std::nullopt, {}, invalido},
        {"versao nula", QVariant(), {}, versao},
        {"versao 10", QStringLiteral("10.5"), {}, versao},
        {"versao 1", QStringLiteral("1"), {}, versao},
        {"versao 11", QStringLiteral("11"), {}, {}},
        {"versao 110", QStringLiteral("110"), {}, {}},
        {"9072 e 9122", QStringLiteral("11.02"), {{9072, true}, {9122, true}}, {}},
        {"9072 sem 9122", QStringLiteral("11.02"), {{9072, true}}, simples},
        {"9072 e 9122 desligada",
         QStringLiteral("11.02"),
         {{9072, true}, {9122, false}, {9141, true}},
         simples},
        {"9072 e 9122 nula", QStringLiteral("11.02"), {{9072, true}, {9122, QVariant()}}, simples},
        {"9141 ligada", QStringLiteral("11.02"), {{9141, true}}, {}, true},
        {"9141 nula", QStringLiteral("11.02"), {{9141, QVariant()}, {9072, false}}, {}, false},
    };
    // Each case rebuilds the database from nothing. The open database is released, then its file
    // is removed. The recorded boxes and exit code are cleared, so one case's messages cannot
    // satisfy the next.
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        LiberarBaseDados();
        QFile::remove(Banco());
        plataforma->caixas.clear();
        plataforma->encerradoCom.reset();
        DadosBanco dados;
        dados.versao = caso.versao;
        dados.opcoes = caso.opcoes;
        dados.produtos = {{QStringLiteral("1"), QStringLiteral("03034600"), 6, QStringLiteral("BACALHAU")}};
        Criar(dados);
        // A local instance per case leaves the fixture's instance untouched and starts with an
        // empty list.
        RotinasConverte local;
        local.Form_Load();
        // An empty message means start-up goes through: no box, no exit, and the full 128-item
        // list with the ready label. Otherwise Form_Activate must throw ProgramaEncerrado after
        // one critical box and exit code 1. In that case the list is never loaded and the label
        // keeps its loading text.
        if (caso.mensagem.isEmpty()) {
            local.Form_Activate();
            EXPECT_TRUE(plataforma->caixas.empty());
            EXPECT_FALSE(plataforma->encerradoCom.has_value());
            EXPECT_EQ(local.bHabilita9141, caso.habilita9141);
            EXPECT_FALSE(local.bSimplesNacional);
            EXPECT_EQ(local.lstTabelas.Quantidade(), 128);
            EXPECT_EQ(local.Controles().label2,
                      TextoPronto());
        } else {
            EXPECT_THROW(local.Form_Activate(), Plataforma::ProgramaEncerrado);
            EXPECT_EQ(plataforma->caixas, std::vector<CaixaMensagem>{Critica(caso.mensagem)});
            EXPECT_EQ(plataforma->encerradoCom, 1);
            EXPECT_EQ(local.lstTabelas.Quantidade(), 0);
            EXPECT_EQ(local.Controles().label2,
                      QStringLiteral("Carregando lista de NCMs e CEST, aguarde..."));
        }
    }
}

TEST_F(Rotinas, ErroNaCargaMostraNumeroEDescricaoEEncerra) {
    DadosBanco dados;
    // The database is created without the table start-up reads, so loading fails inside
    // Form_Activate rather than at a gate.
    dados.comTabelaHabilita = false;
    Criar(dados);
    rotinas.Form_Load();
    EXPECT_THROW(rotinas.Form_Activate(), Plataforma::ProgramaEncerrado);
    ASSERT_EQ(plataforma->caixas.size(), 1u);
    const CaixaMensagem& caixa = plataforma->caixas.front();
    // Only the prefix "Erro 3078 - " is fixed. The pattern then requires a non-empty description,
    // leaving its wording to the engine.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Erro 3078 - .+")).match(caixa.texto).hasMatch())
        << caixa.texto.toStdString();
    EXPECT_EQ(caixa.icone, Icone::Critico);
    EXPECT_EQ(caixa.botoes, Botoes::OK);
    EXPECT_EQ(plataforma->encerradoCom, 1);
}

// ---- Default marks -----------------------------------------------------------------------------------

TEST_F(Rotinas, MarcasPadraoPeloPrefixoDoNCM) {
    DadosBanco dados;
    dados.produtos = {
        {QStringLiteral("1"), QStringLiteral("0303460012"), 6, QStringLiteral("X")},  // 10 characters: item 1
        {QStringLiteral("2"), QStringLiteral("0304"), 6, QStringLiteral("X")},        // too short: nothing
        {QStringLiteral("3"), QVariant(), 6, QStringLiteral("X")},                    // null: nothing
        {QStringLiteral("4"), QStringLiteral("07122000"), 6, QStringLiteral("X")},    // items 29 and 30
        {QStringLiteral("5"), QStringLiteral("04032000"), 1, QStringLiteral("X")},    // PIS 1: not item 7
        {QStringLiteral("6"), QStringLiteral("49030000"), 6, QVariant()},             // item 128
        {QStringLiteral("7"), QStringLiteral("49030000"), 6, QVariant()},             // same NCM, one row
    };
    // Product 1 shows that NCMs longer than eight characters still match. Products 6 and 7 show
    // that a null description does not stop a default mark.
    Criar(dados);
    // Counts list clicks. The hook is installed after Iniciar, so only the clicks of the calls
    // below are counted.
    int cliques = 0;
    Iniciar();
    rotinas.lstTabelas.aoClicar = [&] {
        ++cliques;
        rotinas.lstTabelas_Click();
    };
    // Items 1, 29, 30 and 128 come from products 1, 4 and 6/7. Item 128 appears once because the
    // result is a set.
    EXPECT_EQ(Marcados(), (std::set<int>{1, 29, 30, 128}));
    // Cross-checks the literal set against the rule computed from the products, so a change in the
    // rules table shows up here too.
    EXPECT_EQ(Marcados(), MarcasEsperadas(dados.produtos));
    // With marks present the current item is 0. With none (next test) it is -1.
    EXPECT_EQ(rotinas.lstTabelas.ItemAtual(), 0);
    EXPECT_TRUE(rotinas.Controles().cmdAtualizarHabilitado);
    // Freshly loaded, the list does not yet wait for a reload.
    EXPECT_FALSE(rotinas.bRecarregarLista);

    // A reload throws the user's marks away in favour of the defaults and does not double the list.
    rotinas.mnu_Desmarcar_Todos_Click();
    EXPECT_FALSE(rotinas.Controles().cmdAtualizarHabilitado);
    // Unmarking everything raised 128 clicks, one per list item. The click handler ran each time
    // and left the button disabled.
    EXPECT_EQ(cliques, 128);
    // A reload rebuilds the list to 128 items, not 256, and the default marks return even though
    // every mark was cleared.
    rotinas.pCarregarNCMsVelmo();
    EXPECT_EQ(rotinas.lstTabelas.Quantidade(), 128);
    EXPECT_EQ(Marcados(), (std::set<int>{1, 29, 30, 128}));
    EXPECT_TRUE(rotinas.Controles().cmdAtualizarHabilitado);
}

TEST_F(Rotinas, SemProdutoDeSituacao6NadaMarcadoEBotaoDesabilitado) {
    DadosBanco dados;
    // The only product has PIS situation 1, so no rule row gets a default mark.
    dados.produtos = {{QStringLiteral("1"), QStringLiteral("03034600"), 1, QStringLiteral("BACALHAU")}};
    Criar(dados);
    Iniciar();
    EXPECT_TRUE(Marcados().empty());
    EXPECT_EQ(rotinas.lstTabelas.ItemAtual(), -1);
    EXPECT_FALSE(rotinas.Controles().cmdAtualizarHabilitado);

    // "Marcar Todos" enables the button, "Desmarcar Todos" disables it again.
    rotinas.mnu_Marcar_Todos_Click();
    // Marking all marks every one of the 128 rows.
    EXPECT_EQ(Marcados().size(), 128u);
    EXPECT_TRUE(rotinas.Controles().cmdAtualizarHabilitado);
    rotinas.mnu_Desmarcar_Todos_Click();
    EXPECT_TRUE(Marcados().empty());
    EXPECT_FALSE(rotinas.Controles().cmdAtualizarHabilitado);
}

// ---- Count and update runs ---------------------------------------------------------------------------

// The run's result per item: the count after " - ", or nullopt when the item carries none.
std::optional<int> Resultado(const QString& texto, const QString& sufixo) {
    // Example: "03034600 | BACALHAU - 2 localizado(s)" with suffix " localizado(s)" gives 2. The
    // suffix is escaped because its parentheses are regex syntax, and "$" ties it to the end of
    // the text.
    const QRegularExpression padrao(QStringLiteral(" - (\\d+)") + QRegularExpression::escape(sufixo) +
                                    QStringLiteral("$"));
    const auto achado = padrao.match(texto);
    // An item with no " - N" suffix, such as an unmarked one, yields nullopt rather than 0.
    if (!achado.hasMatch()) return std::nullopt;
    return achado.captured(1).toInt();
}

TEST_F(Rotinas, ConsultaContaComoACalculoIndependente) {
    DadosBanco dados;
    dados.produtos = ProdutosDaExecucao();
    Criar(dados);
    Iniciar();
    const std::set<int> marcados = Marcados();
    // The marks are asserted first because the per-item checks below rely on them.
    ASSERT_EQ(marcados, MarcasEsperadas(dados.produtos));

    // While the run goes, the list's click (the current item moves) must not enable the button.
    bool habilitadoDuranteExecucao = false;
    // The hook runs on every change of the controls. It records whether the button was ever
    // enabled while bProcessando was true, which a list click during the run could cause.
    rotinas.aoMudarControles = [&] {
        habilitadoDuranteExecucao |= rotinas.bProcessando && rotinas.Controles().cmdAtualizarHabilitado;
    };
    rotinas.cmdConsultar_Click();

    int total = 0;
    // Each marked item must end with " - N localizado(s)", where N comes from QuantosSeleciona,
    // which works from the product list apart from the routines. Unmarked items keep their text.
    for (int item = 0; item < 128; ++item) {
        const QString texto = rotinas.lstTabelas.Texto(item);
        const QString original = TextoItemRegra(RegrasNCM()[static_cast<size_t>(item)]);
        if (marcados.count(item + 1)) {
            const int esperado = QuantosSeleciona(item, dados.produtos);
            EXPECT_EQ(texto, original + QStringLiteral(" - %1 localizado(s)").arg(esperado)) << item + 1;
            total += esperado;
        } else {
            EXPECT_EQ(texto, original);
        }
    }
    // Both rows of the duplicated code count the product that satisfies both.
    EXPECT_EQ(Resultado(rotinas.lstTabelas.Texto(19), QStringLiteral(" localizado(s)")), 2);
    EXPECT_EQ(Resultado(rotinas.lstTabelas.Texto(20), QStringLiteral(" localizado(s)")), 1);
    // Rule 37 counts only C1; C2's null description is not counted.
    EXPECT_EQ(Resultado(rotinas.lstTabelas.Texto(36), QStringLiteral(" localizado(s)")), 1);  // trailing ";"
    // 8 = A1, A4, B1 twice, B2, C1, D1 and "12'3".
    EXPECT_EQ(total, 8);
    // One product counted by both rows: the message sets the distinct products beside the total.
    EXPECT_EQ(plataforma->caixas,
              (std::vector<CaixaMensagem>{{TextoFinal(false, total) +
                                               QStringLiteral("\r\n8 produtos localizados em 7 produtos distintos."),
                                           {},
                                           Botoes::OK,
                                           Icone::Nenhum,
                                           1}}));

    // After the run: the button never lit up while processing, and the processing flag is cleared.
    // The list waits for a reload, is enabled again, the button is enabled and the hourglass is
    // off.
    EXPECT_FALSE(habilitadoDuranteExecucao);
    EXPECT_FALSE(rotinas.bProcessando);
    EXPECT_TRUE(rotinas.bRecarregarLista);
    EXPECT_TRUE(rotinas.lstTabelas.Habilitada());
    EXPECT_TRUE(rotinas.Controles().cmdAtualizarHabilitado);
    EXPECT_FALSE(rotinas.Controles().ampulheta);
    // The progress bar ends full: maximum and value both equal the 128 list items.
    EXPECT_EQ(rotinas.Controles().pgbMaximo, 128);
    EXPECT_EQ(rotinas.Controles().pgbValor, 128);
    // A count writes nothing.
    EXPECT_EQ(LerProduto(QStringLiteral("A1"), QStringLiteral("Base_PIS")).toDouble(), 0.0);
    EXPECT_TRUE(LerProduto(QStringLiteral("A1"), QStringLiteral("DATA_WEB")).isNull());

    // After a count the button stays enabled even with no mark left.
    rotinas.mnu_Desmarcar_Todos_Click();
    // pAtualizar(false) is the count run called directly. With no marks it counts 0, yet the
    // button stays enabled and the bar again ends at 128.
    rotinas.pAtualizar(false);
    EXPECT_EQ(plataforma->caixas.back().texto, TextoFinal(false, 0));
    EXPECT_TRUE(rotinas.Controles().cmdAtualizarHabilitado);
    EXPECT_EQ(rotinas.Controles().pgbValor, 128);
}

// Runs the update test twice: Bool() gives option 9141 false and then true.
class AtualizacaoPorOpcao9141 : public Rotinas, public ::testing::WithParamInterface<bool> {};

TEST_P(AtualizacaoPorOpcao9141, GravaBasesAliquotasEDatasSoNosSelecionados) {
    const bool habilita9141 = GetParam();
    DadosBanco dados;
    // 9072 off keeps the gate from requiring 9122. 9141 chooses which pair of rates the run
    // writes.
    dados.opcoes = {{9072, false}, {9141, habilita9141}};
    dados.produtos = ProdutosDaExecucao();
    Criar(dados);
    Iniciar();
    // The update run starts after a count run on the default marks.
    rotinas.cmdConsultar_Click();
    // The count's closing box is cleared, so caixas[0] is the confirmation. respostas queues the
    // Sim that box will receive.
    plataforma->caixas.clear();
    plataforma->respostas = {Plataforma::RespostaSim};
    rotinas.cmdAtualizar_Click();

    ASSERT_GE(plataforma->caixas.size(), 2u);
    const std::set<int> marcados = MarcasEsperadas(dados.produtos);
    // The confirmation carries the 8 from the preceding count. It then gives the rates: 0,165 and
    // 0,76 with option 9141, 0,065 and 0,3 without, a base of 100, and the database path with its
    // type.
    EXPECT_EQ(plataforma->caixas[0],
              (CaixaMensagem{TextoConfirmacaoAtualizacao(static_cast<int>(marcados.size()), 8) +
                                 QStringLiteral("\r\n\r\nSerão gravados: PIS ") +
                                 (habilita9141 ? QStringLiteral("0,165 % e Cofins 0,76 %, base de cálculo 100 % "
                                                                "(opção 9141 habilitada)")
                                               : QStringLiteral("0,065 % e Cofins 0,3 %, base de cálculo 100 % "
                                                                "(opção 9141 desabilitada)")) +
                                 QStringLiteral(", data de hoje nos campos de atualização.\r\nBanco de dados: ") +
                                 Banco() + QStringLiteral(" (Access)"),
                             {},
                             Botoes::SimNao,
                             Icone::Pergunta,
                             2}))
        << plataforma->caixas[0].texto.toStdString();

    // Per item: the products each rule selects, each update counted once per rule.
    int total = 0;
    // Each marked item ends with " - N atualizado(s)", N again computed apart by QuantosSeleciona.
    // Unmarked items keep their text.
    for (int item = 0; item < 128; ++item) {
        const QString original = TextoItemRegra(RegrasNCM()[static_cast<size_t>(item)]);
        if (!marcados.count(item + 1)) {
            EXPECT_EQ(rotinas.lstTabelas.Texto(item), original);
            continue;
        }
        const int esperado = QuantosSeleciona(item, dados.produtos);
        EXPECT_EQ(rotinas.lstTabelas.Texto(item),
                  original + QStringLiteral(" - %1 atualizado(s)").arg(esperado))
            << item + 1;
        total += esperado;
    }
    EXPECT_EQ(total, 8);  // B1 is updated by both rows of its code
    // The closing box adds the distinct-product line and the journal text for the path the run
    // reports.
    EXPECT_EQ(plataforma->caixas[1],
              (CaixaMensagem{TextoFinal(true, total) +
                                 QStringLiteral("\r\n8 alterações em 7 produtos distintos.") +
                                 TextoDiario(rotinas.CaminhoDiario()),
                             {},
                             Botoes::OK,
                             Icone::Nenhum,
                             1}));

    // Expected rates per option. Each selected product also gets both bases at 100 and the three
    // date columns at midnight of kHoje.
    const double pis = habilita9141 ? 0.165 : 0.065;
    const double cofins = habilita9141 ? 0.76 : 0.3;
    // A product counts as selected if any of the 128 rules selects it, judged by RegraSeleciona
    // apart from the routines. Any other product keeps zero bases and rates and a null
    // DATA_ATUALIZADO.
    for (const Produto& produto : dados.produtos) {
        SCOPED_TRACE(produto.codigo.toStdString());
        bool selecionado = false;
        for (int item = 0; item < 128; ++item)
            selecionado |= RegraSeleciona(
                QString::fromUtf8(RegrasNCM()[static_cast<size_t>(item)].codigo),
                QString::fromUtf8(RegrasNCM()[static_cast<size_t>(item)].palavrasChave), produto);
        if (selecionado) {
            EXPECT_DOUBLE_EQ(LerProduto(produto.codigo, QStringLiteral("Base_PIS")).toDouble(), 100.0);
            EXPECT_DOUBLE_EQ(LerProduto(produto.codigo, QStringLiteral("Base_Cofins")).toDouble(), 100.0);
            EXPECT_DOUBLE_EQ(LerProduto(produto.codigo, QStringLiteral("Aliquota_PIS")).toDouble(), pis);
            EXPECT_DOUBLE_EQ(LerProduto(produto.codigo, QStringLiteral("Aliquota_Cofins")).toDouble(),
                             cofins);
            for (const char* coluna : {"DATA_ATUALIZADO", "DATA_KVT", "DATA_WEB"})
                EXPECT_EQ(LerProduto(produto.codigo, QString::fromLatin1(coluna)).toDateTime(),
                          QDateTime(kHoje, QTime(0, 0)))
                    << coluna;
        } else {
            EXPECT_DOUBLE_EQ(LerProduto(produto.codigo, QStringLiteral("Base_PIS")).toDouble(), 0.0);
            EXPECT_DOUBLE_EQ(LerProduto(produto.codigo, QStringLiteral("Aliquota_Cofins")).toDouble(), 0.0);
            EXPECT_TRUE(LerProduto(produto.codigo, QStringLiteral("DATA_ATUALIZADO")).isNull());
        }
    }

    // After an update the button waits for a click on the list.
    EXPECT_FALSE(rotinas.Controles().cmdAtualizarHabilitado);
    // The list is flagged for a reload and left enabled.
    EXPECT_TRUE(rotinas.bRecarregarLista);
    EXPECT_TRUE(rotinas.lstTabelas.Habilitada());
    // Setting the current item acts as the list click the button waits for.
    rotinas.lstTabelas.DefinirItemAtual(5);
    EXPECT_TRUE(rotinas.Controles().cmdAtualizarHabilitado);
}

// Instantiates the 9141 suite with false and true.
INSTANTIATE_TEST_SUITE_P(Opcao9141, AtualizacaoPorOpcao9141, ::testing::Bool());

TEST_F(Rotinas, RecusarAConfirmacaoNaoMudaNada) {
    DadosBanco dados;
    dados.produtos = ProdutosDaExecucao();
    Criar(dados);
    Iniciar();
    rotinas.cmdConsultar_Click();
    // The item texts after the count, to compare after the refusal.
    QStringList textos;
    for (int item = 0; item < 128; ++item) textos << rotinas.lstTabelas.Texto(item);
    plataforma->caixas.clear();
    plataforma->respostas = {Plataforma::RespostaNao};
    // Calls the update run directly. The queued Não answers its confirmation and ends it before
    // any write.
    rotinas.pAtualizar(true);

    EXPECT_EQ(plataforma->caixas.size(), 1u);  // the confirmation only
    // bRecarregarLista is false after the refusal, although the count before it had set it; the
    // run is recorded as Recusada.
    EXPECT_FALSE(rotinas.bRecarregarLista);
    EXPECT_EQ(rotinas.UltimaExecucao(), RotinasConverte::Execucao::Recusada);
    for (int item = 0; item < 128; ++item) EXPECT_EQ(rotinas.lstTabelas.Texto(item), textos[item]);
    for (const Produto& produto : dados.produtos) {
        EXPECT_DOUBLE_EQ(LerProduto(produto.codigo, QStringLiteral("Base_PIS")).toDouble(), 0.0);
        EXPECT_TRUE(LerProduto(produto.codigo, QStringLiteral("DATA_KVT")).isNull());
    }
}

// On a local file the run is one transaction: a failure in its middle leaves every product as it was.
TEST_F(Rotinas, FalhaNoMeioDaAtualizacaoDesfazTudo) {
    DadosBanco dados;
    dados.produtos = {
        {QStringLiteral("1"), QStringLiteral("03034600"), 6, QStringLiteral("BACALHAU PORTO")},   // item 1
        {QStringLiteral("2"), QStringLiteral("03036300"), 6, QStringLiteral("BACALHAU SAITHE")},  // item 2
        {QStringLiteral("3"), QStringLiteral("03044100"), 6, QStringLiteral("SALMAO")},           // item 3
        {QStringLiteral("X"), QStringLiteral("99999999"), 6,
         QStringLiteral("BACALHAU SAITHE")},  // selected by none
    };
    Criar(dados);
    Iniciar();
    // Product 2's update collides, under a unique index, with product X; product 1's does not.
    auto executar = [](const QString& sql) { BaseDados().BancoDados->Execute(sql, Motor::dbFailOnError); };
    // Product X gets Base_PIS 100 before a unique index on (Base_PIS, DESCRICAO) is built. When
    // product 2, which shares X's description, is set to 100, the index rejects it. Product 1's
    // description is unique, so its statement goes through first.
    executar(QStringLiteral("UPDATE TABELA_PRO SET Base_PIS = 100 WHERE CODIGO = 'X'"));
    executar(QStringLiteral("CREATE UNIQUE INDEX BaseDescricao ON TABELA_PRO (Base_PIS, DESCRICAO)"));
    plataforma->respostas = {Plataforma::RespostaSim};
    rotinas.cmdAtualizar_Click();

    ASSERT_EQ(plataforma->caixas.size(), 2u);  // the confirmation and the report; no closing message
    const CaixaMensagem& relatorio = plataforma->caixas[1];
    // The report begins with the engine's error number and a dash, and ends with the routine name
    // on its own line.
    EXPECT_TRUE(relatorio.texto.startsWith(QStringLiteral("Ocorreu o erro 3022 - ")))
        << relatorio.texto.toStdString();
    EXPECT_TRUE(relatorio.texto.endsWith(CRLF + QStringLiteral("Converte.pAtualizar")));
    EXPECT_EQ(relatorio.botoes, Botoes::OK);
    EXPECT_EQ(relatorio.icone, Icone::Nenhum);
    EXPECT_TRUE(relatorio.titulo.isEmpty());

    // The run ends as Interrompida with processing cleared. The list is enabled and flagged for a
    // reload, the button is disabled, and the hourglass is off.
    EXPECT_EQ(rotinas.UltimaExecucao(), RotinasConverte::Execucao::Interrompida);
    EXPECT_FALSE(rotinas.bProcessando);
    EXPECT_TRUE(rotinas.bRecarregarLista);
    EXPECT_FALSE(rotinas.Controles().cmdAtualizarHabilitado);
    EXPECT_FALSE(rotinas.Controles().ampulheta);
    EXPECT_TRUE(rotinas.lstTabelas.Habilitada());
    // Items 1 and 2 carry no count suffix after the failure.
    EXPECT_EQ(rotinas.lstTabelas.Texto(0), QStringLiteral("03034600 | BACALHAU"));
    EXPECT_EQ(rotinas.lstTabelas.Texto(1), QStringLiteral("03036300 | BACALHAU"));
    // Product 1 was changed before product 2 failed, yet it reads 0 with a null date, as does
    // product 3: nothing of the run remains.
    for (const QString& codigo : {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}) {
        EXPECT_DOUBLE_EQ(LerProduto(codigo, QStringLiteral("Base_PIS")).toDouble(), 0.0)
            << codigo.toStdString();
        EXPECT_TRUE(LerProduto(codigo, QStringLiteral("DATA_WEB")).isNull()) << codigo.toStdString();
    }

    // No pair of the failed statement is left pending for the next run's first statement.
    EXPECT_TRUE(BaseDados().EditarCampoValor.empty());
    // A count and then an update follow the failure, and EditarCampoValor must stay empty across
    // both.
    rotinas.cmdConsultar_Click();
    EXPECT_TRUE(BaseDados().EditarCampoValor.empty());
    // Renaming X's description removes the collision. The retry then updates all three products
    // and its closing text reports 3.
    executar(QStringLiteral("UPDATE TABELA_PRO SET DESCRICAO = 'PESCADA' WHERE CODIGO = 'X'"));
    plataforma->caixas.clear();
    plataforma->respostas = {Plataforma::RespostaSim};
    rotinas.cmdAtualizar_Click();
    ASSERT_EQ(plataforma->caixas.size(), 2u);
    EXPECT_EQ(plataforma->caixas[1].texto, TextoFinal(true, 3) + TextoDiario(rotinas.CaminhoDiario()));
    EXPECT_TRUE(BaseDados().EditarCampoValor.empty());
    // Product 2, refused before, now holds base 100. Product 3 holds the 0,76 Cofins rate written
    // with option 9141.
    EXPECT_DOUBLE_EQ(LerProduto(QStringLiteral("2"), QStringLiteral("Base_PIS")).toDouble(), 100.0);
    EXPECT_DOUBLE_EQ(LerProduto(QStringLiteral("3"), QStringLiteral("Aliquota_Cofins")).toDouble(), 0.76);
}

// One UPDATE per rule changes exactly the rows that satisfy the rule: a row that shares the code of
// a selected product but not the rule stays as it was, the rule's count is the rows changed, and a
// product without a code is left alone and counted apart in the closing message.
TEST_F(Rotinas, AtualizacaoMudaSoAsLinhasDaRegraEPulaProdutoSemCodigo) {
    DadosBanco dados;
    dados.produtos = {
        {QStringLiteral("D"), QStringLiteral("03034600"), 6, QStringLiteral("BACALHAU PORTO")},  // item 1
        {QStringLiteral("D"), QStringLiteral("99999999"), 6, QStringLiteral("ARROZ")},  // same code, no rule
        {QStringLiteral(""), QStringLiteral("88888888"), 6, QStringLiteral("FEIJAO")},  // empty code, no rule
    };
    Criar(dados);
    Iniciar();
    // The row with a NULL code is inserted by SQL. It matches rule 1 by NCM, PIS and description,
    // and it is the product "without a code" that both closing messages count apart.
    BaseDados().BancoDados->Execute(
        QStringLiteral("INSERT INTO TABELA_PRO (CODIGO, DESCRICAO, NCM, SITUACAO_TRIBUTARIA_PIS, Base_PIS) "
                       "VALUES (NULL, 'BACALHAU SAITHE', '03034600', 6, 0)"),
        Motor::dbFailOnError);
    // Reads Base_PIS of every row with the given NCM, ordered by code, so the NULL-code row comes
    // first.
    auto basePorNCM = [](const QString& ncm) {
        auto registros = BaseDados().BancoDados->OpenRecordset(
            QStringLiteral("SELECT Base_PIS FROM TABELA_PRO WHERE NCM = '%1' ORDER BY CODIGO").arg(ncm),
            Motor::dbOpenSnapshot);
        QList<double> valores;
        for (; !registros->Eof(); registros->MoveNext()) valores << registros->Campo(0)->Value().toDouble();
        registros->Close();
        return valores;
    };

    // The count sees two rows under rule 1: the "D" row and the NULL-code row.
    rotinas.cmdConsultar_Click();
    // The count finds both products of the rule and says the one without a code will not change.
    EXPECT_EQ(rotinas.lstTabelas.Texto(0), QStringLiteral("03034600 | BACALHAU - 2 localizado(s)"));
    EXPECT_EQ(plataforma->caixas.back().texto,
              TextoFinal(false, 2) + CRLF + CRLF +
                  QStringLiteral("1 produto(s) sem código não será(ão) alterado(s) pela atualização."));

    plataforma->respostas = {Plataforma::RespostaSim};
    rotinas.cmdAtualizar_Click();
    // Only the "D" row under 03034600 changes: 1 updated, not 2. The "D" row under 99999999 stays
    // 0 although it shares the code.
    EXPECT_EQ(rotinas.lstTabelas.Texto(0), QStringLiteral("03034600 | BACALHAU - 1 atualizado(s)"));
    EXPECT_EQ(plataforma->caixas.back().texto,
              TextoFinal(true, 1) + CRLF + CRLF +
                  QStringLiteral("1 produto(s) sem código não foi(foram) alterado(s).") +
                  TextoDiario(rotinas.CaminhoDiario()));
    EXPECT_EQ(basePorNCM(QStringLiteral("03034600")), (QList<double>{0.0, 100.0}));  // NULL sorts first
    EXPECT_EQ(basePorNCM(QStringLiteral("99999999")), (QList<double>{0.0}));
    EXPECT_EQ(basePorNCM(QStringLiteral("88888888")), (QList<double>{0.0}));

    // A second run of the same day (another station's, say) finds the product already holding
    // what it writes: it changes, journals and counts nothing, and says so.
    const QString primeiroDiario = rotinas.CaminhoDiario();
    // Second update on the same data: every selected row already holds the values.
    plataforma->respostas = {Plataforma::RespostaSim};
    rotinas.cmdAtualizar_Click();
    EXPECT_TRUE(plataforma->caixas.back().texto.startsWith(TextoFinal(true, 0)))
        << plataforma->caixas.back().texto.toStdString();
    EXPECT_EQ(basePorNCM(QStringLiteral("03034600")), (QList<double>{0.0, 100.0}));
    // The journal file is read only when the second run reports a different path from the first.
    if (rotinas.CaminhoDiario() != primeiroDiario) {
        QFile diario(rotinas.CaminhoDiario());
        ASSERT_TRUE(diario.open(QIODevice::ReadOnly));
        EXPECT_EQ(diario.readAll().count('\n'), 1);  // the header alone
    }
}

// ---- The hidden file picker --------------------------------------------------------------------------

TEST_F(Rotinas, SeletorDeArquivoSoGuardaOCaminho) {
    DadosBanco dados;
    dados.produtos = {{QStringLiteral("1"), QStringLiteral("03034600"), 6, QStringLiteral("BACALHAU")}};
    Criar(dados);
    Iniciar();
    // The list file holds a valid line, so an empty list after the click cannot be blamed on bad
    // content.
    const QString lista = QDir(pasta.path()).filePath(QStringLiteral("ListaNCM.txt"));
    QFile arquivo(lista);
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.write("03034600;BACALHAU\n");
    arquivo.close();

    // arquivosEscolhidos queues the path the dialog returns. dialogos records each dialog's title,
    // filter, start folder and file name.
    plataforma->arquivosEscolhidos = {lista};
    rotinas.imgAbrir_Click(0);
    ASSERT_EQ(plataforma->dialogos.size(), 1u);
    EXPECT_EQ(plataforma->dialogos[0].titulo,
              QStringLiteral("Indique o local do arquivo com a lista dos NCMs."));
    EXPECT_EQ(plataforma->dialogos[0].filtro, QStringLiteral("Arquivo TXT (*.txt)"));
    EXPECT_EQ(plataforma->dialogos[0].pastaInicial, pasta.path());
    EXPECT_EQ(plataforma->dialogos[0].nomeArquivo, QStringLiteral("ListaNCM.txt"));
    EXPECT_EQ(rotinas.Controles().txtBanco, lista);
    EXPECT_EQ(rotinas.lstTabelas.Quantidade(), 0);  // the file is never read
    // The button stays disabled and no box appears: choosing the file only stores its path.
    EXPECT_FALSE(rotinas.Controles().cmdAtualizarHabilitado);
    EXPECT_TRUE(plataforma->caixas.empty());
    // After the dialog the current folder is the test folder.
    EXPECT_EQ(*plataforma->pastaAtual, pasta.path());

    // A file that cannot be read is refused and the path chosen before stays.
    plataforma->pastaAtual = QStringLiteral("/tmp");  // as a dialog may leave it
    // A path with ".nao" appended names no file. The second dialog still opens in the test folder
    // with the default name, not in the changed current folder.
    plataforma->arquivosEscolhidos = {lista + QStringLiteral(".nao")};
    rotinas.imgAbrir_Click(0);
    EXPECT_EQ(plataforma->dialogos[1].pastaInicial, pasta.path());
    EXPECT_EQ(plataforma->dialogos[1].nomeArquivo, QStringLiteral("ListaNCM.txt"));
    EXPECT_EQ(plataforma->caixas, std::vector<CaixaMensagem>{Critica(QStringLiteral("Arquivo Inválido!"))});
    EXPECT_EQ(rotinas.Controles().txtBanco, lista);
    // After the refusal the current folder is set back to the test folder.
    EXPECT_EQ(*plataforma->pastaAtual, pasta.path());

    // Cancelling records nothing and says nothing.
    rotinas.imgAbrir_Click(0);
    // With nothing queued the dialog returns no path. No new box appears and txtBanco keeps the
    // last accepted path.
    EXPECT_EQ(plataforma->caixas.size(), 1u);
    EXPECT_EQ(rotinas.Controles().txtBanco, lista);
}

}  // namespace
