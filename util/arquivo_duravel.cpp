#include "util/arquivo_duravel.h"

#include <QFileDevice>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace Rotinas {

bool ForcarParaDisco(QFileDevice& arquivo) {
    if (!arquivo.flush()) return false;
    const int descritor = arquivo.handle();
    if (descritor < 0) return false;
#ifdef _WIN32
    return _commit(descritor) == 0;
#else
    return ::fdatasync(descritor) == 0;
#endif
}

}  // namespace Rotinas
