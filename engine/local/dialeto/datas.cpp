// The engine's readings of dates from text, through the dialect's values unit.

#include "engine/local/dialeto/datas.h"

#include "engine/local/funcoes/comum.h"

namespace Motor::Local {

std::optional<DataCivil> TextoParaCivil(QStringView texto, const QLocale& local) {
    return Dialeto::LerDataRegional(texto, Dados(local));
}

std::optional<DataCivil> LiteralParaCivil(QStringView texto) {
    return Dialeto::LerDataLiteral(texto);
}

std::optional<QDateTime> TextoParaData(const QString& texto, const QLocale& local) {
    // The civil date is read first, so text that is no date stays nullopt rather than becoming a
    // QDateTime.
    const auto civil = TextoParaCivil(texto, local);
    if (!civil) return std::nullopt;
    return Dialeto::DataHoraDeCivil(*civil);
}

std::optional<QDateTime> LiteralData(const QString& conteudo) {
    // Same path for the contents of a #...# literal, which take no locale.
    const auto civil = LiteralParaCivil(conteudo);
    if (!civil) return std::nullopt;
    return Dialeto::DataHoraDeCivil(*civil);
}

}  // namespace Motor::Local
