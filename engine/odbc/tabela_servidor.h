#pragma once
// What the server says about its tables: the list of user tables, and for one table its columns,
// primary key, unique indexes and identity column, read through the ODBC catalog functions
// (SQLTables, SQLColumns, SQLPrimaryKeys, SQLStatistics). A link's fields and the dynaset's
// write-back come from here.

#include "engine/odbc/conexao.h"
#include "engine/odbc/tipos.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace Motor::Odbc {

// A table name on the server, in its parts ("dbo.TABELA_PRO": schema dbo, table TABELA_PRO).
struct NomeServidor {
    QString catalogo;
    QString esquema;
    QString tabela;
    QString tipo;  // "TABLE", "VIEW", ... as the driver lists it
    // The name as written in a link's SourceTableName ("esquema.tabela" or "tabela").
    QString Texto() const;
};

// Splits a source table name: "TABELA", "dbo.TABELA", "base.dbo.TABELA", with [..] or "..".
NomeServidor SepararNomeServidor(const QString& fonte);

struct IndiceServidor {
    QString nome;
    bool primario = false;
    bool unico = false;
    QStringList campos;
};

struct TabelaServidor {
    NomeServidor nome;                    // as the server spells it
    std::vector<Coluna> colunas;          // in the server's order
    std::vector<IndiceServidor> indices;  // the primary key first, then the unique indexes
    QStringList chave;                    // the columns that identify a row; empty: not updatable
    bool temIdentidade = false;           // an identity (auto-numbered) column exists

    int PosicaoColuna(const QString& nomeColuna) const;  // any case; -1 when absent
};

// Reads the table (or view) of that source name. Raises 3011 when the server has none; 3146/3151
// on ODBC failures. The name is matched exactly first, then without regard to case.
TabelaServidor LerTabelaServidor(Conexao& conexao, const QString& fonte);

// The server's user tables (TABLE type only), in the order the driver lists them.
std::vector<NomeServidor> ListarTabelasServidor(Conexao& conexao);

// An identifier quoted for the server ([..] on SQL Server, ".." elsewhere), and a table name with
// its parts quoted.
QString CitarIdentificador(Conexao& conexao, const QString& nome);
QString CitarTabela(Conexao& conexao, const NomeServidor& nome);

}  // namespace Motor::Odbc
