#pragma once

#include <QString>

namespace Motor {

// The one catalogue of error texts: the Portuguese description of an engine error number or of a
// runtime error number the dialect's functions and the layer raise ("Erro definido pelo aplicativo
// ou pelo objeto." for numbers it does not know). Every place that needs a text takes it here.
QString DescricaoErro(long numero);

}  // namespace Motor
