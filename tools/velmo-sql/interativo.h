#pragma once
// The interactive session of velmo-sql: a prompt with line editing and history over one open
// database, statements ended by ';' over one or more lines, and the dot commands.

#include "tools/velmo-sql/comandos.h"

namespace VelmoSql {

// Runs the session on standard input until .sair or end of input. Returns the exit status: 0, or
// kErroMotor when the database could not be opened.
int SessaoInterativa(const Argumentos& argumentos);

}  // namespace VelmoSql
