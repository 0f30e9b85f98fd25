// FORMAT: named formats ("General Date", "Short Date", "Currency", "Standard", "Yes/No", ...) and
// custom patterns for dates ("dd/mm/yyyy", "mmmm/yyyy", "hh:mm:ss", "q", "ww"), numbers ("0",
// "000", "0.00", "#,##0.00", "0%", "0.00E+00", sections with ";") and text ("@", "&", "<", ">").
// Names of months and days, separators and the currency come from the regional settings; in a
// pattern "/" and ":" stand for the locale's date and time separators, "." and "," for its decimal
// and group separators.

#include "engine/local/funcoes/comum.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace Motor::Local {

namespace {

QString DoisDigitos(int n) {
    const char16_t digitos[2] = {char16_t(u'0' + n / 10 % 10), char16_t(u'0' + n % 10)};
    return QString(reinterpret_cast<const QChar*>(digitos), 2);
}

// Seconds rounded to the nearest one, as the dialect shows a date's parts.
DataCivil AoSegundo(DataCivil data) {
    int segundos = (data.msecs + 500) / 1000;
    if (segundos >= 86400) {
        segundos = 0;
        data.data = data.data.addDays(1);
    }
    data.msecs = segundos * 1000;
    return data;
}

QString DataCurta(const DataCivil& data, const DadosLocal& dados) {
    return dados.local.toString(data.data, dados.formatoDataCurta);
}

QString HoraLonga(const DataCivil& data, const DadosLocal& dados) {
    return dados.local.toString(QTime::fromMSecsSinceStartOfDay(data.msecs), dados.formatoHoraLonga);
}

bool Letra(QChar c, char minuscula) {
    return c.toLower() == QLatin1Char(minuscula);
}

// ---------------------------------------------------------------------------------------------
// Date patterns.

struct ItemData {
    enum Tipo {
        Literal,
        Dia,
        Dia2,
        DiaAbreviado,
        DiaLongo,
        DataCurtaI,
        DataLongaI,
        DiaSemana,
        Semana,
        Mes,
        Mes2,
        MesAbreviado,
        MesLongo,
        Minuto,
        Minuto2,
        Trimestre,
        DiaDoAno,
        Ano2,
        Ano4,
        Hora,
        Hora2,
        Segundo,
        Segundo2,
        HoraLongaI,
        Geral,
        AmPm
    } tipo;
    QString texto = {};  // Literal; AmPm: the marker as written ("AM/PM", "am/pm", "A/P", "a/p", "AMPM")
};

std::vector<ItemData> LerPadraoData(QStringView p, const DadosLocal& dados) {
    std::vector<ItemData> itens;
    const auto literal = [&](const QString& t) {
        if (!itens.empty() && itens.back().tipo == ItemData::Literal)
            itens.back().texto += t;
        else
            itens.push_back({ItemData::Literal, t});
    };
    const qsizetype n = p.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = p[i];
        const auto repeticoes = [&](char letra) {
            qsizetype j = i;
            while (j < n && Letra(p[j], letra)) ++j;
            return int(j - i);
        };
        if (c == QLatin1Char('"')) {
            const qsizetype fim = p.indexOf(QLatin1Char('"'), i + 1);
            literal(p.mid(i + 1, (fim < 0 ? n : fim) - i - 1).toString());
            i = fim < 0 ? n : fim + 1;
        } else if (c == QLatin1Char('\\')) {
            if (i + 1 < n) literal(QString(p[i + 1]));
            i += 2;
        } else if (c == QLatin1Char('/')) {
            literal(QString(dados.separadorData));
            ++i;
        } else if (c == QLatin1Char(':')) {
            literal(QString(dados.separadorHora));
            ++i;
        } else if (Letra(c, 'd')) {
            const int k = repeticoes('d');
            static const ItemData::Tipo tipos[] = {ItemData::Dia,          ItemData::Dia2,
                                                   ItemData::DiaAbreviado, ItemData::DiaLongo,
                                                   ItemData::DataCurtaI,   ItemData::DataLongaI};
            itens.push_back({tipos[std::min(k, 6) - 1]});
            i += std::min(k, 6);
        } else if (Letra(c, 'w')) {
            const int k = std::min(repeticoes('w'), 2);
            itens.push_back({k == 2 ? ItemData::Semana : ItemData::DiaSemana});
            i += k;
        } else if (Letra(c, 'm')) {
            const int k = std::min(repeticoes('m'), 4);
            static const ItemData::Tipo tipos[] = {ItemData::Mes, ItemData::Mes2, ItemData::MesAbreviado,
                                                   ItemData::MesLongo};
            itens.push_back({tipos[k - 1]});
            i += k;
        } else if (Letra(c, 'q')) {
            itens.push_back({ItemData::Trimestre});
            ++i;
        } else if (Letra(c, 'y')) {
            const int k = repeticoes('y');
            if (k >= 4) {
                itens.push_back({ItemData::Ano4});
                i += 4;
            } else if (k >= 2) {
                itens.push_back({ItemData::Ano2});
                i += 2;
            } else {
                itens.push_back({ItemData::DiaDoAno});
                ++i;
            }
        } else if (Letra(c, 'h')) {
            const int k = std::min(repeticoes('h'), 2);
            itens.push_back({k == 2 ? ItemData::Hora2 : ItemData::Hora});
            i += k;
        } else if (Letra(c, 'n')) {
            const int k = std::min(repeticoes('n'), 2);
            itens.push_back({k == 2 ? ItemData::Minuto2 : ItemData::Minuto});
            i += k;
        } else if (Letra(c, 's')) {
            const int k = std::min(repeticoes('s'), 2);
            itens.push_back({k == 2 ? ItemData::Segundo2 : ItemData::Segundo});
            i += k;
        } else if (Letra(c, 't') && repeticoes('t') >= 5) {
            itens.push_back({ItemData::HoraLongaI});
            i += 5;
        } else if (Letra(c, 'c')) {
            itens.push_back({ItemData::Geral});
            ++i;
        } else if (Letra(c, 'a')) {
            const QStringView resto = p.mid(i);
            if (resto.startsWith(QLatin1String("am/pm"), Qt::CaseInsensitive)) {
                itens.push_back({ItemData::AmPm, resto.left(5).toString()});
                i += 5;
            } else if (resto.startsWith(QLatin1String("a/p"), Qt::CaseInsensitive)) {
                itens.push_back({ItemData::AmPm, resto.left(3).toString()});
                i += 3;
            } else if (resto.startsWith(QLatin1String("ampm"), Qt::CaseInsensitive)) {
                itens.push_back({ItemData::AmPm, QStringLiteral("AMPM")});
                i += 4;
            } else {
                literal(QString(c));
                ++i;
            }
        } else {
            literal(QString(c));
            ++i;
        }
    }
    // m and mm are minutes right after an hour or right before seconds (literals between count not)
    for (size_t k = 0; k < itens.size(); ++k) {
        if (itens[k].tipo != ItemData::Mes && itens[k].tipo != ItemData::Mes2) continue;
        bool minuto = false;
        for (size_t j = k; j-- > 0;) {
            if (itens[j].tipo == ItemData::Literal) continue;
            minuto = itens[j].tipo == ItemData::Hora || itens[j].tipo == ItemData::Hora2;
            break;
        }
        for (size_t j = k + 1; !minuto && j < itens.size(); ++j) {
            if (itens[j].tipo == ItemData::Literal) continue;
            minuto = itens[j].tipo == ItemData::Segundo || itens[j].tipo == ItemData::Segundo2;
            break;
        }
        if (minuto) itens[k].tipo = itens[k].tipo == ItemData::Mes ? ItemData::Minuto : ItemData::Minuto2;
    }
    return itens;
}

QString MarcadorAmPm(const QString& marcador, bool tarde, const DadosLocal& dados) {
    if (marcador == QLatin1String("AMPM")) return tarde ? dados.pm : dados.am;
    if (marcador.size() == 3) {  // A/P, a/p
        return QString(tarde ? marcador[2] : marcador[0]);
    }
    return tarde ? marcador.mid(3, 2) : marcador.left(2);
}

// ---------------------------------------------------------------------------------------------
// Number patterns.

std::vector<QString> Secoes(QStringView padrao) {
    std::vector<QString> secoes(1);
    bool aspas = false;
    for (qsizetype i = 0; i < padrao.size(); ++i) {
        const QChar c = padrao[i];
        if (c == QLatin1Char('"')) aspas = !aspas;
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
    std::string digitos;
    digitos.push_back(e[0]);
    digitos.append(e + 2, size_t(posE - (e + 2)));
    const int expoente = std::atoi(posE + 1);
    // the decimal point sits after (expoente + 1) digits
    int pontoEm = expoente + 1;
    const int manter = pontoEm + casas;  // digits kept
    if (manter < 0) {
        fracao.assign(size_t(casas), '0');
        return;
    }
    std::string kept;
    if (manter < int(digitos.size())) {
        kept = digitos.substr(0, size_t(manter));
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
        kept = digitos;
        kept.append(size_t(manter - int(digitos.size())), '0');
    }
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
    inteiro = naoZero == std::string::npos ? std::string() : inteiro.substr(naoZero);
}

QString Agrupar(const QString& digitos, QChar separador) {
    QString resultado;
    const qsizetype n = digitos.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) resultado += separador;
        resultado += digitos[i];
    }
    return resultado;
}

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
        if (cientifico) {
            if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
                ++digitosExpoente;
                continue;
            }
        }
        if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            if (virgulasPendentes > 0 && parte == &integral) {
                milhar = true;  // a comma between placeholders groups thousands
                virgulasPendentes = 0;
            }
            parte->push_back({c == QLatin1Char('0') ? ItemNumero::Zero : ItemNumero::Cerquilha});
            algumPlaceholder = true;
        } else if (c == QLatin1Char('.') && !temPonto && !cientifico) {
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
            const qsizetype fim = secao.indexOf(QLatin1Char('"'), i + 1);
            literal(secao.mid(i + 1, (fim < 0 ? n : fim) - i - 1).toString());
            i = fim < 0 ? n : fim;
        } else if (c == QLatin1Char('\\')) {
            if (i + 1 < n) literal(QString(secao[++i]));
        } else {
            literal(QString(c));
        }
    }
    if (!temPonto) escala += virgulasPendentes;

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
    QString sufixoLiteral = temPonto ? moverSufixo(decimal) : moverSufixo(integral);
    if (cientifico) sufixoLiteral.clear();

    if (percentual) numero *= 100;
    for (int k = 0; k < escala; ++k) numero /= 1000;

    int casas = 0, casasObrigatorias = 0, zerosInteiros = 0, placeholdersInteiros = 0;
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
        const int k = std::max(placeholdersInteiros, 1);
        expoente = int(std::floor(std::log10(numero))) - (k - 1);
        double mantissa = numero / std::pow(10.0, expoente);
        std::string i1, f1;
        Digitos(mantissa, casas, i1, f1);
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
    if (digitosInteiros.size() < zerosInteiros)
        digitosInteiros = QString(zerosInteiros - digitosInteiros.size(), QLatin1Char('0')) + digitosInteiros;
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
        int mostrar = casasObrigatorias;
        for (int k = casas; k > casasObrigatorias; --k) {
            if (fracao[size_t(k - 1)] != '0') {
                mostrar = k;
                break;
            }
        }
        resultado += dados.separadorDecimal;
        int usadas = 0;
        for (const ItemNumero& item : decimal) {
            if (item.tipo == ItemNumero::Literal) {
                resultado += item.texto;
                continue;
            }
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
        resultado += sufixo.left(1) + sinal + exp + sufixo.mid(1);
    }
    return resultado + sufixoLiteral;
}

// The numeric value of a formatted text is zero when every digit in it is zero.
bool SoZeros(const QString& texto) {
    for (const QChar c : texto) {
        if (c.isDigit() && c != QLatin1Char('0')) return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Text patterns: @ a character or a space, & a character or nothing, < lower case, > upper
// case, ! fill from the left.

QString FormatarTexto(const QString& texto, QStringView padrao) {
    QString valor = texto;
    bool esquerda = false;
    std::vector<QString> itens;  // "@", "&" or a literal
    for (qsizetype i = 0; i < padrao.size(); ++i) {
        const QChar c = padrao[i];
        if (c == QLatin1Char('<'))
            valor = valor.toLower();
        else if (c == QLatin1Char('>'))
            valor = valor.toUpper();
        else if (c == QLatin1Char('!'))
            esquerda = true;
        else if (c == QLatin1Char('@') || c == QLatin1Char('&'))
            itens.emplace_back(c);
        else if (c == QLatin1Char('\\') && i + 1 < padrao.size())
            itens.push_back(QStringLiteral("\\") + padrao[++i]);
        else if (c == QLatin1Char('"')) {
            const qsizetype fim = padrao.indexOf(QLatin1Char('"'), i + 1);
            itens.push_back(QStringLiteral("\\") +
                            padrao.mid(i + 1, (fim < 0 ? padrao.size() : fim) - i - 1).toString());
            i = fim < 0 ? padrao.size() : fim;
        } else
            itens.push_back(QStringLiteral("\\") + c);
    }
    int lugares = 0;
    for (const QString& item : itens) {
        if (item == QLatin1String("@") || item == QLatin1String("&")) ++lugares;
    }
    if (lugares == 0) {
        QString resultado = valor;
        for (const QString& item : itens) resultado += item.mid(1);
        return lugares == 0 && itens.empty() ? valor : resultado;
    }
    std::vector<QString> saida(itens.size());
    if (esquerda) {
        qsizetype usado = 0;
        for (size_t k = 0; k < itens.size(); ++k) {
            if (itens[k].startsWith(QLatin1Char('\\')))
                saida[k] = itens[k].mid(1);
            else if (usado < valor.size())
                saida[k] = valor[usado++];
            else if (itens[k] == QLatin1String("@"))
                saida[k] = QStringLiteral(" ");
        }
        QString resultado;
        for (const QString& s : saida) resultado += s;
        return resultado + valor.mid(usado);
    }
    qsizetype restante = valor.size();
    size_t primeiro = itens.size();
    for (size_t k = itens.size(); k-- > 0;) {
        if (itens[k].startsWith(QLatin1Char('\\'))) {
            saida[k] = itens[k].mid(1);
            continue;
        }
        primeiro = k;
        if (restante > 0)
            saida[k] = valor[--restante];
        else if (itens[k] == QLatin1String("@"))
            saida[k] = QStringLiteral(" ");
    }
    if (restante > 0 && primeiro < itens.size()) saida[primeiro].prepend(valor.left(restante));
    QString resultado;
    for (const QString& s : saida) resultado += s;
    return resultado;
}

enum class TipoPadrao { Data, Numero, Texto };

TipoPadrao Classificar(QStringView padrao) {
    bool data = false, numero = false, texto = false, aspas = false;
    for (qsizetype i = 0; i < padrao.size(); ++i) {
        const QChar c = padrao[i];
        if (c == QLatin1Char('"')) {
            aspas = !aspas;
            continue;
        }
        if (aspas) continue;
        if (c == QLatin1Char('\\')) {
            ++i;
            continue;
        }
        const char l = char(c.toLower().unicode() < 128 ? c.toLower().unicode() : 0);
        if (l == '0' || l == '#' || l == '%')
            numero = true;
        else if (l == 'e' && i + 1 < padrao.size() &&
                 (padrao[i + 1] == QLatin1Char('+') || padrao[i + 1] == QLatin1Char('-')))
            numero = true;
        else if (l == '@' || l == '&' || l == '<' || l == '>' || l == '!')
            texto = true;
        else if (l && std::string_view("dmyhnswqcta").find(l) != std::string_view::npos)
            data = true;
    }
    if (numero) return TipoPadrao::Numero;
    if (data) return TipoPadrao::Data;
    if (texto) return TipoPadrao::Texto;
    return TipoPadrao::Numero;
}

enum class Nomeado {
    Nenhum,
    DataGeralN,
    DataLonga,
    DataMedia,
    DataCurtaN,
    HoraLongaN,
    HoraMedia,
    HoraCurta,
    NumeroGeral,
    Moeda,
    Fixo,
    Padrao,
    Porcentagem,
    Cientifico,
    SimNao,
    VerdadeiroFalso,
    LigadoDesligado
};

Nomeado NomeDoFormato(QStringView padrao) {
    static const struct {
        const char* nome;
        Nomeado formato;
    } nomes[] = {
        {"general date", Nomeado::DataGeralN},
        {"long date", Nomeado::DataLonga},
        {"medium date", Nomeado::DataMedia},
        {"short date", Nomeado::DataCurtaN},
        {"long time", Nomeado::HoraLongaN},
        {"medium time", Nomeado::HoraMedia},
        {"short time", Nomeado::HoraCurta},
        {"general number", Nomeado::NumeroGeral},
        {"currency", Nomeado::Moeda},
        {"fixed", Nomeado::Fixo},
        {"standard", Nomeado::Padrao},
        {"percent", Nomeado::Porcentagem},
        {"scientific", Nomeado::Cientifico},
        {"yes/no", Nomeado::SimNao},
        {"true/false", Nomeado::VerdadeiroFalso},
        {"on/off", Nomeado::LigadoDesligado},
    };
    if (padrao.size() < 5 || padrao.size() > 14) return Nomeado::Nenhum;
    for (const auto& nome : nomes) {
        if (padrao.compare(QLatin1String(nome.nome), Qt::CaseInsensitive) == 0) return nome.formato;
    }
    return Nomeado::Nenhum;
}

bool NomeDeData(Nomeado n) {
    return n >= Nomeado::DataGeralN && n <= Nomeado::HoraCurta;
}

QString FormatarNomeadoData(const DataCivil& bruta, Nomeado formato, const DadosLocal& dados) {
    const DataCivil data = AoSegundo(bruta);
    switch (formato) {
        case Nomeado::DataGeralN:
            return DataComoTexto(data, dados);
        case Nomeado::DataLonga:
            return dados.local.toString(data.data, dados.formatoDataLonga);
        case Nomeado::DataMedia:
            return FormatarData(data, u"dd-mmm-yy", dados);
        case Nomeado::DataCurtaN:
            return DataCurta(data, dados);
        case Nomeado::HoraLongaN:
            return HoraLonga(data, dados);
        case Nomeado::HoraMedia:
            return FormatarData(data, u"hh:nn AMPM", dados);
        case Nomeado::HoraCurta:
            return FormatarData(data, u"hh:nn", dados);
        default:
            return {};
    }
}

QString FormatarNomeadoNumero(double numero, Nomeado formato, const DadosLocal& dados) {
    const bool pt = dados.portugues;
    switch (formato) {
        case Nomeado::NumeroGeral:
            return TextoDeNumero(numero, dados);
        case Nomeado::Moeda: {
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

}  // namespace

namespace {

QString FormatarItens(const DataCivil& bruta, const std::vector<ItemData>& itens, const DadosLocal& dados,
                      int primeiroDia, int primeiraSemana) {
    const DataCivil data = AoSegundo(bruta);
    bool doze = false;
    for (const ItemData& item : itens) doze = doze || item.tipo == ItemData::AmPm;
    const QDate& d = data.data;
    const int segundosDoDia = data.msecs / 1000;
    const int hora = segundosDoDia / 3600, minuto = segundosDoDia / 60 % 60, segundo = segundosDoDia % 60;
    const int horaMostrada = doze ? (hora % 12 == 0 ? 12 : hora % 12) : hora;
    QString r;
    for (const ItemData& item : itens) {
        switch (item.tipo) {
            case ItemData::Literal:
                r += item.texto;
                break;
            case ItemData::Dia:
                r += QString::number(d.day());
                break;
            case ItemData::Dia2:
                r += DoisDigitos(d.day());
                break;
            case ItemData::DiaAbreviado:
                r += dados.diasAbreviados[d.dayOfWeek() % 7];
                break;
            case ItemData::DiaLongo:
                r += dados.dias[d.dayOfWeek() % 7];
                break;
            case ItemData::DataCurtaI:
                r += DataCurta(data, dados);
                break;
            case ItemData::DataLongaI:
                r += dados.local.toString(d, dados.formatoDataLonga);
                break;
            case ItemData::DiaSemana:
                r += QString::number(DiaDaSemana(d, primeiroDia));
                break;
            case ItemData::Semana:
                r += QString::number(SemanaDoAno(d, primeiroDia, primeiraSemana));
                break;
            case ItemData::Mes:
                r += QString::number(d.month());
                break;
            case ItemData::Mes2:
                r += DoisDigitos(d.month());
                break;
            case ItemData::MesAbreviado:
                r += dados.mesesAbreviados[d.month() - 1];
                break;
            case ItemData::MesLongo:
                r += dados.meses[d.month() - 1];
                break;
            case ItemData::Minuto:
                r += QString::number(minuto);
                break;
            case ItemData::Minuto2:
                r += DoisDigitos(minuto);
                break;
            case ItemData::Trimestre:
                r += QString::number((d.month() - 1) / 3 + 1);
                break;
            case ItemData::DiaDoAno:
                r += QString::number(d.dayOfYear());
                break;
            case ItemData::Ano2:
                r += DoisDigitos(d.year() % 100);
                break;
            case ItemData::Ano4:
                r += QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0'));
                break;
            case ItemData::Hora:
                r += QString::number(horaMostrada);
                break;
            case ItemData::Hora2:
                r += DoisDigitos(horaMostrada);
                break;
            case ItemData::Segundo:
                r += QString::number(segundo);
                break;
            case ItemData::Segundo2:
                r += DoisDigitos(segundo);
                break;
            case ItemData::HoraLongaI:
                r += HoraLonga(data, dados);
                break;
            case ItemData::Geral:
                r += DataComoTexto(data, dados);
                break;
            case ItemData::AmPm:
                r += MarcadorAmPm(item.texto, hora >= 12, dados);
                break;
        }
    }
    return r;
}

// A pattern read once per statement: FORMAT's pattern argument is usually a constant.
struct PadraoCompilado {
    Nomeado nome = Nomeado::Nenhum;
    TipoPadrao tipo = TipoPadrao::Numero;
    std::vector<ItemData> itens;  // custom date patterns
};

PadraoCompilado Compilar(QStringView padrao, const DadosLocal& dados) {
    PadraoCompilado compilado;
    compilado.nome = NomeDoFormato(padrao);
    compilado.tipo = compilado.nome != Nomeado::Nenhum
                         ? (NomeDeData(compilado.nome) ? TipoPadrao::Data : TipoPadrao::Numero)
                         : Classificar(padrao);
    if (compilado.tipo == TipoPadrao::Data && compilado.nome == Nomeado::Nenhum)
        compilado.itens = LerPadraoData(padrao, dados);
    return compilado;
}

QString FormatarCompilado(sqlite3_value* valor, QStringView padrao, const PadraoCompilado& compilado,
                          const DadosLocal& dados, int primeiroDia, int primeiraSemana);

}  // namespace

QString FormatarData(const DataCivil& data, QStringView padrao, const DadosLocal& dados, int primeiroDia,
                     int primeiraSemana) {
    return FormatarItens(data, LerPadraoData(padrao, dados), dados, primeiroDia, primeiraSemana);
}

QString FormatarNumero(double numero, QStringView padrao, const DadosLocal& dados) {
    if (const Nomeado nome = NomeDoFormato(padrao); nome != Nomeado::Nenhum && !NomeDeData(nome))
        return FormatarNomeadoNumero(numero, nome, dados);
    const std::vector<QString> secoes = Secoes(padrao);
    const auto secao = [&](size_t k) -> QStringView {
        if (k < secoes.size() && !secoes[k].isEmpty()) return secoes[k];
        return secoes[0];
    };
    if (numero < 0) {
        if (secoes.size() >= 2 && !secoes[1].isEmpty()) {
            const QString texto = FormatarSecao(-numero, secoes[1], dados);
            if (secoes.size() >= 3 && SoZeros(FormatarSecao(-numero, secoes[0], dados)))
                return FormatarSecao(0, secao(2), dados);
            return texto;
        }
        const QString texto = FormatarSecao(-numero, secoes[0], dados);
        if (SoZeros(texto)) return secoes.size() >= 3 ? FormatarSecao(0, secao(2), dados) : texto;
        return QLatin1Char('-') + texto;
    }
    if (numero == 0 && secoes.size() >= 3) return FormatarSecao(0, secao(2), dados);
    return FormatarSecao(numero, secoes[0], dados);
}

QString Formatar(sqlite3_value* valor, QStringView padrao, const DadosLocal& dados, int primeiroDia,
                 int primeiraSemana) {
    return FormatarCompilado(valor, padrao, Compilar(padrao, dados), dados, primeiroDia, primeiraSemana);
}

namespace {

QString FormatarCompilado(sqlite3_value* valor, QStringView padrao, const PadraoCompilado& compilado,
                          const DadosLocal& dados, int primeiroDia, int primeiraSemana) {
    const bool texto = sqlite3_value_type(valor) == SQLITE_TEXT;
    const QString textoValor = texto ? TextoDe(valor) : QString();
    if (padrao.isEmpty()) return texto ? textoValor : TextoDe(valor);

    const Nomeado nome = compilado.nome;
    const TipoPadrao tipo = compilado.tipo;
    if (tipo == TipoPadrao::Texto) return FormatarTexto(TextoDe(valor), padrao);

    if (tipo == TipoPadrao::Data) {
        std::optional<DataCivil> data;
        if (!texto)
            data = CivilDeDias(sqlite3_value_double(valor));
        else if (!(data = TextoParaCivil(textoValor, dados.local))) {
            if (auto numero = LerNumeroRegional(textoValor, dados)) data = CivilDeDias(*numero);
        }
        if (!data) {
            if (texto) return textoValor;  // not a date: the text as it is
            ErroEstouro();
        }
        if (nome != Nomeado::Nenhum) return FormatarNomeadoData(*data, nome, dados);
        return FormatarItens(*data, compilado.itens, dados, primeiroDia, primeiraSemana);
    }

    double numero;
    if (!texto) {
        numero = sqlite3_value_double(valor);
    } else if (auto lido = LerNumeroRegional(textoValor, dados)) {
        numero = *lido;
    } else if (auto data = TextoParaCivil(textoValor, dados.local)) {
        numero = DiasDeCivil(*data);
    } else {
        return textoValor;  // not a number: the text as it is
    }
    return FormatarNumero(numero, padrao, dados);
}

struct PadraoGuardado {
    QString texto;
    PadraoCompilado compilado;
};

}  // namespace

// FORMAT(value [, pattern [, first day of week [, first week of year]]]): null stays null.
void Func_Format(sqlite3_context* contexto, int argc, sqlite3_value** argv) {
    if (Nulo(argv[0])) return sqlite3_result_null(contexto);
    int primeiroDia = 1, primeiraSemana = 1;
    if (argc > 2 && !Nulo(argv[2])) {
        const long long dia = InteiroDe(argv[2]);
        if (dia < 0 || dia > 7) ErroArgumento();
        primeiroDia = dia == 0 ? QLocale().firstDayOfWeek() % 7 + 1 : int(dia);
    }
    if (argc > 3 && !Nulo(argv[3])) {
        const long long semana = InteiroDe(argv[3]);
        if (semana < 0 || semana > 3) ErroArgumento();
        primeiraSemana = semana == 0 ? 1 : int(semana);
    }
    const DadosLocal& dados = Dados();
    if (argc < 2 || Nulo(argv[1])) return ResultadoTexto(contexto, Formatar(argv[0], {}, dados));
    auto* guardado = static_cast<PadraoGuardado*>(sqlite3_get_auxdata(contexto, 1));
    std::unique_ptr<PadraoGuardado> novo;
    if (!guardado) {
        novo = std::make_unique<PadraoGuardado>();
        novo->texto = TextoDe(argv[1]);
        novo->compilado = Compilar(novo->texto, dados);
        guardado = novo.get();
    }
    ResultadoTexto(contexto, FormatarCompilado(argv[0], guardado->texto, guardado->compilado, dados,
                                               primeiroDia, primeiraSemana));
    if (novo) {
        // SQLite keeps it while the pattern is a constant of the statement, and may free it at once
        sqlite3_set_auxdata(contexto, 1, novo.release(),
                            [](void* p) { delete static_cast<PadraoGuardado*>(p); });
    }
}

}  // namespace Motor::Local
