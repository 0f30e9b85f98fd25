#pragma once

#include <QString>

// " Versão " + major + "." + minor (at least two digits) + "." + revision (at least three digits).
QString TextoVersao(int maior, int menor, int revisao);
