#pragma once
// The program-wide instance (BaseDados): releasing it from inside one of its own routines.

#include "dblayer/camada_basedados.h"
#include "engine/constantes.h"
#include "engine/erro.h"

#include <QString>

#include <exception>
#include <memory>

namespace Camada {

// Detaches the program-wide instance (BaseDados) and returns it; nullptr when none exists.
std::unique_ptr<Camada_BaseDados> DesligarBaseDados();

// Keeps an instance alive until the program ends: an instance released from inside one of its own
// routines cannot be destroyed while that routine runs.
void ReterAteOFim(std::unique_ptr<Camada_BaseDados> instancia);

}  // namespace Camada
