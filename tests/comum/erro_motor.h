#pragma once
// Test support: the number of the engine error an action raises, 0 when it raises none.

#include "engine/erro.h"

#include <functional>

namespace teste_comum {

inline long NumeroDoErro(const std::function<void()>& acao) {
    try {
        acao();
    } catch (const Motor::ErroEngine& erro) {
        return erro.Number();
    }
    return 0;
}

}  // namespace teste_comum
