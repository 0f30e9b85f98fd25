#pragma once
// A query definition of the local engine (Database.QueryDefs, CreateQueryDef). A saved definition
// lives in the catalog (velmo_catalogo_consultas): every property is read from there and every
// assignment saved at once. A definition made without a name is temporary: it lives in this object
// only and can be opened and executed, or named and appended to QueryDefs.
//
// A local definition runs its SQL through the local engine; its name is usable as a table name
// in a statement and as the source of OpenRecordset. A pass-through definition (Connect "ODBC;...")
// sends its SQL to the server as it stands, through the ODBC path (vinculos_odbc.h), which also
// keeps its connect string sealed in the file.

#include "engine/local/esquema/catalogo.h"
#include "engine/objetos.h"

#include <memory>

namespace Motor::Local {

class BancoLocal;

class ConsultaDefinicao : public QueryDef {
public:
    // A definition of the database; salva: it exists in the catalog under dados.nome.
    ConsultaDefinicao(std::weak_ptr<BancoLocal> banco, DefinicaoConsulta dados, bool salva);

    QString Name() const override;
    void setName(const QString& nome) override;
    QString SQL() const override { return Dados().sql; }
    void setSQL(const QString& sql) override;
    QString Connect() const override;
    void setConnect(const QString& conexao) override;
    int ODBCTimeout() const override { return Dados().tempoLimite; }
    void setODBCTimeout(int segundos) override;
    bool ReturnsRecords() const override { return Dados().retornaRegistros; }
    void setReturnsRecords(bool retorna) override;
    RecordsetPtr OpenRecordset(int tipo = dbOpenSnapshot, int opcoes = 0) override;
    void Execute(int opcoes = 0) override;
    long RecordsAffected() const override { return registrosAfetados_; }

    // Saves a temporary definition under its name (QueryDefs.Append, CreateQueryDef): 3012 when a
    // query, table or link of that name exists; 3219 without a name or when already saved.
    void Salvar();
    bool Salva() const { return salva_; }

private:
    std::shared_ptr<BancoLocal> Banco() const;
    // The definition as it is now: the catalog row of a saved one (its connect string as stored),
    // the object's own of a temporary one (in clear).
    DefinicaoConsulta Dados() const;
    // Saves a change of a saved definition (or keeps it, for a temporary one).
    void Gravar(const DefinicaoConsulta& dados);
    bool Passagem(const DefinicaoConsulta& dados) const;

    std::weak_ptr<BancoLocal> banco_;
    DefinicaoConsulta dados_;
    bool salva_ = false;
    long registrosAfetados_ = 0;
};

// Checks a name for a new query definition or a renamed one: 3012 when a query, table or link of
// that name exists (apart from the definition itself, atual).
void ExigirNomeLivreParaConsulta(BancoLocal& banco, const QString& nome, const QString& atual = {});

}  // namespace Motor::Local
