#pragma once
// Forcing what was written to a file onto the disk, so that it survives a killed process and a
// power cut: Qt's flush only hands the bytes to the operating system.

class QFileDevice;

namespace Rotinas {

// Flushes the file's buffer and waits until the system has its data on disk; false when either
// step fails.
bool ForcarParaDisco(QFileDevice& arquivo);

// Flushes the file's buffer and has the system start writing its data to disk without waiting, so
// that a later ForcarParaDisco finds little left to write; false when the flush fails. (Where the
// system cannot be asked, the data is written by ForcarParaDisco alone.)
bool AdiantarParaDisco(QFileDevice& arquivo);

}  // namespace Rotinas
