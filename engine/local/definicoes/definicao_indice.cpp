/*
 * Implements an index definition that records its properties in dados_ until it belongs to a table
 * that exists. From then on only setName acts, renaming the index through the table's Alterar, and
 * every other setter fails with OperacaoInvalida through ExigirNovo.
 */
#include "engine/local/definicoes/definicao_indice.h"

#include "engine/constantes.h"
#include "engine/local/erros_sqlite.h"
#include "engine/local/esquema/ddl_alteracao.h"

namespace Motor::Local {

IndiceDefinicao::IndiceDefinicao(const QString& nome) {
    dados_.nome = nome;
}

IndiceDefinicao::IndiceDefinicao(std::shared_ptr<IdentidadeTabela> tabela, DefinicaoIndice dados)
    : tabela_(std::move(tabela)), dados_(std::move(dados)) {}

void IndiceDefinicao::ExigirNovo() const {
    if (Existente()) Falhar(Erro::OperacaoInvalida);
}

void IndiceDefinicao::setName(const QString& nome) {
    if (Existente()) {
        const QString antigo = dados_.nome;
        // The table is altered before dados_ changes, so a failed rename keeps the old name.
        tabela_->Alterar(
            [&](AlteracaoTabela& alteracao) { alteracao.RenomearIndice(tabela_->nome, antigo, nome); });
    }
    dados_.nome = nome.trimmed();
}

void IndiceDefinicao::setPrimary(bool primario) {
    ExigirNovo();
    dados_.primario = primario;
}

void IndiceDefinicao::setUnique(bool unico) {
    ExigirNovo();
    dados_.unico = unico;
}

void IndiceDefinicao::setIgnoreNulls(bool ignorar) {
    ExigirNovo();
    dados_.ignoraNulos = ignorar;
}

void IndiceDefinicao::setRequired(bool obrigatorio) {
    ExigirNovo();
    dados_.obrigatorio = obrigatorio;
}

void IndiceDefinicao::setFields(const QStringList& campos) {
    ExigirNovo();
    // The original engine also takes them as one text: "A;-B" or "+A;-B" ("+" ascending, the
    // default, so it is not kept).
    QStringList lista;
    // For example, {"+A;-B", " C "} gives A, -B, C: each entry is split on semicolons, blank parts
    // are dropped, a leading "+" is removed and "-" is kept.
    for (const QString& item : campos)
        for (QString parte : item.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            parte = parte.trimmed();
            if (parte.startsWith(QLatin1Char('+'))) parte = parte.mid(1).trimmed();
            if (!parte.isEmpty()) lista << parte;
        }
    dados_.campos = lista;
}

}  // namespace Motor::Local
