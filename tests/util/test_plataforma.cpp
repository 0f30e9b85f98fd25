/*
 * Tests the test platform that PlataformaTesteInstalada installs as Atual() for its own lifetime.
 * Message boxes take answers from the respostas script in order, and each box is recorded in
 * caixas. Encerrar records its code in encerradoCom and throws ProgramaEncerrado. The clock
 * returns segundos, then moves it by passoSegundos and wraps at midnight, and Aleatorio returns
 * the queued aleatorios. Leaving the scope puts the previous platform back.
 */
#include "util/plataforma_teste.h"

#include <gtest/gtest.h>

using namespace Plataforma;

namespace {
// A routine in the ERP's style: asks, and ends the program when the user says No.
int PerguntarOuEncerrar() {
    const int resposta = Mensagem(QStringLiteral("Continuar?"), Botoes::SimNao, Icone::Pergunta,
                                  QStringLiteral("Converte"), 2);
    // Under the test platform Encerrar throws ProgramaEncerrado, so on No the return below is
    // never reached.
    if (resposta == RespostaNao) Atual().Encerrar(1);
    return resposta;
}
}  // namespace

TEST(PlataformaTeste, AnswersFromTheScriptAndRecordsEveryBox) {
    PlataformaTesteInstalada teste;
    teste->respostas = {RespostaSim};
    EXPECT_EQ(PerguntarOuEncerrar(), RespostaSim);
    ASSERT_EQ(teste->caixas.size(), 1u);
    EXPECT_EQ(teste->caixas[0], (CaixaMensagem{QStringLiteral("Continuar?"), QStringLiteral("Converte"),
                                               Botoes::SimNao, Icone::Pergunta, 2}));
    EXPECT_FALSE(teste->encerradoCom.has_value());
}

TEST(PlataformaTeste, EndingTheProgramIsRecordedAndUnwinds) {
    PlataformaTesteInstalada teste;
    teste->respostas = {RespostaNao};
    EXPECT_THROW(PerguntarOuEncerrar(), ProgramaEncerrado);
    ASSERT_TRUE(teste->encerradoCom.has_value());
    EXPECT_EQ(*teste->encerradoCom, 1);
}

TEST(PlataformaTeste, WithoutScriptTheDefaultButtonAnswers) {
    PlataformaTesteInstalada teste;
    // With 2 as the default and no script, SimNao answers No; the next two calls leave the default
    // out and get Repetir and OK.
    EXPECT_EQ(Mensagem(QStringLiteral("a"), Botoes::SimNao, Icone::Pergunta, {}, 2), RespostaNao);
    EXPECT_EQ(Mensagem(QStringLiteral("b"), Botoes::RepetirCancelar), RespostaRepetir);
    EXPECT_EQ(Mensagem(QStringLiteral("c")), RespostaOK);
    EXPECT_EQ(teste->Textos(), (QStringList{"a", "b", "c"}));
}

TEST(PlataformaTeste, ClockWrapsAtMidnightAndRandomNumbersArePinned) {
    PlataformaTesteInstalada teste;
    teste->segundos = 86399.5;
    teste->passoSegundos = 1.0;
    EXPECT_DOUBLE_EQ(Atual().SegundosDesdeMeiaNoite(), 86399.5);
    // 86399.5 plus the 1.0 step is 86400.5, which wraps to 0.5.
    EXPECT_DOUBLE_EQ(Atual().SegundosDesdeMeiaNoite(), 0.5);
    teste->aleatorios = {0.25, 0.75};
    EXPECT_DOUBLE_EQ(Atual().Aleatorio(), 0.25);
    EXPECT_DOUBLE_EQ(Atual().Aleatorio(), 0.75);
}

TEST(PlataformaTeste, RestoresThePreviousPlatform) {
    Interface* antes = &Atual();
    {
        PlataformaTesteInstalada teste;
        EXPECT_NE(&Atual(), antes);
        teste->variaveis[QStringLiteral("USERPROFILE")] = QStringLiteral("/tmp/perfil");
        EXPECT_EQ(Atual().VariavelAmbiente(QStringLiteral("USERPROFILE")), QStringLiteral("/tmp/perfil"));
    }
    EXPECT_EQ(&Atual(), antes);
}
