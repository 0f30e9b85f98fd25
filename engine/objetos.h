#pragma once
// The engine's object model, as the database layer uses it: engine, database, recordset, field,
// table/index/query definitions. The layer includes only this folder; the implementations live in
// engine/local (SQLite files) and engine/odbc (links and pass-through queries).
//
// Conventions of the whole model:
// - Every failure raises Motor::ErroEngine with the engine's number (constantes.h).
// - Values travel as QVariant; a database null is a null QVariant (QVariant()). Dates are
//   QDateTime (local time, no zone), Boolean fields give bool, Byte/Integer/Long give int,
//   Single/Double/Currency give double (Currency rounded to four decimals), Text and Memo give
//   QString, long binary gives QByteArray.
// - Collections are 0-based; lookups by name ignore case; a missing item raises 3265.
// - Objects are shared: a recordset or definition stays usable while someone holds it, and a
//   closed database makes its objects raise errors instead of crashing.

#include "engine/constantes.h"
#include "engine/erro.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

namespace Motor {

class Field;
class Index;
class TableDef;
class QueryDef;
class Recordset;
class Database;

using FieldPtr = std::shared_ptr<Field>;
using IndexPtr = std::shared_ptr<Index>;
using TableDefPtr = std::shared_ptr<TableDef>;
using QueryDefPtr = std::shared_ptr<QueryDef>;
using RecordsetPtr = std::shared_ptr<Recordset>;
using DatabasePtr = std::shared_ptr<Database>;

// An ordered collection of named objects.
template <class T>
class Colecao {
public:
    virtual ~Colecao() = default;
    virtual int Count() const = 0;
    virtual std::shared_ptr<T> Item(int posicao) const = 0;          // 0-based; 3265 out of range
    virtual std::shared_ptr<T> Item(const QString& nome) const = 0;  // any case; 3265 when absent
    // Append and Delete change the database at once where the collection belongs to it
    // (a new table is created, a query definition saved, a column added); collections that
    // cannot change raise 3219.
    virtual void Append(std::shared_ptr<T> objeto) = 0;
    virtual void Delete(const QString& nome) = 0;
    virtual void Refresh() = 0;

    std::shared_ptr<T> operator[](int posicao) const { return Item(posicao); }
    std::shared_ptr<T> operator[](const QString& nome) const { return Item(nome); }
};

// A field of a recordset (Value) or of a table definition (the schema properties).
// Setting a schema property of a field that belongs to an existing table changes the table
// (Name renames the column, DefaultValue changes its default); on a recordset field it raises 3219.
class Field {
public:
    virtual ~Field() = default;
    virtual QString Name() const = 0;
    virtual void setName(const QString& nome) = 0;
    virtual int Type() const = 0;
    virtual void setType(int tipo) = 0;
    virtual long Size() const = 0;
    virtual void setSize(long tamanho) = 0;
    virtual long Attributes() const = 0;
    virtual void setAttributes(long atributos) = 0;
    virtual QString DefaultValue() const = 0;
    virtual void setDefaultValue(const QString& valor) = 0;
    virtual bool AllowZeroLength() const = 0;
    virtual void setAllowZeroLength(bool permitir) = 0;
    virtual bool Required() const = 0;
    virtual void setRequired(bool obrigatorio) = 0;
    // The value of the current record; setting it needs Edit or AddNew first (3020 otherwise).
    virtual QVariant Value() const = 0;
    virtual void setValue(const QVariant& valor) = 0;
};

// An index of a table definition. Fields are column names in key order; a name prefixed with
// "-" is descending ("+" or nothing: ascending).
class Index {
public:
    virtual ~Index() = default;
    virtual QString Name() const = 0;
    virtual void setName(const QString& nome) = 0;  // renames the index of an existing table
    virtual bool Primary() const = 0;
    virtual void setPrimary(bool primario) = 0;
    virtual bool Unique() const = 0;
    virtual void setUnique(bool unico) = 0;
    virtual bool IgnoreNulls() const = 0;
    virtual void setIgnoreNulls(bool ignorar) = 0;
    virtual bool Required() const = 0;
    virtual void setRequired(bool obrigatorio) = 0;
    virtual QStringList Fields() const = 0;
    virtual void setFields(const QStringList& campos) = 0;
};

class TableDef {
public:
    virtual ~TableDef() = default;
    virtual QString Name() const = 0;
    virtual void setName(const QString& nome) = 0;  // renames an existing table
    // Blank for a local table; "ODBC;" + the connect string for a link.
    virtual QString Connect() const = 0;
    virtual void setConnect(const QString& conexao) = 0;
    virtual QString SourceTableName() const = 0;
    virtual void setSourceTableName(const QString& nome) = 0;
    virtual long Attributes() const = 0;
    virtual void setAttributes(long atributos) = 0;
    // Reconnects a link and re-reads the server table's columns (3011, 3151 on failure).
    virtual void RefreshLink() = 0;
    virtual Colecao<Field>& Fields() = 0;
    virtual Colecao<Index>& Indexes() = 0;
    virtual FieldPtr CreateField(const QString& nome = {}, int tipo = 0, long tamanho = 0) = 0;
    virtual IndexPtr CreateIndex(const QString& nome = {}) = 0;
};

class QueryDef {
public:
    virtual ~QueryDef() = default;
    virtual QString Name() const = 0;
    virtual void setName(const QString& nome) = 0;
    virtual QString SQL() const = 0;
    virtual void setSQL(const QString& sql) = 0;  // saved at once
    // Blank for a local query; "ODBC;" + connect string for a pass-through query.
    virtual QString Connect() const = 0;
    virtual void setConnect(const QString& conexao) = 0;
    virtual int ODBCTimeout() const = 0;  // seconds; 0 = no limit
    virtual void setODBCTimeout(int segundos) = 0;
    virtual bool ReturnsRecords() const = 0;
    virtual void setReturnsRecords(bool retorna) = 0;
    virtual RecordsetPtr OpenRecordset(int tipo = dbOpenSnapshot, int opcoes = 0) = 0;
    virtual void Execute(int opcoes = 0) = 0;
    virtual long RecordsAffected() const = 0;
};

class Recordset {
public:
    virtual ~Recordset() = default;
    virtual QString Name() const = 0;
    virtual int Type() const = 0;  // dbOpenTable, dbOpenDynaset or dbOpenSnapshot
    virtual bool Updatable() const = 0;
    // EOF and BOF of the object model (EOF is a macro of the C library, hence the spelling).
    virtual bool Eof() const = 0;
    virtual bool Bof() const = 0;
    virtual void MoveFirst() = 0;
    virtual void MoveLast() = 0;
    virtual void MoveNext() = 0;
    virtual void MovePrevious() = 0;
    // Records visited so far, until the last one has been reached; then the total.
    virtual long RecordCount() const = 0;
    virtual Colecao<Field>& Fields() = 0;
    // Table-type recordsets: the current index and the key search.
    virtual QString Index() const = 0;
    virtual void setIndex(const QString& nome) = 0;
    virtual void Seek(const QString& comparacao, const std::vector<QVariant>& chaves) = 0;
    virtual bool NoMatch() const = 0;
    // Editing, on updatable recordsets (3027 otherwise).
    virtual void Edit() = 0;
    virtual void AddNew() = 0;
    virtual void Update() = 0;
    virtual void CancelUpdate() = 0;
    virtual void Delete() = 0;
    // Runs the query again and moves to the first record.
    virtual void Requery() = 0;
    virtual void Close() = 0;

    // Shortcuts.
    FieldPtr Campo(const QString& nome) { return Fields().Item(nome); }
    FieldPtr Campo(int posicao) { return Fields().Item(posicao); }
    QVariant Valor(const QString& nome) { return Fields().Item(nome)->Value(); }
};

// A row an UPDATE is changing, as an observer is told of it (below): the watched fields' values
// before the change and after it, by their position in the list the watch was started with, typed
// as a recordset field gives them. Valid only during the call that hands it over.
class LinhaAlterada {
public:
    virtual QVariant Antes(int campo) const = 0;
    virtual QVariant Depois(int campo) const = 0;

protected:
    ~LinhaAlterada() = default;
};

// Told of the rows that UPDATE statements change in a watched table (Database::ObservarAlteracoes),
// from inside the statement, before its change is committed. Its calls must not use the database.
class ObservadorAlteracoes {
public:
    virtual ~ObservadorAlteracoes() = default;
    // A row an UPDATE is changing. An exception refuses the next commit, as one from Confirmando does.
    virtual void Alterando(const LinhaAlterada& linha) = 0;
    // The rows told since the last call are about to be committed (the statement's own commit, or
    // the outermost CommitTrans). An exception refuses the commit: what the transaction changed is
    // undone and the statement (or CommitTrans) raises that exception.
    virtual void Confirmando() = 0;
    // The rows told since the last Confirmando were rolled back (a failed statement outside a
    // transaction, a Rollback of the outermost one). Rows of a statement that fails inside a
    // transaction, which undoes that statement alone, stay told.
    virtual void Desfeitas() = 0;
};

class Database {
public:
    virtual ~Database() = default;
    virtual QString Name() const = 0;  // the file's path
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    virtual void Execute(const QString& sql, int opcoes = 0) = 0;
    virtual long RecordsAffected() const = 0;
    // Source: a statement, a table name or a saved query name. Type 0: table-type for a bare
    // local table name, dynaset otherwise.
    virtual RecordsetPtr OpenRecordset(const QString& fonte, int tipo = 0, int opcoes = 0) = 0;
    // Transactions. BeginTrans starts one (inside another it starts a nested one); the changes made
    // until CommitTrans take effect together, and Rollback undoes them. Each call ends the innermost
    // transaction; only the outermost CommitTrans makes the changes visible to other users. Without a
    // transaction every statement takes effect at once. A transaction holds the database's write lock
    // from BeginTrans on (another writer waits the bounded wait and gets the lock error); closing
    // the database rolls back what was not committed. 3034 for CommitTrans or Rollback without a
    // transaction; 3246 for what cannot be part of one (statements on linked tables or pass-through
    // queries, which run on their server, and a password change).
    virtual void BeginTrans() = 0;
    virtual void CommitTrans() = 0;
    virtual void Rollback() = 0;
    // A number that changes whenever another connection (of this process or another) commits a
    // change to the file, and stays the same while only this one writes: read before a reading and
    // again under the write lock, it tells whether what was read still holds. Inside a transaction,
    // as of the transaction's start. 3420 once closed.
    virtual qint64 VersaoDados() = 0;
    // Watches a local table: until PararObservacao (or Close), `observador` is told of every row an
    // UPDATE changes in it, with the values of `campos`. One observer at a time (a new one replaces
    // the last). False, and nothing watched, for a linked table, whose statements run on its server.
    // 3078 for an unknown table, 3265 for an unknown field.
    virtual bool ObservarAlteracoes(const QString& tabela, const QStringList& campos,
                                    std::shared_ptr<ObservadorAlteracoes> observador) = 0;
    virtual void PararObservacao() = 0;
    // Gives rows of a local table values of their own: `valores` holds, row after row, the values
    // of `campos` for each row of `registros` (row numbers as `_rowid_` reads them), so it has
    // registros.size() * campos.size() items. Each value is converted and checked as an UPDATE
    // statement's value for its field; an observer is told of each row changed. Returns the rows
    // changed (a number no row holds changes nothing). A statement the dialect cannot write: one
    // UPDATE per row, each with its own values. 3078 for an unknown table, 3265 for an unknown
    // field, 3219 for a linked table (its rows have no numbers here) or a count that does not fit.
    // Reads rows of a local table by their row numbers, in one statement: for each number of
    // `registros` that a row holds, in their order, the number and then the values of `campos`, typed
    // as a recordset field gives them (a number no row holds gives nothing). Errors as
    // AtualizarRegistros.
    virtual std::vector<QVariant> LerRegistros(const QString& tabela, const QStringList& campos,
                                               const std::vector<qint64>& registros) = 0;
    virtual long AtualizarRegistros(const QString& tabela, const QStringList& campos,
                                    const std::vector<qint64>& registros,
                                    const std::vector<QVariant>& valores) = 0;
    // As AtualizarRegistros, each row changed only where it still holds what `condicoes` says: the
    // values of `camposCondicao`, row after row (registros.size() * camposCondicao.size() items),
    // each compared with what the row stores, as stored: a text byte for byte (capitals and accents
    // count, whatever the field's collation), a number by value, a date by its day number, a Null
    // only with a Null. The reading and the change of a row are one step, so nothing comes between
    // them. Returns, for each row of `registros`, whether it was changed; RecordsAffected, how many.
    // Errors as AtualizarRegistros.
    virtual std::vector<bool> AtualizarRegistrosSeIguais(const QString& tabela, const QStringList& campos,
                                                         const std::vector<qint64>& registros,
                                                         const std::vector<QVariant>& valores,
                                                         const QStringList& camposCondicao,
                                                         const std::vector<QVariant>& condicoes) = 0;
    // Bare passwords; the database must be open exclusively.
    virtual void NewPassword(const QString& antiga, const QString& nova) = 0;
    virtual Colecao<TableDef>& TableDefs() = 0;
    virtual Colecao<QueryDef>& QueryDefs() = 0;
    virtual TableDefPtr CreateTableDef(const QString& nome = {}) = 0;
    virtual QueryDefPtr CreateQueryDef(const QString& nome, const QString& sql = {}) = 0;
};

class DBEngine {
public:
    virtual ~DBEngine() = default;
    virtual void SetOption(int opcao, long valor) = 0;
    virtual long Option(int opcao) const = 0;
    // conexao: ";pwd=" + password, or empty.
    virtual DatabasePtr OpenDatabase(const QString& caminho, bool exclusivo = false,
                                     bool somenteLeitura = false, const QString& conexao = {}) = 0;
    // Creates an empty database (bare password, empty for none) and returns it open.
    virtual DatabasePtr CreateDatabase(const QString& caminho, const QString& senha = {}) = 0;
    // Every record of the last failure.
    virtual std::vector<RegistroErro> Errors() const = 0;
    // True when the lock file is held by a live process (a file left by a killed process is not).
    virtual bool ArquivoBloqueioEmUso(const QString& caminhoArquivoBloqueio) const = 0;
    // Writes a consistent copy of a database file over destino, even while another process has it
    // open (every committed row, no half-written page); the copy is one self-contained file, and
    // the -wal/-shm/-journal of an earlier file there are removed. Raises the engine's file errors.
    virtual void CopiarBanco(const QString& origem, const QString& destino) = 0;
    // Deletes a database file together with its -wal, -shm and -journal; true when none is left.
    virtual bool ApagarBanco(const QString& caminho) = 0;
};

// The process-wide engine.
DBEngine& Engine();

// The lock file the engine keeps beside an open database: the file name upper-cased, with ".MDB"
// replaced by ".LDB" (".LDB" appended when the name has no ".MDB").
QString NomeArquivoBloqueio(const QString& caminhoBanco);

}  // namespace Motor
