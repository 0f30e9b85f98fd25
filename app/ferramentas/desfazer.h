#pragma once
// Undoing a run from its journal: every product whose seven values are still the ones the run
// wrote gets its values from before the run back; a product changed since is left alone and
// listed; one that already holds its earlier values has nothing to undo. Each journal line names
// its row: on a local file by the row's number together with its code, NCM and description, so
// rows that share a code, or whose codes differ only in capitals, each get their own values back;
// a row the journal cannot name without doubt (its number now holds another product, or, in a
// journal without row numbers, its code is on several rows) is left alone and named.
//
// On a local file the undo is one transaction. When every line names its row by number, each row
// is checked and given its own earlier values back in one step (the engine's change by row number,
// made only where the row still holds the product and the values the run wrote); the rows that
// step leaves alone are read and decided one by one; the undo's own journal, naming exactly the
// rows changed, is forced to disk; and the whole is committed at once. An older journal's rows are
// read first, by code. A stop or an error at any point leaves the table as it was before the undo,
// and a journal that cannot be written stops the undo before its commit. A server's
// table, whose statements the layer cannot group in a transaction, is changed row by row, each
// statement's condition being the values the journal says the row holds.

#include "app/ferramentas/diario_execucao.h"

#include <QStringList>

#include <functional>

class Camada_BaseDados;

struct ResultadoDesfazer {
    qint32 restaurados = 0;        // products given their earlier values back
    QStringList alterados;         // codes of the products left alone because they changed since
    QStringList naoIdentificados;  // codes of the journal's products whose row it cannot name
    bool interrompido = false;     // stopped on request before its commit: nothing changed
};

// Told how far the undo is (products done, of how many) between its statements; true stops it
// (on a local file nothing is then changed).
using ProgressoDesfazer = std::function<bool(qint64 feitos, qint64 total)>;

// Undoes `linhas` (a journal read back): each row ends with its values from before the run's first
// change of it. `diario` receives the undo's own lines, on disk before the undo's changes are
// committed; `origem` names the journal undone in them. `texto`, when given, is the journal's text
// as LerDiario gave it with `linhas`: the undo's lines are then made from it.
ResultadoDesfazer DesfazerDiario(Camada_BaseDados& base, const std::vector<LinhaDiario>& linhas,
                                 DiarioExecucao& diario, const QString& origem, const QDateTime& agora,
                                 const ProgressoDesfazer& progresso = {},
                                 const TextoOriginalDiario* texto = nullptr);

// The confirmation asked before an undo, and its closing message.
QString TextoConfirmacaoDesfazer(const QString& caminhoDiario, qsizetype produtos);
QString TextoFinalDesfazer(const ResultadoDesfazer& resultado, const QString& caminhoNovoDiario);
