#pragma once
// One rule's share of a run. The count reads how many products the rule selects; the update changes
// them with one UPDATE built from the rule's own condition, so that only rows satisfying the rule
// change and the count is the rows the statement changed. A product without a code is never
// changed: the ERP keys its products by code, and a row without one is left for the user to fix.

#include <QDate>
#include <QString>

class Camada_BaseDados;
class DiarioExecucao;

// What an update writes into each product.
struct ValoresAtualizacao {
    double aliquotaPIS = 0;
    double aliquotaCofins = 0;
    QDate hoje;
};

struct ResultadoRegra {
    qint32 quantidade = 0;  // products found (count) or rows changed (update)
    qint32 semCodigo = 0;   // products the rule selects that have no code
};

// The seven fields an update writes, in the order it writes them.
inline constexpr const char* kCamposAtualizados[] = {
    "Base_PIS", "Aliquota_PIS", "Base_Cofins", "Aliquota_Cofins", "DATA_ATUALIZADO", "DATA_KVT", "DATA_WEB"};

// Counts the products of a rule's condition (the count run's figure) and those among them without a
// code.
ResultadoRegra ContarRegra(Camada_BaseDados& base, const QString& condicao);

// Changes the products of a rule's condition that have a code, with one UPDATE, and counts apart
// those without one. With a journal, the products and their values are read first and written to
// it, on disk, before the UPDATE (a rule without such products runs none); `regra` is the rule's
// list text, for the journal's lines.
ResultadoRegra AtualizarRegra(Camada_BaseDados& base, const QString& condicao,
                              const ValoresAtualizacao& valores, DiarioExecucao* diario = nullptr,
                              const QString& regra = {});

// Queues the seven pairs of an update of `valores` on the layer's pending list.
void EnfileirarValores(Camada_BaseDados& base, const ValoresAtualizacao& valores);
