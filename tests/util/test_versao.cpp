/*
 * Checks TextoVersao: a leading space, then the major number as it is, the minor padded to two
 * digits and the revision to three; wider values such as 1000 or 123 stay whole.
 */
#include "util/versao.h"

#include <gtest/gtest.h>

TEST(TextoVersao, PadsMinorToTwoAndRevisionToThreeDigits) {
    struct Caso {
        int maior, menor, revisao;
        const char* esperado;
    };
    const Caso casos[] = {
        {11, 2, 2, " Versão 11.02.002"},
        {11, 10, 2, " Versão 11.10.002"},
        {11, 2, 1000, " Versão 11.02.1000"},
        {1, 0, 0, " Versão 1.00.000"},
        {11, 123, 45, " Versão 11.123.045"},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(TextoVersao(caso.maior, caso.menor, caso.revisao), QString::fromUtf8(caso.esperado));
}
