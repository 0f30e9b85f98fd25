#pragma once
// One rule's share of a run. The count reads how many products the rule selects; the update changes
// them with one UPDATE built from the rule's own condition, so that only rows satisfying the rule
// change and the count is the rows the statement changed. A product without a code is never
// changed: the ERP keys its products by code, and a row without one is left for the user to fix.

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <unordered_set>
#include <vector>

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

// Their names as a list, and as the columns a SELECT takes after others (", Base_PIS, ...").
const QStringList& NomesCamposAtualizados();
QString ColunasAtualizadas();

// Counts the products of a rule's condition (the count run's figure) and those among them without a
// code.
ResultadoRegra ContarRegra(Camada_BaseDados& base, const QString& condicao);

// The same count on a local file, reading the products' row numbers: each is added to `vistos`, so
// that after the run's rules its size is the number of distinct products they select.
ResultadoRegra ContarRegraLocal(Camada_BaseDados& base, const QString& condicao,
                                std::unordered_set<qint64>& vistos);

// One checked rule of an update run: its condition, its list text (the journal names it), and the
// parts of the condition as a local file's run tests them (execucao_regra.cpp): the code the NCM
// starts with and the keyword patterns (none: any description).
struct RegraExecucao {
    QString condicao;
    QString texto;
    QString codigo;
    QStringList padroes;
};

// The rule of a code and keyword text, named `texto`.
RegraExecucao RegraDeExecucao(Camada_BaseDados& base, const QString& codigo, const QString& palavrasChave,
                              const QString& texto);

// What the journal's reading found for a rule: the products its UPDATE will change (those with a
// code) and those it selects without a code.
struct RegraRegistrada {
    qint32 produtos = 0;
    qint32 semCodigo = 0;
    qint64 fimNoDiario = 0;  // the journal's size after the rule's lines
};

// The journal of a run on a server's table (a local file's run journals in its transaction, below).
// Reads the products of every rule of the run, in the run's order, with their values, and writes
// their lines to the journal, forced to disk once, before the run's first UPDATE. A product that an
// earlier rule of the run also selects starts, in the later rule's line, from the values the earlier
// rule writes. `parar` is asked between rules; when it says stop, the reading ends there and the
// rules not read get no entry (the result is shorter than `regras`).
std::vector<RegraRegistrada> RegistrarRegras(Camada_BaseDados& base, const std::vector<RegraExecucao>& regras,
                                             const ValoresAtualizacao& valores, DiarioExecucao& diario,
                                             const std::function<bool()>& parar = {});

// Changes the products of a rule's condition that have a code, with one UPDATE, and counts apart
// those without one. `registrada`: what the journal's reading found for the rule (a rule without
// products to change then runs no UPDATE); without it the products without a code are counted here.
ResultadoRegra AtualizarRegra(Camada_BaseDados& base, const QString& condicao,
                              const ValoresAtualizacao& valores, const RegraRegistrada* registrada = nullptr);

// ---- The update of a local file: one transaction -------------------------------------------------
//
// On a local file the run's changes are one transaction, and the file's write lock is held only
// for the changes. The products of PIS situation 6 are first read once, in row order and in groups,
// without the lock, and each is tested against every checked rule: its NCM's first characters
// (cut by the engine's LEFT) against the rule's code, compared as the dialect's = compares texts,
// and its description against the rule's patterns by the engine's own LIKE. A product of several
// rules gets a journal line for each, in the rules' order, the later ones starting from what the
// earlier rule writes. The lines are written and forced to disk once; then the write lock is taken
// (other stations wait the engine's bounded wait only while it is held). If another station
// committed anything since the reading began, the products are read again and the journal
// rewritten with the values the rows hold then (once more without the lock, then under it), so
// that counts and journal are exact. The rows are changed by their numbers, a few hundred per
// statement, each row once, and the whole is committed. A stop (on request, an error, a killed
// process, a power cut) before the commit leaves every product as it was.

// Whether the products are in a local file (the layer can group its statements in a transaction).
bool AtualizacaoLocal(Camada_BaseDados& base);

struct ResultadoAtualizacao {
    std::vector<ResultadoRegra> regras;  // per rule, in the run's order (empty when stopped)
    qint64 produtos = 0;                 // distinct rows changed (a row of several rules once)
    bool parada = false;                 // stopped on request: rolled back, nothing changed
};

// Told how far the run is; true stops it. While reading (before each group of products and once at
// its end; a reading done again starts from 0 again), `feitos` of `total` is the share of the table's
// row numbers read; while writing, the products written so far of `total`.
enum class FaseAtualizacao { Lendo, Gravando };
using ProgressoAtualizacao = std::function<bool(FaseAtualizacao fase, qint64 feitos, qint64 total)>;

// Runs the update of `regras` on a local file, as above. `diario` (may be null) receives a line per
// (rule, product) pair, each with the product's row number.
ResultadoAtualizacao AtualizarLocal(Camada_BaseDados& base, const std::vector<RegraExecucao>& regras,
                                    const ValoresAtualizacao& valores, DiarioExecucao* diario,
                                    const ProgressoAtualizacao& progresso = {});

// Queues the seven pairs of an update of `valores` on the layer's pending list.
void EnfileirarValores(Camada_BaseDados& base, const ValoresAtualizacao& valores);
