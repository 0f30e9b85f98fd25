#include "tools/velmo-sql/comandos.h"

namespace VelmoSql {

// velmo-sql create FILE [--password P]: an empty database, protected when the password is not empty.
int ComandoCreate(const Argumentos& argumentos) {
    if (!argumentos.valores.isEmpty()) throw ErroUso{QStringLiteral("create não aceita instruções")};
    Motor::DatabasePtr banco = Motor::Engine().CreateDatabase(argumentos.arquivo, argumentos.senha);
    banco->Close();
    return kSucesso;
}

}  // namespace VelmoSql
