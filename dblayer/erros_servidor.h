#pragma once
// Reading the records of a failed server statement: which one says what failed, and whether the
// server ran out of space. A batch that sets the language or the database makes the server send
// informational records ahead of the real error; they describe no failure.

#include "engine/erro.h"

#include <vector>

namespace ErrosServidor {

// True for a record the server sends as information, not as a failure: a warning state (SQLSTATE
// class 01) or the messages of a changed database context, language or character set.
bool Informativo(const Motor::RegistroErro& registro);

// The first record that is not informational; nullptr when there is none.
const Motor::RegistroErro* PrimeiroErro(const std::vector<Motor::RegistroErro>& registros);

// True when a record that is not informational is one of the server's out-of-space errors: 1101
// and 1105 (no room left in a filegroup) or 9002 (the transaction log is full).
bool LimiteDeTamanho(const std::vector<Motor::RegistroErro>& registros);

}  // namespace ErrosServidor
