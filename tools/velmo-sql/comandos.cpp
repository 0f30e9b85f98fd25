#include "tools/velmo-sql/comandos.h"
#include "tools/velmo-sql/comandos_esquema.h"
#include "tools/velmo-sql/comandos_odbc.h"

namespace VelmoSql {

const std::vector<Comando>& Comandos() {
    static const std::vector<Comando> comandos = {
        {"create", "FILE [--password P]", &ComandoCreate},
        {"exec",
         "FILE [--password P] SQL [SQL ...]   (a single - reads the statements from standard input, one a "
         "line)",
         &ComandoExec},
        {"query", "FILE [--password P] SQL", &ComandoQuery},
        {"schema", "FILE [--password P] [TABLE]   (the tables and links, or one table's fields and indexes)",
         &ComandoSchema},
        {"link",
         "FILE [--password P] NAME CONNECT [SOURCE]   (a link NAME to the server table SOURCE over ODBC)",
         &ComandoLink},
        {"passthrough",
         "FILE [--password P] CONNECT SQL   (SQL sent to the server as one batch; CONNECT: a connect "
         "string, or a link of FILE)",
         &ComandoPassthrough},
        {"demo",
         "FILE [--produtos N] [--seed S]   (an ERP database of N products, default 5000, to try the tool on)",
         &ComandoDemo, true},
    };
    return comandos;
}

}  // namespace VelmoSql
