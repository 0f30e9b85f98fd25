#pragma once
// The correction of the products' NCM by the check's mechanical suggestion, and its undo. Each row
// changed is identified later by its code and the NCM it was given, so the undo can put back each
// row's own NCM: a row that could not be told apart that way from another row of the same code (a
// product without a code, or two rows of one code, in any capitals, that would end with the same
// NCM from different ones) is left as it is and counted apart. The journal (one CSV file per run,
// beside the update runs' journals) is on disk before the first change, and the undo reads it back.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <vector>

class Camada_BaseDados;
class TabelaNCM;

struct LinhaCorrecaoNCM {
    QDateTime quando;
    QString operacao;  // "corrigir-ncm" or "desfazer-ncm"
    QString codigo;
    QString descricao;
    QString antes;  // the NCM as it was stored
    QString depois;
};

inline const QString kOperacaoCorrigirNCM = QStringLiteral("corrigir-ncm");
inline const QString kOperacaoDesfazerNCM = QStringLiteral("desfazer-ncm");

struct PlanoCorrecaoNCM {
    std::vector<LinhaCorrecaoNCM> linhas;  // the rows that change, with their NCM before and after
    qint64 semCodigo = 0;                  // rows with a suggestion left alone: no code
    qint64 indistinguiveis = 0;            // rows with a suggestion left alone: not identifiable
};

// Which products the correction changes: every product with a suggestion that can be identified.
// Reads the products' codes and NCMs once through the layer.
PlanoCorrecaoNCM PlanejarCorrecaoNCM(Camada_BaseDados& base, const TabelaNCM& tabela);

// The journal file: created with its header on disk ("corrigir-ncm_yyyy-MM-dd_HH-mm-ss.csv" in
// `pasta`), then every line written and forced to disk. Returns its path; raises
// Rotinas::ErroArquivo.
QString GravarDiarioNCM(const QString& pasta, const QString& operacao, const QDateTime& inicio,
                        const std::vector<LinhaCorrecaoNCM>& linhas);
// Whether a file is such a journal (by its header); and its reading (raises ErroDiario,
// Rotinas::ErroArquivo).
bool EhDiarioNCM(const QString& caminho);
std::vector<LinhaCorrecaoNCM> LerDiarioNCM(const QString& caminho);
QString CabecalhoDiarioNCM();

// Writes the lines' "depois" into the rows that hold their "antes"; returns the rows changed.
qint64 AplicarCorrecaoNCM(Camada_BaseDados& base, const std::vector<LinhaCorrecaoNCM>& linhas);

struct PlanoDesfazerNCM {
    std::vector<LinhaCorrecaoNCM> linhas;  // the rows that go back, with the NCM now and the one before
    QStringList alterados;                 // codes left alone: changed since, or not identifiable now
};
// What the undo of a journal does, from the products' NCMs now.
PlanoDesfazerNCM PlanejarDesfazerNCM(Camada_BaseDados& base, const std::vector<LinhaCorrecaoNCM>& diario,
                                     const QDateTime& agora);

QString TextoConfirmacaoCorrecaoNCM(const PlanoCorrecaoNCM& plano);
QString TextoFinalCorrecaoNCM(qint64 corrigidos, const PlanoCorrecaoNCM& plano, const QString& diario);
QString TextoConfirmacaoDesfazerNCM(const QString& caminhoDiario, const PlanoDesfazerNCM& plano);
QString TextoFinalDesfazerNCM(qint64 restaurados, const PlanoDesfazerNCM& plano, const QString& diario);
