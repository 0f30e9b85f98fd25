/*
 * Presents each column of a local recordset as a Field. Schema properties come from the
 * recordset's column description, and Value reads or writes the current record through the
 * recordset. Every schema setter fails. CamposRecordset makes one field per column when it is
 * built and finds them by position or by name. Each field holds only a weak reference, so using it
 * after its recordset is gone raises ObjetoInvalido.
 */
#include "engine/local/campo_local.h"

#include "engine/constantes.h"
#include "engine/local/erros_sqlite.h"
#include "engine/local/recordset_local.h"

namespace Motor::Local {

// Every accessor goes through here, so each call locks the weak reference again rather than
// keeping the recordset alive.
RecordsetLocal& CampoRecordset::Recordset() const {
    auto recordset = recordset_.lock();
    if (!recordset) Falhar(Erro::ObjetoInvalido);
    return *recordset;
}

QString CampoRecordset::Name() const {
    return Recordset().Colunas().at(coluna_).nome;
}
int CampoRecordset::Type() const {
    return Recordset().Colunas().at(coluna_).tipo;
}
long CampoRecordset::Size() const {
    return Recordset().Colunas().at(coluna_).tamanho;
}

// A column backed by a table field reports that field's stored attributes. Any other column is
// variable when it is text or memo, and fixed otherwise.
long CampoRecordset::Attributes() const {
    const ColunaRecordset& coluna = Recordset().Colunas().at(coluna_);
    if (coluna.campoTabela) return coluna.campoTabela->atributos;
    return coluna.tipo == dbText || coluna.tipo == dbMemo ? dbVariableField : dbFixedField;
}

QString CampoRecordset::DefaultValue() const {
    const ColunaRecordset& coluna = Recordset().Colunas().at(coluna_);
    return coluna.campoTabela ? coluna.campoTabela->padrao : QString();
}

// A column with no table field allows zero length, has no default and is never required.
bool CampoRecordset::AllowZeroLength() const {
    const ColunaRecordset& coluna = Recordset().Colunas().at(coluna_);
    return coluna.campoTabela ? coluna.campoTabela->permiteVazio : true;
}

bool CampoRecordset::Required() const {
    const ColunaRecordset& coluna = Recordset().Colunas().at(coluna_);
    return coluna.campoTabela && coluna.campoTabela->obrigatorio;
}

// The schema properties of a recordset's field cannot change.
void CampoRecordset::setName(const QString&) {
    Falhar(Erro::OperacaoInvalida);
}
void CampoRecordset::setType(int) {
    Falhar(Erro::OperacaoInvalida);
}
void CampoRecordset::setSize(long) {
    Falhar(Erro::OperacaoInvalida);
}
void CampoRecordset::setAttributes(long) {
    Falhar(Erro::OperacaoInvalida);
}
void CampoRecordset::setDefaultValue(const QString&) {
    Falhar(Erro::OperacaoInvalida);
}
void CampoRecordset::setAllowZeroLength(bool) {
    Falhar(Erro::OperacaoInvalida);
}
void CampoRecordset::setRequired(bool) {
    Falhar(Erro::OperacaoInvalida);
}

QVariant CampoRecordset::Value() const {
    return Recordset().ValorDaColuna(coluna_);
}
void CampoRecordset::setValue(const QVariant& valor) {
    Recordset().DefinirValorDaColuna(coluna_, valor);
}

// Field i reads column i. The number of fields is taken from the column count once, here.
CamposRecordset::CamposRecordset(const std::shared_ptr<RecordsetLocal>& recordset) {
    const int total = static_cast<int>(recordset->Colunas().size());
    for (int i = 0; i < total; ++i) campos_.push_back(std::make_shared<CampoRecordset>(recordset, i));
}

int CamposRecordset::Count() const {
    return static_cast<int>(campos_.size());
}

// 0-based: with 3 columns, Item(3) or Item(-1) raises ItemNaoEncontrado.
FieldPtr CamposRecordset::Item(int posicao) const {
    if (posicao < 0 || posicao >= Count()) Falhar(Erro::ItemNaoEncontrado);
    return campos_[posicao];
}

// A linear scan ignoring case: "NOME" finds "Nome", and when two columns share a name the first
// one wins.
FieldPtr CamposRecordset::Item(const QString& nome) const {
    for (const FieldPtr& campo : campos_)
        if (campo->Name().compare(nome, Qt::CaseInsensitive) == 0) return campo;
    Falhar(Erro::ItemNaoEncontrado);
}

void CamposRecordset::Append(FieldPtr) {
    Falhar(Erro::OperacaoInvalida);
}
void CamposRecordset::Delete(const QString&) {
    Falhar(Erro::OperacaoInvalida);
}

}  // namespace Motor::Local
