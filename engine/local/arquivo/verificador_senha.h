#pragma once
// The database password is never stored: the catalog keeps a libsodium crypto_pwhash_str verifier
// (Argon2id) under the property "senha". An empty password means no password.

#include <QString>

namespace Motor::Local {

// A new verifier for the bare password.
QString CriarVerificador(const QString& senha);
// True when the bare password matches the verifier. Successful checks are remembered for the
// process (as a keyed hash), so re-opening the same file does not pay the hash again.
bool ConferirSenha(const QString& verificador, const QString& senha);
// The bare password of a connect text (";pwd=abc;..."; the key in any case); empty when absent.
QString SenhaDaConexao(const QString& conexao);

}  // namespace Motor::Local
