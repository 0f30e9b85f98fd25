#pragma once
// Program-wide values of the host program, set by the main window when it loads and read by the
// database layer (the version upgrade falls back on them).

#include <QString>

namespace ValoresPrograma {

// The program's working folder at load, without a trailing separator.
inline QString DiretorioSistema;
// Where the program returns after the file dialog; the same folder as DiretorioSistema at load.
inline QString DiretorioInicial;
// The default database path of the version upgrade; this program never sets it (empty).
inline QString CaminhoBancoPadrao;
// The connect-string password argument (";pwd=" followed by the password from the settings).
inline QString SenhaBanco;

}  // namespace ValoresPrograma
