#include "tools/velmo-sql/comandos.h"

namespace VelmoSql {

const std::vector<Comando>& Comandos() {
    static const std::vector<Comando> comandos = {
        {"create", "FILE [--password P]", &ComandoCreate},
        {"exec", "FILE [--password P] SQL [SQL ...]   (a single - reads the statements from standard input, one a line)",
         &ComandoExec},
        {"query", "FILE [--password P] SQL", &ComandoQuery},
    };
    return comandos;
}

}  // namespace VelmoSql
