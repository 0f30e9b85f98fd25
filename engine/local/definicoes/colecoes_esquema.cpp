/*
 * Implements the table and query collections of a local database and the two factories for new
 * definitions. Each call first turns the weak reference to the database into a strong one through
 * Aberto, which fails with ObjetoInvalido when the database is gone or closed. Counts and names
 * are then read afresh from the catalog. Tables keep one definition object per upper-cased name in
 * definicoes_; when the catalog's name or kind no longer matches, a new object replaces it and the
 * old one moves to aposentadas_. Queries are not cached: each Item builds a new saved
 * ConsultaDefinicao from the catalog row.
 */
#include "engine/local/definicoes/colecoes_esquema.h"

#include "engine/constantes.h"
#include "engine/local/banco_local.h"
#include "engine/local/conexao_sqlite.h"
#include "engine/local/definicoes/definicao_consulta.h"
#include "engine/local/definicoes/definicao_tabela.h"
#include "engine/local/erros_sqlite.h"
#include "engine/local/esquema/ddl.h"
#include "engine/local/esquema/esquema_local.h"
#include "engine/local/vinculos_odbc.h"

namespace Motor::Local {

namespace {

// Locks the weak reference and refuses a database that was destroyed or closed; the strong pointer
// returned keeps it alive for the rest of the calling method.
std::shared_ptr<BancoLocal> Aberto(const std::weak_ptr<BancoLocal>& banco) {
    auto aberto = banco.lock();
    if (!aberto || !aberto->IsOpen()) Falhar(Erro::ObjetoInvalido);
    return aberto;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

std::shared_ptr<BancoLocal> ColecaoTabelas::Banco() const {
    return Aberto(banco_);
}

// Counts the same name list that Item(int) indexes, so valid positions run from 0 to Count()-1.
int ColecaoTabelas::Count() const {
    return static_cast<int>(Banco()->CatalogoDoBanco().Tabelas().size());
}

TableDefPtr ColecaoTabelas::Item(int posicao) const {
    const auto banco = Banco();
    const QStringList nomes = banco->CatalogoDoBanco().Tabelas();
    if (posicao < 0 || posicao >= nomes.size()) Falhar(Erro::ItemNaoEncontrado);
    // The list is read again at this call, so a position refers to the catalog as it is now; the
    // name then goes through Item(name) and so shares the kept definition.
    return Item(nomes.at(posicao));
}

TableDefPtr ColecaoTabelas::Definicao(const QString& nome, bool vinculo) const {
    // operator[] inserts an empty slot on a first request, and the upper-cased key makes
    // "Clientes" and "CLIENTES" share one entry.
    auto& definicao = definicoes_[nome.toUpper()];
    // A kept definition serves while it still stands for a table of that name and kind (the table
    // may have been renamed through it, or dropped and made again as a link). One that no longer
    // does is kept aside, alive for whoever still holds its fields or indexes.
    if (definicao && (definicao->Name() != nome || definicao->Vinculo() != vinculo)) {
        aposentadas_.push_back(definicao);
        definicao.reset();
    }
    if (!definicao) definicao = std::make_shared<DefinicaoTabelaLocal>(banco_, nome, vinculo);
    return definicao;
}

TableDefPtr ColecaoTabelas::Item(const QString& nome) const {
    const auto banco = Banco();
    Catalogo& catalogo = banco->CatalogoDoBanco();
    // A local table is tried before a link. The definition is made under the catalog's own
    // spelling (local or vinculo->nome), because Definicao compares Name() with it exactly and
    // would otherwise retire the object on a case difference.
    const QString local = catalogo.NomeTabelaLocal(nome);
    if (!local.isEmpty()) return Definicao(local, false);
    if (const auto vinculo = catalogo.Vinculo(nome)) return Definicao(vinculo->nome, true);
    Falhar(Erro::ItemNaoEncontrado);
}

void ColecaoTabelas::Append(TableDefPtr objeto) {
    // Only definitions made by this engine can be appended; any other TableDef fails with
    // OperacaoInvalida before anything is created.
    auto tabela = std::dynamic_pointer_cast<DefinicaoTabelaLocal>(objeto);
    if (!tabela) Falhar(Erro::OperacaoInvalida);
    // The table or link is created first, and the object is recorded only after that; if Anexar
    // fails, the map is left unchanged.
    tabela->Anexar(Banco());
    // The object appended is the one the collection gives for the table from now on.
    auto& definicao = definicoes_[tabela->Name().toUpper()];
    // An earlier object under the same name is retired rather than dropped, so its holders keep a
    // live object.
    if (definicao) aposentadas_.push_back(definicao);
    definicao = tabela;
}

void ColecaoTabelas::Delete(const QString& nome) {
    const auto banco = Banco();
    Catalogo& catalogo = banco->CatalogoDoBanco();
    const QString local = catalogo.NomeTabelaLocal(nome);
    if (!local.isEmpty()) {
        // The drop uses the catalog's spelling of the name, and MudarEsquema is given that table
        // as the one affected.
        MudarEsquema(*banco, {local}, [&] { Ddl(banco->Conexao(), catalogo).ExcluirTabela(local); });
        return;
    }
    // A link: the ODBC path forgets it; the server's table is not touched.
    if (const auto vinculo = catalogo.Vinculo(nome)) {
        Vinculos::Remover(*banco, vinculo->nome);
        return;
    }
    Falhar(Erro::ItemNaoEncontrado);
}

void ColecaoTabelas::Refresh() {
    // Only checks that the database is still open, since every other call reads the catalog
    // directly.
    Banco();
}

// ---------------------------------------------------------------------------------------------

std::shared_ptr<BancoLocal> ColecaoConsultas::Banco() const {
    return Aberto(banco_);
}

int ColecaoConsultas::Count() const {
    return static_cast<int>(Banco()->CatalogoDoBanco().Consultas().size());
}

QueryDefPtr ColecaoConsultas::Item(int posicao) const {
    const auto consultas = Banco()->CatalogoDoBanco().Consultas();
    if (posicao < 0 || posicao >= static_cast<int>(consultas.size())) Falhar(Erro::ItemNaoEncontrado);
    // A fresh object is built on each call and marked saved, so it reads its properties from the
    // catalog by name; two objects for one query therefore see the same data.
    return std::make_shared<ConsultaDefinicao>(banco_, consultas[posicao], true);
}

QueryDefPtr ColecaoConsultas::Item(const QString& nome) const {
    const auto consulta = Banco()->CatalogoDoBanco().Consulta(nome);
    if (!consulta) Falhar(Erro::ItemNaoEncontrado);
    return std::make_shared<ConsultaDefinicao>(banco_, *consulta, true);
}

void ColecaoConsultas::Append(QueryDefPtr objeto) {
    auto consulta = std::dynamic_pointer_cast<ConsultaDefinicao>(objeto);
    if (!consulta) Falhar(Erro::OperacaoInvalida);
    // A saved definition is already in the catalog, so appending it again counts as a name clash.
    if (consulta->Salva()) Falhar(Erro::NomeJaExiste);
    // Checks that the database is open before Salvar, which checks write access and the name.
    Banco();
    consulta->Salvar();
}

void ColecaoConsultas::Delete(const QString& nome) {
    const auto banco = Banco();
    const auto consulta = banco->CatalogoDoBanco().Consulta(nome);
    if (!consulta) Falhar(Erro::ItemNaoEncontrado);
    if (banco->SomenteLeitura()) Falhar(Erro::SomenteLeitura);
    // The row removal and the schema-change mark commit together; InvalidarEsquema runs only after
    // the commit.
    ConexaoSqlite::Transacao transacao(banco->Conexao(), Situacao::Ddl);
    banco->CatalogoDoBanco().RemoverConsulta(consulta->nome);
    // Only a local query (blank connect string) takes part in statement translations, so only its
    // removal marks a schema change.
    if (consulta->conexao.trimmed().isEmpty()) MarcarMudancaEsquema(banco->Conexao());
    transacao.Confirmar();
    banco->InvalidarEsquema();
}

void ColecaoConsultas::Refresh() {
    Banco();
}

// ---------------------------------------------------------------------------------------------

TableDefPtr NovaDefinicaoTabela(const std::shared_ptr<BancoLocal>& banco, const QString& nome) {
    banco->ExigirAberto();
    // Nothing touches the catalog here; the table comes into being when the definition is appended
    // to TableDefs.
    return std::make_shared<DefinicaoTabelaLocal>(banco, nome);
}

QueryDefPtr NovaDefinicaoConsulta(const std::shared_ptr<BancoLocal>& banco, const QString& nome,
                                  const QString& sql) {
    banco->ExigirAberto();
    DefinicaoConsulta dados;
    // Trimming makes an all-blank name count as none: "  " yields a temporary, unsaved definition.
    dados.nome = nome.trimmed();
    dados.sql = sql;
    auto consulta = std::make_shared<ConsultaDefinicao>(banco, dados, false);
    // Salvar can fail here with NomeJaExiste when a query, table or link already uses the name.
    if (!dados.nome.isEmpty()) consulta->Salvar();
    return consulta;
}

}  // namespace Motor::Local
