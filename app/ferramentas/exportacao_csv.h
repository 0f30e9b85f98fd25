#pragma once
// The review of a run before it is made: the products the checked rules select, one line each, with
// the rule, the product's code, description and NCM, its current PIS/Cofins bases and rates and the
// values the update would write. Products without a code are left out, since the update never
// changes them: the file lists exactly the products the update would change, a product of two rules
// once for each.
//
// Two forms: a CSV file for programs (every value exactly as stored, text as it is; a spreadsheet
// that opens it guesses the types and may drop leading zeros), and a spreadsheet (.xlsx,
// exportacao_planilha.h) whose cells carry their types.

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

class Camada_BaseDados;
struct ValoresAtualizacao;

// One product line of the review, as read from the database.
struct ProdutoExportado {
    QString codigoRegra;
    QString palavrasChave;
    QVariant codigo;
    QVariant descricao;
    QVariant ncm;
    QVariant basePIS;
    QVariant aliquotaPIS;
    QVariant baseCofins;
    QVariant aliquotaCofins;
};

// Told how far an export is: the product lines read so far, of how many the file will hold (a
// negative total while they are still being counted). Called every few hundred lines; true stops
// the export.
using ProgressoExportacao = std::function<bool(qint64 feitos, qint64 total)>;

// Reads the products of the rules given by their list texts, in the rules' order, and hands each to
// `produto`. With `progresso`, the products are counted first, so the total it is told is the
// number of lines the reading will give (unless another station changes the register meanwhile:
// the total then follows the lines actually read). Returns false when `progresso` stopped it.
// Raises the engine's errors.
bool LerProdutosExportacao(Camada_BaseDados& base, const QStringList& regras,
                           const std::function<void(const ProdutoExportado&)>& produto,
                           const ProgressoExportacao& progresso = {});

// The column titles of the review, in order.
QStringList TitulosExportacao();

// Writes the CSV file for the rules given by their list texts; returns the number of product lines,
// or nullopt when `progresso` stopped it. The file is written aside and put in place whole: a
// stopped or failed export leaves no file, and an existing file of that name as it was. Raises the
// engine's errors and Rotinas::ErroArquivo when the file cannot be written.
std::optional<qint32> ExportarProdutos(Camada_BaseDados& base, const QStringList& regras,
                                       const ValoresAtualizacao& valores, const QString& caminho,
                                       const ProgressoExportacao& progresso = {});

// The header line of the CSV file (without the byte-order mark and line end).
QString CabecalhoExportacao();
