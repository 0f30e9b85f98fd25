/*
 * Returns new texts and leaves the argument untouched: the span between its outer spaces, or a
 * copy with its apostrophes doubled.
 */
#include "dblayer/texto_erp.h"

#include "engine/valores_dialeto.h"

namespace Camada {

QString Aparar(const QString& texto) {
    qsizetype inicio = 0;
    qsizetype fim = texto.size();
    while (inicio < fim && texto.at(inicio) == QLatin1Char(' ')) ++inicio;
    while (fim > inicio && texto.at(fim - 1) == QLatin1Char(' ')) --fim;
    // For "  ab " the scans stop at 2 and 4, giving "ab"; an all-space text leaves inicio equal to
    // fim and gives an empty text.
    return texto.mid(inicio, fim - inicio);
}

QString DobrarApostrofos(const QString& texto) {
    QString resultado = texto;
    return resultado.replace(QLatin1Char('\''), QStringLiteral("''"));
}

}  // namespace Camada
