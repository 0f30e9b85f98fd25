#pragma once
// Reading the tokens of one DDL statement of the dialect: keywords, names, numbers, literal
// defaults, column lists, and a whole column definition as CREATE TABLE and ALTER TABLE ... ADD
// write it. Every syntax failure raises the statement's own number (3290, 3293, 3295).

#include "engine/local/dialeto/tokenizador.h"
#include "engine/local/esquema/catalogo.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace Motor::Local {

// Which column modifiers a definition wrote (ALTER COLUMN keeps what it does not write).
struct ModificadoresColuna {
    bool nulo = false;     // NULL
    bool naoNulo = false;  // NOT NULL
    bool padrao = false;   // DEFAULT
};

class LeitorDdl {
public:
    LeitorDdl(const std::vector<Token>& tokens, long erro) : t_(tokens), erro_(erro) {}

    const Token& Atual() const { return t_[p_]; }
    const Token& Seguinte() const { return p_ + 1 < t_.size() ? t_[p_ + 1] : t_.back(); }
    void Avancar() {
        if (p_ + 1 < t_.size()) ++p_;
    }
    bool Aceitar(const char* palavra);
    bool AceitarSimbolo(const char* simbolo);
    void Exigir(const char* palavra);
    void ExigirSimbolo(const char* simbolo);
    QString Nome();
    long Numero();
    // The optional ";" and the end of the statement.
    void Fim();
    // A literal default value, kept as the dialect writes it ("12", "'abc'", "#1/2/2020#", "True").
    QString LiteralPadrao();
    // "(a [ASC|DESC], b ...)": names, "-" in front of a descending one when comOrdem.
    QStringList ListaCampos(bool comOrdem);
    // One column: name, type [(n[, m])], then NOT NULL, NULL, DEFAULT literal, WITH COMPRESSION and
    // column constraints (CONSTRAINT c PRIMARY KEY | UNIQUE) in any order. The constraints become
    // indexes on that column, appended to indices.
    DefinicaoCampo Coluna(std::vector<DefinicaoIndice>& indices,
                          ModificadoresColuna* modificadores = nullptr);
    // A table constraint: [CONSTRAINT c] PRIMARY KEY (...) | UNIQUE (...). A primary key without a
    // name is "PrimaryKey", a unique one is named after its fields.
    DefinicaoIndice Restricao();
    bool EmRestricao() const;

    [[noreturn]] void Sintaxe() const;

private:
    const std::vector<Token>& t_;
    size_t p_ = 0;
    long erro_;
};

}  // namespace Motor::Local
