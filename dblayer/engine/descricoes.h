#pragma once

#include <QString>

namespace Motor {

// The engine's Portuguese description of an error number ("Erro definido pelo aplicativo ou
// pelo objeto." for numbers it does not know).
QString DescricaoErro(long numero);

}  // namespace Motor
