#pragma once
// The local engine's side of the server path: links kept in the catalog (velmo_catalogo_vinculos,
// their columns in velmo_catalogo_campos), statements on links run on their data source, and
// pass-through query definitions. The ODBC work itself is in engine/odbc; this unit ties
// it to a database file.
//
// Connect strings are stored with the PWD item sealed under the password the database was opened
// with (the file's salt in the catalog property "odbc_sal"), and given back in clear only by these
// functions, to the program that opened the database with that password.

#include "engine/local/dialeto/tokenizador.h"
#include "engine/local/esquema/catalogo.h"
#include "engine/objetos.h"

#include <QString>

#include <optional>

namespace Motor::Odbc {
class ServidorDoBanco;
}

namespace Motor::Local {

class BancoLocal;

namespace Vinculos {

// Creates a link: Connect ("ODBC;" + connect string), SourceTableName (empty: the link's name) and
// Attributes (dbAttachSavePWD keeps the password). The server table's columns and keys are read
// and stored with it. 3010 when a table or link of that name exists, 3170 for a connect string that
// is not ODBC, 3011 when the server has no such table, 3151 when it cannot be reached.
void Criar(BancoLocal& banco, const QString& nome, const QString& conexao, const QString& origem,
           long atributos);

// RefreshLink: reconnects and reads the server table's columns again. 3011 / 3151 as above;
// 3219 for a name that is not a link, 3265 for a name that is nothing.
void Atualizar(BancoLocal& banco, const QString& nome);

// Changes what an existing link points to (Connect, SourceTableName, Attributes), as setting those
// properties of its table definition does; the server is not asked until RefreshLink. 3265 for a
// name that is not a link.
void Redefinir(BancoLocal& banco, const QString& nome, const QString& conexao, const QString& origem,
               long atributos);

// Deletes a link (its columns and keys with it); the server table is not touched. 3265 for a name
// that is not a link.
void Remover(BancoLocal& banco, const QString& nome);

// A link's Connect in clear (the stored form opened); empty when the name is not a link.
QString Conexao(BancoLocal& banco, const QString& nome);

// The stored form of a connect string for this file (the PWD item sealed, or left out when
// salvarSenha is false). Table and query definitions store their Connect through this.
QString ConexaoParaGuardar(BancoLocal& banco, const QString& conexao, bool salvarSenha = true);
// The clear form of a stored connect string.
QString ConexaoParaUso(BancoLocal& banco, const QString& guardada);

// Statements, with their tokens: the one place that decides where a statement runs. When it names
// links, it runs on their data source (names mapped to the source's: tabelas_instrucao.h) and the
// result is returned; a statement mixing local and linked tables (or links to two sources) is
// refused with 3219; nullopt / false: no link involved, the local engine runs it.
std::optional<RecordsetPtr> AbrirSeVinculado(BancoLocal& banco, const QString& nome, const QString& sql,
                                             const std::vector<Token>& tokens, int tipo, int opcoes);
bool ExecutarSeVinculado(BancoLocal& banco, const QString& sql, const std::vector<Token>& tokens,
                         long& registrosAfetados);
// A bare link name opened as a recordset (dynaset unless a snapshot is asked; never table-type).
RecordsetPtr AbrirVinculo(BancoLocal& banco, const QString& nome, int tipo, int opcoes);

// Pass-through query definitions (Connect starting with "ODBC;"): the SQL goes to the server as it
// stands, as one batch, with the definition's ODBCTimeout.
RecordsetPtr AbrirPassagem(BancoLocal& banco, const DefinicaoConsulta& consulta, const QString& nome);
long ExecutarPassagem(BancoLocal& banco, const DefinicaoConsulta& consulta);
// Saves a pass-through definition (its connect string sealed).
void GravarPassagem(BancoLocal& banco, DefinicaoConsulta consulta);

// After the database password changed: every stored connect string sealed again under the new one.
void Resselar(BancoLocal& banco, const QString& senhaAntiga, const QString& senhaNova);

}  // namespace Vinculos
}  // namespace Motor::Local
