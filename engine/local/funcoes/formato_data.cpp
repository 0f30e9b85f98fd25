// FORMAT's date patterns: custom items ("dd/mm/yyyy", "mmmm/yyyy", "hh:mm:ss", "q", "ww", AM/PM
// markers) and the named date formats. Names of months and days and the separators come from the
// regional settings; in a pattern "/" and ":" stand for the locale's date and time separators.

#include "engine/local/funcoes/formato.h"

#include <vector>

namespace Motor::Local {

using namespace Padroes;

namespace {

// Writes only the tens and units of n, with a leading zero: 7 gives "07" and 2024 gives "24".
QString DoisDigitos(int n) {
    const char16_t digitos[2] = {char16_t(u'0' + n / 10 % 10), char16_t(u'0' + n % 10)};
    return QString(reinterpret_cast<const QChar*>(digitos), 2);
}

// Seconds rounded to the nearest one, as the dialect shows a date's parts.
DataCivil AoSegundo(DataCivil data) {
    // Adding 500 before the integer division rounds half up. 86399500 ms becomes 86400 s, which
    // wraps to midnight of the next day, so 23:59:59.5 is shown as 00:00:00 of the following date
    // and never as a 24th hour.
    int segundos = (data.msecs + 500) / 1000;
    if (segundos >= 86400) {
        segundos = 0;
        data.data = data.data.addDays(1);
    }
    data.msecs = segundos * 1000;
    return data;
}

// Only the date part goes through the locale's short date format; msecs is not used.
QString DataCurta(const DataCivil& data, const DadosLocal& dados) {
    return dados.local.toString(data.data, dados.formatoDataCurta);
}

// The time of day alone, rebuilt from the milliseconds since midnight and written with the
// locale's long time format.
QString HoraLonga(const DataCivil& data, const DadosLocal& dados) {
    return dados.local.toString(QTime::fromMSecsSinceStartOfDay(data.msecs), dados.formatoHoraLonga);
}

// Compares without case against a lowercase ASCII letter, so "D" and "d" read the same. The caller
// must pass the letter in lowercase.
bool Letra(QChar c, char minuscula) {
    return c.toLower() == QLatin1Char(minuscula);
}

// The marker text is chosen by its length. "AMPM" takes the locale's words. The three-character
// "A/P" takes its first or last character. Any other marker (the five-character "AM/PM") takes its
// first two characters or its fourth and fifth. The case written in the pattern is kept, so
// "am/pm" at 14:00 gives "pm".
QString MarcadorAmPm(const QString& marcador, bool tarde, const DadosLocal& dados) {
    if (marcador == QLatin1String("AMPM")) return tarde ? dados.pm : dados.am;
    if (marcador.size() == 3) {  // A/P, a/p
        return QString(tarde ? marcador[2] : marcador[0]);
    }
    return tarde ? marcador.mid(3, 2) : marcador.left(2);
}

}  // namespace

namespace Padroes {

// Reads the pattern left to right in one pass, turning each run of a letter into one item, then
// revisits m and mm to decide whether they mean minutes. The literal helper merges adjacent
// literals into one item, so "dd/mm" yields three items: Dia2, the separator and Mes2.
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
        // The length of the run of the given letter starting at i, in either case. It is at least
        // 1 at every call, since each branch is chosen by c itself.
        const auto repeticoes = [&](char letra) {
            qsizetype j = i;
            while (j < n && Letra(p[j], letra)) ++j;
            return int(j - i);
        };
        if (c == QLatin1Char('"')) {
            // A quote with no closing quote takes the rest of the pattern as literal text. An
            // empty pair "" adds an empty literal.
            const qsizetype fim = p.indexOf(QLatin1Char('"'), i + 1);
            literal(p.mid(i + 1, (fim < 0 ? n : fim) - i - 1).toString());
            i = fim < 0 ? n : fim + 1;
        } else if (c == QLatin1Char('\\')) {
            // A backslash makes the next character literal. A trailing backslash adds nothing, and
            // the jump by two ends the loop.
            if (i + 1 < n) literal(QString(p[i + 1]));
            i += 2;
        } else if (c == QLatin1Char('/')) {
            literal(QString(dados.separadorData));
            ++i;
        } else if (c == QLatin1Char(':')) {
            literal(QString(dados.separadorHora));
            ++i;
        } else if (Letra(c, 'd')) {
            // Runs longer than six are cut into pieces: "dddddddd" (8) gives DataLongaI for the
            // first six and then Dia2 for the other two. The table index is the run length minus
            // one.
            const int k = repeticoes('d');
            static const ItemData::Tipo tipos[] = {ItemData::Dia,          ItemData::Dia2,
                                                   ItemData::DiaAbreviado, ItemData::DiaLongo,
                                                   ItemData::DataCurtaI,   ItemData::DataLongaI};
            itens.push_back({tipos[std::min(k, 6) - 1]});
            i += std::min(k, 6);
        } else if (Letra(c, 'w')) {
            // One w is the weekday number and two are the week of the year. A third w starts a new
            // item, so "www" gives Semana and then DiaSemana.
            const int k = std::min(repeticoes('w'), 2);
            itens.push_back({k == 2 ? ItemData::Semana : ItemData::DiaSemana});
            i += k;
        } else if (Letra(c, 'm')) {
            // Up to four m map to the month number, the two-digit number, the abbreviated name and
            // the full name. A fifth m starts a new item. The m and mm items may later become
            // minutes.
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
            // Four or more y take four characters, and two or three take two, so "yyy" gives Ano2
            // followed by DiaDoAno. A lone y is the day of the year.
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
            // The forms with a slash keep their case as written for MarcadorAmPm. "ampm" in any
            // case is stored as "AMPM", which selects the locale's words. The slash inside a
            // marker is consumed here, so it is never read as the date separator.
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
                // An a that starts no marker is plain text.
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
        // Walks backward from k, skipping literals, and looks only at the nearest item that is not
        // a literal. The test j-- > 0 stops after index 0. In "hh:mm" that item is Hora2, so mm
        // becomes Minuto2.
        for (size_t j = k; j-- > 0;) {
            if (itens[j].tipo == ItemData::Literal) continue;
            minuto = itens[j].tipo == ItemData::Hora || itens[j].tipo == ItemData::Hora2;
            break;
        }
        // This runs only when the look back found no hour. In "mm:ss" the next item that is not a
        // literal is Segundo2, so mm becomes minutes. In "dd/mm/yyyy" neither side qualifies, and
        // mm stays the month.
        for (size_t j = k + 1; !minuto && j < itens.size(); ++j) {
            if (itens[j].tipo == ItemData::Literal) continue;
            minuto = itens[j].tipo == ItemData::Segundo || itens[j].tipo == ItemData::Segundo2;
            break;
        }
        // One m becomes Minuto and two become Minuto2. Abbreviated and long month names are never
        // converted, because the test above lets only Mes and Mes2 through.
        if (minuto) itens[k].tipo = itens[k].tipo == ItemData::Mes ? ItemData::Minuto : ItemData::Minuto2;
    }
    return itens;
}

QString FormatarItens(const DataCivil& bruta, const std::vector<ItemData>& itens, const DadosLocal& dados,
                      int primeiroDia, int primeiraSemana) {
    // Rounding first keeps every item consistent. 10:59:59.7 shows as 11:00:00 in the hour, minute
    // and second alike. A time that rounds past midnight also moves the date items to the next
    // day.
    const DataCivil data = AoSegundo(bruta);
    bool doze = false;
    // An AmPm item anywhere in the pattern switches every hour item to the 12-hour clock, even an
    // hour item written before the marker.
    for (const ItemData& item : itens) doze = doze || item.tipo == ItemData::AmPm;
    const QDate& d = data.data;
    const int segundosDoDia = data.msecs / 1000;
    // The parts come from the whole seconds of the day: 49530 s is hour 13, minute 45 and second
    // 30.
    const int hora = segundosDoDia / 3600, minuto = segundosDoDia / 60 % 60, segundo = segundosDoDia % 60;
    // On the 12-hour clock, hours 0 and 12 both show as 12, and 13 shows as 1.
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
                // QDate numbers weekdays from 1 (Monday) to 7 (Sunday). Modulo 7 turns Sunday into
                // 0, so these name lists are indexed from Sunday.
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
                // Months 1 to 12 index the name lists from 0.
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
                // The quarter comes from the month: May (5) gives (5 - 1) / 3 + 1 = 2.
                r += QString::number((d.month() - 1) / 3 + 1);
                break;
            case ItemData::DiaDoAno:
                r += QString::number(d.dayOfYear());
                break;
            case ItemData::Ano2:
                r += DoisDigitos(d.year() % 100);
                break;
            case ItemData::Ano4:
                // The year is padded with zeros to at least four digits: year 99 gives "0099".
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
                // Morning or afternoon is decided by the 24-hour hour, not the hour shown. So
                // 12:30 takes the afternoon marker and 00:30 the morning one.
                r += MarcadorAmPm(item.texto, hora >= 12, dados);
                break;
        }
    }
    return r;
}

// A date name is written either by one of the locale's own formats or by a fixed custom pattern
// through FormatarData. A name that is not a date name gives an empty string.
QString FormatarNomeadoData(const DataCivil& bruta, Nomeado formato, const DadosLocal& dados) {
    const DataCivil data = AoSegundo(bruta);
    switch (formato) {
        case Nomeado::DataGeralN:
            return DataComoTexto(data, dados);
        case Nomeado::DataLonga:
            return dados.local.toString(data.data, dados.formatoDataLonga);
        case Nomeado::DataMedia:
            // The medium date is a fixed custom pattern: its month abbreviation comes from the
            // regional settings, while its "-" is literal. In the two time patterns below, ":"
            // becomes the locale's time separator, and AMPM becomes the locale's words.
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

}  // namespace Padroes

QString FormatarData(const DataCivil& data, QStringView padrao, const DadosLocal& dados, int primeiroDia,
                     int primeiraSemana) {
    // The pattern is read into items again on every call. primeiroDia and primeiraSemana only
    // affect w and ww items.
    return FormatarItens(data, LerPadraoData(padrao, dados), dados, primeiroDia, primeiraSemana);
}

}  // namespace Motor::Local
