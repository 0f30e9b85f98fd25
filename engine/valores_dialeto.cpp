#include "engine/valores_dialeto.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace Motor::Dialeto {

namespace {

constexpr qint64 MsecsPorDia = 86'400'000;

// Limits of the dialect's dates: 1 Jan 100 to 31 Dec 9999.
constexpr double DiasMinimo = -657434.0;
constexpr double DiasMaximo = 2958465.999999;

// ---------------------------------------------------------------------------------------------
// Regional settings.

QString SemPontoFinal(QString texto) {
    if (texto.endsWith(QLatin1Char('.'))) texto.chop(1);
    return texto;
}

QString SemFusoHorario(QString formato) {
    // "HH:mm:ss t" -> "HH:mm:ss": a stored date carries no time zone.
    formato.remove(QLatin1Char('t'));
    return formato.trimmed();
}

// The short date as the dialect writes it: day, month and year as numbers in the locale's order,
// the year in four digits. Qt writes two-digit years in some locales (en_US "M/d/yy") and the C
// locale's short date names the month ("d MMM yyyy"); there the dialect writes dd/MM/yyyy.
QString DataCurtaNumerica(const QString& curta, DadosLocal::Ordem ordem) {
    if (!curta.contains(QLatin1String("MMM")) && curta.contains(QLatin1Char('M'))) {
        QString formato = curta;
        if (!formato.contains(QLatin1String("yyyy")))
            formato.replace(QLatin1String("yy"), QLatin1String("yyyy"));
        return formato;
    }
    switch (ordem) {
        case DadosLocal::MDA:
            return QStringLiteral("MM/dd/yyyy");
        case DadosLocal::AMD:
            return QStringLiteral("yyyy/MM/dd");
        case DadosLocal::DMA:
            break;
    }
    return QStringLiteral("dd/MM/yyyy");
}

// The first separator of a pattern: what stands between its first two fields, blanks and quotes
// left out; the fallback when there is none.
QChar SeparadorDoFormato(const QString& formato, QChar padrao) {
    qsizetype i = 0;
    while (i < formato.size() && !formato[i].isLetter()) ++i;
    while (i < formato.size() && formato[i].isLetter()) ++i;
    for (; i < formato.size() && !formato[i].isLetter(); ++i) {
        const QChar c = formato[i];
        if (!c.isSpace() && c != QLatin1Char('\'')) return c;
    }
    return padrao;
}

DadosLocal CalcularDados(const QLocale& local) {
    DadosLocal d;
    d.local = local;
    d.separadorDecimal = local.decimalPoint().isEmpty() ? QLatin1Char('.') : local.decimalPoint().at(0);
    d.separadorMilhar = local.groupSeparator().isEmpty() ? QLatin1Char(',') : local.groupSeparator().at(0);
    if (d.separadorMilhar == QChar(0x00A0) || d.separadorMilhar == QChar(0x202F))
        d.separadorMilhar = QLatin1Char(' ');

    const QString curta = local.dateFormat(QLocale::ShortFormat);
    const qsizetype posDia = curta.indexOf(QLatin1Char('d'));
    const qsizetype posMes = curta.indexOf(QLatin1Char('M'));
    const qsizetype posAno = curta.indexOf(QLatin1Char('y'));
    if (posAno >= 0 && posAno < posMes && posAno < posDia)
        d.ordem = DadosLocal::AMD;
    else if (posMes >= 0 && posMes < posDia)
        d.ordem = DadosLocal::MDA;
    else
        d.ordem = DadosLocal::DMA;
    d.formatoDataCurta = DataCurtaNumerica(curta, d.ordem);
    d.formatoDataLonga = local.dateFormat(QLocale::LongFormat);
    d.formatoHoraLonga = SemFusoHorario(local.timeFormat(QLocale::LongFormat));
    d.separadorData = SeparadorDoFormato(d.formatoDataCurta, QLatin1Char('/'));
    d.separadorHora = SeparadorDoFormato(local.timeFormat(QLocale::ShortFormat), QLatin1Char(':'));

    for (int m = 1; m <= 12; ++m) {
        d.meses[m - 1] = local.monthName(m, QLocale::LongFormat);
        d.mesesAbreviados[m - 1] = SemPontoFinal(local.monthName(m, QLocale::ShortFormat));
    }
    for (int w = 0; w < 7; ++w) {
        const int diaQt = w == 0 ? 7 : w;  // Qt counts Monday = 1 .. Sunday = 7
        d.dias[w] = local.dayName(diaQt, QLocale::LongFormat);
        d.diasAbreviados[w] = SemPontoFinal(local.dayName(diaQt, QLocale::ShortFormat));
    }
    d.am = local.amText().isEmpty() ? QStringLiteral("AM") : local.amText();
    d.pm = local.pmText().isEmpty() ? QStringLiteral("PM") : local.pmText();
    d.portugues = local.language() == QLocale::Portuguese;
    d.simboloMoeda = local.currencySymbol();

    // The currency pattern: Qt's own text of 1 and -1 with the number replaced, the non-breaking
    // spaces of the locale data written as plain spaces, as the system's settings show them.
    const auto padraoMoeda = [&](double um) {
        QString texto = local.toCurrencyString(um, local.currencySymbol(), 2);
        texto.replace(QChar(0x00A0), QLatin1Char(' ')).replace(QChar(0x202F), QLatin1Char(' '));
        const QString numero = QStringLiteral("1") + d.separadorDecimal + QStringLiteral("00");
        const qsizetype pos = texto.indexOf(numero);
        if (pos < 0)
            return (um < 0 ? QStringLiteral("-") : QString()) + local.currencySymbol() + QStringLiteral("%1");
        return texto.left(pos) + QStringLiteral("%1") + texto.mid(pos + numero.size());
    };
    d.moedaPositiva = padraoMoeda(1.0);
    d.moedaNegativa = padraoMoeda(-1.0);
    // Where the locale data put the sign between symbol and number ("R$ -1,00"), the system's
    // settings write it before the symbol ("-R$ 1,00").
    if (d.moedaNegativa.contains(QLatin1String("-%1")) && !d.moedaPositiva.startsWith(QLatin1String("%1")))
        d.moedaNegativa = QLatin1Char('-') + d.moedaPositiva;
    return d;
}

// ---------------------------------------------------------------------------------------------
// Numbers.

bool Espaco(QChar c) {
    return c.isSpace() || c == QChar(0x00A0);
}

QStringView Aparado(QStringView texto) {
    qsizetype i = 0, n = texto.size();
    while (i < n && Espaco(texto[i])) ++i;
    while (n > i && Espaco(texto[n - 1])) --n;
    return texto.mid(i, n - i);
}

// The text without the blanks around it, as ASCII; empty when it is empty or holds anything else.
std::optional<std::string> AsciiAparado(QStringView texto) {
    texto = Aparado(texto);
    if (texto.isEmpty()) return std::nullopt;
    std::string ascii;
    ascii.reserve(size_t(texto.size()));
    for (const QChar c : texto) {
        if (c.unicode() >= 0x80) return std::nullopt;
        ascii.push_back(char(c.unicode()));
    }
    return ascii;
}

std::optional<double> LerAscii(const std::string& numero) {
    double valor = 0;
    const char* fim = numero.data() + numero.size();
    const auto [ptr, erro] = std::from_chars(numero.data(), fim, valor);
    if (erro != std::errc() || ptr != fim || !std::isfinite(valor)) return std::nullopt;
    return valor;
}

// &H1F, &O17: 16-bit when short enough, 32-bit otherwise, as the dialect reads them.
std::optional<double> NumeroBase(QStringView digitos, int base) {
    if (digitos.isEmpty()) return std::nullopt;
    unsigned long long valor = 0;
    for (const QChar c : digitos) {
        const int d = c.isDigit() ? c.digitValue()
                      : (c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f'))
                          ? 10 + (c.toLower().unicode() - 'a')
                          : 99;
        if (d >= base) return std::nullopt;
        valor = valor * base + d;
        if (valor > 0xFFFFFFFFull) return std::nullopt;
    }
    if (valor <= 0xFFFF && ((base == 16 && digitos.size() <= 4) || (base == 8 && digitos.size() <= 6)))
        return double(static_cast<qint16>(static_cast<quint16>(valor)));
    return double(static_cast<qint32>(static_cast<quint32>(valor)));
}

// A regional text as an invariant ASCII number ("1234.5e3", no sign) and its sign; a number of
// base 16 or 8 in *base. Empty when the text is no number.
struct NumeroNormalizado {
    std::string digitos;
    bool negativo = false;
    std::optional<double> base;  // &H / &O: the value itself
};

std::optional<NumeroNormalizado> NormalizarRegional(QStringView texto, const DadosLocal& dados) {
    texto = Aparado(texto);
    if (texto.isEmpty()) return std::nullopt;
    NumeroNormalizado r;
    if (texto.size() > 2 && texto[0] == QLatin1Char('&')) {
        const QChar tipo = texto[1].toUpper();
        if (tipo == QLatin1Char('H'))
            r.base = NumeroBase(texto.mid(2), 16);
        else if (tipo == QLatin1Char('O'))
            r.base = NumeroBase(texto.mid(2), 8);
        if (!r.base) return std::nullopt;
        return r;
    }

    if (texto.startsWith(QLatin1Char('(')) && texto.endsWith(QLatin1Char(')'))) {
        r.negativo = true;
        texto = Aparado(texto.mid(1, texto.size() - 2));
    }
    const QString& simbolo = dados.simboloMoeda;
    const auto tirarMoeda = [&] {
        if (simbolo.isEmpty()) return;
        if (texto.startsWith(simbolo))
            texto = Aparado(texto.mid(simbolo.size()));
        else if (texto.endsWith(simbolo))
            texto = Aparado(texto.left(texto.size() - simbolo.size()));
    };
    tirarMoeda();
    // the locale's own minus too (U+2212 in Swedish settings)
    const auto menos = [&](QChar c) {
        return c == QLatin1Char('-') || (c.unicode() > 0x7F && dados.local.negativeSign() == QString(c));
    };
    if (!texto.isEmpty() && (menos(texto[0]) || texto[0] == QLatin1Char('+'))) {
        if (menos(texto[0])) r.negativo = !r.negativo;
        texto = Aparado(texto.mid(1));
        tirarMoeda();
    } else if (!texto.isEmpty() && (menos(texto.back()) || texto.back() == QLatin1Char('+'))) {
        if (menos(texto.back())) r.negativo = !r.negativo;
        texto = Aparado(texto.left(texto.size() - 1));
    }
    if (texto.isEmpty()) return std::nullopt;

    // Group separators in the whole part are skipped wherever they stand, as the dialect's
    // conversion does.
    std::string& numero = r.digitos;
    numero.reserve(size_t(texto.size()) + 1);
    bool digito = false, decimal = false;
    qsizetype k = 0;
    for (; k < texto.size(); ++k) {
        const QChar c = texto[k];
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            numero.push_back(char(c.unicode()));
            digito = true;
        } else if (c == dados.separadorDecimal && !decimal) {
            numero.push_back('.');
            decimal = true;
        } else if ((c == dados.separadorMilhar || (dados.separadorMilhar == QLatin1Char(' ') &&
                                                   (c == QChar(0x00A0) || c == QChar(0x202F)))) &&
                   !decimal) {
            continue;
        } else {
            break;
        }
    }
    if (!digito) return std::nullopt;
    if (k < texto.size()) {
        const QChar e = texto[k].toUpper();
        if (e != QLatin1Char('E') && e != QLatin1Char('D')) return std::nullopt;
        numero.push_back('e');
        ++k;
        if (k < texto.size() && (texto[k] == QLatin1Char('+') || texto[k] == QLatin1Char('-')))
            numero.push_back(char(texto[k++].unicode()));
        bool expoente = false;
        for (; k < texto.size() && texto[k] >= QLatin1Char('0') && texto[k] <= QLatin1Char('9'); ++k) {
            numero.push_back(char(texto[k].unicode()));
            expoente = true;
        }
        if (!expoente || k < texto.size()) return std::nullopt;
    }
    return r;
}

// The digits of a double with `digitos` significant digits, read back.
double Significativos(double numero, int digitos) {
    char texto[40];
    const auto fim =
        std::to_chars(texto, texto + sizeof texto, numero, std::chars_format::general, digitos).ptr;
    double valor = numero;
    std::from_chars(texto, fim, valor);
    return valor;
}

// Currency from an invariant decimal ("123.45678", no sign, no exponent): exact, rounded half to
// even beyond the fourth decimal.
std::optional<Moeda> MoedaDeDecimal(std::string_view texto, bool negativo) {
    constexpr qint64 Maximo = std::numeric_limits<qint64>::max();
    qint64 escalado = 0;
    size_t i = 0;
    bool digito = false;
    for (; i < texto.size() && texto[i] >= '0' && texto[i] <= '9'; ++i) {
        digito = true;
        if (escalado > (Maximo - (texto[i] - '0')) / 10) return std::nullopt;
        escalado = escalado * 10 + (texto[i] - '0');
    }
    int casas = 0;
    int seguinte = -1;          // the fifth decimal
    bool restoNaoZero = false;  // any non-zero decimal after the fifth
    if (i < texto.size() && texto[i] == '.') {
        for (++i; i < texto.size() && texto[i] >= '0' && texto[i] <= '9'; ++i) {
            digito = true;
            const int d = texto[i] - '0';
            if (casas < 4) {
                if (escalado > (Maximo - d) / 10) return std::nullopt;
                escalado = escalado * 10 + d;
                ++casas;
            } else if (seguinte < 0) {
                seguinte = d;
            } else if (d != 0) {
                restoNaoZero = true;
            }
        }
    }
    if (!digito || i != texto.size()) return std::nullopt;
    for (; casas < 4; ++casas) {
        if (escalado > Maximo / 10) return std::nullopt;
        escalado *= 10;
    }
    if (seguinte > 5 || (seguinte == 5 && (restoNaoZero || escalado % 2 != 0))) {
        if (escalado == Maximo) return std::nullopt;
        ++escalado;
    }
    return Moeda::DeEscalado(negativo ? -escalado : escalado);
}

}  // namespace

// ---------------------------------------------------------------------------------------------

const DadosLocal& Dados(const QLocale& local) {
    // The regional settings change only when a test switches them; keep the last few per thread.
    // Entries live on the heap so a reference handed out stays valid while others are added.
    thread_local std::vector<std::unique_ptr<DadosLocal>> cache;
    for (const auto& d : cache) {
        if (d->local == local) return *d;
    }
    if (cache.size() >= 8) cache.erase(cache.begin());
    cache.push_back(std::make_unique<DadosLocal>(CalcularDados(local)));
    return *cache.back();
}

double DiasDeCivil(const DataCivil& data) {
    const qint64 dias = DiaZero().daysTo(data.data);
    const double fracao = double(data.msecs) / double(MsecsPorDia);
    return dias >= 0 ? double(dias) + fracao : double(dias) - fracao;
}

std::optional<DataCivil> CivilDeDias(double dias) {
    if (!std::isfinite(dias) || dias < DiasMinimo - 1 || dias > DiasMaximo + 1) return std::nullopt;
    double inteiro = std::trunc(dias);
    qint64 msecs = std::llround(std::fabs(dias - inteiro) * double(MsecsPorDia));
    if (msecs >= MsecsPorDia) {
        // rounding reached the next midnight: for a negative number that is the day after too
        inteiro += 1;
        msecs = 0;
    }
    const QDate data = DiaZero().addDays(qint64(inteiro));
    if (!data.isValid() || data.year() < 100 || data.year() > 9999) return std::nullopt;
    return DataCivil{data, int(msecs)};
}

QDateTime DataHoraDeCivil(const DataCivil& civil) {
    const QTime hora = QTime::fromMSecsSinceStartOfDay(civil.msecs);
    QDateTime resultado(civil.data, hora);
    // A midnight that daylight saving skipped (Brazil moved clocks at midnight) does not exist in
    // local time; the wall clock is what the database holds, so keep it without a time zone.
    if (!resultado.isValid() || resultado.date() != civil.data || resultado.time() != hora)
        resultado = QDateTime(civil.data, hora, Qt::UTC);
    return resultado;
}

double DiasDeData(const QDateTime& data) {
    return DiasDeCivil({data.date(), data.time().msecsSinceStartOfDay()});
}

QDateTime DataDeDias(double dias) {
    // Making a local date looks up the time zone, and the dates read from a table repeat from row to
    // row: the last few are kept, per thread, by the exact bits of their day number.
    struct Lembrada {
        quint64 bits = 0;
        bool usada = false;
        QDateTime data;
    };
    thread_local std::array<Lembrada, 4> lembradas;
    thread_local size_t proxima = 0;
    quint64 bits = 0;
    std::memcpy(&bits, &dias, sizeof bits);
    for (const Lembrada& lembrada : lembradas)
        if (lembrada.usada && lembrada.bits == bits) return lembrada.data;
    const auto civil = CivilDeDias(dias);
    QDateTime data = civil ? DataHoraDeCivil(*civil) : QDateTime();
    lembradas[proxima] = {bits, true, data};
    proxima = (proxima + 1) % lembradas.size();
    return data;
}

// ---------------------------------------------------------------------------------------------

std::optional<double> LerNumeroInvariante(QStringView texto) {
    const auto lido = AsciiAparado(texto);
    if (!lido) return std::nullopt;
    const std::string& ascii = *lido;
    bool digitos = false;
    const char* inicio = ascii.data();
    const char* fim = inicio + ascii.size();
    // the whole text must be the number: read the prefix, then check nothing is left
    size_t i = 0;
    if (i < ascii.size() && (ascii[i] == '-' || ascii[i] == '+')) ++i;
    while (i < ascii.size() && ((ascii[i] >= '0' && ascii[i] <= '9') || ascii[i] == '.')) ++i;
    if (i < ascii.size() && (ascii[i] == 'e' || ascii[i] == 'E' || ascii[i] == 'd' || ascii[i] == 'D')) {
        ++i;
        if (i < ascii.size() && (ascii[i] == '-' || ascii[i] == '+')) ++i;
        while (i < ascii.size() && ascii[i] >= '0' && ascii[i] <= '9') ++i;
    }
    if (i != ascii.size() || std::count(ascii.begin(), ascii.end(), '.') > 1) return std::nullopt;
    const double valor = LerPrefixoInvariante(inicio, fim, &digitos);
    if (!digitos || !std::isfinite(valor)) return std::nullopt;
    // an exponent without digits ("1e") is no number
    const char ultimo = ascii.back();
    if (ultimo == 'e' || ultimo == 'E' || ultimo == 'd' || ultimo == 'D' || ultimo == '+' || ultimo == '-')
        return std::nullopt;
    return valor;
}

double LerPrefixoInvariante(const char* inicio, const char* fim, bool* digitos) {
    std::string numero;
    const char* p = inicio;
    bool negativo = false;
    if (p < fim && (*p == '-' || *p == '+')) negativo = *p++ == '-';
    bool digito = false;
    while (p < fim && *p >= '0' && *p <= '9') {
        numero.push_back(*p++);
        digito = true;
    }
    if (p < fim && *p == '.') {
        numero.push_back(*p++);
        while (p < fim && *p >= '0' && *p <= '9') {
            numero.push_back(*p++);
            digito = true;
        }
    }
    if (digito && p < fim && (*p == 'e' || *p == 'E' || *p == 'd' || *p == 'D')) {
        const char* q = p + 1;
        std::string expoente = "e";
        if (q < fim && (*q == '-' || *q == '+')) expoente.push_back(*q++);
        bool temDigito = false;
        while (q < fim && *q >= '0' && *q <= '9') {
            expoente.push_back(*q++);
            temDigito = true;
        }
        if (temDigito) numero += expoente;
    }
    if (digitos) *digitos = digito;
    if (!digito) return 0;
    double valor = 0;
    const auto [ptr, erro] = std::from_chars(numero.data(), numero.data() + numero.size(), valor);
    (void)ptr;
    if (erro == std::errc::result_out_of_range) {
        // beyond a double: infinity (the caller reports the overflow), or zero for a tiny one
        const size_t posE = numero.find('e');
        const bool expoenteNegativo =
            posE != std::string::npos && posE + 1 < numero.size() && numero[posE + 1] == '-';
        valor = expoenteNegativo ? 0.0 : std::numeric_limits<double>::infinity();
    }
    return negativo ? -valor : valor;
}

std::optional<double> LerNumeroRegional(QStringView texto, const DadosLocal& dados) {
    const auto normalizado = NormalizarRegional(texto, dados);
    if (!normalizado) return std::nullopt;
    if (normalizado->base) return normalizado->base;
    const auto valor = LerAscii(normalizado->digitos);
    if (!valor) return std::nullopt;
    return normalizado->negativo ? -*valor : *valor;
}

QString TextoDeNumero(double numero, QChar separadorDecimal) {
    if (std::fabs(numero) < 1e15 && numero == std::trunc(numero))
        return QString::number(static_cast<long long>(numero));
    if (std::isnan(numero)) return QStringLiteral("NaN");
    char texto[40];
    const auto fim = std::to_chars(texto, texto + sizeof texto, numero, std::chars_format::general, 15).ptr;
    // to_chars writes e+15 / e-05: the dialect writes E+15 / E-05
    QString resultado = QString::fromLatin1(texto, fim - texto);
    for (QChar& c : resultado) {
        if (c == QLatin1Char('e'))
            c = QLatin1Char('E');
        else if (c == QLatin1Char('.'))
            c = separadorDecimal;
    }
    return resultado;
}

double ArredondarBancario(double valor) {
    return std::nearbyint(valor);
}

double ArredondarCasas(double numero, int casas) {
    if (casas <= 0) return ArredondarBancario(numero);
    const double escala = std::pow(10.0, double(casas));
    const double escalado = numero * escala;
    if (!std::isfinite(escalado) || std::fabs(escalado) >= 1e17) return numero;
    return ArredondarBancario(Significativos(escalado, 15)) / escala;
}

double ComDigitos(double numero, int digitos) {
    if (!std::isfinite(numero) || numero == 0) return numero;
    return Significativos(numero, digitos);
}

bool TipoNumerico(const QVariant& valor) {
    switch (valor.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
            return true;
        default:
            return false;
    }
}

bool TipoData(const QVariant& valor) {
    return valor.typeId() == QMetaType::QDate || valor.typeId() == QMetaType::QDateTime ||
           valor.typeId() == QMetaType::QTime;
}

// ---------------------------------------------------------------------------------------------

QString DataComoTexto(const DataCivil& bruta, const DadosLocal& dados) {
    // seconds rounded to the nearest one, as the dialect shows a date's parts
    DataCivil data = bruta;
    int segundos = (data.msecs + 500) / 1000;
    if (segundos >= 86400) {
        segundos = 0;
        data.data = data.data.addDays(1);
    }
    data.msecs = segundos * 1000;
    const QString hora =
        dados.local.toString(QTime::fromMSecsSinceStartOfDay(data.msecs), dados.formatoHoraLonga);
    if (data.data == DiaZero() && data.msecs != 0) return hora;
    const QString dia = dados.local.toString(data.data, dados.formatoDataCurta);
    if (data.msecs == 0) return dia;
    return dia + QLatin1Char(' ') + hora;
}

QString DataComoTexto(const QDateTime& data, const DadosLocal& dados) {
    return DataComoTexto(DataCivil{data.date(), data.time().msecsSinceStartOfDay()}, dados);
}

std::optional<bool> TextoComoVerdade(QStringView texto, const DadosLocal& dados) {
    texto = Aparado(texto);
    if (const auto numero = LerNumeroRegional(texto, dados)) return *numero != 0.0;
    if (texto.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
        texto.compare(QLatin1String("verdadeiro"), Qt::CaseInsensitive) == 0)
        return true;
    if (texto.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 ||
        texto.compare(QLatin1String("falso"), Qt::CaseInsensitive) == 0)
        return false;
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------------

std::optional<Moeda> Moeda::DeNumero(double numero) {
    if (!(std::fabs(numero) <= 922337203685477.5807)) return std::nullopt;
    // A number that already is the double of a count of ten-thousandths (a stored Currency value,
    // a whole number) is that count: the 15-digit view below gives the same, at a higher cost.
    const double direto = std::nearbyint(numero * double(Escala));
    if (std::fabs(direto) < 1e15 && direto / double(Escala) == numero) return DeEscalado(qint64(direto));
    const double escalado = ArredondarBancario(Significativos(numero * double(Escala), 15));
    // 2^63 as a double: anything at or beyond it does not fit
    if (!(std::fabs(escalado) < 9223372036854775808.0)) return std::nullopt;
    return DeEscalado(static_cast<qint64>(escalado));
}

std::optional<Moeda> Moeda::DeTexto(QStringView texto, const DadosLocal& dados) {
    const auto normalizado = NormalizarRegional(texto, dados);
    if (!normalizado) return std::nullopt;
    if (normalizado->base) return DeNumero(*normalizado->base);
    if (normalizado->digitos.find('e') != std::string::npos) {
        const auto valor = LerAscii(normalizado->digitos);
        if (!valor) return std::nullopt;
        return DeNumero(normalizado->negativo ? -*valor : *valor);
    }
    return MoedaDeDecimal(normalizado->digitos, normalizado->negativo);
}

std::optional<Moeda> Moeda::DeTextoInvariante(QStringView texto) {
    const auto lido = AsciiAparado(texto);
    if (!lido) return std::nullopt;
    const std::string& ascii = *lido;
    bool negativo = false;
    std::string_view corpo(ascii);
    if (!corpo.empty() && (corpo.front() == '-' || corpo.front() == '+')) {
        negativo = corpo.front() == '-';
        corpo.remove_prefix(1);
    }
    if (corpo.find_first_of("eEdD") != std::string_view::npos) {
        const auto valor = LerNumeroInvariante(texto);
        if (!valor) return std::nullopt;
        return DeNumero(*valor);
    }
    return MoedaDeDecimal(corpo, negativo);
}

QString Moeda::TextoInvariante() const {
    const bool negativo = escalado_ < 0;
    // the magnitude as unsigned, so the smallest value has one too
    const quint64 magnitude = negativo ? quint64(0) - quint64(escalado_) : quint64(escalado_);
    QString texto = QString::number(magnitude / quint64(Escala));
    quint64 fracao = magnitude % quint64(Escala);
    if (fracao != 0) {
        QString decimais = QStringLiteral("%1").arg(fracao, 4, 10, QLatin1Char('0'));
        while (decimais.endsWith(QLatin1Char('0'))) decimais.chop(1);
        texto += QLatin1Char('.') + decimais;
    }
    return negativo ? QLatin1Char('-') + texto : texto;
}

std::optional<Moeda> Moeda::Mais(Moeda outra) const {
    qint64 r;
    if (__builtin_add_overflow(escalado_, outra.escalado_, &r)) return std::nullopt;
    return DeEscalado(r);
}

std::optional<Moeda> Moeda::Menos(Moeda outra) const {
    qint64 r;
    if (__builtin_sub_overflow(escalado_, outra.escalado_, &r)) return std::nullopt;
    return DeEscalado(r);
}

std::optional<Moeda> Moeda::Vezes(qint64 inteiro) const {
    qint64 r;
    if (__builtin_mul_overflow(escalado_, inteiro, &r)) return std::nullopt;
    return DeEscalado(r);
}

namespace {

// numerador / divisor rounded half to even; divisor > 0.
Inteiro128 QuocienteBancario(Inteiro128 numerador, Inteiro128 divisor) {
    Inteiro128 quociente = numerador / divisor;
    const Inteiro128 resto = numerador % divisor;
    const Inteiro128 dobro = (resto < 0 ? -resto : resto) * 2;
    if (dobro > divisor || (dobro == divisor && quociente % 2 != 0)) quociente += numerador < 0 ? -1 : 1;
    return quociente;
}

}  // namespace

std::optional<Moeda> Moeda::DeSoma(Inteiro128 escalado) {
    if (escalado < std::numeric_limits<qint64>::min() || escalado > std::numeric_limits<qint64>::max())
        return std::nullopt;
    return DeEscalado(qint64(escalado));
}

std::optional<Moeda> Moeda::Vezes(Moeda outra) const {
    // |a * b| < 2^126: the product of two 64-bit counts fits in 128 bits
    return DeSoma(QuocienteBancario(Inteiro128(escalado_) * outra.escalado_, Escala));
}

std::optional<Moeda> Moeda::Dividido(qint64 divisor) const {
    if (divisor == 0) return std::nullopt;
    const Inteiro128 d = divisor;
    const Inteiro128 q =
        QuocienteBancario(divisor < 0 ? -Inteiro128(escalado_) : Inteiro128(escalado_), d < 0 ? -d : d);
    return DeSoma(q);
}

}  // namespace Motor::Dialeto
