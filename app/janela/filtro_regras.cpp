/*
 * Matches the filter's words against a list item's text. Words of digits and dots are compared
 * with the code that CodigoDoItem extracts, and any other word with the whole text, after both
 * sides lose their accents and case.
 */
#include "app/janela/filtro_regras.h"

#include "app/regras_ncm.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

QString SemAcentos(const QString& texto) {
    // The decomposed form splits "Ç" into "C" and a combining mark. Dropping nonspacing marks and
    // then case folding makes "AÇÚCAR" and "acucar" compare equal.
    const QString decomposto = texto.normalized(QString::NormalizationForm_D);
    QString limpo;
    limpo.reserve(decomposto.size());
    for (const QChar letra : decomposto)
        if (letra.category() != QChar::Mark_NonSpacing) limpo += letra;
    return limpo.toCaseFolded();
}

// True only with at least one digit and nothing else but dots: "04.02" is, while "." and "04a" are
// not.
bool SoDigitos(const QString& palavra) {
    bool algum = false;
    for (const QChar letra : palavra) {
        if (letra.isDigit())
            algum = true;
        else if (letra != QLatin1Char('.'))
            return false;
    }
    return algum;
}

}  // namespace

bool ItemPassaNoFiltro(const QString& textoItem, const QString& filtro) {
    // Any run of whitespace separates words, and empty pieces are dropped, so a filter of only
    // spaces passes everything.
    const QStringList palavras = filtro.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    if (palavras.isEmpty()) return true;
    const QString texto = SemAcentos(textoItem);
    const QString codigo = CodigoDoItem(textoItem);
    for (const QString& palavra : palavras) {
        if (SoDigitos(palavra)) {
            QString digitos = palavra;
            // Dots are dropped, so "04.02" is searched for as "0402" in the code.
            digitos.remove(QLatin1Char('.'));
            if (!codigo.contains(digitos)) return false;
        } else if (!texto.contains(SemAcentos(palavra))) {
            return false;
        }
    }
    return true;
}
