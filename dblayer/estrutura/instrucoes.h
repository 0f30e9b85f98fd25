#pragma once
// What the schema engine does for one queued operation, kept apart from running it: the operation
// kind that selects the tolerated errors, the detail text of the error report, and the steps (SQL
// statements in the dialect of the open database, or changes through the engine's object model).
// ESTRUTURA_Executar runs these steps; nothing here touches a database.

#include "dblayer/camada_basedados_estrutura.h"

#include <QString>

#include <vector>

namespace Estrutura {

enum class Fila { Tabela, Campo, Indice };

// Operation kinds (they select the list of tolerated error numbers).
inline constexpr int TipoCriarCampo = 1;  // also the final re-link step
inline constexpr int TipoDeletarCampo = 2;
inline constexpr int TipoRenomearCampo = 3;
inline constexpr int TipoPadraoOuTamanho = 4;
inline constexpr int TipoCriarIndice = 6;
inline constexpr int TipoDeletarIndice = 7;
inline constexpr int TipoRenomearIndice = 8;
inline constexpr int TipoCriarTabela = 9;
inline constexpr int TipoDeletarTabela = 10;
inline constexpr int TipoRenomearTabela = 11;

// One step of an operation.
struct Passo {
    enum class Acao {
        Comando,             // `instrucao` through COMANDO_Executar
        RenomearTabela,      // table `tabela` gets the name `valor`
        RenomearCampo,       // field `objeto` of `tabela` gets the name `valor`
        DefinirValorPadrao,  // field `objeto` of `tabela` gets the default value `valor`
        RenomearIndice,      // index `objeto` of `tabela` gets the name `valor`
    };
    Acao acao = Acao::Comando;
    QString instrucao;
    QString tabela;
    QString objeto;
    QString valor;

    bool operator==(const Passo&) const = default;
};

// The operation kind of a record of that queue; 0 for an operation code the queue does not know.
int TipoDaOperacao(Fila fila, qint32 tipoOperacao);

// The text that describes the operation in an error report.
QString TextoDetalhe(Fila fila, const Camada_BaseDados_Estrutura& registro);

// The steps of the operation in the SQL Server dialect when sqlServer, in the Access one otherwise.
// Raises Motor::ErroEngine when a field definition cannot be translated to SQL Server types, before
// any step exists, so no statement of an earlier operation can be run in its place.
std::vector<Passo> MontarPassos(Fila fila, const Camada_BaseDados_Estrutura& registro, bool sqlServer);

// True when the error number means, for this operation kind and dialect, that the change is already
// in place or that there is nothing to change.
bool ErroTolerado(int tipo, bool sqlServer, long numero);

// A table, field or index name as SQL Server reads it in a statement: as it stands when it is a
// plain name (letters, digits and "_", not starting with a digit) that is no reserved word, or
// already between brackets; otherwise between brackets with a "]" inside doubled ("DATA EMISSAO"
// gives "[DATA EMISSAO]", "ORDER" gives "[ORDER]").
QString NomeServidor(const QString& nome);

// A text as a Unicode literal of SQL Server, its apostrophes doubled (for names passed as text).
QString LiteralNome(const QString& texto);

// An Access field definition ("NOME TEXT(50)") or bare type ("TEXT(50)") in SQL Server type names
// ("NOME NVARCHAR(50)"; the name as NomeServidor writes it, and a name between brackets may hold
// blanks): every type name and synonym the dialect's DDL accepts, with its size or
// precision, and the words after the type (NOT NULL, DEFAULT ...) kept. A TEXT type without a
// readable size raises Motor::ErroEngine 5 when the parentheses are missing, 13 when the size is
// not a number; a type nobody knows raises 5 (estrutura_tipo_campo.cpp).
QString TrocarTipoCampo(const QString& vCampo);

}  // namespace Estrutura
