#pragma once
// Undoing a run from its journal: every product whose seven values are still the ones the run
// wrote gets its values from before the run back; a product changed since is left alone and
// listed; one that already holds its earlier values has nothing to undo. The undo writes its own
// journal (the products it changes) first (so it can be undone in turn), then changes each
// product with one UPDATE whose condition is its code and the values the journal says it has.

#include "app/ferramentas/diario_execucao.h"

#include <QStringList>

class Camada_BaseDados;

struct ResultadoDesfazer {
    qint32 restaurados = 0;  // products given their earlier values back
    QStringList alterados;   // codes of the products left alone because they changed since
};

// Undoes `linhas` (a journal read back), the last line first, so that a product changed twice in
// one run ends with its values from before the first change. `diario` receives the undo's own
// lines, on disk, before the first change; `origem` names the journal undone in them.
ResultadoDesfazer DesfazerDiario(Camada_BaseDados& base, const std::vector<LinhaDiario>& linhas,
                                 DiarioExecucao& diario, const QString& origem, const QDateTime& agora);

// The confirmation asked before an undo, and its closing message.
QString TextoConfirmacaoDesfazer(const QString& caminhoDiario, qsizetype produtos);
QString TextoFinalDesfazer(const ResultadoDesfazer& resultado, const QString& caminhoNovoDiario);
