#pragma once
// Connect strings of links and pass-through queries ("ODBC;" + items key=value separated by ";",
// a value may be wrapped in {} to hold ";"), and the protection of their password item in the
// front-end file.
//
// The password item (PWD, or its synonym PASSWORD) is never stored in the clear: it is sealed with
// crypto_secretbox_easy (XSalsa20-Poly1305) under a key derived from the database password with crypto_pwhash
// (Argon2id, the "interactive" limits) and a random 16-byte salt. The stored value reads
// "velmo1:" + base64url(salt | nonce | sealed text); the nonce is a keyed hash of the text, so one
// connect string seals to one stored value per file (links to one source compare equal). One salt
// serves a whole file: the engine passes
// the salt of a value already in the file when it seals another, so a file costs one key
// derivation per process (derived keys are cached by password and salt). A file opened without a
// password derives its key from the empty password: then the item is only hidden from a casual
// look, since anyone who has the file can derive the same key.

#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

namespace Motor::Odbc {

struct ItemConexao {
    QString chave;
    QString valor;  // as written, braces included
};

// "ODBC;" at the start, any case.
bool ConexaoOdbc(const QString& conexao);

// The items of an ODBC connect string (without "ODBC;"), in order; empty items are dropped.
std::vector<ItemConexao> SepararConexao(const QString& textoOdbc);
QString JuntarConexao(const std::vector<ItemConexao>& itens);

// The value of an item (key in any case), braces removed; empty when absent.
QString ValorItemConexao(const QString& conexao, const QString& chave);

// A fresh random salt for a file that has no sealed value yet.
QByteArray NovoSal();
// The salt of a stored connect string's sealed password; empty when it has none.
QByteArray SalDaConexao(const QString& guardada);
// True when the stored connect string carries a sealed password.
bool ConexaoCifrada(const QString& guardada);

// The connect string as it is stored: the PWD item sealed (with the salt given, a new one when
// empty), or removed when salvarSenha is false (a link without dbAttachSavePWD keeps no password).
QString ConexaoParaGuardar(const QString& conexao, const QString& senhaBanco, const QByteArray& sal,
                           bool salvarSenha = true);

// The connect string given back to the program: the PWD item opened. When it cannot be opened
// (another password, a damaged value) the item is left out, so the server refuses the login rather
// than receive a wrong password.
QString ConexaoGuardadaParaUso(const QString& guardada, const QString& senhaBanco);

}  // namespace Motor::Odbc
