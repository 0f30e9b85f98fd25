/*
 * Reads and writes dates under the dialect's regional settings, taken from
 * Motor::Dialeto::Dados(). ValorComoData turns dates, day numbers and texts into one QDateTime.
 * Texts go through LerData, and numbers through DataDeDias. FormatarData writes the result through
 * AplicarPadrao, with either the caller's pattern or a general form picked from the value's type
 * and time. Separators and date order come fresh from the dialect on each call.
 */
#include "dblayer/construtores/datas_regionais.h"

#include "dblayer/construtores/valores_sql.h"
#include "engine/valores_dialeto.h"
#include "util/plataforma.h"

namespace Construtores {

namespace {

using Motor::Dialeto::DiaZero;

QDateTime DataDeDias(double dias) {
    // Whole seconds, as the dialect's dates carry no fractions of a second.
    const auto civil = Motor::Dialeto::CivilDeDias(dias);
    // An invalid QDateTime marks a day number that gives no date; ValorComoData checks isValid.
    if (!civil) return {};
    QDate data = civil->data;
    // Rounds to the nearest second. For example, 86,399,600 ms gives (86399600 + 500) / 1000 =
    // 86400, which carries below into 00:00:00 of the next day.
    int segundos = (civil->msecs + 500) / 1000;
    if (segundos >= 86400) {
        segundos -= 86400;
        data = data.addDays(1);
    }
    return QDateTime(data, QTime(0, 0).addSecs(segundos));
}

int AnoCorrente() {
    return Plataforma::Atual().Agora().date().year();
}

// Writes one date pattern; see FormatarData.
QString AplicarPadrao(const QDateTime& valor, const QString& padrao) {
    const QString separadorData = SeparadorData();
    const QString separadorHora = SeparadorHora();
    // Tokens are matched on the upper-case copy, so "dd" and "DD" are the same token, but literal
    // characters are copied from the original pattern and keep their case.
    const QString maiusculo = padrao.toUpper();
    QString saida;
    // Set only by HH, and cleared by every other token but not by separators or literal
    // characters. In "HH:MM", MM is therefore minutes, while in "DD/MM" it is the month.
    bool depoisDeHora = false;
    int i = 0;
    auto dois = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    while (i < maiusculo.size()) {
        // YYYY is tried before the two-letter tokens; a Y outside YYYY is copied as text. The year
        // is zero-padded to four digits, so year 5 gives "0005".
        if (maiusculo.mid(i, 4) == QStringLiteral("YYYY")) {
            saida += QStringLiteral("%1").arg(valor.date().year(), 4, 10, QLatin1Char('0'));
            i += 4;
            depoisDeHora = false;
        } else if (maiusculo.mid(i, 2) == QStringLiteral("DD")) {
            saida += dois(valor.date().day());
            i += 2;
            depoisDeHora = false;
        } else if (maiusculo.mid(i, 2) == QStringLiteral("MM")) {
            saida += depoisDeHora ? dois(valor.time().minute()) : dois(valor.date().month());
            i += 2;
            depoisDeHora = false;
        } else if (maiusculo.mid(i, 2) == QStringLiteral("HH")) {
            saida += dois(valor.time().hour());
            i += 2;
            depoisDeHora = true;
        } else if (maiusculo.mid(i, 2) == QStringLiteral("SS")) {
            saida += dois(valor.time().second());
            i += 2;
            depoisDeHora = false;
        } else if (maiusculo[i] == QLatin1Char('/')) {
            saida += separadorData;
            ++i;
        } else if (maiusculo[i] == QLatin1Char(':')) {
            saida += separadorHora;
            ++i;
        } else {
            saida += padrao[i];
            ++i;
        }
    }
    return saida;
}

}  // namespace

QString SeparadorData() {
    return Motor::Dialeto::Dados().separadorData;
}

QString SeparadorHora() {
    return Motor::Dialeto::Dados().separadorHora;
}

QString PadraoDataRegional() {
    switch (OrdemDataRegional()) {
        case OrdemData::MesDiaAno:
            return QStringLiteral("MM/DD/YYYY");
        case OrdemData::AnoMesDia:
            return QStringLiteral("YYYY/MM/DD");
        case OrdemData::DiaMesAno:
            break;
    }
    return QStringLiteral("DD/MM/YYYY");
}

OrdemData OrdemDataRegional() {
    switch (Motor::Dialeto::Dados().ordem) {
        case Motor::Dialeto::DadosLocal::MDA:
            return OrdemData::MesDiaAno;
        case Motor::Dialeto::DadosLocal::AMD:
            return OrdemData::AnoMesDia;
        case Motor::Dialeto::DadosLocal::DMA:
            break;
    }
    return OrdemData::DiaMesAno;
}

std::optional<QDateTime> LerData(const QString& texto) {
    // The dialect's reading, the engine's CVDATE's; the current year from the platform's clock.
    const auto civil = Motor::Dialeto::LerDataRegional(texto, Motor::Dialeto::Dados(), &AnoCorrente);
    if (!civil) return std::nullopt;
    return QDateTime(civil->data, QTime::fromMSecsSinceStartOfDay(civil->msecs));
}

std::optional<QDateTime> ValorComoData(const QVariant& valor) {
    if (valor.isNull()) return std::nullopt;
    // Only the date and time parts are kept.
    if (valor.typeId() == QMetaType::QDateTime) {
        const QDateTime dataHora = valor.toDateTime();
        return QDateTime(dataHora.date(), dataHora.time());
    }
    if (valor.typeId() == QMetaType::QDate) return QDateTime(valor.toDate(), QTime(0, 0));
    if (valor.typeId() == QMetaType::QTime) return QDateTime(DiaZero(), valor.toTime());
    // Numbers are tried before texts. Day 1.5 gives 31 Dec 1899 12:00.
    if (ValorNumerico(valor)) {
        const QDateTime data = DataDeDias(valor.toDouble());
        if (!data.isValid()) return std::nullopt;
        return data;
    }
    if (valor.typeId() == QMetaType::QString) {
        const QString texto = valor.toString();
        // A date reading comes first; a text that only reads as a number is then taken as a day
        // number.
        if (const auto data = LerData(texto)) return data;
        if (const auto dias = Motor::Dialeto::LerNumeroRegional(texto)) {
            const QDateTime data = DataDeDias(*dias);
            if (data.isValid()) return data;
        }
    }
    return std::nullopt;
}

QString FormatarData(const QVariant& valor, const QString& padrao) {
    if (padrao.isEmpty()) {
        // The general form: a text stays as it is, numbers are written as numbers.
        if (valor.typeId() == QMetaType::QString || valor.isNull()) return valor.toString();
        if (ValorNumerico(valor)) {
            return Motor::Dialeto::TextoDeNumero(valor.toDouble(), Motor::Dialeto::Dados());
        }
        const auto data = ValorComoData(valor);
        if (!data) return TextoDoValor(valor);
        // Midnight counts as no time, so a date at 00:00 is written as the date alone. A nonzero
        // time on day 0 is written as the time alone.
        const bool temHora = data->time() != QTime(0, 0);
        if (data->date() == DiaZero() && temHora) return AplicarPadrao(*data, QStringLiteral("HH:MM:SS"));
        const QString padraoData = PadraoDataRegional();
        // With the regional order DiaMesAno, 25 Dec 2020 at 14:05:09 is written as "25/12/2020
        // 14:05:09", with the regional separators in place of "/" and ":".
        return AplicarPadrao(*data, temHora ? padraoData + QStringLiteral(" HH:MM:SS") : padraoData);
    }
    const auto data = ValorComoData(valor);
    if (!data) return TextoDoValor(valor);
    return AplicarPadrao(*data, padrao);
}

}  // namespace Construtores
