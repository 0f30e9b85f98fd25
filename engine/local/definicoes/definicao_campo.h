#pragma once
// A field of a table definition (TableDef.Fields, TableDef.CreateField). A new field keeps its
// properties here until it is appended; a field of an existing table changes the table when a
// property is assigned: Name renames the column, DefaultValue changes its default at once,
// AllowZeroLength and Required change its rules. Type, Size and Attributes of an existing field
// cannot change (3219); ALTER TABLE ... ALTER COLUMN does that. Value belongs to recordset fields
// (3219 here).

#include "engine/local/definicoes/identidade_tabela.h"
#include "engine/local/esquema/catalogo.h"
#include "engine/objetos.h"

#include <memory>

namespace Motor::Local {

class CampoDefinicao : public Field {
public:
    // A new field: the type's size and attributes when none are given; zero-length texts refused
    // until AllowZeroLength is set, as the original engine makes new fields.
    CampoDefinicao(const QString& nome, int tipo, long tamanho);
    // A field of an existing table, as the catalog describes it.
    CampoDefinicao(std::shared_ptr<IdentidadeTabela> tabela, DefinicaoCampo dados);

    QString Name() const override { return dados_.nome; }
    void setName(const QString& nome) override;
    int Type() const override { return dados_.tipo; }
    void setType(int tipo) override;
    long Size() const override { return dados_.tamanho; }
    void setSize(long tamanho) override;
    long Attributes() const override { return dados_.atributos; }
    void setAttributes(long atributos) override;
    QString DefaultValue() const override { return dados_.padrao; }
    void setDefaultValue(const QString& valor) override;
    bool AllowZeroLength() const override { return dados_.permiteVazio; }
    void setAllowZeroLength(bool permitir) override;
    bool Required() const override { return dados_.obrigatorio; }
    void setRequired(bool obrigatorio) override;
    QVariant Value() const override;
    void setValue(const QVariant& valor) override;

    const DefinicaoCampo& Dados() const { return dados_; }
    // Appended to a table definition's fields (new or existing table).
    bool Anexado() const { return tabela_ != nullptr; }
    void Anexar(std::shared_ptr<IdentidadeTabela> tabela) { tabela_ = std::move(tabela); }

private:
    bool Existente() const { return tabela_ && tabela_->anexada; }
    void ExigirNovo() const;

    std::shared_ptr<IdentidadeTabela> tabela_;
    DefinicaoCampo dados_;
};

}  // namespace Motor::Local
