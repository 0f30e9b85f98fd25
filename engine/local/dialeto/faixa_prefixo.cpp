#include "engine/local/dialeto/faixa_prefixo.h"

#include <QChar>

#include <array>

namespace Motor::Local {

namespace {

// ASCII characters that some character outside ASCII folds to (LIKE folds both sides with
// QChar::toCaseFolded): read once from Qt's own tables, so a newer Unicode cannot slip past.
const std::array<bool, 128>& ParceirosForaDoAscii() {
    static const std::array<bool, 128> tabela = [] {
        std::array<bool, 128> marcados{};
        for (char32_t c = 0x80; c <= 0x10FFFF; ++c) {
            const char32_t dobrado = QChar::toCaseFolded(c);
            if (dobrado < 0x80) {
                marcados[dobrado] = true;
                // The pattern's letter folds to lower case; its upper case stands for it too.
                if (dobrado >= U'a' && dobrado <= U'z') marcados[dobrado - 32] = true;
            }
        }
        return marcados;
    }();
    return tabela;
}

QByteArray CaixaAscii(const QString& texto, bool maiuscula) {
    QByteArray bytes = texto.toUtf8();
    for (char& c : bytes) {
        if (maiuscula && c >= 'a' && c <= 'z') c = char(c - 32);
        if (!maiuscula && c >= 'A' && c <= 'Z') c = char(c + 32);
    }
    return bytes;
}

}  // namespace

QString PrefixoDeIgualdade(const QString& literal) {
    if (literal.endsWith(QLatin1Char('?'))) return literal.chopped(1);
    return literal;
}

QString PrefixoDePadrao(const QString& padrao) {
    const auto& parceiros = ParceirosForaDoAscii();
    qsizetype fim = 0;
    for (; fim < padrao.size(); ++fim) {
        const char16_t c = padrao[fim].unicode();
        if (c >= 0x80 || parceiros[c] || c == u'*' || c == u'?' || c == u'#' || c == u'[') break;
    }
    return padrao.left(fim);
}

QByteArray InicioDaFaixa(const QString& prefixo) {
    return CaixaAscii(prefixo, true);
}

QByteArray FimDaFaixa(const QString& prefixo) {
    return CaixaAscii(prefixo, false) + char(0xFF);
}

}  // namespace Motor::Local
