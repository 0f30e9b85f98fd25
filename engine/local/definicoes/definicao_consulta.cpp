/*
 * Implements query definitions that are either temporary, holding everything in dados_, or saved,
 * reading each property from the catalog row by name through Dados and writing each change through
 * Gravar. A write to a saved definition checks that the database is open and writable. It then
 * updates the catalog and marks a schema change in one DDL transaction, and calls InvalidarEsquema
 * after the commit, but only when a local query is involved. Pass-through definitions (non-blank
 * connect string) are stored, opened and executed through the Vinculos functions instead.
 */
#include "engine/local/definicoes/definicao_consulta.h"

#include "engine/constantes.h"
#include "engine/local/banco_local.h"
#include "engine/local/conexao_sqlite.h"
#include "engine/local/erros_sqlite.h"
#include "engine/local/esquema/esquema_local.h"
#include "engine/local/vinculos_odbc.h"

namespace Motor::Local {

namespace {

bool MesmoNome(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A saved query's name as OpenRecordset reads a bare name (brackets around one that is not a
// plain identifier).
QString NomeComoFonte(const QString& nome) {
    // "Vendas2024" stays bare, while "Vendas por mes" becomes "[Vendas por mes]"; letters of any
    // script count as identifier characters.
    for (const QChar c : nome)
        if (!c.isLetterOrNumber() && c != QLatin1Char('_')) return QLatin1Char('[') + nome + QLatin1Char(']');
    return nome;
}

}  // namespace

void ExigirNomeLivreParaConsulta(BancoLocal& banco, const QString& nome, const QString& atual) {
    // A rename to the definition's own name in another case always passes, e.g. "vendas" to
    // "Vendas".
    if (!atual.isEmpty() && MesmoNome(nome, atual)) return;
    Catalogo& catalogo = banco.CatalogoDoBanco();
    // Tables, links and saved queries share one set of names.
    if (catalogo.Consulta(nome) || catalogo.ExisteTabelaLocal(nome) || catalogo.Vinculo(nome))
        Falhar(Erro::NomeJaExiste);
}

ConsultaDefinicao::ConsultaDefinicao(std::weak_ptr<BancoLocal> banco, DefinicaoConsulta dados, bool salva)
    : banco_(std::move(banco)), dados_(std::move(dados)), salva_(salva) {}

std::shared_ptr<BancoLocal> ConsultaDefinicao::Banco() const {
    auto banco = banco_.lock();
    if (!banco || !banco->IsOpen()) Falhar(Erro::ObjetoInvalido);
    return banco;
}

bool ConsultaDefinicao::Passagem(const DefinicaoConsulta& dados) const {
    return !dados.conexao.trimmed().isEmpty();
}

DefinicaoConsulta ConsultaDefinicao::Dados() const {
    if (!salva_) return dados_;
    // Looks up by the name held in dados_, which setName keeps in step after a rename.
    if (auto atual = Banco()->CatalogoDoBanco().Consulta(dados_.nome)) return *atual;
    return dados_;  // deleted meanwhile: as it was last seen
}

QString ConsultaDefinicao::Name() const {
    return dados_.nome;
}

void ConsultaDefinicao::Gravar(const DefinicaoConsulta& dados) {
    if (!salva_) {
        dados_ = dados;
        return;
    }
    const auto banco = Banco();
    if (banco->SomenteLeitura()) Falhar(Erro::SomenteLeitura);
    // A local query's SQL takes part in translations of statements that name it: those caches,
    // here and in other processes, start over. A pass-through query's never does.
    const bool local = !Passagem(dados) || !Passagem(Dados());
    // dados_ is updated only after the commit, so a failed write leaves the object as it was.
    ConexaoSqlite::Transacao transacao(banco->Conexao(), Situacao::Ddl);
    banco->CatalogoDoBanco().GravarConsulta(dados);
    if (local) MarcarMudancaEsquema(banco->Conexao());
    transacao.Confirmar();
    if (local) banco->InvalidarEsquema();
    dados_ = dados;
}

void ConsultaDefinicao::Salvar() {
    const QString nome = dados_.nome.trimmed();
    // A blank name or an already saved definition is refused, so each object is saved at most
    // once.
    if (salva_ || nome.isEmpty()) Falhar(Erro::OperacaoInvalida);
    const auto banco = Banco();
    if (banco->SomenteLeitura()) Falhar(Erro::SomenteLeitura);
    ExigirNomeLivreParaConsulta(*banco, nome);
    // The trimmed name is stored only after the name check has passed.
    dados_.nome = nome;
    if (Passagem(dados_)) {
        // The ODBC path seals the connect string as it saves it.
        Vinculos::GravarPassagem(*banco, dados_);
    } else {
        ConexaoSqlite::Transacao transacao(banco->Conexao(), Situacao::Ddl);
        banco->CatalogoDoBanco().GravarConsulta(dados_);
        MarcarMudancaEsquema(banco->Conexao());
        transacao.Confirmar();
        banco->InvalidarEsquema();
    }
    // Set only after the write succeeds; from here on, properties are read from the catalog.
    salva_ = true;
}

void ConsultaDefinicao::setName(const QString& nome) {
    const QString novo = nome.trimmed();
    // A temporary definition only records the name, and Salvar checks it later.
    if (!salva_) {
        dados_.nome = novo;
        return;
    }
    if (novo.isEmpty()) Falhar(Erro::OperacaoInvalida);
    const auto banco = Banco();
    if (banco->SomenteLeitura()) Falhar(Erro::SomenteLeitura);
    // The current name is passed so that a case-only rename is not taken as a clash.
    ExigirNomeLivreParaConsulta(*banco, novo, dados_.nome);
    ConexaoSqlite::Transacao transacao(banco->Conexao(), Situacao::Ddl);
    banco->CatalogoDoBanco().RenomearConsulta(dados_.nome, novo);
    MarcarMudancaEsquema(banco->Conexao());
    transacao.Confirmar();
    banco->InvalidarEsquema();
    dados_.nome = novo;
}

void ConsultaDefinicao::setSQL(const QString& sql) {
    DefinicaoConsulta dados = Dados();
    dados.sql = sql;
    Gravar(dados);
}

QString ConsultaDefinicao::Connect() const {
    if (!salva_) return dados_.conexao;
    // A blank stored string is returned as is; any other is passed through
    // Vinculos::ConexaoParaUso before it is returned.
    const QString guardada = Dados().conexao;
    if (guardada.trimmed().isEmpty()) return guardada;
    return Vinculos::ConexaoParaUso(*Banco(), guardada);
}

void ConsultaDefinicao::setConnect(const QString& conexao) {
    if (!salva_) {
        dados_.conexao = conexao;
        return;
    }
    DefinicaoConsulta dados = Dados();
    // A blank connect string makes the definition local through Gravar, which marks the schema
    // change because the new data is local.
    if (conexao.trimmed().isEmpty()) {
        dados.conexao.clear();
        Gravar(dados);
        return;
    }
    const bool eraLocal = !Passagem(dados);
    dados.conexao = conexao;
    const auto banco = Banco();
    // A non-blank string is saved through the ODBC path rather than Gravar; only a definition that
    // was local until now needs the schema mark below.
    Vinculos::GravarPassagem(*banco, dados);
    if (eraLocal) {
        // It no longer takes part in local translations.
        ConexaoSqlite::Transacao transacao(banco->Conexao(), Situacao::Ddl);
        MarcarMudancaEsquema(banco->Conexao());
        transacao.Confirmar();
        banco->InvalidarEsquema();
    }
    dados_ = dados;
}

void ConsultaDefinicao::setODBCTimeout(int segundos) {
    DefinicaoConsulta dados = Dados();
    // Negative timeouts are stored as 0.
    dados.tempoLimite = std::max(segundos, 0);
    Gravar(dados);
}

void ConsultaDefinicao::setReturnsRecords(bool retorna) {
    DefinicaoConsulta dados = Dados();
    dados.retornaRegistros = retorna;
    Gravar(dados);
}

RecordsetPtr ConsultaDefinicao::OpenRecordset(int tipo, int opcoes) {
    const auto banco = Banco();
    // A saved query is opened by its name as a source, with tipo and opcoes passed on unchanged.
    if (salva_) return banco->OpenRecordset(NomeComoFonte(dados_.nome), tipo, opcoes);
    // A query is never opened as a table.
    if (tipo == dbOpenTable) Falhar(Erro::OperacaoInvalida);
    // A temporary pass-through definition opens through the ODBC path, and tipo and opcoes are not
    // passed there.
    if (Passagem(dados_)) return Vinculos::AbrirPassagem(*banco, dados_, dados_.nome);
    return banco->OpenRecordset(dados_.sql, tipo, opcoes);
}

void ConsultaDefinicao::Execute(int opcoes) {
    const auto banco = Banco();
    const DefinicaoConsulta dados = Dados();
    // Reset first, so a failing execution leaves 0 rather than the previous count.
    registrosAfetados_ = 0;
    if (Passagem(dados)) {
        // A definition that returns records is opened, not executed.
        if (dados.retornaRegistros) Falhar(Erro::SelectEmExecute);
        registrosAfetados_ = Vinculos::ExecutarPassagem(*banco, dados);
        return;
    }
    banco->Execute(dados.sql, opcoes);
    // Read right after the statement runs, before anything else can change the database's count.
    registrosAfetados_ = banco->RecordsAffected();
}

}  // namespace Motor::Local
