/*
 * Parses and rebuilds ODBC connect strings item by item, and seals or opens their password item
 * with libsodium. SepararConexao walks the text with a brace state so that a ';' inside {...}
 * stays in its value, and JuntarConexao writes the items back joined by ';'. ConexaoParaGuardar
 * splits off the prefix with Prefixo, seals each PWD or PASSWORD value with Selar and rejoins the
 * items; ConexaoGuardadaParaUso reverses this with Abrir. Sealing and opening both take their key
 * from Chave, whose process-wide cache is guarded by a mutex, so each password and salt pair costs
 * one Argon2id derivation per process.
 */
#include "engine/odbc/cadeia_conexao.h"

#include <QCryptographicHash>
#include <QStringList>

#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>

#include <sodium.h>

namespace Motor::Odbc {

namespace {

// Marks a value as sealed. Decodificar rejects any value that lacks it, and ConexaoParaGuardar
// passes on unchanged any password value that already starts with it.
const QString kPrefixoCifra = QStringLiteral("velmo1:");
// ConexaoOdbc compares this case-insensitively against the trimmed text, so "  odbc;DSN=x" counts
// as well.
const QString kPrefixoOdbc = QStringLiteral("ODBC;");

void IniciarSodium() {
    // The function-local static runs sodium_init once, thread-safely. If the lambda throws, the
    // static stays uninitialised and the next call tries again.
    static const bool iniciado = [] {
        if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
        return true;
    }();
    (void)iniciado;
}

// The key of a password and salt; derived once per process and kept.
QByteArray Chave(const QString& senha, const QByteArray& sal) {
    IniciarSodium();
    static std::mutex trava;
    static std::map<QByteArray, QByteArray> chaves;
    const QByteArray senhaUtf8 = senha.toUtf8();
    // The cache index is a SHA-256 of the password, a zero byte and the salt, so the map keys
    // never hold the password text itself.
    const QByteArray indice = QCryptographicHash::hash(senhaUtf8 + '\0' + sal, QCryptographicHash::Sha256);
    // Hashing runs before the lock. Derivation runs under it, so two threads asking for the same
    // key derive it once; the cost is that all derivations are serialised.
    std::lock_guard guarda(trava);
    auto it = chaves.find(indice);
    if (it != chaves.end()) return it->second;
    QByteArray chave(crypto_secretbox_KEYBYTES, '\0');
    // A non-zero return means the derivation could not be done, usually for lack of memory at
    // these limits. The exception leaves nothing in the cache.
    if (crypto_pwhash(
            reinterpret_cast<unsigned char*>(chave.data()), static_cast<unsigned long long>(chave.size()),
            senhaUtf8.constData(), static_cast<unsigned long long>(senhaUtf8.size()),
            reinterpret_cast<const unsigned char*>(sal.constData()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
            crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error("libsodium: out of memory deriving the key of a connect string");
    // Only reached on a cache miss while the lock is held, so no other thread can have inserted
    // the same index meanwhile.
    chaves.emplace(indice, chave);
    return chave;
}

// The password item: PWD, or PASSWORD, which some drivers take as its synonym.
bool ChavePwd(const QString& chave) {
    // Trimmed so that " pwd " matches; case is ignored.
    const QString t = chave.trimmed();
    return t.compare(QLatin1String("PWD"), Qt::CaseInsensitive) == 0 ||
           t.compare(QLatin1String("PASSWORD"), Qt::CaseInsensitive) == 0;
}

// Strips one pair of surrounding braces and turns each doubled "}}" inside into "}", the escape
// that SepararConexao honours. For example "{a;b}}c}" gives "a;b}c". A value without both braces
// comes back only trimmed.
QString SemChaves(const QString& valor) {
    const QString t = valor.trimmed();
    if (t.size() >= 2 && t.startsWith(QLatin1Char('{')) && t.endsWith(QLatin1Char('}'))) {
        QString dentro = t.mid(1, t.size() - 2);
        dentro.replace(QLatin1String("}}"), QLatin1String("}"));
        return dentro;
    }
    return t;
}

// Gives the raw salt|nonce|box bytes, or an empty array when the prefix is missing, the base64url
// text is malformed, or there are fewer than 16 + 24 + 16 = 56 bytes (salt, nonce and MAC of an
// empty text). Callers rely on that minimum to split the bytes without further bounds checks.
QByteArray Decodificar(const QString& valor) {
    if (!valor.startsWith(kPrefixoCifra)) return {};
    const auto r =
        QByteArray::fromBase64Encoding(valor.mid(kPrefixoCifra.size()).toLatin1(),
                                       QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals |
                                           QByteArray::AbortOnBase64DecodingErrors);
    if (!r) return {};
    const QByteArray dados = *r;
    if (dados.size() <
        qsizetype(crypto_pwhash_SALTBYTES + crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES))
        return {};
    return dados;
}

QString Selar(const QString& valor, const QString& senha, QByteArray sal) {
    // A salt of any other size, including an empty one, is replaced by a fresh random salt.
    if (sal.size() != qsizetype(crypto_pwhash_SALTBYTES)) sal = NovoSal();
    const QByteArray chave = Chave(senha, sal);
    const QByteArray claro = valor.toUtf8();
    // A synthetic nonce (keyed hash of the text): the same text under the same key seals to the same
    // value, so equal connect strings stay equal in the file, and no nonce is ever reused for
    // another text.
    QByteArray nonce(crypto_secretbox_NONCEBYTES, '\0');
    // The output length of 24 and the 32-byte key both lie within the ranges crypto_generichash
    // accepts.
    crypto_generichash(reinterpret_cast<unsigned char*>(nonce.data()), static_cast<size_t>(nonce.size()),
                       reinterpret_cast<const unsigned char*>(claro.constData()),
                       static_cast<unsigned long long>(claro.size()),
                       reinterpret_cast<const unsigned char*>(chave.constData()),
                       static_cast<size_t>(chave.size()));
    // crypto_secretbox_easy writes the 16-byte MAC followed by the ciphertext, so the output is 16
    // bytes longer than the text.
    QByteArray selado(claro.size() + qsizetype(crypto_secretbox_MACBYTES), '\0');
    crypto_secretbox_easy(reinterpret_cast<unsigned char*>(selado.data()),
                          reinterpret_cast<const unsigned char*>(claro.constData()),
                          static_cast<unsigned long long>(claro.size()),
                          reinterpret_cast<const unsigned char*>(nonce.constData()),
                          reinterpret_cast<const unsigned char*>(chave.constData()));
    // For example, a 5-byte password gives 16 + 24 + 21 = 61 bytes, which is 82 base64url
    // characters without padding after the prefix.
    return kPrefixoCifra +
           QString::fromLatin1((sal + nonce + selado)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Gives nullopt when the value does not decode or the MAC check fails, which happens with another
// password or altered bytes. An empty sealed text opens to an empty string, not nullopt.
std::optional<QString> Abrir(const QString& valor, const QString& senha) {
    const QByteArray dados = Decodificar(valor);
    if (dados.isEmpty()) return std::nullopt;
    // The bytes are split in the order Selar wrote them: salt, nonce, then box.
    const QByteArray sal = dados.left(crypto_pwhash_SALTBYTES);
    const QByteArray nonce = dados.mid(crypto_pwhash_SALTBYTES, crypto_secretbox_NONCEBYTES);
    const QByteArray selado = dados.mid(crypto_pwhash_SALTBYTES + crypto_secretbox_NONCEBYTES);
    const QByteArray chave = Chave(senha, sal);
    // Decodificar's minimum length keeps this size at zero or more.
    QByteArray claro(selado.size() - qsizetype(crypto_secretbox_MACBYTES), '\0');
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(claro.data()),
                                   reinterpret_cast<const unsigned char*>(selado.constData()),
                                   static_cast<unsigned long long>(selado.size()),
                                   reinterpret_cast<const unsigned char*>(nonce.constData()),
                                   reinterpret_cast<const unsigned char*>(chave.constData())) != 0)
        return std::nullopt;
    return QString::fromUtf8(claro);
}

// Splits "ODBC;rest" into the prefix as written and the rest.
std::pair<QString, QString> Prefixo(const QString& conexao) {
    // Splits at the first ';'. Leading whitespace stays in the prefix, so "  ODBC;DSN=x" gives "
    // ODBC;" and "DSN=x".
    if (ConexaoOdbc(conexao)) {
        const qsizetype inicio = conexao.indexOf(QLatin1Char(';')) + 1;
        return {conexao.left(inicio), conexao.mid(inicio)};
    }
    // Text without the prefix is parsed whole as items.
    return {QString(), conexao};
}

}  // namespace

// ConexaoOdbc and SepararConexao are traced in the comments above their use.
bool ConexaoOdbc(const QString& conexao) {
    return conexao.trimmed().startsWith(kPrefixoOdbc, Qt::CaseInsensitive);
}

// A brace opens a quoted run anywhere in an item; inside it, ';' and '{' are ordinary characters
// and "}}" stays quoted. For example "DSN=a;PWD={x;y}}z};;UID" gives (DSN, a), (PWD, {x;y}}z}) and
// (UID, null). The empty item between ";;" is dropped.
std::vector<ItemConexao> SepararConexao(const QString& textoOdbc) {
    std::vector<ItemConexao> itens;
    QString atual;
    bool emChaves = false;
    auto fechar = [&] {
        const QString t = atual.trimmed();
        atual.clear();
        if (t.isEmpty()) return;
        // Only the first '=' separates, so "A=b=c" gives key A and value "b=c".
        const qsizetype igual = t.indexOf(QLatin1Char('='));
        if (igual < 0)
            itens.push_back({t, QString()});
        else {
            QString valor = t.mid(igual + 1);
            // A trailing "KEY=" gets an empty but non-null value, so JuntarConexao writes "KEY="
            // back rather than a bare "KEY".
            if (valor.isNull()) valor = QStringLiteral("");
            // The key is trimmed. The value keeps the spaces after '=' because only the whole item
            // was trimmed.
            itens.push_back({t.left(igual).trimmed(), valor});
        }
    };
    for (qsizetype i = 0; i < textoOdbc.size(); ++i) {
        const QChar c = textoOdbc[i];
        if (emChaves) {
            atual += c;
            if (c == QLatin1Char('}')) {
                // A doubled "}}" keeps the run open. A single '}' closes it.
                if (i + 1 < textoOdbc.size() && textoOdbc[i + 1] == QLatin1Char('}')) {
                    atual += textoOdbc[++i];
                } else {
                    emChaves = false;
                }
            }
            continue;
        }
        if (c == QLatin1Char('{')) {
            emChaves = true;
            atual += c;
        } else if (c == QLatin1Char(';')) {
            fechar();
        } else {
            atual += c;
        }
    }
    // Flushes the last item, which need not end with ';'. An unclosed brace carries the rest of
    // the text into that item.
    fechar();
    return itens;
}

QString JuntarConexao(const std::vector<ItemConexao>& itens) {
    QStringList partes;
    for (const auto& item : itens)
        partes << (item.valor.isNull() ? item.chave : item.chave + QLatin1Char('=') + item.valor);
    return partes.join(QLatin1Char(';'));
}

// The first item whose key matches case-insensitively wins. An absent key and a bare key both give
// an empty result.
QString ValorItemConexao(const QString& conexao, const QString& chave) {
    for (const auto& item : SepararConexao(Prefixo(conexao).second))
        if (item.chave.compare(chave, Qt::CaseInsensitive) == 0) return SemChaves(item.valor);
    return {};
}

QByteArray NovoSal() {
    IniciarSodium();
    QByteArray sal(crypto_pwhash_SALTBYTES, '\0');
    randombytes_buf(sal.data(), static_cast<size_t>(sal.size()));
    return sal;
}

// The salt comes from the first PWD or PASSWORD item whose value decodes. Items that do not decode
// are skipped.
QByteArray SalDaConexao(const QString& guardada) {
    for (const auto& item : SepararConexao(Prefixo(guardada).second)) {
        if (!ChavePwd(item.chave)) continue;
        const QByteArray dados = Decodificar(item.valor.trimmed());
        if (!dados.isEmpty()) return dados.left(crypto_pwhash_SALTBYTES);
    }
    return {};
}

// Only checks that a sealed value decodes. It does not check that it opens under any password.
bool ConexaoCifrada(const QString& guardada) {
    return !SalDaConexao(guardada).isEmpty();
}

// Example: "ODBC;DSN=x;PWD={p;q}" becomes "ODBC;DSN=x;PWD=velmo1:..." with the braces sealed
// inside, so opening restores the value exactly as written. Every other item is copied unchanged.
QString ConexaoParaGuardar(const QString& conexao, const QString& senhaBanco, const QByteArray& sal,
                           bool salvarSenha) {
    const auto [prefixo, resto] = Prefixo(conexao);
    auto itens = SepararConexao(resto);
    std::vector<ItemConexao> guardados;
    for (auto& item : itens) {
        if (!ChavePwd(item.chave)) {
            guardados.push_back(item);
            continue;
        }
        // When the password is not saved, the item is dropped whether it was plain or sealed.
        if (!salvarSenha) continue;
        // A value sealed already (copied from another stored string) stays as it is.
        if (item.valor.trimmed().startsWith(kPrefixoCifra)) {
            guardados.push_back(item);
            continue;
        }
        guardados.push_back({item.chave, Selar(item.valor, senhaBanco, sal)});
    }
    // Text that yields no items, such as an empty string or only ';', is returned exactly as
    // given.
    if (itens.empty()) return conexao;
    return prefixo + JuntarConexao(guardados);
}

// Each sealed PWD or PASSWORD value is replaced by its opened text, braces included.
QString ConexaoGuardadaParaUso(const QString& guardada, const QString& senhaBanco) {
    const auto [prefixo, resto] = Prefixo(guardada);
    auto itens = SepararConexao(resto);
    bool mudou = false;
    std::vector<ItemConexao> abertos;
    for (auto& item : itens) {
        if (ChavePwd(item.chave) && item.valor.trimmed().startsWith(kPrefixoCifra)) {
            // Set even when opening fails, so the output is rebuilt without that item.
            mudou = true;
            if (auto claro = Abrir(item.valor.trimmed(), senhaBanco)) abertos.push_back({item.chave, *claro});
            continue;
        }
        abertos.push_back(item);
    }
    // With no sealed item, the stored text is handed back unchanged, including its spacing.
    if (!mudou) return guardada;
    return prefixo + JuntarConexao(abertos);
}

}  // namespace Motor::Odbc
