#pragma once
// The engine's catalog: hidden tables in the same SQLite file, all named velmo_catalogo_*, that keep
// what SQLite cannot (the dialect's field types and sizes, per-table index names, saved queries,
// links, the password verifier). They never appear as tables of the database.
//
//   velmo_catalogo_campos(tabela, posicao, nome, tipo, tamanho, atributos, padrao, permite_vazio,
//                         obrigatorio)              one row per column of a table or link
//   velmo_catalogo_indices(tabela, nome, nome_sqlite, primario, unico, ignora_nulos, obrigatorio,
//                          campos)                  campos: "A;-B" ('-' = descending)
//   velmo_catalogo_consultas(nome, sql, conexao, tempo_limite, retorna_registros)
//   velmo_catalogo_vinculos(nome, conexao, origem, atributos)
//   velmo_catalogo_propriedades(chave, valor)      "formato", "senha" (verifier), ...
//
// Storage of the dialect's types in SQLite (see TipoSqliteDaColuna):
//   Text, Memo  TEXT COLLATE NOCASE       Boolean  INTEGER (-1 / 0)
//   Byte, Integer, Long  INTEGER          Single, Double  REAL
//   Currency  REAL rounded to 4 decimals  Date  REAL day number (day 0 = 30 Dec 1899)
//   long binary  BLOB
//   COUNTER: a Long that is the table's INTEGER PRIMARY KEY AUTOINCREMENT (SQLite allows one per
//   table, as the dialect does); numbers are never reused, explicit values may be inserted.
// A primary key of the dialect is a UNIQUE SQLite index flagged primario in the catalog.

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <vector>

namespace Motor::Local {

class ConexaoSqlite;

struct DefinicaoCampo {
    QString nome;
    int tipo = 10;       // engine type code (dbText, dbLong, ...)
    long tamanho = 0;    // text: maximum characters; others: bytes of the type
    long atributos = 0;  // dbFixedField, dbVariableField, dbAutoIncrField, dbUpdatableField
    QString padrao;      // default value as the dialect writes it ("0", "'abc'"), empty for none
    bool permiteVazio = true;
    bool obrigatorio = false;
    int posicao = 0;  // 0-based order in the table
    bool Contador() const;
};

struct DefinicaoIndice {
    QString nome;
    QString nomeSqlite;  // generated unique name of the SQLite index; empty when none is needed
    bool primario = false;
    bool unico = false;
    bool ignoraNulos = false;
    bool obrigatorio = false;
    QStringList campos;  // "-" prefix: descending
};

struct DefinicaoConsulta {
    QString nome;
    QString sql;
    QString conexao;  // empty: local query; "ODBC;..." pass-through
    int tempoLimite = 60;
    bool retornaRegistros = true;
};

struct DefinicaoVinculo {
    QString nome;
    QString conexao;
    QString origem;
    long atributos = 0;
};

// Default size in bytes of each fixed type (Text has its declared size).
long TamanhoPadraoDoTipo(int tipo);
// The SQLite column default for a field's default value as the dialect writes it: numbers, quoted
// texts, True/False/Yes/No, #dates#, Now()/Date()/Time(); for a Text or Memo field, any other text
// stands for itself (a default "SP" gives the text SP). Empty when SQLite cannot keep it.
QString LiteralSqliteDoPadrao(const QString& padrao, int tipo);
// A SQLite object name made of the prefix (characters other than letters, digits and "_" become
// "_") that nothing in the file uses yet: the prefix itself, or the prefix with "_2", "_3", ...
QString NomeSqliteLivre(ConexaoSqlite& conexao, const QString& prefixo);
// The SQLite column definition (type, collation, constraints) for a field of the catalog.
QString DefinicaoSqliteDaColuna(const DefinicaoCampo& campo, bool chavePrimariaContador);

class Catalogo {
public:
    explicit Catalogo(ConexaoSqlite& conexao) : conexao_(conexao) {}

    static constexpr int kVersaoFormato = 1;

    // Creates the catalog tables in a new database and records the format version.
    void Criar();
    // True when the file carries the catalog (checked at every open).
    bool Presente();

    // Tables of the database (local and linked), in name order, without the catalog's own.
    QStringList Tabelas();
    bool ExisteTabelaLocal(const QString& nome);
    // The real name of a local table as SQLite knows it (any case in), empty when absent.
    QString NomeTabelaLocal(const QString& nome);

    std::vector<DefinicaoCampo> Campos(const QString& tabela);
    void GravarCampos(const QString& tabela, const std::vector<DefinicaoCampo>& campos);
    std::vector<DefinicaoIndice> Indices(const QString& tabela);
    void GravarIndice(const QString& tabela, const DefinicaoIndice& indice);
    void RemoverIndice(const QString& tabela, const QString& nome);
    // Removes the fields and indexes recorded for a table (DROP TABLE, link removal).
    void RemoverTabela(const QString& tabela);
    // Renames: the fields and indexes of a table follow its new name; a link's row and its columns;
    // an index in place (its position among the table's indexes kept); a saved query.
    void RenomearTabela(const QString& antigo, const QString& novo);
    void RenomearVinculo(const QString& antigo, const QString& novo);
    void RenomearIndice(const QString& tabela, const QString& antigo, const QString& novo);
    void RenomearConsulta(const QString& antigo, const QString& novo);
    // A fresh unique name for the SQLite index of (table, index).
    QString NovoNomeIndiceSqlite(const QString& tabela, const QString& indice);

    std::optional<DefinicaoConsulta> Consulta(const QString& nome);
    std::vector<DefinicaoConsulta> Consultas();
    void GravarConsulta(const DefinicaoConsulta& consulta);
    void RemoverConsulta(const QString& nome);

    std::optional<DefinicaoVinculo> Vinculo(const QString& nome);
    std::vector<DefinicaoVinculo> Vinculos();
    void GravarVinculo(const DefinicaoVinculo& vinculo);
    void RemoverVinculo(const QString& nome);

    QVariant Propriedade(const QString& chave);
    void DefinirPropriedade(const QString& chave, const QVariant& valor);

private:
    ConexaoSqlite& conexao_;
};

}  // namespace Motor::Local
