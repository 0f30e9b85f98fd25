// The schema queue: what each enqueue method stores, and the two "processed?" questions.

#include "dblayer/camada_basedados.h"

#include <gtest/gtest.h>

#include <functional>

namespace teste_estrutura {
namespace {

// One enqueue case holds a name for the trace, a call that queues one operation, a pointer to the
// member queue that must receive it, and the record expected at its front.
struct CasoFila {
    const char* nome;
    std::function<void(Camada_BaseDados&)> enfileirar;
    // Read as camada.*caso.fila, so one loop checks the table, field and index queues alike.
    Colecao_Estrutura Camada_BaseDados::*fila;
    Camada_BaseDados_Estrutura esperado;
};

// Builds the expected record: the operation code first, then the lambda sets the other fields.
// Every field the lambda leaves alone keeps its default, and the loop compares those too, so an
// enqueue method that writes an extra field fails its case.
Camada_BaseDados_Estrutura Registro(qint32 tipo, std::function<void(Camada_BaseDados_Estrutura&)> preencher) {
    Camada_BaseDados_Estrutura r;
    r.TipoOperacao = tipo;
    preencher(r);
    return r;
}

TEST(FilaEstrutura, CadaMetodoGuardaUmRegistroNaSuaFila) {
    using C = Camada_BaseDados;
    // Operation codes restart at 0 in each queue (tables 0 to 2, fields 0 to 4, indexes 0 to 2),
    // so a code means nothing without its queue.
    const std::vector<CasoFila> casos = {
        {"Est_Tabela_Criar",
         [](C& c) { c.Est_Tabela_Criar("CLIENTES", "CODIGO COUNTER,NOME TEXT(50)", true); },
         &C::EstruturaTabela,
         Registro(0,
                  [](auto& r) {
                      r.Tabela = "CLIENTES";
                      r.CamposSeparadosPorVirgula = "CODIGO COUNTER,NOME TEXT(50)";
                      r.IgnorarErro = true;
                  })},
        {"Est_Tabela_Deletar", [](C& c) { c.Est_Tabela_Deletar("VELHA"); }, &C::EstruturaTabela,
         Registro(1, [](auto& r) { r.Tabela = "VELHA"; })},
        {"Est_Tabela_AlterarNome", [](C& c) { c.Est_Tabela_AlterarNome("A", "B"); }, &C::EstruturaTabela,
         Registro(2,
                  [](auto& r) {
                      r.Tabela = "A";
                      r.TabelaDestino = "B";
                  })},
        {"Est_Campo_Criar", [](C& c) { c.Est_Campo_Criar("T", "NOME TEXT(50)"); }, &C::EstruturaCampo,
         Registro(0,
                  [](auto& r) {
                      r.Tabela = "T";
                      r.Campo = "NOME TEXT(50)";
                  })},
        {"Est_Campo_Deletar", [](C& c) { c.Est_Campo_Deletar("T", "FAX", true); }, &C::EstruturaCampo,
         Registro(1,
                  [](auto& r) {
                      r.Tabela = "T";
                      r.Campo = "FAX";
                      r.IgnorarErro = true;
                  })},
        {"Est_Campo_AlterarNome", [](C& c) { c.Est_Campo_AlterarNome("T", "FONE", "TELEFONE"); },
         &C::EstruturaCampo,
         Registro(2,
                  [](auto& r) {
                      r.Tabela = "T";
                      r.Campo = "FONE";
                      r.CampoDestino = "TELEFONE";
                  })},
        {"Est_Campo_AlterarValorPadrao", [](C& c) { c.Est_Campo_AlterarValorPadrao("T", "UF", "SP", true); },
         &C::EstruturaCampo,
         Registro(3,
                  [](auto& r) {
                      r.Tabela = "T";
                      r.Campo = "UF";
                      r.ValorPadrao = "SP";
                      r.CampoTexto = true;
                  })},
        {"Est_Campo_AlterarTamanho 60", [](C& c) { c.Est_Campo_AlterarTamanho("T", "NOME", 60); },
         &C::EstruturaCampo,
         Registro(4,
                  [](auto& r) {
                      r.Tabela = "T";
                      r.Campo = "NOME";
                      // The new size is stored as text in parentheses, so 60 becomes "(60)", and
                      // CampoTexto is set. The -5 case shows the size is stored without any range
                      // check at enqueue time.
                      r.CampoDestino = "(60)";
                      r.CampoTexto = true;
                  })},
        {"Est_Campo_AlterarTamanho -5", [](C& c) { c.Est_Campo_AlterarTamanho("T", "NOME", -5); },
         &C::EstruturaCampo,
         Registro(4,
                  [](auto& r) {
                      r.Tabela = "T";
                      r.Campo = "NOME";
                      r.CampoDestino = "(-5)";
                      r.CampoTexto = true;
                  })},
        // The field list comes before the index name in the arguments.
        {"Est_Indice_Criar", [](C& c) { c.Est_Indice_Criar("T", "A,B", "IX_AB", true, true); },
         &C::EstruturaIndice,
         Registro(0,
                  [](auto& r) {
                      r.Tabela = "T";
                      r.Indice = "IX_AB";
                      r.CamposSeparadosPorVirgula = "A,B";
                      r.Unico = true;
                      r.Primario = true;
                  })},
        {"Est_Indice_Deletar", [](C& c) { c.Est_Indice_Deletar("T", "IX_A"); }, &C::EstruturaIndice,
         Registro(1,
                  [](auto& r) {
                      r.Tabela = "T";
                      r.Indice = "IX_A";
                  })},
        {"Est_Indice_AlterarNome", [](C& c) { c.Est_Indice_AlterarNome("T", "IX_A", "IX_B", true); },
         &C::EstruturaIndice,
         Registro(2,
                  [](auto& r) {
                      r.Tabela = "T";
                      r.Indice = "IX_A";
                      r.IndiceDestino = "IX_B";
                      r.IgnorarErro = true;
                  })},
    };

    // Each case runs on a fresh layer, so the queue counts below see only that case's records.
    for (const CasoFila& caso : casos) {
        SCOPED_TRACE(caso.nome);
        Camada_BaseDados camada;
        caso.enfileirar(camada);
        caso.enfileirar(camada);  // the same operation twice gives two records
        const Colecao_Estrutura& fila = camada.*caso.fila;
        ASSERT_EQ(fila.size(), 2u);
        int filasComRegistros = 0;
        // Exactly one of the three queues may hold records, so the enqueue method must touch no
        // other queue.
        for (auto* outra : {&camada.EstruturaTabela, &camada.EstruturaCampo, &camada.EstruturaIndice}) {
            filasComRegistros += outra->empty() ? 0 : 1;
        }
        EXPECT_EQ(filasComRegistros, 1);
        // Compares the shared pointers, so the duplicate call must have made a second record
        // instead of reusing or merging the first.
        EXPECT_NE(fila[0], fila[1]);

        const Camada_BaseDados_Estrutura& r = *fila[0];
        const Camada_BaseDados_Estrutura& e = caso.esperado;
        EXPECT_EQ(r.TipoOperacao, e.TipoOperacao);
        EXPECT_EQ(r.Tabela, e.Tabela);
        EXPECT_EQ(r.Campo, e.Campo);
        EXPECT_EQ(r.Indice, e.Indice);
        EXPECT_EQ(r.TabelaDestino, e.TabelaDestino);
        EXPECT_EQ(r.CampoDestino, e.CampoDestino);
        EXPECT_EQ(r.IndiceDestino, e.IndiceDestino);
        EXPECT_EQ(r.ValorPadrao, e.ValorPadrao);
        EXPECT_EQ(r.CampoTexto, e.CampoTexto);
        EXPECT_EQ(r.Unico, e.Unico);
        EXPECT_EQ(r.Primario, e.Primario);
        EXPECT_EQ(r.CamposSeparadosPorVirgula, e.CamposSeparadosPorVirgula);
        EXPECT_EQ(r.IgnorarErro, e.IgnorarErro);
        // In every case here, a freshly queued record is not marked processed, and comCampo and
        // comValor start empty.
        EXPECT_FALSE(r.Criado);
        EXPECT_TRUE(r.comCampo.isEmpty());
        EXPECT_TRUE(r.comValor.isEmpty());
    }
}

// Est_Campo_Criado and Est_Indice_Criado take an operation code, a table and a name. They find the
// first record with exactly those values and return its Criado flag, and they answer false when no
// record matches.
TEST(FilaEstrutura, CriadoRespondePeloPrimeiroRegistroQueCoincideExatamente) {
    Camada_BaseDados camada;
    camada.Est_Campo_Criar("T", "NOME TEXT(50)");
    camada.Est_Campo_AlterarNome("T", "FONE", "TELEFONE");
    camada.Est_Campo_AlterarNome("T", "FONE", "TELEFONE");
    camada.Est_Indice_Criar("T", "A", "IX_A", false, false);
    camada.Est_Indice_Criar("T", "A", "IX_A", false, false);

    // Marked records are the field creation, the second of the two identical renames, and the
    // second of the two identical index creations.
    camada.EstruturaCampo[0]->Criado = true;
    camada.EstruturaCampo[2]->Criado = true;  // a later duplicate does not answer
    camada.EstruturaIndice[1]->Criado = true;

    EXPECT_TRUE(camada.Est_Campo_Criado(0, "T", "NOME TEXT(50)"));
    EXPECT_FALSE(camada.Est_Campo_Criado(0, "T", "NOME"));  // a creation matches the whole definition
    EXPECT_FALSE(camada.Est_Campo_Criado(0, "t", "NOME TEXT(50)"));  // exact, case-sensitive
    EXPECT_FALSE(camada.Est_Campo_Criado(2, "T", "FONE"));           // the rename matches on the old name
    EXPECT_FALSE(camada.Est_Campo_Criado(2, "T", "TELEFONE"));
    // False even though index record 1 is marked, because record 0 matches first and is not. No
    // index record has code 1, so the next call also gives false.
    EXPECT_FALSE(camada.Est_Indice_Criado(0, "T", "IX_A"));
    EXPECT_FALSE(camada.Est_Indice_Criado(1, "T", "IX_A"));

    // Marking the first rename flips the answer, which shows the lookup stops at the first match.
    camada.EstruturaCampo[1]->Criado = true;
    EXPECT_TRUE(camada.Est_Campo_Criado(2, "T", "FONE"));
}

}  // namespace
}  // namespace teste_estrutura
