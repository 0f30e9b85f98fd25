#pragma once
// One place that turns SQLite failures into the engine's error numbers, and the one way the local
// engine raises an error (so the engine's error list always holds the last failure).

#include "engine/erro.h"

#include <QString>

#include <vector>

struct sqlite3;

namespace Motor::Local {

// What the failing call was doing: the same SQLite code means different engine numbers in
// different situations (a busy database is 3218 for an UPDATE, 3211 for DDL, ...).
enum class Situacao {
    Abertura,        // opening the file, reading the catalog
    Leitura,         // SELECT, opening a recordset
    Gravacao,        // INSERT, UPDATE, DELETE statements
    EdicaoRegistro,  // Update/Delete of a recordset record
    Ddl,             // CREATE / DROP / ALTER
    Bloqueio,        // taking the whole database (password change, exclusive work)
};

// Statement kind, for the syntax-error number of a failing statement.
enum class TipoInstrucao {
    Select,
    Insert,
    Update,
    Delete,
    CreateTable,
    CreateIndex,
    DropTable,
    DropIndex,
    AlterTable,
    Outra
};

// Raises Motor::ErroEngine with the number and its Portuguese description (DescricaoErro), after
// recording it as the engine's error list. A non-empty detalhe replaces the standard description.
[[noreturn]] void Falhar(long numero, const QString& detalhe = {});

// Raises with several records (the first is the one thrown); used by the ODBC path, whose server
// records come first.
[[noreturn]] void FalharComRegistros(std::vector<RegistroErro> registros);

// Records an error raised elsewhere as the engine's last failure.
void RegistrarFalha(const ErroEngine& erro);
// Records every record of a failure raised elsewhere (the ODBC path: the driver's records first,
// the engine's general record last).
void RegistrarRegistros(std::vector<RegistroErro> registros);
std::vector<RegistroErro> UltimaFalha();

// Maps the result code and message of a failing SQLite call to the engine number.
long NumeroDoErroSqlite(int codigoEstendido, const QString& mensagem, Situacao situacao,
                        TipoInstrucao tipo = TipoInstrucao::Outra);

// Raises the mapped error for a failing call on the connection.
[[noreturn]] void FalharSqlite(sqlite3* conexao, int codigo, Situacao situacao,
                               TipoInstrucao tipo = TipoInstrucao::Outra);

// SQL functions report engine errors by their message: "velmo:<number>:<description>". The mapper
// recognises it, so a function can raise 3163 or 3464 through sqlite3_result_error.
QString MensagemErroFuncao(long numero, const QString& descricao = {});

}  // namespace Motor::Local
