#pragma once
// The review of a run (exportacao_csv.h) as a spreadsheet (.xlsx) that any spreadsheet program shows
// as it is: codes, NCMs, descriptions and keywords in text cells (leading zeros kept, never read as a
// number or a formula), bases and rates as numbers, the new date as a date; the header row frozen
// and with its filter buttons.

#include "app/ferramentas/exportacao_csv.h"

#include <QString>
#include <QStringList>

#include <optional>

class Camada_BaseDados;
struct ValoresAtualizacao;

// Whether a review file of that name is written as a spreadsheet (".xlsx", in any capitals); any
// other name gets the CSV file.
bool EhPlanilha(const QString& caminho);

// Writes the spreadsheet for the rules given by their list texts; returns the number of product
// lines, or nullopt when `progresso` stopped it. The file is written aside and put in place whole:
// a stopped or failed export leaves no file, and an existing file of that name as it was. Raises
// the engine's errors and Rotinas::ErroArquivo when the file cannot be written or a value does not
// fit a spreadsheet.
std::optional<qint32> ExportarProdutosPlanilha(Camada_BaseDados& base, const QStringList& regras,
                                               const ValoresAtualizacao& valores, const QString& caminho,
                                               const ProgressoExportacao& progresso = {});
