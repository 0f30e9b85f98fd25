#pragma once
// The schema command of velmo-sql: the table definitions of a database, as the engine's object
// model gives them.

#include "tools/velmo-sql/comandos.h"

namespace VelmoSql {

int ComandoSchema(const Argumentos& argumentos);

}  // namespace VelmoSql
