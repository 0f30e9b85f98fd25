#pragma once
// The products' NCM checked against the table in use. A rule selects products whose NCM begins
// with its code, so a product whose NCM is typed with dots, blanks or dashes, lost its leading zero
// or is not a code at all escapes every rule without a word. The check reads every product once and
// lists those whose NCM is not a code of the table, with the reason, a mechanical suggestion where
// one exists and the rule that would select the product once corrected.

#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <vector>

class Camada_BaseDados;
class TabelaNCM;

// Why a product's NCM is not a code of the table, in the order the counts are given.
enum class MotivoNCM { Vazio, NaoDigitos, Tamanho, ForaDaTabela };
inline constexpr int kQuantidadeMotivos = 4;

// The reason as the report and the export write it.
QString TextoMotivo(MotivoNCM motivo);

struct DiagnosticoNCM {
    bool valido = true;
    MotivoNCM motivo = MotivoNCM::Vazio;
    QString sugerido;  // empty when there is no mechanical suggestion
};

// An NCM as stored (Null, text or number): 8 digits that are a code of the table, or 10 digits whose
// first 8 are, pass. Otherwise the reason and, when taking out dots, blanks and dashes and giving a
// 7- or 9-digit result its lost leading zero yields digits whose first 8 are a code, that result.
DiagnosticoNCM DiagnosticarNCM(const QVariant& ncm, const TabelaNCM& tabela);

// The first rule of the list (item texts "code | keywords") that would select a product of this NCM,
// description and PIS situation: its code begins the NCM, the situation is 6 and, when it has
// keywords, one of them is in the description (regardless of case). Empty when none would.
QString RegraQueSelecionaria(const QStringList& regras, const QString& ncm, const QVariant& descricao,
                             const QVariant& situacaoPIS);

struct ProdutoVerificado {
    QVariant codigo;
    QVariant descricao;
    QVariant ncm;
    QVariant situacaoPIS;
    MotivoNCM motivo = MotivoNCM::Vazio;
    QString sugerido;
    QString regra;  // the rule that would select it once corrected (empty without a suggestion)
};

struct ResultadoVerificacao {
    qint64 lidos = 0;                         // products read
    std::vector<ProdutoVerificado> produtos;  // those whose NCM is not a code, in the order read
    std::array<qint64, kQuantidadeMotivos> porMotivo{};
    qint64 comSugestao = 0;
};

// Reads every product's NCM once through the layer, judges each distinct text, then reads in full
// the products whose NCM is not a code (in the table's order within each statement). Raises the
// engine's errors.
ResultadoVerificacao VerificarProdutos(Camada_BaseDados& base, const TabelaNCM& tabela,
                                       const QStringList& regras);

// The rules (item texts) whose code is not a code in force of the table, one line each:
// "07129020 | ALHO: NCM não consta da tabela NCM em uso (Tabela NCM embutida (2023))".
QStringList RegrasForaDaTabela(const QStringList& regras, const TabelaNCM& tabela);

// The report: the table's name, the rules outside the table, the products per reason and in total.
QString TextoVerificacao(const TabelaNCM& tabela, const QStringList& regras,
                         const ResultadoVerificacao& resultado);

// Writes the listed products as CSV (UTF-8 with BOM, ";", CRLF) with the header
// CODIGO;DESCRICAO;NCM;SITUACAO_PIS;MOTIVO;NCM_SUGERIDO;REGRA. Raises Rotinas::ErroArquivo.
void ExportarVerificacao(const ResultadoVerificacao& resultado, const QString& caminho);
QString CabecalhoVerificacao();
