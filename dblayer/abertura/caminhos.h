#pragma once
// Paths under the platform's rules: the folder separator, absolute paths from the current folder,
// the user's profile, and whether a lock file is in use.

#include "dblayer/camada_basedados.h"
#include "engine/constantes.h"
#include "engine/erro.h"

#include <QString>

#include <exception>
#include <memory>

namespace Camada {

// The platform's folder separator ("\" of the ERP's paths).
QString Separador();

// A path as the file system needs it: a relative path is taken from the program's current folder.
QString CaminhoAbsoluto(const QString& caminho);

// The user's profile folder: USERPROFILE, or HOME where it is not set.
QString PastaPerfil();

// True when the engine's lock file exists and an open database holds it (a lock file left by a
// process that was killed is not in use).
bool BloqueioEmUso(const QString& caminhoBloqueio);

}  // namespace Camada
