#pragma once
// Database.TableDefs and Database.QueryDefs of the local engine. Both read the catalog at every
// call, so they always show the database as it is (a table made by a statement is there at once;
// Refresh has nothing to do). Items by 0-based position in name order, or by name in any case;
// 3265 for an item that is not there.
//
// TableDefs: the tables of the file and the links, never the catalog's own tables. Append creates
// a new definition's table (or link); Delete drops a table (a link goes, its server table stays).
// QueryDefs: the saved query definitions. Append saves a temporary one under its name; Delete
// removes one.
//
// TableDefs hands out one definition object per table and keeps it, as the original engine's
// collection does: Fields() and Indexes() are references into that object, and code written for
// the original (a reference to TableDefs(t).Indexes() kept in a variable) must find them alive.

#include "engine/objetos.h"

#include <QHash>

#include <memory>
#include <vector>

namespace Motor::Local {

class BancoLocal;
class DefinicaoTabelaLocal;

class ColecaoTabelas : public Colecao<TableDef> {
public:
    explicit ColecaoTabelas(std::weak_ptr<BancoLocal> banco) : banco_(std::move(banco)) {}
    int Count() const override;
    TableDefPtr Item(int posicao) const override;
    TableDefPtr Item(const QString& nome) const override;
    void Append(TableDefPtr objeto) override;
    void Delete(const QString& nome) override;
    void Refresh() override;

private:
    std::shared_ptr<BancoLocal> Banco() const;
    // The kept definition of a table (nome as the catalog knows it), made when first asked for.
    TableDefPtr Definicao(const QString& nome, bool vinculo) const;

    std::weak_ptr<BancoLocal> banco_;
    mutable QHash<QString, std::shared_ptr<DefinicaoTabelaLocal>> definicoes_;  // by upper-cased name
    mutable std::vector<std::shared_ptr<DefinicaoTabelaLocal>> aposentadas_;
};

class ColecaoConsultas : public Colecao<QueryDef> {
public:
    explicit ColecaoConsultas(std::weak_ptr<BancoLocal> banco) : banco_(std::move(banco)) {}
    int Count() const override;
    QueryDefPtr Item(int posicao) const override;
    QueryDefPtr Item(const QString& nome) const override;
    void Append(QueryDefPtr objeto) override;
    void Delete(const QString& nome) override;
    void Refresh() override;

private:
    std::shared_ptr<BancoLocal> Banco() const;
    std::weak_ptr<BancoLocal> banco_;
};

// What a database keeps of its schema side: the two collections.
struct ColecoesEsquema {
    explicit ColecoesEsquema(const std::weak_ptr<BancoLocal>& banco) : tabelas(banco), consultas(banco) {}
    ColecaoTabelas tabelas;
    ColecaoConsultas consultas;
};

// Database.CreateTableDef: a new definition, not in the database until appended.
TableDefPtr NovaDefinicaoTabela(const std::shared_ptr<BancoLocal>& banco, const QString& nome);
// Database.CreateQueryDef: saved at once when it has a name (3012 when the name is taken), else
// temporary.
QueryDefPtr NovaDefinicaoConsulta(const std::shared_ptr<BancoLocal>& banco, const QString& nome,
                                  const QString& sql);

}  // namespace Motor::Local
