#include "dblayer/construtores/datas_regionais.h"

#include "dblayer/construtores/valores_sql.h"
#include "engine/valores_dialeto.h"
#include "util/plataforma.h"

#include <QRegularExpression>
#include <QStringList>

namespace Construtores {

namespace {

using Motor::Dialeto::DiaZero;

QDateTime DataDeDias(double dias) {
    // Whole seconds, as the dialect's dates carry no fractions of a second.
    const auto civil = Motor::Dialeto::CivilDeDias(dias);
    if (!civil) return {};
    QDate data = civil->data;
    int segundos = (civil->msecs + 500) / 1000;
    if (segundos >= 86400) {
        segundos -= 86400;
        data = data.addDays(1);
    }
    return QDateTime(data, QTime(0, 0).addSecs(segundos));
}

int AnoDeDoisDigitos(int ano, int digitos) {
    if (digitos > 2) return ano;
    return ano < 30 ? 2000 + ano : 1900 + ano;
}

std::optional<QDate> LerParteData(const QString& texto) {
    QString separadores = QStringLiteral("/-.");
    const QString regional = SeparadorData();
    if (regional.size() == 1 && !separadores.contains(regional)) separadores += regional;
    static const QRegularExpression numero(QStringLiteral("^\\d{1,4}$"));

    QStringList partes;
    QString atual;
    for (const QChar c : texto) {
        if (separadores.contains(c)) {
            partes << atual;
            atual.clear();
        } else {
            atual += c;
        }
    }
    partes << atual;
    if (partes.size() < 2 || partes.size() > 3) return std::nullopt;
    for (const QString& parte : partes) {
        if (!numero.match(parte).hasMatch()) return std::nullopt;
    }

    const OrdemData ordem = OrdemDataRegional();
    if (partes.size() == 2) {
        // Day and month of the current year, in the regional order.
        const int a = partes[0].toInt();
        const int b = partes[1].toInt();
        const int ano = Plataforma::Atual().Agora().date().year();
        QDate data = ordem == OrdemData::MesDiaAno ? QDate(ano, a, b) : QDate(ano, b, a);
        if (!data.isValid()) data = ordem == OrdemData::MesDiaAno ? QDate(ano, b, a) : QDate(ano, a, b);
        if (!data.isValid()) return std::nullopt;
        return data;
    }

    if (partes[0].size() >= 3 || (ordem == OrdemData::AnoMesDia && partes[2].size() <= 2)) {
        const QDate data(AnoDeDoisDigitos(partes[0].toInt(), static_cast<int>(partes[0].size())),
                         partes[1].toInt(), partes[2].toInt());
        if (data.isValid()) return data;
        if (partes[0].size() >= 3) return std::nullopt;
    }
    const int ano = AnoDeDoisDigitos(partes[2].toInt(), static_cast<int>(partes[2].size()));
    const int a = partes[0].toInt();
    const int b = partes[1].toInt();
    // The regional order first; the other order of day and month when the first is impossible.
    QDate data = ordem == OrdemData::MesDiaAno ? QDate(ano, a, b) : QDate(ano, b, a);
    if (!data.isValid()) data = ordem == OrdemData::MesDiaAno ? QDate(ano, b, a) : QDate(ano, a, b);
    if (!data.isValid()) return std::nullopt;
    return data;
}

std::optional<QTime> LerParteHora(QString texto) {
    texto = texto.trimmed().toUpper();
    int ajuste = -1;  // -1: 24 hours; 0: AM; 12: PM
    for (const auto& [sufixo, valor] :
         {std::pair{QStringLiteral("AM"), 0}, std::pair{QStringLiteral("PM"), 12},
          std::pair{QStringLiteral("A"), 0}, std::pair{QStringLiteral("P"), 12}}) {
        if (texto.endsWith(sufixo)) {
            ajuste = valor;
            texto.chop(sufixo.size());
            texto = texto.trimmed();
            break;
        }
    }
    QString separador = SeparadorHora();
    QStringList partes = texto.split(separador.isEmpty() ? QStringLiteral(":") : separador);
    if (partes.size() == 1 && separador != QStringLiteral(":")) partes = texto.split(QLatin1Char(':'));
    if (partes.size() < 2 || partes.size() > 3) return std::nullopt;
    int campos[3] = {0, 0, 0};
    for (int i = 0; i < partes.size(); ++i) {
        bool ok = false;
        campos[i] = partes[i].toInt(&ok);
        if (!ok || partes[i].size() > 2) return std::nullopt;
    }
    int hora = campos[0];
    if (ajuste >= 0) {
        if (hora < 1 || hora > 12) return std::nullopt;
        hora = hora % 12 + ajuste;
    }
    const QTime hora_lida(hora, campos[1], campos[2]);
    if (!hora_lida.isValid()) return std::nullopt;
    return hora_lida;
}

// Writes one date pattern; see FormatarData.
QString AplicarPadrao(const QDateTime& valor, const QString& padrao) {
    const QString separadorData = SeparadorData();
    const QString separadorHora = SeparadorHora();
    const QString maiusculo = padrao.toUpper();
    QString saida;
    bool depoisDeHora = false;
    int i = 0;
    auto dois = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    while (i < maiusculo.size()) {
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
    const QString limpo = texto.simplified();
    if (limpo.isEmpty()) return std::nullopt;

    const QDateTime iso = QDateTime::fromString(limpo, Qt::ISODate);
    if (iso.isValid() && limpo.contains(QLatin1Char('T'))) return QDateTime(iso.date(), iso.time());

    // The time is the part that holds the time separator (with its AM/PM); the rest is the date.
    QStringList partes = limpo.split(QLatin1Char(' '));
    const QString separadorHora = SeparadorHora();
    int inicioHora = -1;
    for (int i = 0; i < partes.size(); ++i) {
        if (partes[i].contains(QLatin1Char(':')) ||
            (!separadorHora.isEmpty() && partes[i].contains(separadorHora) &&
             separadorHora != SeparadorData())) {
            inicioHora = i;
            break;
        }
    }
    QString textoData = limpo;
    QString textoHora;
    if (inicioHora >= 0) {
        textoData = partes.mid(0, inicioHora).join(QLatin1Char(' '));
        textoHora = partes.mid(inicioHora).join(QLatin1Char(' '));
    }

    QTime hora(0, 0);
    if (!textoHora.isEmpty()) {
        const auto lida = LerParteHora(textoHora);
        if (!lida) return std::nullopt;
        hora = *lida;
    }
    if (textoData.isEmpty()) {
        if (textoHora.isEmpty()) return std::nullopt;
        return QDateTime(DiaZero(), hora);
    }
    const auto data = LerParteData(textoData);
    if (!data) return std::nullopt;
    return QDateTime(*data, hora);
}

std::optional<QDateTime> ValorComoData(const QVariant& valor) {
    if (valor.isNull()) return std::nullopt;
    if (valor.typeId() == QMetaType::QDateTime) {
        const QDateTime dataHora = valor.toDateTime();
        return QDateTime(dataHora.date(), dataHora.time());
    }
    if (valor.typeId() == QMetaType::QDate) return QDateTime(valor.toDate(), QTime(0, 0));
    if (valor.typeId() == QMetaType::QTime) return QDateTime(DiaZero(), valor.toTime());
    if (ValorNumerico(valor)) {
        const QDateTime data = DataDeDias(valor.toDouble());
        if (!data.isValid()) return std::nullopt;
        return data;
    }
    if (valor.typeId() == QMetaType::QString) {
        const QString texto = valor.toString();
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
        const bool temHora = data->time() != QTime(0, 0);
        if (data->date() == DiaZero() && temHora) return AplicarPadrao(*data, QStringLiteral("HH:MM:SS"));
        const QString padraoData = PadraoDataRegional();
        return AplicarPadrao(*data, temHora ? padraoData + QStringLiteral(" HH:MM:SS") : padraoData);
    }
    const auto data = ValorComoData(valor);
    if (!data) return TextoDoValor(valor);
    return AplicarPadrao(*data, padrao);
}

}  // namespace Construtores
