#pragma once
// The products a rule selects, as the count found them: code, description, NCM, PIS situation and
// the current PIS/Cofins bases and rates, in a table that sorts by any column, copies what is
// selected (or everything) as tab-separated text a spreadsheet pastes, and exports to a CSV file.

#include <QDialog>

class QStandardItemModel;
class QTableView;
class QLabel;

class DialogoProdutos : public QDialog {
public:
    // `textoRegra`: the rule's list text without a run's result. Reads the products at once;
    // a failed read raises the engine's error.
    DialogoProdutos(const QString& textoRegra, bool habilita9141, QWidget* pai = nullptr);

    int Linhas() const;
    // The selected rows (every row when none is selected), with the header, as tab-separated lines.
    QString TextoParaCopiar() const;
    void Copiar();
    // Asks for a file and writes the rule's products to it (the review file's columns).
    void Exportar();

protected:
    void keyPressEvent(QKeyEvent* evento) override;

private:
    QString textoRegra_;
    bool habilita9141_;
    QStandardItemModel* modelo_ = nullptr;
    QTableView* tabela_ = nullptr;
};
