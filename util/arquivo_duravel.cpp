/*
 * Moves a file's data from Qt's buffer toward the disk with the platform's sync calls.
 * ForcarParaDisco blocks until the data is written. On Linux, AdiantarParaDisco only starts
 * writing back the whole file and returns at once.
 */
#include "util/arquivo_duravel.h"

#include <QFileDevice>

#ifdef _WIN32
#include <io.h>
#else
#include <fcntl.h>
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

bool AdiantarParaDisco(QFileDevice& arquivo) {
    if (!arquivo.flush()) return false;
#ifdef __linux__
    // Only a hint: whatever it cannot start, the later sync writes.
    const int descritor = arquivo.handle();
    // Offset 0 and length 0 cover the file up to its end; the result is ignored.
    if (descritor >= 0) ::sync_file_range(descritor, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
    return true;
}

}  // namespace Rotinas
