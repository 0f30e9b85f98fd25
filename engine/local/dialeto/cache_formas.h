#pragma once
// Translations by the statement's shape (parametros_literais.h): statements that differ only in
// their literals find one translation, and through its SQL text one prepared statement. A shape
// keeps a few variants when its translation depends on literal values (a TOP count, a LIKE
// pattern with or without a fixed start). The owner empties it when the schema changes.

#include "engine/local/dialeto/tradutor.h"

#include <QHash>

#include <memory>

namespace Motor::Local {

class CacheFormas {
public:
    explicit CacheFormas(Tradutor& tradutor) : tradutor_(tradutor) {}

    // The translation that serves the statement (its tokens), or null.
    std::shared_ptr<const Traducao> Buscar(const std::vector<Token>& tokens, const OpcoesTraducao& opcoes);
    // Keeps the statement's translation (Tradutor::Traduzir of its tokens) for its shape.
    std::shared_ptr<const Traducao> Guardar(const std::vector<Token>& tokens, const OpcoesTraducao& opcoes,
                                            Traducao traducao);
    void Limpar();

private:
    Tradutor& tradutor_;
    static constexpr int kLimite = 500;  // shapes kept; past it the cache starts again
    static constexpr size_t kVariantes = 8;
    QHash<QString, std::vector<std::shared_ptr<const Traducao>>> formas_;
};

}  // namespace Motor::Local
