#pragma once
// A pattern of the dialect's LIKE (* ? # [list] [!list] [a-z]), matched by the same code as the
// local engine's LIKE in SQL: the whole text, ignoring case as the engine folds it. A program that
// tests many texts against a few patterns outside a statement gets exactly the statement's answers.

#include <QString>

#include <memory>

namespace Motor::Local {

struct Padrao;

class PadraoLike {
public:
    // Raises Motor::Erro 93 for a pattern the dialect refuses (an unclosed "[", a range backwards).
    explicit PadraoLike(const QString& padrao);
    ~PadraoLike();
    PadraoLike(PadraoLike&&) noexcept;
    PadraoLike& operator=(PadraoLike&&) noexcept;

    // `texto LIKE padrao` for a text (a Null, which matches nothing in SQL, is the caller's to tell
    // apart).
    bool Corresponde(const QString& texto) const;

private:
    std::unique_ptr<const Padrao> padrao_;
};

}  // namespace Motor::Local
