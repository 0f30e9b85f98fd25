/*
 * Keeps translations keyed by a statement's shape plus the falharEmErro option, with up to
 * kVariantes translations per key. Buscar returns the first stored variant whose literal
 * dependencies agree with the current tokens, or null. Guardar wraps a new translation in a shared
 * pointer and appends it. The table is emptied whole past kLimite keys, and a full key drops its
 * oldest variant. In checked builds each hit is translated again and compared.
 */
#include "engine/local/dialeto/cache_formas.h"

#include <QtGlobal>

namespace Motor::Local {

namespace {

// A translation with no dependencies serves every statement of its shape. Otherwise each recorded
// token's signature, computed again from this statement, must equal the stored one: under Valor,
// TOP 5 and TOP 10 differ.
bool Atende(const Traducao& traducao, const std::vector<Token>& tokens) {
    for (const DependenciaLiteral& dependencia : traducao.dependencias)
        if (Assinatura(dependencia.tipo, tokens[dependencia.token]) != dependencia.assinatura) return false;
    return true;
}

#ifndef NDEBUG
// Checked builds translate every statement again and compare: a translation that reads a
// literal's value without recording the dependency would otherwise serve the wrong statements.
void Conferir(const Traducao& guardada, const Traducao& nova, const std::vector<Token>& tokens) {
    if (guardada.sql == nova.sql && guardada.sqlComRowid == nova.sqlComRowid &&
        guardada.parametros == nova.parametros && guardada.dependencias == nova.dependencias &&
        guardada.tabelas == nova.tabelas && guardada.colunasData == nova.colunasData)
        return;
    QString texto;
    for (const Token& token : tokens) texto += token.texto + QLatin1Char(' ');
    qFatal("velmo: a traducao guardada nao vale para '%s':\n%s\n%s", qPrintable(texto),
           qPrintable(guardada.sql), qPrintable(nova.sql));
}
#endif

QString Chave(const std::vector<Token>& tokens, const OpcoesTraducao& opcoes) {
    // A trailing '1' or '0' keeps shapes translated with and without falharEmErro apart.
    return ChaveDaForma(tokens) + (opcoes.falharEmErro ? QLatin1Char('1') : QLatin1Char('0'));
}

}  // namespace

std::shared_ptr<const Traducao> CacheFormas::Buscar(const std::vector<Token>& tokens,
                                                    const OpcoesTraducao& opcoes) {
    const auto it = formas_.constFind(Chave(tokens, opcoes));
    if (it == formas_.constEnd()) return nullptr;
    // Variants are scanned in the order they were stored, oldest first.
    for (const auto& traducao : *it) {
        if (!Atende(*traducao, tokens)) continue;
#ifndef NDEBUG
        const auto guardada = traducao;
        Conferir(*guardada, tradutor_.Traduzir(tokens, opcoes), tokens);
        return guardada;
#else
        return traducao;
#endif
    }
    return nullptr;
}

std::shared_ptr<const Traducao> CacheFormas::Guardar(const std::vector<Token>& tokens,
                                                     const OpcoesTraducao& opcoes, Traducao traducao) {
    auto nova = std::make_shared<const Traducao>(std::move(traducao));
    // The size is checked before the insert, so the table grows to kLimite + 1 keys and the next
    // Guardar empties it.
    if (formas_.size() > kLimite) formas_.clear();
    auto& variantes = formas_[Chave(tokens, opcoes)];
    // Variants are appended, so the first one is the oldest: a ninth translation for one key drops
    // it.
    if (variantes.size() >= kVariantes) variantes.erase(variantes.begin());
    variantes.push_back(nova);
    return nova;
}

void CacheFormas::Limpar() {
    formas_.clear();
}

}  // namespace Motor::Local
