#pragma once
// Constants of the engine's object model and the error numbers it raises, with the values the
// ERP's code uses.

namespace Motor {

// Recordset types.
inline constexpr int dbOpenTable = 1;
inline constexpr int dbOpenDynaset = 2;
inline constexpr int dbOpenSnapshot = 4;

// Options of Execute and OpenRecordset.
inline constexpr int dbFailOnError = 128;
inline constexpr int dbSeeChanges = 512;

// Process-wide engine options.
inline constexpr int dbMaxBufferSize = 8;
inline constexpr int dbMaxLocksPerFile = 62;
// Our own: the memory, in megabytes, that the rows of one recordset may take once read (snapshot,
// dynaset, or the row list of a table-type one). A statement that would read more ends with error
// 7 (out of memory) instead of taking the machine's memory. Default 1024.
inline constexpr int dbMemoriaMaximaRecordset = 1001;
inline constexpr long kMemoriaMaximaRecordsetPadraoMB = 1024;

// Table definition attributes.
inline constexpr long dbAttachSavePWD = 131072;  // the link keeps the data source's login
inline constexpr long dbSystemObject = -2147483646;

// Field types.
inline constexpr int dbBoolean = 1;
inline constexpr int dbByte = 2;
inline constexpr int dbInteger = 3;
inline constexpr int dbLong = 4;
inline constexpr int dbCurrency = 5;
inline constexpr int dbSingle = 6;
inline constexpr int dbDouble = 7;
inline constexpr int dbDate = 8;
inline constexpr int dbText = 10;
inline constexpr int dbLongBinary = 11;
inline constexpr int dbMemo = 12;

// Field attributes.
inline constexpr long dbFixedField = 1;
inline constexpr long dbVariableField = 2;
inline constexpr long dbAutoIncrField = 16;
inline constexpr long dbUpdatableField = 32;

// Error numbers, grouped by situation.
namespace Erro {
// opening and files
inline constexpr long DiscoOuRede = 3043;            // disk or network error
inline constexpr long ArquivoNaoEncontrado = 3024;   // could not find file
inline constexpr long SenhaInvalida = 3031;          // not a valid password
inline constexpr long NaoEBancoDeDados = 3049;       // cannot open: not a database / corrupt
inline constexpr long FormatoNaoReconhecido = 3343;  // unrecognised database format
inline constexpr long AbertoExclusivo = 3356;        // opened exclusively by another user
inline constexpr long ArquivoEmUso = 3045;           // file already in use (exclusive wanted)
inline constexpr long SomenteLeitura = 3027;         // database or object is read-only
inline constexpr long OperacaoInvalida = 3219;       // invalid operation
inline constexpr long ObjetoInvalido = 3420;         // object invalid or no longer set (closed)
inline constexpr long SemPermissao = 3051;           // cannot open the file (permissions)
inline constexpr long SenhaEmModoCompartilhado = 3621;  // password change on a shared open
inline constexpr long BancoJaExiste = 3204;          // database already exists (CreateDatabase)
// names and syntax
inline constexpr long ObjetoNaoEncontrado = 3078;     // table or query not found
inline constexpr long PoucosParametros = 3061;        // too few parameters (unknown name)
inline constexpr long SintaxeExpressao = 3075;        // syntax error in query expression
inline constexpr long ConsultaComplexa = 3360;        // query is too complex (nesting too deep)
inline constexpr long InstrucaoInvalida = 3129;       // invalid SQL statement
inline constexpr long SintaxeInsert = 3134;           // syntax error in INSERT INTO
inline constexpr long SintaxeUpdate = 3144;           // syntax error in UPDATE
inline constexpr long SintaxeCreateTable = 3290;      // syntax error in CREATE TABLE
inline constexpr long SintaxeAlterTable = 3293;       // syntax error in ALTER TABLE
inline constexpr long SintaxeDropTable = 3295;        // syntax error in DROP TABLE or DROP INDEX
inline constexpr long TipoIncompativel = 3464;        // data type mismatch in criteria expression
inline constexpr long FuncaoNaoDefinida = 3085;       // undefined function in expression
inline constexpr long SelectEmExecute = 3065;         // cannot execute a select query
inline constexpr long ItemNaoEncontrado = 3265;       // item not found in this collection
inline constexpr long NomeJaExiste = 3012;            // object already exists (query definition)
inline constexpr long TabelaJaExiste = 3010;          // table already exists
inline constexpr long TabelaNaoExiste = 3376;         // table does not exist (DROP)
inline constexpr long CampoJaExiste = 3380;           // field already exists in table
inline constexpr long IndiceInvalido = 3381;          // invalid index name / index not found
inline constexpr long CampoNaoExiste = 3381;          // no field of that name in the table (DDL)
inline constexpr long ObjetoInexistente = 3371;       // cannot find table or constraint
inline constexpr long CampoDefinidoMaisDeUmaVez = 3191;  // field defined more than once
inline constexpr long IndiceJaExiste = 3375;          // table already has an index of that name
inline constexpr long ChavePrimariaJaExiste = 3283;   // primary key already exists
inline constexpr long SemChavePrimaria = 3372;        // no such index / primary key on table
inline constexpr long IndiceNaoExiste = 3372;         // the same number: no index of that name
inline constexpr long IndiceJaDefinido = 3284;        // index already exists
inline constexpr long CampoParteDeIndice = 3280;      // cannot delete a field that is part of an index
inline constexpr long TipoCampoInvalido = 3259;       // invalid field data type
inline constexpr long SemCampos = 3264;               // no field defined: cannot append table or index
inline constexpr long ObjetoNaoEncontradoServidor = 3011;  // object not found (link source)
// data
inline constexpr long ChaveDuplicada = 3022;        // duplicate values in index or primary key
inline constexpr long TextoLongoDemais = 3163;      // field too small for the data
inline constexpr long CampoObrigatorio = 3314;      // field cannot contain a null value
inline constexpr long ComprimentoZero = 3315;       // field cannot be a zero-length string
inline constexpr long SemRegistroAtual = 3021;      // no current record
inline constexpr long UpdateSemEdit = 3020;         // Update or CancelUpdate without AddNew or Edit
inline constexpr long ConversaoDeTipo = 3421;       // data type conversion error
inline constexpr long EstouroNumerico = 6;          // overflow
inline constexpr long EstouroCampoNumerico = 3349;  // numeric field overflow (SQL statements)
inline constexpr long RegistroExcluido = 3167;      // record is deleted
inline constexpr long SemIndiceAtual = 3019;        // operation invalid without a current index
inline constexpr long CampoNaoAtualizavel = 3164;   // field cannot be updated
// locks
inline constexpr long TabelaEmUso = 3008;           // table is exclusively locked by another user
inline constexpr long TabelaBloqueada = 3211;       // could not lock table: in use by another
inline constexpr long RegistroBloqueado = 3218;     // could not update: currently locked
inline constexpr long BloqueadoPorOutro = 3260;     // could not update: locked by another user
inline constexpr long BancoBloqueado = 3262;        // could not lock table/database
// transactions
inline constexpr long SemTransacao = 3034;             // commit or rollback without BeginTrans
inline constexpr long NaoSuportadoEmTransacao = 3246;  // operation not supported in transactions
// server path
inline constexpr long OdbcFalhou = 3146;         // ODBC--call failed.
inline constexpr long OdbcConexaoFalhou = 3151;  // ODBC--connection failed.

// the runtime's own errors, raised by the dialect's functions and by the layer
inline constexpr long ArgumentoInvalido = 5;          // invalid procedure call or argument
inline constexpr long Memoria = 7;                    // out of memory
inline constexpr long Subscrito = 9;                  // subscript out of range
inline constexpr long DivisaoPorZero = 11;            // division by zero
inline constexpr long TiposIncompativeis = 13;        // type mismatch
inline constexpr long PermissaoNegada = 70;           // permission denied
inline constexpr long AcessoCaminho = 75;             // path/file access error
inline constexpr long ObjetoNaoDefinido = 91;         // object variable or With block not set
inline constexpr long UsoInvalidoNull = 94;           // invalid use of Null
inline constexpr long ArgumentoInvalidoMotor = 3001;  // the engine's invalid argument
}  // namespace Erro

}  // namespace Motor
