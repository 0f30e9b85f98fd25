// Dates read from text: the dialect's reading (CVDATE, a text assigned to a Date field, the
// layer's date values), the #...# literal, and the invariant ISO text servers send.

#include "engine/valores_dialeto.h"

#include <vector>

namespace Motor::Dialeto {

namespace {

// ---------------------------------------------------------------------------------------------
// Reading a date from text.

int AnoCorrente(int (*anoCorrente)()) {
    // A supplied function replaces the system clock so callers can fix the current year; with
    // nullptr the year comes from today's date.
    return anoCorrente ? anoCorrente() : QDate::currentDate().year();
}

// One piece of the text. valor and digitos are filled only for Numero, and texto is a view into
// the text given to Tokenizar, so a Token must not outlive that text.
struct Token {
    enum Tipo { Numero, Palavra, Separador } tipo;
    QStringView texto;
    int valor = 0;    // Numero
    int digitos = 0;  // Numero
};

// Splits the text into digit runs, letter runs and single-character separators. Whitespace only
// ends a token and is dropped, so "25 12" gives two numbers with no separator between them.
std::vector<Token> Tokenizar(QStringView texto) {
    std::vector<Token> tokens;
    qsizetype i = 0;
    const qsizetype n = texto.size();
    while (i < n) {
        const QChar c = texto[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (c.isDigit()) {
            qsizetype j = i;
            long long valor = 0;
            while (j < n && texto[j].isDigit()) {
                // Accumulation stops once the value reaches 100,000,000, so a long run cannot
                // overflow int (at most 999,999,999). digitos still counts every digit, and
                // callers use it to refuse overlong fields: "0000000001" gives valor 1 and digitos
                // 10.
                if (valor < 100'000'000) valor = valor * 10 + texto[j].digitValue();
                ++j;
            }
            tokens.push_back({Token::Numero, texto.mid(i, j - i), int(valor), int(j - i)});
            i = j;
        } else if (c.isLetter()) {
            qsizetype j = i;
            while (j < n && (texto[j].isLetter() || texto[j] == QLatin1Char('-'))) {
                // a hyphen inside a word belongs to it ("sexta-feira"), not before a digit
                if (texto[j] == QLatin1Char('-') && (j + 1 >= n || !texto[j + 1].isLetter())) break;
                ++j;
            }
            // a point right after a word is its abbreviation mark ("dez.", "a.m.")
            qsizetype fim = j;
            // Each point is taken into the word, and so are any letters right after it. "a.m."
            // stays one word, and "dez. 2020" gives "dez." and then 2020.
            while (fim < n && texto[fim] == QLatin1Char('.') && fim + 1 <= n) {
                ++fim;
                if (fim < n && texto[fim].isLetter()) {
                    while (fim < n && texto[fim].isLetter()) ++fim;
                } else {
                    break;
                }
            }
            tokens.push_back({Token::Palavra, texto.mid(i, fim - i)});
            i = fim;
        } else {
            // Any other character is a separator of its own, so "//" gives two. LerData later
            // accepts or refuses each one.
            tokens.push_back({Token::Separador, texto.mid(i, 1)});
            ++i;
        }
    }
    return tokens;
}

// Lowercases and drops every point, so "Dez." and "dez" match and "a.m." becomes "am". Both the
// input words and the locale's names go through it, so they are compared in the same form.
QString Normalizar(QStringView palavra) {
    QString texto = palavra.toString().toLower();
    texto.remove(QLatin1Char('.'));
    return texto;
}

// indice must be 0..11, and the callers loop over exactly that range.
const QString& NomeIngles(int indice, bool abreviado) {
    static const QString longos[12] = {
        QStringLiteral("january"), QStringLiteral("february"), QStringLiteral("march"),
        QStringLiteral("april"),   QStringLiteral("may"),      QStringLiteral("june"),
        QStringLiteral("july"),    QStringLiteral("august"),   QStringLiteral("september"),
        QStringLiteral("october"), QStringLiteral("november"), QStringLiteral("december")};
    static const QString curtos[12] = {QStringLiteral("jan"), QStringLiteral("feb"), QStringLiteral("mar"),
                                       QStringLiteral("apr"), QStringLiteral("may"), QStringLiteral("jun"),
                                       QStringLiteral("jul"), QStringLiteral("aug"), QStringLiteral("sep"),
                                       QStringLiteral("oct"), QStringLiteral("nov"), QStringLiteral("dec")};
    return abreviado ? curtos[indice] : longos[indice];
}

// The month (1..12) a word names, in the locale's language or in English; 0 when none.
int MesDePalavra(const QString& palavra, const DadosLocal& dados) {
    // Locale names are tried before English ones and the first match returns. "sept" is accepted
    // as an extra abbreviation of September.
    for (int m = 0; m < 12; ++m) {
        if (palavra == Normalizar(dados.meses[m]) || palavra == Normalizar(dados.mesesAbreviados[m]))
            return m + 1;
    }
    for (int m = 0; m < 12; ++m) {
        if (palavra == NomeIngles(m, false) || palavra == NomeIngles(m, true)) return m + 1;
    }
    if (palavra == QLatin1String("sept")) return 9;
    return 0;
}

// Words a date may carry that say nothing of its value: weekday names and Portuguese "de".
bool PalavraNeutra(const QString& palavra, const DadosLocal& dados) {
    // "T" joins an ISO date to its time (2020-12-25T10:30:00)
    if (palavra == QLatin1String("de") || palavra == QLatin1String("of") || palavra == QLatin1String("t"))
        return true;
    // The locale's weekday names, in full and abbreviated, are compared in the same normalised
    // form as the input word.
    for (int w = 0; w < 7; ++w) {
        if (palavra == Normalizar(dados.dias[w]) || palavra == Normalizar(dados.diasAbreviados[w]))
            return true;
    }
    static const char* const ingles[] = {"sunday", "monday",   "tuesday", "wednesday", "thursday",
                                         "friday", "saturday", "sun",     "mon",       "tue",
                                         "wed",    "thu",      "fri",     "sat"};
    for (const char* nome : ingles) {
        if (palavra == QLatin1String(nome)) return true;
    }
    return false;
}

enum class Periodo { Nenhum, AM, PM };

Periodo PeriodoDePalavra(const QString& palavra, const DadosLocal& dados) {
    // Single letters "a" and "p" count as well, and so does the locale's own marker once
    // normalised.
    if (palavra == QLatin1String("am") || palavra == QLatin1String("a") || palavra == Normalizar(dados.am))
        return Periodo::AM;
    if (palavra == QLatin1String("pm") || palavra == QLatin1String("p") || palavra == Normalizar(dados.pm))
        return Periodo::PM;
    return Periodo::Nenhum;
}

// "20" gives 2020, "45" gives 1945 and "5" gives 2005. Three or more digits are taken as written,
// so "020" gives 20, which MontarData then refuses.
int AnoCompleto(const Token& ano) {
    // Two-digit years: 00-29 this century, 30-99 the last one, as the dialect's window reads them.
    if (ano.digitos <= 2) return ano.valor < 30 ? 2000 + ano.valor : 1900 + ano.valor;
    return ano.valor;
}

// A token is taken as a year when it has too many digits or is too big for a day: "2020" and "45"
// qualify, "12" and "05" do not.
bool PareceAno(const Token& t) {
    return t.digitos >= 3 || t.valor > 31;
}

// Years outside 100..9999 are refused, and QDate rejects impossible days such as 31 February.
std::optional<QDate> MontarData(int ano, int mes, int dia) {
    if (ano < 100 || ano > 9999) return std::nullopt;
    const QDate data(ano, mes, dia);
    if (!data.isValid()) return std::nullopt;
    return data;
}

// Three numbers: year first when it looks like one, otherwise the locale's order, then day and
// month swapped when the locale's order gives no valid date.
std::optional<QDate> DataDeTresNumeros(const Token& a, const Token& b, const Token& c,
                                       DadosLocal::Ordem ordem) {
    // A year-like first number is read as year-month-day, and then as year-day-month: "2020/25/12"
    // gives 2020-12-25. In a year-first locale where the first number is not year-like and no
    // valid date results, the text is read as day-month-year below.
    if (PareceAno(a) || ordem == DadosLocal::AMD) {
        if (auto d = MontarData(AnoCompleto(a), b.valor, c.valor)) return d;
        if (!PareceAno(a))
            ordem = DadosLocal::DMA;  // "25/12/20" in a year-first locale
        else
            return MontarData(AnoCompleto(a), c.valor, b.valor);
    }
    // A year field of five or more digits is refused. With "12/25/2020" read as day-month, month
    // 25 fails, so the swap gives 2020-12-25.
    if (c.digitos > 4) return std::nullopt;
    const int ano = AnoCompleto(c);
    const int dia = ordem == DadosLocal::MDA ? b.valor : a.valor;
    const int mes = ordem == DadosLocal::MDA ? a.valor : b.valor;
    if (auto d = MontarData(ano, mes, dia)) return d;
    return MontarData(ano, dia, mes);
}

// "12/2020" and "2020/12" both give 2020-12-01. Two year-like numbers ("2020/2021") give nothing.
// Otherwise the numbers are a day and month of the current year, in the locale's order and then
// swapped: in MDA order "25/12" fails as month 25 and becomes 25 December.
std::optional<QDate> DataDeDoisNumeros(const Token& a, const Token& b, DadosLocal::Ordem ordem,
                                       int (*anoCorrente)()) {
    // month and year ("12/2020", "2020/12"): the first day of the month
    if (PareceAno(b) && !PareceAno(a)) return MontarData(AnoCompleto(b), a.valor, 1);
    if (PareceAno(a) && !PareceAno(b)) return MontarData(AnoCompleto(a), b.valor, 1);
    if (PareceAno(a) || PareceAno(b)) return std::nullopt;
    // day and month of the current year
    const int anoAtual = AnoCorrente(anoCorrente);
    const int dia = ordem == DadosLocal::MDA ? b.valor : a.valor;
    const int mes = ordem == DadosLocal::MDA ? a.valor : b.valor;
    if (auto d = MontarData(anoAtual, mes, dia)) return d;
    return MontarData(anoAtual, dia, mes);
}

// With two numbers, the year comes first only when the first number is year-like and the second is
// not ("2020 dez 25"); otherwise the second is the year ("December 25, 2020" gives day 25, year
// 2020). A single year-like number gives the first of the month, and any other single number is a
// day of the current year. No numbers, or three or more, give nothing.
std::optional<QDate> DataComMesEscrito(int mes, const std::vector<Token>& numeros, int (*anoCorrente)()) {
    if (numeros.size() == 2) {
        // "25 dezembro 2020", "December 25, 2020", "2020 dez 25"
        if (PareceAno(numeros[0]) && !PareceAno(numeros[1]))
            return MontarData(AnoCompleto(numeros[0]), mes, numeros[1].valor);
        return MontarData(AnoCompleto(numeros[1]), mes, numeros[0].valor);
    }
    if (numeros.size() == 1) {
        if (PareceAno(numeros[0])) return MontarData(AnoCompleto(numeros[0]), mes, 1);
        return MontarData(AnoCorrente(anoCorrente), mes, numeros[0].valor);
    }
    return std::nullopt;
}

bool SeparadorDeData(QStringView s, const DadosLocal& dados) {
    // Separator tokens are always one character long, so only the first needs checking.
    const QChar c = s.at(0);
    return c == QLatin1Char('/') || c == QLatin1Char('-') || c == QLatin1Char('.') || c == QLatin1Char(',') ||
           c == dados.separadorData;
}

// Works in two passes. The first finds a time and marks its tokens as used. The second reads the
// remaining tokens as the date, refusing the whole text on any word or separator it cannot place.
std::optional<DataCivil> LerData(QStringView texto, const DadosLocal& dados, DadosLocal::Ordem ordem,
                                 int (*anoCorrente)()) {
    const std::vector<Token> tokens = Tokenizar(texto.trimmed());
    if (tokens.empty()) return std::nullopt;

    // The time: h:m[:s[.fff]] or h followed by AM/PM, with an optional AM/PM.
    std::optional<int> msecs;
    std::vector<bool> usado(tokens.size(), false);
    // The search stops at the first number that starts a time. Any later time-like group is left
    // to the date pass, where its ':' is refused.
    for (size_t i = 0; i < tokens.size() && !msecs; ++i) {
        if (tokens[i].tipo != Token::Numero) continue;
        const auto separadorHora = [&](size_t k) {
            return k < tokens.size() && tokens[k].tipo == Token::Separador &&
                   (tokens[k].texto.at(0) == QLatin1Char(':') ||
                    tokens[k].texto.at(0) == dados.separadorHora);
        };
        const auto numero = [&](size_t k) { return k < tokens.size() && tokens[k].tipo == Token::Numero; };
        size_t fim = i;
        int h = tokens[i].valor, m = 0, s = 0, ms = 0;
        if (separadorHora(i + 1) && numero(i + 2)) {
            m = tokens[i + 2].valor;
            fim = i + 2;
            // A minutes field of three or more digits refuses the whole text, not just this
            // candidate; the same holds for seconds below.
            if (tokens[i + 2].digitos > 2) return std::nullopt;
            if (separadorHora(i + 3) && numero(i + 4)) {
                s = tokens[i + 4].valor;
                fim = i + 4;
                if (tokens[i + 4].digitos > 2) return std::nullopt;
                // The fraction is cut or padded to three digits, with leading zeros kept: "5"
                // gives 500 ms, "05" gives 50 and "12345" gives 123.
                if (fim + 2 < tokens.size() && tokens[fim + 1].tipo == Token::Separador &&
                    (tokens[fim + 1].texto.at(0) == QLatin1Char('.') ||
                     tokens[fim + 1].texto.at(0) == dados.separadorDecimal) &&
                    numero(fim + 2)) {
                    QString fracao = tokens[fim + 2].texto.toString();
                    fracao = (fracao + QStringLiteral("000")).left(3);
                    ms = fracao.toInt();
                    fim += 2;
                }
            }
        }
        Periodo periodo = Periodo::Nenhum;
        // Only a word right after the time's last token is checked, so "10:30 PM", "10 p.m." and
        // "10 PM" all match.
        if (fim + 1 < tokens.size() && tokens[fim + 1].tipo == Token::Palavra)
            periodo = PeriodoDePalavra(Normalizar(tokens[fim + 1].texto), dados);
        // In "25/12/2020 10:30" the 25 is followed by '/', so it is skipped and the 10 starts the
        // time.
        if (fim == i && periodo == Periodo::Nenhum) continue;  // a lone number is no time
        // Only an hour that really starts a time is checked here, so a year such as 2020 in front
        // of a '-' never reaches this line.
        if (tokens[i].digitos > 2) return std::nullopt;
        if (periodo != Periodo::Nenhum) {
            // With AM or PM the hour must be 1..12, or 0 with AM. "12 AM" gives 0, "3 PM" gives 15
            // and "12 PM" stays 12. The period word is marked as used so the date pass skips it.
            if (h < 1 || h > 12) {
                if (!(h == 0 && periodo == Periodo::AM)) return std::nullopt;
            }
            if (periodo == Periodo::AM && h == 12) h = 0;
            if (periodo == Periodo::PM && h < 12) h += 12;
            usado[fim + 1] = true;
        }
        if (h > 23 || m > 59 || s > 59) return std::nullopt;
        for (size_t k = i; k <= fim; ++k) usado[k] = true;
        // Trace of 10:30:15.5: ((10*60+30)*60+15)*1000+500 = 37,815,500 ms.
        msecs = ((h * 60 + m) * 60 + s) * 1000 + ms;
    }

    // The date: numbers and at most one month name; separators between them.
    std::vector<Token> numeros;
    int mesEscrito = 0;
    bool algumaData = false;
    // A later month word is kept only if it is also a neutral word; otherwise the whole text is
    // refused. Separators left over from a time, such as a second ':', are refused as well.
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (usado[i]) continue;
        const Token& t = tokens[i];
        switch (t.tipo) {
            case Token::Numero:
                numeros.push_back(t);
                algumaData = true;
                break;
            case Token::Palavra: {
                const QString palavra = Normalizar(t.texto);
                if (const int mes = MesDePalavra(palavra, dados); mes != 0 && mesEscrito == 0) {
                    mesEscrito = mes;
                    algumaData = true;
                } else if (!PalavraNeutra(palavra, dados)) {
                    return std::nullopt;
                }
                break;
            }
            case Token::Separador:
                if (!SeparadorDeData(t.texto, dados)) return std::nullopt;
                break;
        }
    }

    // Text with no number and no month name, such as "10:30", is a time on day 0. Neutral words
    // alone, such as "segunda", give nothing.
    if (!algumaData) {
        if (!msecs) return std::nullopt;
        return DataCivil{DiaZero(), *msecs};  // a time alone is a time of day 0
    }
    std::optional<QDate> data;
    // A month name takes precedence. Without one, exactly two or three numbers are needed: a lone
    // "25" or four numbers leave data empty and the text is refused.
    if (mesEscrito != 0)
        data = DataComMesEscrito(mesEscrito, numeros, anoCorrente);
    else if (numeros.size() == 3)
        data = DataDeTresNumeros(numeros[0], numeros[1], numeros[2], ordem);
    else if (numeros.size() == 2)
        data = DataDeDoisNumeros(numeros[0], numeros[1], ordem, anoCorrente);
    if (!data) return std::nullopt;
    // A date with no time falls at midnight.
    return DataCivil{*data, msecs.value_or(0)};
}

// The invariant reading: digits at fixed places.
bool Digitos(QStringView texto, qsizetype inicio, qsizetype quantos, int* valor) {
    // Checks for exactly quantos ASCII digits at a fixed place; other Unicode digits, which
    // Tokenizar accepts, fail here. On failure *valor is left unchanged.
    if (inicio + quantos > texto.size()) return false;
    int v = 0;
    for (qsizetype i = inicio; i < inicio + quantos; ++i) {
        const QChar c = texto[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
        v = v * 10 + (c.unicode() - '0');
    }
    *valor = v;
    return true;
}

// HH:mm[:ss[.f...]] from `inicio` to the end (a final Z, the UTC mark, allowed); msecs of the day.
std::optional<int> HoraInvariante(QStringView texto, qsizetype inicio) {
    // Only a final Z is removed. Any other zone suffix such as "+03:00" fails the checks below.
    if (texto.endsWith(QLatin1Char('Z'))) texto.chop(1);
    int h = 0, m = 0, s = 0, ms = 0;
    if (!Digitos(texto, inicio, 2, &h) || texto.size() < inicio + 5 ||
        texto[inicio + 2] != QLatin1Char(':') || !Digitos(texto, inicio + 3, 2, &m))
        return std::nullopt;
    qsizetype i = inicio + 5;
    // Seconds are optional. After them only a point followed by at least one digit may come;
    // digits past the third are checked but ignored, so ".5" gives 500 and ".1234" gives 123.
    if (i < texto.size()) {
        if (texto[i] != QLatin1Char(':') || !Digitos(texto, i + 1, 2, &s)) return std::nullopt;
        i += 3;
        if (i < texto.size()) {
            if (texto[i] != QLatin1Char('.') || i + 1 >= texto.size()) return std::nullopt;
            int casas = 0;
            for (++i; i < texto.size(); ++i, ++casas) {
                const QChar c = texto[i];
                if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
                if (casas < 3) ms = ms * 10 + (c.unicode() - '0');
            }
            for (; casas < 3; ++casas) ms *= 10;
        }
    }
    // A seconds value of 60 is refused.
    if (h > 23 || m > 59 || s > 59) return std::nullopt;
    return ((h * 60 + m) * 60 + s) * 1000 + ms;
}

}  // namespace

// Uses the locale's own date order and the supplied clock.
std::optional<DataCivil> LerDataRegional(QStringView texto, const DadosLocal& dados, int (*anoCorrente)()) {
    return LerData(texto, dados, dados.ordem, anoCorrente);
}

// Always reads with US English names and month-day-year order, whatever the regional settings, so
// "12/25/2020" gives 2020-12-25. The locale is built once and the year comes from the system
// clock.
std::optional<DataCivil> LerDataLiteral(QStringView texto) {
    static const QLocale ingles(QLocale::English, QLocale::UnitedStates);
    return LerData(texto, Dados(ingles), DadosLocal::MDA, nullptr);
}

// Reads yyyy-MM-dd with an optional 'T' or space followed by a time, so "2020-12-25T10:30:00Z"
// gives 37,800,000 ms on that day. A correctly shaped but impossible date such as "2020-02-30" is
// refused at once instead of being tried as a time.
std::optional<DataCivil> LerDataInvariante(QStringView texto) {
    texto = texto.trimmed();
    int ano = 0, mes = 0, dia = 0;
    if (texto.size() >= 10 && Digitos(texto, 0, 4, &ano) && texto[4] == QLatin1Char('-') &&
        Digitos(texto, 5, 2, &mes) && texto[7] == QLatin1Char('-') && Digitos(texto, 8, 2, &dia)) {
        const auto data = MontarData(ano, mes, dia);
        if (!data) return std::nullopt;
        if (texto.size() == 10) return DataCivil{*data, 0};
        if (texto[10] != QLatin1Char('T') && texto[10] != QLatin1Char(' ')) return std::nullopt;
        const auto msecs = HoraInvariante(texto, 11);
        if (!msecs) return std::nullopt;
        return DataCivil{*data, *msecs};
    }
    // the time alone falls on day 0
    const auto msecs = HoraInvariante(texto, 0);
    if (!msecs) return std::nullopt;
    return DataCivil{DiaZero(), *msecs};
}

}  // namespace Motor::Dialeto
