// FORMAT's number patterns ("0", "000", "0.00", "#,##0.00", "0%", "0.00E+00", sections with ";")
// and the named number formats ("Currency", "Standard", "Yes/No"...). In a pattern "." and ","
// stand for the locale's decimal and group separators; the currency comes from the regional
// settings.

#include "engine/local/funcoes/formato.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

namespace Motor::Local {

using namespace Padroes;

namespace {

// Splits the pattern at semicolons outside quotes. The result always has at least one section, and
// an empty pattern gives one empty section. Quotes and escapes stay in the section text for
// FormatarSecao to read. For example, "0.00;(0.00);\"zero\"" gives three sections.
std::vector<QString> Secoes(QStringView padrao) {
    std::vector<QString> secoes(1);
    bool aspas = false;
    for (qsizetype i = 0; i < padrao.size(); ++i) {
        const QChar c = padrao[i];
        if (c == QLatin1Char('"')) aspas = !aspas;
        // An escaped character is copied together with its backslash and skipped. So an escaped
        // quote does not toggle quoting, and an escaped semicolon does not split.
        if (!aspas && c == QLatin1Char('\\') && i + 1 < padrao.size()) {
            secoes.back() += c;
            secoes.back() += padrao[++i];
            continue;
        }
        if (!aspas && c == QLatin1Char(';')) {
            secoes.emplace_back();
            continue;
        }
        secoes.back() += c;
    }
    return secoes;
}

// The digits of |numero| rounded half away from zero at `casas` decimals, read from its
// 15-significant-digit decimal form (so 1.005 rounds to 1.01, as the dialect shows it).
void Digitos(double numero, int casas, std::string& inteiro, std::string& fracao) {
    numero = std::fabs(numero);
    inteiro.clear();
    fracao.clear();
    // Zero, infinity and NaN all give an empty integer part and casas zeros.
    if (numero == 0 || !std::isfinite(numero)) {
        fracao.assign(size_t(casas), '0');
        return;
    }
    char e[40];
    // to_chars writes no terminator, and atoi below reads the exponent up to one
    const auto fim = std::to_chars(e, e + sizeof e - 1, numero, std::chars_format::scientific, 14).ptr;
    *fim = '\0';
    // d.dddddddddddddde±XX
    const char* posE = std::find(e, fim, 'e');
    // digitos holds the 15 significant digits without the point: 9.996 gives "999600000000000"
    // with exponent 0.
    std::string digitos;
    digitos.push_back(e[0]);
    digitos.append(e + 2, size_t(posE - (e + 2)));
    const int expoente = std::atoi(posE + 1);
    // the decimal point sits after (expoente + 1) digits
    int pontoEm = expoente + 1;
    // For 9.996 at two places, pontoEm is 1 and manter is 1 + 2 = 3.
    const int manter = pontoEm + casas;  // digits kept
    // The first significant digit lies more than one place past the last kept place, as with
    // 0.0004 at two places (exponent -4, manter -1). Such a value is below half a unit of that
    // place, so it shows as zeros.
    if (manter < 0) {
        fracao.assign(size_t(casas), '0');
        return;
    }
    std::string kept;
    if (manter < int(digitos.size())) {
        kept = digitos.substr(0, size_t(manter));
        // The first dropped digit decides the rounding; the sign was already removed, so this
        // rounds half away from zero. Carrying through nines turns "999" into "000" and then
        // "1000", and moves the point one place right. So 9.996 at two places ends as integer "10"
        // and fraction "00".
        if (digitos[size_t(manter)] >= '5') {
            // round up, carrying
            int k = int(kept.size()) - 1;
            while (k >= 0 && kept[size_t(k)] == '9') kept[size_t(k--)] = '0';
            if (k >= 0)
                ++kept[size_t(k)];
            else {
                kept.insert(kept.begin(), '1');
                ++pontoEm;
            }
        }
    } else {
        // All significant digits fit, and zeros are appended for the remaining places. For
        // example, 1e20 at no places keeps 15 digits plus six zeros.
        kept = digitos;
        kept.append(size_t(manter - int(digitos.size())), '0');
    }
    // With the point at or before the first kept digit, the whole value is fraction. For 0.006 at
    // two places, manter is 0 and kept is empty. The dropped '6' rounds it to "1" with pontoEm -1,
    // giving fraction "01".
    if (pontoEm <= 0) {
        inteiro.clear();
        fracao.assign(size_t(-pontoEm), '0');
        fracao += kept;
    } else {
        inteiro = kept.substr(0, size_t(pontoEm));
        fracao = kept.substr(size_t(pontoEm));
    }
    fracao.resize(size_t(casas), '0');
    const size_t naoZero = inteiro.find_first_not_of('0');
    // Leading zeros are stripped, so a zero integer part becomes an empty string. The caller then
    // decides whether a 0 placeholder must show it.
    inteiro = naoZero == std::string::npos ? std::string() : inteiro.substr(naoZero);
}

// Puts the separator before every digit whose count of remaining digits is a multiple of three:
// "1234567" becomes "1,234,567". Empty input stays empty.
QString Agrupar(const QString& digitos, QChar separador) {
    QString resultado;
    const qsizetype n = digitos.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) resultado += separador;
        resultado += digitos[i];
    }
    return resultado;
}

// Zero is a 0 placeholder, which always shows a digit. Cerquilha is a # placeholder, which shows a
// digit only when there is one. Literal carries texto.
struct ItemNumero {
    enum Tipo { Literal, Zero, Cerquilha } tipo;
    QString texto = {};
};

// One section of a number pattern applied to a non-negative number.
QString FormatarSecao(double numero, QStringView secao, const DadosLocal& dados) {
    // Read the section: placeholders, literals, flags.
    std::vector<ItemNumero> integral, decimal;
    QString prefixo, sufixo;  // literals before the first and after the last placeholder
    bool percentual = false, milhar = false, cientifico = false, sinalExpoente = false, temPonto = false;
    int digitosExpoente = 0, escala = 0;
    std::vector<ItemNumero>* parte = &integral;
    bool algumPlaceholder = false;
    int virgulasPendentes = 0;  // commas right after the last integer placeholder: scaling
    // Where a literal goes depends on the reading state. After the exponent marker all text goes
    // to the suffix. Before any placeholder of the integer part it goes to the prefix. Otherwise
    // it goes among the items of the current part.
    const auto literal = [&](const QString& t) {
        if (cientifico) {
            sufixo += t;
            return;
        }
        if (!algumPlaceholder && parte == &integral)
            prefixo += t;
        else
            parte->push_back({ItemNumero::Literal, t});
    };
    const qsizetype n = secao.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = secao[i];
        // After E+ or E-, the characters 0 and # only count exponent digits.
        if (cientifico) {
            if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
                ++digitosExpoente;
                continue;
            }
        }
        if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            // Pending commas followed by another integer placeholder mean grouping, as in "#,##0";
            // the number of commas does not matter.
            if (virgulasPendentes > 0 && parte == &integral) {
                milhar = true;  // a comma between placeholders groups thousands
                virgulasPendentes = 0;
            }
            parte->push_back({c == QLatin1Char('0') ? ItemNumero::Zero : ItemNumero::Cerquilha});
            algumPlaceholder = true;
        } else if (c == QLatin1Char('.') && !temPonto && !cientifico) {
            // Commas right before the point scale instead of grouping: "0,.00" divides by 1000.
            // Counting the point as a placeholder lets an exponent marker follow it.
            escala += virgulasPendentes;
            virgulasPendentes = 0;
            temPonto = true;
            parte = &decimal;
            algumPlaceholder = true;
        } else if (c == QLatin1Char(',') && parte == &integral && algumPlaceholder && !cientifico) {
            ++virgulasPendentes;
        } else if (c == QLatin1Char('%')) {
            percentual = true;
            literal(QStringLiteral("%"));
        } else if ((c == QLatin1Char('E') || c == QLatin1Char('e')) && i + 1 < n &&
                   (secao[i + 1] == QLatin1Char('+') || secao[i + 1] == QLatin1Char('-')) &&
                   algumPlaceholder) {
            cientifico = true;
            sinalExpoente = secao[i + 1] == QLatin1Char('+');
            sufixo = QString(c);
            ++i;
        } else if (c == QLatin1Char('"')) {
            // The loop's own increment steps past the closing quote. An unclosed quote takes the
            // rest of the section as literal.
            const qsizetype fim = secao.indexOf(QLatin1Char('"'), i + 1);
            literal(secao.mid(i + 1, (fim < 0 ? n : fim) - i - 1).toString());
            i = fim < 0 ? n : fim;
        } else if (c == QLatin1Char('\\')) {
            if (i + 1 < n) literal(QString(secao[++i]));
        } else {
            literal(QString(c));
        }
    }
    // Commas at the end of a pattern with no point also scale: "0,," divides by 1000 twice.
    if (!temPonto) escala += virgulasPendentes;

    // A section of literals only, such as "\"zero\"", shows its text without the number.
    if (!algumPlaceholder) return prefixo;  // a section of literals only
    // Literals after the last placeholder of the integer part (no point) belong to the suffix.
    auto moverSufixo = [&](std::vector<ItemNumero>& itens) {
        QString fim;
        while (!itens.empty() && itens.back().tipo == ItemNumero::Literal) {
            fim.prepend(itens.back().texto);
            itens.pop_back();
        }
        return fim;
    };
    // Only the part the section ended in gives up its trailing literals. In "0.00 kg", " kg"
    // leaves the decimal list and is appended after all digits.
    QString sufixoLiteral = temPonto ? moverSufixo(decimal) : moverSufixo(integral);
    if (cientifico) sufixoLiteral.clear();

    // Percent and comma scaling change the value before it is rounded: 0.1234 with "0.0%" becomes
    // 12.34 and shows as 12.3%.
    if (percentual) numero *= 100;
    for (int k = 0; k < escala; ++k) numero /= 1000;

    int casas = 0, casasObrigatorias = 0, zerosInteiros = 0, placeholdersInteiros = 0;
    // casas counts the decimal placeholders. casasObrigatorias is the position of the last 0 among
    // them, so in "0.0#0#" it is 3, and only the fourth place may be dropped.
    for (size_t k = 0; k < decimal.size(); ++k) {
        if (decimal[k].tipo == ItemNumero::Literal) continue;
        ++casas;
        if (decimal[k].tipo == ItemNumero::Zero) casasObrigatorias = casas;
    }
    for (const ItemNumero& item : integral) {
        if (item.tipo == ItemNumero::Literal) continue;
        ++placeholdersInteiros;
        if (item.tipo == ItemNumero::Zero) ++zerosInteiros;
    }

    int expoente = 0;
    if (cientifico && numero != 0) {
        // The exponent is chosen so that the mantissa has as many integer digits as there are
        // integer placeholders. 12345 with "0.00E+00" gets exponent 4 and mantissa 1.2345; with
        // "00.0E+00" it gets exponent 3 and mantissa 12.345.
        const int k = std::max(placeholdersInteiros, 1);
        expoente = int(std::floor(std::log10(numero))) - (k - 1);
        double mantissa = numero / std::pow(10.0, expoente);
        std::string i1, f1;
        Digitos(mantissa, casas, i1, f1);
        // 99999 with "0.00E+00" first gives mantissa 9.9999, which rounds to 10.00. So it is
        // redone as 0.99999 with exponent 5, and it shows as 1.00E+05.
        if (int(i1.size()) > k) {  // rounding reached the next power of ten
            ++expoente;
            mantissa = numero / std::pow(10.0, expoente);
        }
        numero = mantissa;
    }

    std::string inteiro, fracao;
    Digitos(numero, casas, inteiro, fracao);

    QString resultado = prefixo;
    // integer part
    QString digitosInteiros = QString::fromLatin1(inteiro.data(), qsizetype(inteiro.size()));
    // Missing leading digits are filled with zeros up to the count of 0 placeholders. So 0.5 with
    // "0.00" gets "0", while "#.00" leaves the integer part empty and shows .50.
    if (digitosInteiros.size() < zerosInteiros)
        digitosInteiros = QString(zerosInteiros - digitosInteiros.size(), QLatin1Char('0')) + digitosInteiros;
    // With grouping, all integer digits are written grouped in one block, and the integer literals
    // that stayed between placeholders follow that block.
    if (milhar) {
        resultado += Agrupar(digitosInteiros, dados.separadorMilhar);
        for (const ItemNumero& item : integral) {
            if (item.tipo == ItemNumero::Literal) resultado += item.texto;
        }
    } else {
        // digits fill the placeholders from the right; extra digits go to the first one
        std::vector<QString> saida(integral.size());
        qsizetype restante = digitosInteiros.size();
        size_t primeiro = integral.size();
        // Digits fill the placeholders from the right. For example, "00-00" with 12345 gives
        // "123-45", with the extra leading digit joining the first placeholder. A # with no digit
        // left writes nothing.
        for (size_t k = integral.size(); k-- > 0;) {
            if (integral[k].tipo == ItemNumero::Literal) {
                saida[k] = integral[k].texto;
                continue;
            }
            primeiro = k;
            if (restante > 0) saida[k] = digitosInteiros[--restante];
        }
        if (restante > 0 && primeiro < integral.size())
            saida[primeiro].prepend(digitosInteiros.left(restante));
        for (const QString& s : saida) resultado += s;
    }
    // decimal part
    if (temPonto) {
        // Optional places are shown up to the last non-zero digit. With "0.0##", 1.5 has fraction
        // "500" and shows as 1.5, while 1.25 has "250" and shows as 1.25.
        int mostrar = casasObrigatorias;
        for (int k = casas; k > casasObrigatorias; --k) {
            if (fracao[size_t(k - 1)] != '0') {
                mostrar = k;
                break;
            }
        }
        // The decimal separator is written whenever the section has a point, even when no decimal
        // digit follows.
        resultado += dados.separadorDecimal;
        int usadas = 0;
        for (const ItemNumero& item : decimal) {
            if (item.tipo == ItemNumero::Literal) {
                resultado += item.texto;
                continue;
            }
            // Placeholders past mostrar write nothing, while literals in the decimal part are
            // always written.
            if (usadas < mostrar) resultado += QChar::fromLatin1(fracao[size_t(usadas)]);
            ++usadas;
        }
    }
    if (cientifico) {
        QString exp = QString::number(std::abs(expoente));
        if (exp.size() < digitosExpoente)
            exp.prepend(QString(digitosExpoente - exp.size(), QLatin1Char('0')));
        const QString sinal =
            expoente < 0 ? QStringLiteral("-") : (sinalExpoente ? QStringLiteral("+") : QString());
        // Writes the letter as written, then the sign, the zero-padded exponent and any text that
        // followed the marker. For example, 12345 with "0.00E+00" gives "1.23E+04".
        resultado += sufixo.left(1) + sinal + exp + sufixo.mid(1);
    }
    return resultado + sufixoLiteral;
}

// The numeric value of a formatted text is zero when every digit in it is zero.
bool SoZeros(const QString& texto) {
    for (const QChar c : texto) {
        // Text with no digit at all also counts as zero.
        if (c.isDigit() && c != QLatin1Char('0')) return false;
    }
    return true;
}

}  // namespace

namespace Padroes {

QString FormatarNomeadoNumero(double numero, Nomeado formato, const DadosLocal& dados) {
    // The Yes/No, True/False and On/Off words are chosen between Portuguese and English by
    // dados.portugues.
    const bool pt = dados.portugues;
    switch (formato) {
        case Nomeado::NumeroGeral:
            return TextoDeNumero(numero, dados);
        case Nomeado::Moeda: {
            // Currency formats the absolute value and lets the locale's template place the sign
            // and symbol through its %1. A negative value that rounds to 0.00 uses the positive
            // template.
            const QString texto = FormatarNumero(std::fabs(numero), u"#,##0.00", dados);
            const bool negativo = numero < 0 && !SoZeros(texto);
            return (negativo ? dados.moedaNegativa : dados.moedaPositiva).arg(texto);
        }
        case Nomeado::Fixo:
            return FormatarNumero(numero, u"0.00", dados);
        case Nomeado::Padrao:
            return FormatarNumero(numero, u"#,##0.00", dados);
        case Nomeado::Porcentagem:
            return FormatarNumero(numero, u"0.00%", dados);
        case Nomeado::Cientifico:
            return FormatarNumero(numero, u"0.00E+00", dados);
        case Nomeado::SimNao:
            // Any non-zero value gives the affirmative word.
            return numero != 0 ? (pt ? QStringLiteral("Sim") : QStringLiteral("Yes"))
                               : (pt ? QStringLiteral("Não") : QStringLiteral("No"));
        case Nomeado::VerdadeiroFalso:
            return numero != 0 ? (pt ? QStringLiteral("Verdadeiro") : QStringLiteral("True"))
                               : (pt ? QStringLiteral("Falso") : QStringLiteral("False"));
        case Nomeado::LigadoDesligado:
            return numero != 0 ? (pt ? QStringLiteral("Ativado") : QStringLiteral("On"))
                               : (pt ? QStringLiteral("Desativado") : QStringLiteral("Off"));
        default:
            return {};
    }
}

}  // namespace Padroes

QString FormatarNumero(double numero, QStringView padrao, const DadosLocal& dados) {
    // A named number format is handled here. A date name is not, and it is read below as a number
    // pattern.
    if (const Nomeado nome = NomeDoFormato(padrao); nome != Nomeado::Nenhum && !NomeDeData(nome))
        return FormatarNomeadoNumero(numero, nome, dados);
    const std::vector<QString> secoes = Secoes(padrao);
    // An absent or empty section falls back to the first one.
    const auto secao = [&](size_t k) -> QStringView {
        if (k < secoes.size() && !secoes[k].isEmpty()) return secoes[k];
        return secoes[0];
    };
    if (numero < 0) {
        // With a negative section, the absolute value is written by that section, with no added
        // minus. If a zero section exists and the first section would show the value as zeros, the
        // zero section is used instead: "0;(0);\"zero\"" with -0.4 gives "zero".
        if (secoes.size() >= 2 && !secoes[1].isEmpty()) {
            const QString texto = FormatarSecao(-numero, secoes[1], dados);
            if (secoes.size() >= 3 && SoZeros(FormatarSecao(-numero, secoes[0], dados)))
                return FormatarSecao(0, secao(2), dados);
            return texto;
        }
        // Without a negative section, the first section writes the absolute value, and a minus is
        // put before it. If the result shows only zeros, no minus is added: -0.001 with "0.00"
        // gives "0.00", or the zero section's text when there is one.
        const QString texto = FormatarSecao(-numero, secoes[0], dados);
        if (SoZeros(texto)) return secoes.size() >= 3 ? FormatarSecao(0, secao(2), dados) : texto;
        return QLatin1Char('-') + texto;
    }
    // Only an exact zero uses the zero section. A positive value that rounds to zero is written by
    // the first section.
    if (numero == 0 && secoes.size() >= 3) return FormatarSecao(0, secao(2), dados);
    return FormatarSecao(numero, secoes[0], dados);
}

}  // namespace Motor::Local
