#pragma once
// Keeping the database password out of places other users can read.

#include <QString>

namespace Segredos {

// No core dump of this process, ever: a dump would write the password held in memory to disk,
// readable by whoever reads the dump. Sets RLIMIT_CORE to 0 and, on Linux, marks the process
// not dumpable (which also keeps other processes of the same user from attaching to it). Called
// first thing by every program that holds a password.
void DesativarDespejoDeMemoria();

// True when the process can no longer leave a core dump (both of the above hold).
bool DespejoDeMemoriaDesativado();

// The first line of a file holding a password (without its line break). Throws
// std::runtime_error, with the path in its message, when the file cannot be read.
QString LerSenhaDeArquivo(const QString& caminho);

// One line read from standard input. When standard input is a terminal the prompt goes to
// standard error and the typed text is not echoed. Throws std::runtime_error when nothing can be
// read (end of input before any character).
QString LerSenhaDaEntrada(const QString& pergunta);

}  // namespace Segredos
