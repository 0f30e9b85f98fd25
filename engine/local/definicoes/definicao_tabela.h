#pragma once
// A table definition of the local engine (Database.TableDefs, CreateTableDef): a table of the file
// or a link to a server table.
//
// A new definition (CreateTableDef) keeps its name, fields and indexes in memory; appending it to
// TableDefs creates the table with them in one step, or, when its Connect is an ODBC connect
// string, creates the link (the ODBC path, vinculos_odbc.h). A definition of an existing table reads
// the catalog each time, so it always shows the table as it is; assigning Name renames the table
// (or the link), its Fields and Indexes collections add and drop columns and indexes, and for a
// link Connect, SourceTableName and Attributes redefine it and RefreshLink reconnects it.

#include "engine/local/definicoes/identidade_tabela.h"
#include "engine/objetos.h"

#include <memory>
#include <vector>

namespace Motor::Local {

class BancoLocal;
class CampoDefinicao;
class IndiceDefinicao;
class DefinicaoTabelaLocal;

// TableDef.Fields: of a new definition, the fields appended so far; of an existing table, its
// columns (Append adds one, Delete drops one; 3219 on a link).
class CamposDaDefinicao : public Colecao<Field> {
public:
    explicit CamposDaDefinicao(DefinicaoTabelaLocal& tabela) : tabela_(tabela) {}
    int Count() const override;
    FieldPtr Item(int posicao) const override;
    FieldPtr Item(const QString& nome) const override;
    void Append(FieldPtr objeto) override;
    void Delete(const QString& nome) override;
    void Refresh() override {}

private:
    DefinicaoTabelaLocal& tabela_;
};

// TableDef.Indexes, in the same two ways.
class IndicesDaDefinicao : public Colecao<Index> {
public:
    explicit IndicesDaDefinicao(DefinicaoTabelaLocal& tabela) : tabela_(tabela) {}
    int Count() const override;
    IndexPtr Item(int posicao) const override;
    IndexPtr Item(const QString& nome) const override;
    void Append(IndexPtr objeto) override;
    void Delete(const QString& nome) override;
    void Refresh() override {}

private:
    DefinicaoTabelaLocal& tabela_;
};

class DefinicaoTabelaLocal : public TableDef {
public:
    // A new definition of the database (not yet appended).
    DefinicaoTabelaLocal(std::weak_ptr<BancoLocal> banco, const QString& nome);
    // The definition of an existing table or link, by its name as the catalog knows it.
    DefinicaoTabelaLocal(std::weak_ptr<BancoLocal> banco, const QString& nome, bool vinculo);

    QString Name() const override { return identidade_->nome; }
    void setName(const QString& nome) override;
    QString Connect() const override;
    void setConnect(const QString& conexao) override;
    QString SourceTableName() const override;
    void setSourceTableName(const QString& nome) override;
    long Attributes() const override;
    void setAttributes(long atributos) override;
    void RefreshLink() override;
    Colecao<Field>& Fields() override { return campos_; }
    Colecao<Index>& Indexes() override { return indices_; }
    FieldPtr CreateField(const QString& nome = {}, int tipo = 0, long tamanho = 0) override;
    IndexPtr CreateIndex(const QString& nome = {}) override;

    // TableDefs.Append: creates the table (or link) in the database. 3010 when the name is taken,
    // 3264 for a local table without fields, 3219 for a definition of another database.
    void Anexar(const std::shared_ptr<BancoLocal>& banco);
    bool Existente() const { return identidade_->anexada; }
    bool Vinculo() const { return identidade_->vinculo; }

private:
    friend class CamposDaDefinicao;
    friend class IndicesDaDefinicao;

    // A link's stored properties, read afresh.
    struct PropriedadesVinculo {
        QString conexao;  // clear
        QString origem;
        long atributos = 0;
    };
    PropriedadesVinculo PropriedadesDoVinculo() const;
    void Redefinir(const PropriedadesVinculo& propriedades);

    std::shared_ptr<IdentidadeTabela> identidade_;
    // A new definition's properties and the objects appended to it.
    QString conexao_;
    QString origem_;
    long atributos_ = 0;
    std::vector<std::shared_ptr<CampoDefinicao>> camposNovos_;
    std::vector<std::shared_ptr<IndiceDefinicao>> indicesNovos_;
    CamposDaDefinicao campos_{*this};
    IndicesDaDefinicao indices_{*this};
};

}  // namespace Motor::Local
