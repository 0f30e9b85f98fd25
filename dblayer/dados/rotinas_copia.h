#pragma once
// Rotinas: copying a table's structure between two open databases, and the field values of one row
// into another, over the engine's object model. They live beside the layer rather than in util
// because they work on the engine's objects, which util does not know.
//
// Both absorb every failure and report it only through their result (false); neither shows a
// message nor undoes what it did before the failure.

#include "engine/objetos.h"

#include <QString>

namespace Rotinas {

// Rebuilds table vTabelaOrigem of vBancoOrigem in vBancoDestino as vTabelaDestino: its fields (name,
// type, size, attributes, default value; text and memo fields always allow zero-length texts) and,
// when vCopiarIndices is true, its indexes (name, fields, uniqueness and the primary flag). A table
// of the target database whose name equals vTabelaDestino in any case is deleted first, once the
// source has been read. When vTabelaDestino contains ".", the table is named by what follows the
// first "." and the caller's variable is shortened to that. No rows are copied. A table copied onto
// itself (same database or file, same name) is refused with false and left as it is.
bool CopiarEstruturaTabela(const Motor::DatabasePtr& vBancoOrigem, const Motor::DatabasePtr& vBancoDestino,
                           const QString& vTabelaOrigem, QString& vTabelaDestino, bool vCopiarIndices);

// Copies the values of the current row of vRegistroOrigem into the current row of vRegistroDestino,
// which must be in an edit or an AddNew (the routine neither begins nor saves it). Fields match by
// name in any case, trying the field at the same position first. A field whose name, in capitals,
// appears as ",NAME," in vCamposExcluidos is not copied; if it also appears so in vCamposZerados it
// is set to 0 instead. Fields present in only one of the rows are not copied.
bool CopiarCamposRegistro(const Motor::RecordsetPtr& vRegistroOrigem,
                          const Motor::RecordsetPtr& vRegistroDestino, const QString& vCamposExcluidos,
                          const QString& vCamposZerados);

}  // namespace Rotinas
