/*
 * Builds the displayed version text, with zero-padded minor and revision numbers.
 */
#include "util/versao.h"

QString TextoVersao(int maior, int menor, int revisao) {
    // For example, 1, 2, 3 gives " Versão 1.02.003".
    return QStringLiteral(" Versão %1.%2.%3")
        .arg(maior)
        .arg(menor, 2, 10, QLatin1Char('0'))
        .arg(revisao, 3, 10, QLatin1Char('0'));
}
