/*
 * Implements the local engine's table definitions, which work in one of two modes chosen by
 * `Existente()`. A new definition keeps its name, link properties, fields and indexes in this
 * object. `Anexar` then turns them into a real table through `Ddl`, or into a link through
 * `Vinculos`. Once the definition is appended, the `Fields` and `Indexes` collections and the link
 * accessors read the catalog on every call. They write every change back through `MudarEsquema`,
 * either directly or by way of `IdentidadeTabela::Alterar`. The shared `IdentidadeTabela` is
 * handed to each appended field and index, so all of them see the same database, name and link
 * flag.
 */
#include "engine/local/definicoes/definicao_tabela.h"

#include "engine/constantes.h"
#include "engine/local/banco_local.h"
#include "engine/local/definicoes/definicao_campo.h"
#include "engine/local/definicoes/definicao_indice.h"
#include "engine/local/erros_sqlite.h"
#include "engine/local/esquema/ddl.h"
#include "engine/local/esquema/ddl_alteracao.h"
#include "engine/local/esquema/esquema_local.h"
#include "engine/local/vinculos_odbc.h"

namespace Motor::Local {

namespace {

// Every name lookup and duplicate check here ignores case, so "Cliente" and "CLIENTE" name the
// same field or index.
bool MesmoNome(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// These are the only type codes `Append` accepts. Any other code fails with `TipoCampoInvalido`
// before the field is stored or any schema change runs.
bool TipoConhecido(int tipo) {
    switch (tipo) {
        case dbBoolean:
        case dbByte:
        case dbInteger:
        case dbLong:
        case dbCurrency:
        case dbSingle:
        case dbDouble:
        case dbDate:
        case dbText:
        case dbLongBinary:
        case dbMemo:
            return true;
        default:
            return false;
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------

std::shared_ptr<BancoLocal> IdentidadeTabela::Banco() const {
    // The definition holds only a weak reference, so it never keeps the database alive. After the
    // database is released or closed, every catalog read or change made through this identity
    // fails with `ObjetoInvalido`.
    auto aberto = banco.lock();
    if (!aberto || !aberto->IsOpen()) Falhar(Erro::ObjetoInvalido);
    return aberto;
}

void IdentidadeTabela::Alterar(const std::function<void(AlteracaoTabela&)>& mudanca) const {
    const auto aberto = Banco();
    // The table's current name is passed as the table affected. The lambda captures by reference
    // and runs inside the call, so `mudanca` sees an `AlteracaoTabela` built on the open
    // connection and its catalog.
    MudarEsquema(*aberto, {nome}, [&] {
        AlteracaoTabela alteracao(aberto->Conexao(), aberto->CatalogoDoBanco());
        mudanca(alteracao);
    });
}

// ---------------------------------------------------------------------------------------------

int CamposDaDefinicao::Count() const {
    // For an existing table the count comes from the catalog on every call, so positions can shift
    // after any `Append` or `Delete`.
    if (!tabela_.Existente()) return static_cast<int>(tabela_.camposNovos_.size());
    return static_cast<int>(tabela_.identidade_->Banco()->CatalogoDoBanco().Campos(tabela_.Name()).size());
}

FieldPtr CamposDaDefinicao::Item(int posicao) const {
    if (!tabela_.Existente()) {
        if (posicao < 0 || posicao >= static_cast<int>(tabela_.camposNovos_.size()))
            Falhar(Erro::ItemNaoEncontrado);
        return tabela_.camposNovos_[posicao];
    }
    const auto campos = tabela_.identidade_->Banco()->CatalogoDoBanco().Campos(tabela_.Name());
    if (posicao < 0 || posicao >= static_cast<int>(campos.size())) Falhar(Erro::ItemNaoEncontrado);
    // Each call wraps a new `CampoDefinicao` around the catalog entry, and all of them share
    // `identidade_`. Two calls for the same position therefore return distinct objects for the
    // same column.
    return std::make_shared<CampoDefinicao>(tabela_.identidade_, campos[posicao]);
}

FieldPtr CamposDaDefinicao::Item(const QString& nome) const {
    if (!tabela_.Existente()) {
        for (const auto& campo : tabela_.camposNovos_)
            if (MesmoNome(campo->Name(), nome)) return campo;
        Falhar(Erro::ItemNaoEncontrado);
    }
    for (const DefinicaoCampo& campo : tabela_.identidade_->Banco()->CatalogoDoBanco().Campos(tabela_.Name()))
        if (MesmoNome(campo.nome, nome)) return std::make_shared<CampoDefinicao>(tabela_.identidade_, campo);
    Falhar(Erro::ItemNaoEncontrado);
}

void CamposDaDefinicao::Append(FieldPtr objeto) {
    auto campo = std::dynamic_pointer_cast<CampoDefinicao>(objeto);
    // Only a new field made by CreateField, appended once.
    if (!campo || campo->Anexado() || campo->Name().trimmed().isEmpty()) Falhar(Erro::OperacaoInvalida);
    if (!TipoConhecido(campo->Type())) Falhar(Erro::TipoCampoInvalido);
    // Before a table exists, a duplicate name is refused case-insensitively. `Anexar` binds the
    // field to the identity, so `Anexado()` is true from then on and appending it again fails.
    if (!tabela_.Existente()) {
        for (const auto& outro : tabela_.camposNovos_)
            if (MesmoNome(outro->Name(), campo->Name())) Falhar(Erro::CampoDefinidoMaisDeUmaVez);
        campo->Anexar(tabela_.identidade_);
        tabela_.camposNovos_.push_back(campo);
        return;
    }
    // Links refuse column changes. This check comes after the field's own checks, so an unnamed or
    // badly typed field still reports its own error first.
    if (tabela_.identidade_->vinculo) Falhar(Erro::OperacaoInvalida);
    // The field is bound only after `Alterar` returns. If the change raises an error, the field
    // stays unbound and can be appended again.
    const DefinicaoCampo dados = campo->Dados();
    tabela_.identidade_->Alterar(
        [&](AlteracaoTabela& alteracao) { alteracao.AdicionarCampo(tabela_.Name(), dados); });
    campo->Anexar(tabela_.identidade_);
}

void CamposDaDefinicao::Delete(const QString& nome) {
    if (!tabela_.Existente()) {
        auto& campos = tabela_.camposNovos_;
        for (auto it = campos.begin(); it != campos.end(); ++it) {
            if (!MesmoNome((*it)->Name(), nome)) continue;
            // The loop returns right after `erase`, so the invalidated iterator is never advanced.
            // `Append` keeps names unique, so only one entry can match.
            campos.erase(it);
            return;
        }
        Falhar(Erro::ItemNaoEncontrado);
    }
    // The lookup runs before the link check. An unknown name on a link therefore reports not-found
    // rather than `OperacaoInvalida`.
    const FieldPtr campo = Item(nome);  // 3265 when absent
    if (tabela_.identidade_->vinculo) Falhar(Erro::OperacaoInvalida);
    tabela_.identidade_->Alterar(
        [&](AlteracaoTabela& alteracao) { alteracao.ExcluirCampo(tabela_.Name(), campo->Name()); });
}

// ---------------------------------------------------------------------------------------------

int IndicesDaDefinicao::Count() const {
    if (!tabela_.Existente()) return static_cast<int>(tabela_.indicesNovos_.size());
    return static_cast<int>(tabela_.identidade_->Banco()->CatalogoDoBanco().Indices(tabela_.Name()).size());
}

IndexPtr IndicesDaDefinicao::Item(int posicao) const {
    if (!tabela_.Existente()) {
        if (posicao < 0 || posicao >= static_cast<int>(tabela_.indicesNovos_.size()))
            Falhar(Erro::ItemNaoEncontrado);
        return tabela_.indicesNovos_[posicao];
    }
    const auto indices = tabela_.identidade_->Banco()->CatalogoDoBanco().Indices(tabela_.Name());
    if (posicao < 0 || posicao >= static_cast<int>(indices.size())) Falhar(Erro::ItemNaoEncontrado);
    return std::make_shared<IndiceDefinicao>(tabela_.identidade_, indices[posicao]);
}

IndexPtr IndicesDaDefinicao::Item(const QString& nome) const {
    if (!tabela_.Existente()) {
        for (const auto& indice : tabela_.indicesNovos_)
            if (MesmoNome(indice->Name(), nome)) return indice;
        Falhar(Erro::ItemNaoEncontrado);
    }
    for (const DefinicaoIndice& indice :
         tabela_.identidade_->Banco()->CatalogoDoBanco().Indices(tabela_.Name()))
        if (MesmoNome(indice.nome, nome))
            return std::make_shared<IndiceDefinicao>(tabela_.identidade_, indice);
    Falhar(Erro::ItemNaoEncontrado);
}

void IndicesDaDefinicao::Append(IndexPtr objeto) {
    auto indice = std::dynamic_pointer_cast<IndiceDefinicao>(objeto);
    if (!indice || indice->Anexado() || indice->Name().trimmed().isEmpty()) Falhar(Erro::OperacaoInvalida);
    // An index without fields is refused with `SemCampos`, whether or not the table exists yet.
    if (indice->Fields().isEmpty()) Falhar(Erro::SemCampos);
    if (!tabela_.Existente()) {
        for (const auto& outro : tabela_.indicesNovos_) {
            if (MesmoNome(outro->Name(), indice->Name())) Falhar(Erro::IndiceJaExiste);
            // Each earlier index is compared with the new one. If any earlier index is primary and
            // the new one is too, the append fails, which keeps at most one primary key among the
            // new indexes.
            if (outro->Primary() && indice->Primary()) Falhar(Erro::ChavePrimariaJaExiste);
        }
        indice->Anexar(tabela_.identidade_);
        tabela_.indicesNovos_.push_back(indice);
        return;
    }
    if (tabela_.identidade_->vinculo) Falhar(Erro::OperacaoInvalida);
    const DefinicaoIndice dados = indice->Dados();
    const auto banco = tabela_.identidade_->Banco();
    // Index creation calls `Ddl::CriarIndice` directly inside `MudarEsquema`, with the table's
    // name listed as affected, instead of going through `AlteracaoTabela`.
    MudarEsquema(*banco, {tabela_.Name()},
                 [&] { Ddl(banco->Conexao(), banco->CatalogoDoBanco()).CriarIndice(tabela_.Name(), dados); });
    indice->Anexar(tabela_.identidade_);
}

void IndicesDaDefinicao::Delete(const QString& nome) {
    if (!tabela_.Existente()) {
        auto& indices = tabela_.indicesNovos_;
        for (auto it = indices.begin(); it != indices.end(); ++it) {
            if (!MesmoNome((*it)->Name(), nome)) continue;
            indices.erase(it);
            return;
        }
        Falhar(Erro::ItemNaoEncontrado);
    }
    const IndexPtr indice = Item(nome);  // 3265 when absent
    if (tabela_.identidade_->vinculo) Falhar(Erro::OperacaoInvalida);
    tabela_.identidade_->Alterar(
        [&](AlteracaoTabela& alteracao) { alteracao.ExcluirIndice(tabela_.Name(), indice->Name()); });
}

// ---------------------------------------------------------------------------------------------

DefinicaoTabelaLocal::DefinicaoTabelaLocal(std::weak_ptr<BancoLocal> banco, const QString& nome)
    : identidade_(std::make_shared<IdentidadeTabela>()) {
    identidade_->banco = std::move(banco);
    identidade_->nome = nome;
}

// Marking the definition as existing makes the collections and accessors read the catalog under
// this name from the first call.
DefinicaoTabelaLocal::DefinicaoTabelaLocal(std::weak_ptr<BancoLocal> banco, const QString& nome, bool vinculo)
    : DefinicaoTabelaLocal(std::move(banco), nome) {
    identidade_->vinculo = vinculo;
    identidade_->anexada = true;
}

void DefinicaoTabelaLocal::setName(const QString& nome) {
    // The table is renamed in the database first, under its old name. The shared name is updated
    // only if that succeeds, and then every object holding `identidade_` sees it.
    if (Existente()) {
        const QString antigo = identidade_->nome;
        identidade_->Alterar([&](AlteracaoTabela& alteracao) { alteracao.RenomearTabela(antigo, nome); });
    }
    identidade_->nome = nome.trimmed();
}

// The link record is looked up afresh on each call, and the connect string comes from
// `Vinculos::Conexao`. A name with no link record fails with `ItemNaoEncontrado`.
DefinicaoTabelaLocal::PropriedadesVinculo DefinicaoTabelaLocal::PropriedadesDoVinculo() const {
    const auto banco = identidade_->Banco();
    const auto vinculo = banco->CatalogoDoBanco().Vinculo(Name());
    if (!vinculo) Falhar(Erro::ItemNaoEncontrado);
    return {Vinculos::Conexao(*banco, vinculo->nome), vinculo->origem, vinculo->atributos};
}

// All three link properties are written together. Each setter reads the current set, replaces one
// value and writes the whole set back.
void DefinicaoTabelaLocal::Redefinir(const PropriedadesVinculo& propriedades) {
    Vinculos::Redefinir(*identidade_->Banco(), Name(), propriedades.conexao, propriedades.origem,
                        propriedades.atributos);
}

QString DefinicaoTabelaLocal::Connect() const {
    if (!Existente()) return conexao_;
    // An existing table that is not a link reports an empty `Connect` and `SourceTableName` and
    // `Attributes` of 0.
    return identidade_->vinculo ? PropriedadesDoVinculo().conexao : QString();
}

void DefinicaoTabelaLocal::setConnect(const QString& conexao) {
    if (!Existente()) {
        conexao_ = conexao;
        return;
    }
    if (!identidade_->vinculo) {
        // A table of the file has no data source to point at.
        if (!conexao.trimmed().isEmpty()) Falhar(Erro::OperacaoInvalida);
        return;
    }
    PropriedadesVinculo propriedades = PropriedadesDoVinculo();
    propriedades.conexao = conexao;
    Redefinir(propriedades);
}

QString DefinicaoTabelaLocal::SourceTableName() const {
    if (!Existente()) return origem_;
    return identidade_->vinculo ? PropriedadesDoVinculo().origem : QString();
}

void DefinicaoTabelaLocal::setSourceTableName(const QString& nome) {
    if (!Existente()) {
        origem_ = nome;
        return;
    }
    // Unlike `Connect` and `Attributes`, which accept a blank or zero value on a table of the
    // file, `SourceTableName` refuses any value there.
    if (!identidade_->vinculo) Falhar(Erro::OperacaoInvalida);
    PropriedadesVinculo propriedades = PropriedadesDoVinculo();
    propriedades.origem = nome;
    Redefinir(propriedades);
}

long DefinicaoTabelaLocal::Attributes() const {
    if (!Existente()) return atributos_;
    return identidade_->vinculo ? PropriedadesDoVinculo().atributos : 0;
}

void DefinicaoTabelaLocal::setAttributes(long atributos) {
    if (!Existente()) {
        atributos_ = atributos;
        return;
    }
    if (!identidade_->vinculo) {
        if (atributos != 0) Falhar(Erro::OperacaoInvalida);
        return;
    }
    PropriedadesVinculo propriedades = PropriedadesDoVinculo();
    propriedades.atributos = atributos;
    Redefinir(propriedades);
}

void DefinicaoTabelaLocal::RefreshLink() {
    // A definition that has not been appended has nothing to reconnect.
    if (!Existente()) Falhar(Erro::OperacaoInvalida);
    Vinculos::Atualizar(*identidade_->Banco(), Name());
}

FieldPtr DefinicaoTabelaLocal::CreateField(const QString& nome, int tipo, long tamanho) {
    // The field is created unbound, and nothing about it is checked until it is passed to
    // `Fields().Append`.
    return std::make_shared<CampoDefinicao>(nome, tipo, tamanho);
}

IndexPtr DefinicaoTabelaLocal::CreateIndex(const QString& nome) {
    return std::make_shared<IndiceDefinicao>(nome);
}

void DefinicaoTabelaLocal::Anexar(const std::shared_ptr<BancoLocal>& banco) {
    if (Existente()) Falhar(Erro::TabelaJaExiste);
    // The definition must belong to the database it is appended to. The weak reference is locked
    // and compared, so a definition whose database is gone also fails with `OperacaoInvalida`.
    if (identidade_->banco.lock() != banco) Falhar(Erro::OperacaoInvalida);
    const QString nome = identidade_->nome.trimmed();
    if (nome.isEmpty()) Falhar(Erro::OperacaoInvalida);
    // A non-blank `Connect` takes the link path. Any fields and indexes held in memory are not
    // passed to it and are discarded below.
    if (!conexao_.trimmed().isEmpty()) {
        // A link: made by the ODBC path, which reads the server table's columns and keys.
        Vinculos::Criar(*banco, nome, conexao_, origem_, atributos_);
        identidade_->vinculo = true;
    } else {
        // A local table needs at least one field (3264). For example, with fields "Id" and "Nome"
        // and one index, `CriarTabela` receives two field definitions and one index definition.
        if (camposNovos_.empty()) Falhar(Erro::SemCampos);
        std::vector<DefinicaoCampo> campos;
        for (const auto& campo : camposNovos_) campos.push_back(campo->Dados());
        std::vector<DefinicaoIndice> indices;
        for (const auto& indice : indicesNovos_) indices.push_back(indice->Dados());
        // The list of affected tables is empty because the table does not exist until this change
        // runs.
        MudarEsquema(*banco, {}, [&] {
            Ddl(banco->Conexao(), banco->CatalogoDoBanco()).CriarTabela(nome, campos, indices);
        });
    }
    // The trimmed name is stored, and `anexada` is set only after creation succeeds. If creation
    // raises an error, the definition stays new and keeps its fields and indexes.
    identidade_->nome = nome;
    identidade_->anexada = true;
    // From now on the collections read the database; the objects appended stay bound to the table.
    camposNovos_.clear();
    indicesNovos_.clear();
}

}  // namespace Motor::Local
