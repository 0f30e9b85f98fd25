#pragma once
// The review of a run before it is made: the products the checked rules select, one line each, with
// the rule, the product's code, description and NCM, its current PIS/Cofins bases and rates and the
// values the update would write, as a CSV file a Brazilian spreadsheet opens as it is. Products
// without a code are left out, since the update never changes them: the file lists exactly the
// products the update would change, a product of two rules once for each.

#include <QString>
#include <QStringList>

class Camada_BaseDados;
struct ValoresAtualizacao;

// Writes the file for the rules given by their list texts; returns the number of product lines.
// Raises the engine's errors and Rotinas::ErroArquivo when the file cannot be written.
qint32 ExportarProdutos(Camada_BaseDados& base, const QStringList& regras, const ValoresAtualizacao& valores,
                        const QString& caminho);

// The header line of the file (without the byte-order mark and line end).
QString CabecalhoExportacao();
