/*
 * Separates a failed server statement's informational records from real failures, picks the first
 * real failure and detects the out-of-space failures.
 */
#include "dblayer/erros_servidor.h"

#include <algorithm>

namespace ErrosServidor {

bool Informativo(const Motor::RegistroErro& registro) {
    constexpr long kInformativos[] = {5701, 5703, 5704};  // database context, language, character set
    // The informational check looks at Source: a record whose Source starts with "01" counts as a
    // warning state, whatever its number.
    return registro.Source.startsWith(QLatin1String("01")) ||
           std::find(std::begin(kInformativos), std::end(kInformativos), registro.Number) !=
               std::end(kInformativos);
}

const Motor::RegistroErro* PrimeiroErro(const std::vector<Motor::RegistroErro>& registros) {
    for (const auto& registro : registros) {
        if (!Informativo(registro)) return &registro;
    }
    // An empty list, or one with only informational records, gives nullptr.
    return nullptr;
}

bool LimiteDeTamanho(const std::vector<Motor::RegistroErro>& registros) {
    return std::any_of(registros.begin(), registros.end(), [](const Motor::RegistroErro& registro) {
        // An informational record never counts, even if it carries one of these numbers.
        return !Informativo(registro) &&
               (registro.Number == 1101 || registro.Number == 1105 || registro.Number == 9002);
    });
}

}  // namespace ErrosServidor
