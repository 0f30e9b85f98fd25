#pragma once
// What the schema objects of one table share: the database, the table's current name (a rename
// through any of them is seen by all) and whether the table exists in the database yet (a new
// table definition keeps its fields and indexes in memory until it is appended).

#include <QString>

#include <functional>
#include <memory>

namespace Motor::Local {

class AlteracaoTabela;
class BancoLocal;

struct IdentidadeTabela {
    std::weak_ptr<BancoLocal> banco;
    QString nome;
    bool vinculo = false;  // a link (velmo_catalogo_vinculos), not a table of the file
    bool anexada = false;  // exists in the database

    // The database, open; 3420 once it is closed or gone.
    std::shared_ptr<BancoLocal> Banco() const;
    // Runs a change of the existing table: taken alone, in one transaction, caches dropped
    // afterwards (esquema_local.h).
    void Alterar(const std::function<void(AlteracaoTabela&)>& mudanca) const;
};

}  // namespace Motor::Local
