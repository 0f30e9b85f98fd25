#pragma once
// The commands of velmo-sql on the server path: links and pass-through batches.

#include "tools/velmo-sql/comandos.h"

#include <functional>

namespace VelmoSql {

int ComandoLink(const Argumentos& argumentos);
int ComandoPassthrough(const Argumentos& argumentos);

// Runs the action; when the engine raises, writes the driver's and the server's records of the
// engine's error list to standard error (main() then prints the general one), and raises again.
void EscreverErrosOdbc(const std::function<void()>& acao);

}  // namespace VelmoSql
