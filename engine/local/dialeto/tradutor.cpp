/*
 * Classifies a statement by its first words. For SELECT, INSERT, UPDATE and DELETE it hands the
 * tokens to an Analisador, together with the schema and the Traducao being filled, which writes
 * the SQLite SQL. The syntax error number follows the kind of statement, and DDL kinds return with
 * only tipo set. The text overload tokenizes and keeps literals in the SQL; the token overload
 * makes them parameters.
 */
#include "engine/local/dialeto/tradutor.h"

#include "engine/local/dialeto/analisador.h"

namespace Motor::Local {

using Analise::Analisador;

// Needs at least one token, which Tokenizar's Fim always supplies; with fewer than three, primeiro
// is reused for the later positions.
TipoInstrucao Tradutor::TipoDe(const std::vector<Token>& tokens) {
    const Token& primeiro = tokens.front();
    const Token& segundo = tokens.size() > 1 ? tokens[1] : primeiro;
    const Token& terceiro = tokens.size() > 2 ? tokens[2] : primeiro;
    // A parenthesised first SELECT, as in (SELECT ...) UNION ..., is a SELECT too.
    if (primeiro.EhPalavra("SELECT") || (primeiro.EhSimbolo("(") && segundo.EhPalavra("SELECT")))
        return TipoInstrucao::Select;
    if (primeiro.EhPalavra("INSERT")) return TipoInstrucao::Insert;
    if (primeiro.EhPalavra("UPDATE")) return TipoInstrucao::Update;
    if (primeiro.EhPalavra("DELETE")) return TipoInstrucao::Delete;
    if (primeiro.EhPalavra("CREATE")) {
        if (segundo.EhPalavra("TABLE")) return TipoInstrucao::CreateTable;
        if (segundo.EhPalavra("INDEX") || (segundo.EhPalavra("UNIQUE") && terceiro.EhPalavra("INDEX")))
            return TipoInstrucao::CreateIndex;
        // Any other word after CREATE still counts as a table statement, e.g. CREATE VIEW gives
        // CreateTable; likewise any DROP other than DROP INDEX gives DropTable.
        return TipoInstrucao::CreateTable;
    }
    if (primeiro.EhPalavra("DROP"))
        return segundo.EhPalavra("INDEX") ? TipoInstrucao::DropIndex : TipoInstrucao::DropTable;
    if (primeiro.EhPalavra("ALTER")) return TipoInstrucao::AlterTable;
    return TipoInstrucao::Outra;
}

Traducao Tradutor::Traduzir(const QString& sql, const OpcoesTraducao& opcoes) {
    return Traduzir(Tokenizar(sql), opcoes, false);
}

Traducao Tradutor::Traduzir(const std::vector<Token>& tokens, const OpcoesTraducao& opcoes) {
    return Traduzir(tokens, opcoes, true);
}

Traducao Tradutor::Traduzir(const std::vector<Token>& tokens, const OpcoesTraducao& opcoes,
                            bool parametrizar) {
    Traducao traducao;
    traducao.tipo = TipoDe(tokens);
    // SELECT and DELETE keep the expression syntax error number.
    long erroSintaxe = Erro::SintaxeExpressao;
    switch (traducao.tipo) {
        case TipoInstrucao::Insert:
            erroSintaxe = Erro::SintaxeInsert;
            break;
        case TipoInstrucao::Update:
            erroSintaxe = Erro::SintaxeUpdate;
            break;
        case TipoInstrucao::Select:
        case TipoInstrucao::Delete:
            break;
        case TipoInstrucao::Outra:
            Falhar(Erro::InstrucaoInvalida);
        default:
            // No SQL is written for these kinds: sql stays empty.
            return traducao;  // DDL: run by Ddl
    }
    Analisador analisador(tokens, esquema_, traducao, erroSintaxe, 0);
    if (parametrizar) analisador.Parametrizar();
    traducao.sql = analisador.Instrucao(opcoes);
    return traducao;
}

}  // namespace Motor::Local
