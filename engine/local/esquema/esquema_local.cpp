/*
 * Runs every schema change of an open database through MudarEsquema, which refuses a closed or
 * read-only database, reserves each named table in the lock file, runs the change and drops the
 * database's cached schema whether the change returns or throws. ExecutarDdl finds the one table a
 * DDL statement touches and passes it on, while MarcarMudancaEsquema moves SQLite's schema version
 * for changes kept only in catalog rows. UsoTabela holds a table in use through the same lock file
 * for as long as it lives.
 */
#include "engine/local/esquema/esquema_local.h"

#include "engine/constantes.h"
#include "engine/local/arquivo/arquivo_bloqueio.h"
#include "engine/local/banco_local.h"
#include "engine/local/conexao_sqlite.h"
#include "engine/local/dialeto/tradutor.h"
#include "engine/local/erros_sqlite.h"
#include "engine/local/esquema/ddl.h"
#include "engine/local/esquema/ddl_alteracao.h"
#include "engine/local/motor_local.h"

namespace Motor::Local {

namespace {

// The existing table a DDL statement changes: ALTER TABLE t, DROP TABLE t, CREATE INDEX i ON t,
// DROP INDEX i ON t. Empty for CREATE TABLE (and for a statement too broken to name one, which
// its parser then refuses).
QString TabelaAlterada(const std::vector<Token>& tokens, TipoInstrucao tipo) {
    // A position past the end, or a token that is not a name, gives an empty string, so a
    // malformed statement reserves no table.
    auto nome = [&](size_t posicao) {
        return posicao < tokens.size() && tokens[posicao].tipo == Token::Tipo::Nome ? tokens[posicao].texto
                                                                                    : QString();
    };
    switch (tipo) {
        case TipoInstrucao::AlterTable:
        case TipoInstrucao::DropTable:
            // Tokens 0 and 1 are the two keywords, so "ALTER TABLE t" and "DROP TABLE t" name the
            // table at index 2.
            return nome(2);
        case TipoInstrucao::CreateIndex:
        case TipoInstrucao::DropIndex:
            // The bound keeps a token after ON: in "CREATE INDEX i ON t", ON is at 3 and the table
            // is read at 4.
            for (size_t i = 0; i + 1 < tokens.size(); ++i)
                if (tokens[i].EhPalavra("ON")) return nome(i + 1);
            return {};
        default:
            return {};
    }
}

}  // namespace

void MudarEsquema(BancoLocal& banco, const QStringList& tabelas, const std::function<void()>& mudanca) {
    banco.ExigirAberto();
    if (banco.SomenteLeitura()) Falhar(Erro::SomenteLeitura);
    ArquivoBloqueio* bloqueio = banco.Bloqueio();
    QStringList reservadas;
    // Handed back however the change ends.
    struct Devolucao {
        ArquivoBloqueio* bloqueio;
        // A reference, so only tables already in reservadas are handed back: if ReservarTabela
        // throws on the second of three tables, only the first is returned.
        QStringList& tabelas;
        ~Devolucao() {
            if (bloqueio)
                for (const QString& tabela : tabelas) bloqueio->DevolverTabela(tabela);
        }
    } devolucao{bloqueio, reservadas};
    if (bloqueio) {
        const int espera = EngineLocal().EsperaMaximaMs();
        for (const QString& tabela : tabelas) {
            // Blank names are neither reserved nor added to reservadas.
            if (tabela.trimmed().isEmpty()) continue;
            bloqueio->ReservarTabela(tabela, espera);
            reservadas << tabela;
        }
    }
    try {
        mudanca();
    } catch (...) {
        // The cache is dropped on failure too, before the exception goes on.
        banco.InvalidarEsquema();
        throw;
    }
    banco.InvalidarEsquema();
}

void ExecutarDdl(BancoLocal& banco, const std::vector<Token>& tokens) {
    const TipoInstrucao tipo = Tradutor::TipoDe(tokens);
    const QString tabela = TabelaAlterada(tokens, tipo);
    // An empty name gives an empty list, so CREATE TABLE reserves nothing.
    MudarEsquema(banco, tabela.isEmpty() ? QStringList() : QStringList{tabela},
                 [&] { Ddl(banco.Conexao(), banco.CatalogoDoBanco()).Executar(tokens); });
}

void MarcarMudancaEsquema(ConexaoSqlite& conexao) {
    // Creating and dropping the index leaves the schema as it was, yet each is a schema change and
    // SQLite's schema version moves on.
    conexao.ExecutarScript(
        QStringLiteral("CREATE INDEX velmo_catalogo_marca ON velmo_catalogo_propriedades(valor);"
                       "DROP INDEX velmo_catalogo_marca"),
        Situacao::Ddl);
}

UsoTabela::UsoTabela(const std::shared_ptr<BancoLocal>& banco, const QString& tabela)
    : banco_(banco), tabela_(tabela) {
    // Without a lock file nothing is held, and the destructor then releases nothing.
    if (ArquivoBloqueio* bloqueio = banco->Bloqueio())
        bloqueio->UsarTabela(tabela_, EngineLocal().EsperaMaximaMs());
}

UsoTabela::~UsoTabela() {
    // A closed database has dropped its locks with its lock file.
    const auto banco = banco_.lock();
    // A database already destroyed or closed leaves nothing to release.
    if (!banco || !banco->IsOpen()) return;
    if (ArquivoBloqueio* bloqueio = banco->Bloqueio()) bloqueio->LiberarTabela(tabela_);
}

}  // namespace Motor::Local
