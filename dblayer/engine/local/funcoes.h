#pragma once
// The dialect's SQL functions and operators, registered on every connection the engine opens.

struct sqlite3;

namespace Motor::Local {

// Registers every function of the dialect (and the helpers the translator emits for its
// operators) on the connection; raises Motor::ErroEngine when a registration fails.
void RegistrarFuncoesDialeto(sqlite3* conexao);

}  // namespace Motor::Local
