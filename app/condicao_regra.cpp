/*
 * Builds the SQL text that picks a rule's products: an NCM prefix test, the PIS situation and,
 * when there are keywords, an OR of LIKE tests on the description. It also builds a product's code
 * test and the journal line of closing messages. Each keyword is made literal by PadraoLiteral,
 * then gets the layer's wildcards from Con_CaracterEspecial, and is quoted by LiteralTexto last,
 * so the quoting sees the whole finished pattern.
 */
#include "app/condicao_regra.h"

#include "app/regras_ncm.h"
#include "dblayer/camada_basedados.h"

#include <QDir>

QString LiteralTexto(Camada_BaseDados& base, const QString& texto) {
    QString literal = base.Con_Texto(texto);
    // Only a single trailing space is dropped; any other spacing in the layer's literal stays as
    // it is.
    if (literal.endsWith(QLatin1Char(' '))) literal.chop(1);
    return literal;
}

QString PadraoLiteral(const QString& palavra) {
    static const QString kEspeciais = QStringLiteral("*?#[%_");
    QString padrao;
    padrao.reserve(palavra.size());
    for (const QChar c : palavra) {
        // Each special character is wrapped in a one-character set, so "50%" becomes "50[%]" and
        // "A_B" becomes "A[_]B".
        if (kEspeciais.contains(c))
            padrao += QLatin1Char('[') + c + QLatin1Char(']');
        else
            padrao += c;
    }
    return padrao;
}

QStringList PadroesPalavrasChave(Camada_BaseDados& base, const QString& palavrasChave) {
    QStringList padroes;
    if (palavrasChave.isEmpty()) return padroes;
    for (const QString& palavra : SepararPalavrasChave(palavrasChave)) {
        // The "any description" keyword leaves the middle empty, so its pattern is just "**",
        // which matches every description that is not null.
        const QString meio = palavra == kPalavraQualquerDescricao ? QString() : PadraoLiteral(palavra);
        padroes << base.Con_CaracterEspecial(QStringLiteral("*") + meio + QStringLiteral("*"));
    }
    return padroes;
}

QString ClausulaPalavrasChave(Camada_BaseDados& base, const QString& palavrasChave) {
    QString clausula;
    for (const QString& padrao : PadroesPalavrasChave(base, palavrasChave)) {
        // The first pattern opens the parenthesis and takes no " OR "; from then on the text is
        // never just "(", so every later pattern is joined by " OR ".
        if (clausula.isEmpty()) clausula = QStringLiteral("(");
        if (clausula != QLatin1String("(")) clausula += QStringLiteral(" OR ");
        // The pattern is whole before it is quoted: an apostrophe in a keyword is doubled inside
        // the literal and never closes it.
        clausula += QStringLiteral(" (DESCRICAO LIKE") + LiteralTexto(base, padrao) + QStringLiteral(") ");
    }
    return clausula.isEmpty() ? clausula : clausula + QStringLiteral(")");
}

QString CondicaoRegra(Camada_BaseDados& base, const QString& codigo, const QString& palavrasChave) {
    // The prefix length comes from the code itself: code "2203" gives "LEFT(NCM,4)", so NCMs
    // stored with more digits after the code still match.
    QString condicao = QStringLiteral("LEFT(NCM,") + QString::number(codigo.size()) + QStringLiteral(") =") +
                       LiteralTexto(base, codigo) + QStringLiteral(" AND SITUACAO_TRIBUTARIA_PIS = 6 ");
    const QString clausula = ClausulaPalavrasChave(base, palavrasChave);
    if (!clausula.isEmpty()) condicao += QStringLiteral(" AND ") + clausula;
    return condicao;
}

QString ConsultaRegra(Camada_BaseDados& base, const QString& codigo, const QString& palavrasChave) {
    return QStringLiteral("SELECT CODIGO FROM TABELA_PRO WHERE ") +
           CondicaoRegra(base, codigo, palavrasChave);
}

QString CondicaoProduto(Camada_BaseDados& base, const QString& codigoProduto) {
    return QStringLiteral("Codigo =") + LiteralTexto(base, codigoProduto);
}

QString TextoDiario(const QString& caminhoDiario) {
    // No journal path gives an empty text, so the closing message gains nothing.
    if (caminhoDiario.isEmpty()) return {};
    return QStringLiteral("\r\n\r\nDiário: ") + QDir::toNativeSeparators(caminhoDiario);
}
