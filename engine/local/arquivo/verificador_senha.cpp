/*
 * Makes and checks Argon2id password verifiers with libsodium and reads the password out of a
 * connect text. Every libsodium call is preceded by IniciarSodium. ConferirSenha first looks up a
 * keyed BLAKE2b hash of the verifier and password in a process-wide set. It runs the slow
 * crypto_pwhash_str_verify only on a miss, and it records only the checks that pass.
 */
#include "engine/local/arquivo/verificador_senha.h"

#include "engine/constantes.h"
#include "engine/local/erros_sqlite.h"

#include <QSet>
#include <QStringList>

#include <sodium.h>

#include <mutex>

namespace Motor::Local {

namespace {

void IniciarSodium() {
    // The static initialiser runs sodium_init once per process. A failure is kept and raised again
    // on every later call.
    static const int resultado = sodium_init();
    if (resultado < 0)
        Falhar(Erro::OperacaoInvalida, QStringLiteral("Não foi possível iniciar a biblioteca libsodium."));
}

// Checks that passed, as keyed hashes of (verifier, password) under a key drawn at start-up, so
// the passwords themselves are not kept.
std::mutex mutexConferidas;
// Guarded by mutexConferidas; entries are only ever added.
QSet<QByteArray> conferidas;

QByteArray ChaveConferencia(const QString& verificador, const QString& senha) {
    // A random key that lives only in this process's memory, so the stored hashes match nothing
    // outside it.
    static unsigned char chave[crypto_generichash_KEYBYTES];
    static std::once_flag gerada;
    std::call_once(gerada, [] { randombytes_buf(chave, sizeof chave); });
    // The NUL keeps pairs apart: ("ab", "c") and ("a", "bc") hash differently.
    const QByteArray dados = verificador.toUtf8() + '\0' + senha.toUtf8();
    QByteArray resultado(crypto_generichash_BYTES, '\0');
    crypto_generichash(reinterpret_cast<unsigned char*>(resultado.data()), resultado.size(),
                       reinterpret_cast<const unsigned char*>(dados.constData()), dados.size(), chave,
                       sizeof chave);
    return resultado;
}

}  // namespace

QString CriarVerificador(const QString& senha) {
    IniciarSodium();
    const QByteArray bruta = senha.toUtf8();
    char verificador[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(verificador, bruta.constData(), bruta.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        Falhar(Erro::OperacaoInvalida, QStringLiteral("Memória insuficiente para proteger a senha."));
    // The verifier is NUL-terminated ASCII text, read here up to its NUL.
    return QString::fromLatin1(verificador);
}

bool ConferirSenha(const QString& verificador, const QString& senha) {
    IniciarSodium();
    const QByteArray chave = ChaveConferencia(verificador, senha);
    {
        std::lock_guard trava(mutexConferidas);
        // The lock is dropped before the slow verification, so other threads can check passwords
        // meanwhile.
        if (conferidas.contains(chave)) return true;
    }
    const QByteArray bruta = senha.toUtf8();
    const QByteArray texto = verificador.toLatin1();
    // A wrong password is never remembered, so every wrong attempt pays the full Argon2 cost.
    if (crypto_pwhash_str_verify(texto.constData(), bruta.constData(), bruta.size()) != 0) return false;
    std::lock_guard trava(mutexConferidas);
    conferidas.insert(chave);
    return true;
}

QString SenhaDaConexao(const QString& conexao) {
    // Items "key=value" separated by ';'; the password is the value of PWD, taken as it is
    // (spaces included), up to the next ';'.
    const QStringList itens = conexao.split(QLatin1Char(';'));
    for (const QString& item : itens) {
        const int igual = item.indexOf(QLatin1Char('='));
        if (igual < 0) continue;
        // The first PWD item wins, and an '=' inside the value is kept: "x;PWD=a=b;PWD=c" gives
        // "a=b".
        if (item.left(igual).trimmed().compare(QLatin1String("pwd"), Qt::CaseInsensitive) == 0)
            return item.mid(igual + 1);
    }
    return {};
}

}  // namespace Motor::Local
