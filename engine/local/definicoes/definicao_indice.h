#pragma once
// An index of a table definition (TableDef.Indexes, TableDef.CreateIndex). A new index keeps its
// properties here until it is appended; on an existing table only Name can change (a rename, 3284
// when the table has an index of that name): the other properties raise 3219 there.

#include "engine/local/definicoes/identidade_tabela.h"
#include "engine/local/esquema/catalogo.h"
#include "engine/objetos.h"

#include <memory>

namespace Motor::Local {

class IndiceDefinicao : public Index {
public:
    explicit IndiceDefinicao(const QString& nome);
    IndiceDefinicao(std::shared_ptr<IdentidadeTabela> tabela, DefinicaoIndice dados);

    QString Name() const override { return dados_.nome; }
    void setName(const QString& nome) override;
    bool Primary() const override { return dados_.primario; }
    void setPrimary(bool primario) override;
    // A primary index is unique.
    bool Unique() const override { return dados_.unico || dados_.primario; }
    void setUnique(bool unico) override;
    bool IgnoreNulls() const override { return dados_.ignoraNulos; }
    void setIgnoreNulls(bool ignorar) override;
    bool Required() const override { return dados_.obrigatorio || dados_.primario; }
    void setRequired(bool obrigatorio) override;
    QStringList Fields() const override { return dados_.campos; }
    void setFields(const QStringList& campos) override;

    const DefinicaoIndice& Dados() const { return dados_; }
    bool Anexado() const { return tabela_ != nullptr; }
    void Anexar(std::shared_ptr<IdentidadeTabela> tabela) { tabela_ = std::move(tabela); }

private:
    bool Existente() const { return tabela_ && tabela_->anexada; }
    void ExigirNovo() const;

    std::shared_ptr<IdentidadeTabela> tabela_;
    DefinicaoIndice dados_;
};

}  // namespace Motor::Local
