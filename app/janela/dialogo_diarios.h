#pragma once
// The runs of this database: its journals, newest first, with the date and time of the run, its
// kind (update or undo) and how many products it names; from there the journals' folder opens,
// and the undo of the chosen journal starts (the window asks the routines for it).

#include <QDialog>

class QTreeWidget;

class DialogoDiarios : public QDialog {
public:
    explicit DialogoDiarios(const QString& pasta, QWidget* pai = nullptr);

    int Quantidade() const;
    // The chosen journal when the dialog ended with "Desfazer..."; empty otherwise.
    QString DiarioEscolhido() const { return escolhido_; }
    QTreeWidget* Lista() const { return lista_; }

private:
    QString pasta_;
    QString escolhido_;
    QTreeWidget* lista_ = nullptr;
};
