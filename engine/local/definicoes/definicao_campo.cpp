/*
 * Implements a table field definition that works in two modes. A new field only records its
 * properties in dados_. A field whose table exists (Existente) sends Name, DefaultValue,
 * AllowZeroLength and Required changes through the table's Alterar first, then updates the local
 * copy. Type, Size and Attributes go through ExigirNovo and fail with OperacaoInvalida once the
 * table exists, and Value is never available on a definition.
 */
#include "engine/local/definicoes/definicao_campo.h"

#include "engine/constantes.h"
#include "engine/local/erros_sqlite.h"
#include "engine/local/esquema/ddl_alteracao.h"

namespace Motor::Local {

namespace {

// Text, memo and long binary are variable-length, and every other type is fixed; all are
// updatable. For example, dbText gives dbVariableField | dbUpdatableField.
long AtributosDoTipo(int tipo) {
    const bool variavel = tipo == dbText || tipo == dbMemo || tipo == dbLongBinary;
    return (variavel ? dbVariableField : dbFixedField) | dbUpdatableField;
}

}  // namespace

CampoDefinicao::CampoDefinicao(const QString& nome, int tipo, long tamanho) {
    dados_.nome = nome;
    dados_.tipo = tipo;
    // A size of zero or less picks the type's default size.
    dados_.tamanho = tamanho > 0 ? tamanho : TamanhoPadraoDoTipo(tipo);
    dados_.atributos = AtributosDoTipo(tipo);
    dados_.permiteVazio = false;
}

CampoDefinicao::CampoDefinicao(std::shared_ptr<IdentidadeTabela> tabela, DefinicaoCampo dados)
    : tabela_(std::move(tabela)), dados_(std::move(dados)) {}

void CampoDefinicao::ExigirNovo() const {
    if (Existente()) Falhar(Erro::OperacaoInvalida);
}

void CampoDefinicao::setName(const QString& nome) {
    if (Existente()) {
        const QString antigo = dados_.nome;
        // The table is altered before dados_ changes, so a failed Alterar leaves the field with
        // its old name.
        tabela_->Alterar(
            [&](AlteracaoTabela& alteracao) { alteracao.RenomearCampo(tabela_->nome, antigo, nome); });
    }
    dados_.nome = nome.trimmed();
}

void CampoDefinicao::setType(int tipo) {
    ExigirNovo();
    // Size and attributes follow the new type only while they still hold the old type's defaults
    // (the auto-increment bit is ignored), while any non-text type always takes its type size. For
    // example, a text of size 50 set to dbText keeps 50, but set to dbLong it takes the long's
    // size.
    const bool tamanhoDoTipo = dados_.tamanho == TamanhoPadraoDoTipo(dados_.tipo);
    const bool atributosDoTipo = (dados_.atributos & ~dbAutoIncrField) == AtributosDoTipo(dados_.tipo);
    dados_.tipo = tipo;
    if (tamanhoDoTipo || tipo != dbText) dados_.tamanho = TamanhoPadraoDoTipo(tipo);
    if (atributosDoTipo) dados_.atributos = AtributosDoTipo(tipo) | (dados_.atributos & dbAutoIncrField);
}

void CampoDefinicao::setSize(long tamanho) {
    ExigirNovo();
    // Only a text has a size of its own; the other types have the size of the type.
    if (dados_.tipo == dbText) dados_.tamanho = std::clamp(tamanho, 1L, 255L);
}

void CampoDefinicao::setAttributes(long atributos) {
    ExigirNovo();
    dados_.atributos = atributos;
}

void CampoDefinicao::setDefaultValue(const QString& valor) {
    if (Existente()) {
        tabela_->Alterar(
            [&](AlteracaoTabela& alteracao) { alteracao.DefinirPadrao(tabela_->nome, dados_.nome, valor); });
    }
    dados_.padrao = valor;
}

void CampoDefinicao::setAllowZeroLength(bool permitir) {
    if (Existente()) {
        tabela_->Alterar([&](AlteracaoTabela& alteracao) {
            alteracao.DefinirPermiteVazio(tabela_->nome, dados_.nome, permitir);
        });
    }
    dados_.permiteVazio = permitir;
}

void CampoDefinicao::setRequired(bool obrigatorio) {
    if (Existente()) {
        tabela_->Alterar([&](AlteracaoTabela& alteracao) {
            alteracao.DefinirObrigatorio(tabela_->nome, dados_.nome, obrigatorio);
        });
    }
    dados_.obrigatorio = obrigatorio;
}

QVariant CampoDefinicao::Value() const {
    Falhar(Erro::OperacaoInvalida);
}
void CampoDefinicao::setValue(const QVariant&) {
    Falhar(Erro::OperacaoInvalida);
}

}  // namespace Motor::Local
