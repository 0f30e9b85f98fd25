#pragma once
// The window Converte: the program's only window. It lays out its controls by the places given in
// twips, mirrors the routines' list and control states into the widgets and hands every event to
// the routines (rotinas_converte.h). Loading runs in the constructor; activation runs once, right
// after the window is first shown; closing the window unloads it and ends the program.

#include "app/rotinas_converte.h"

#include <QWidget>

class QLabel;
class QFrame;
class QListWidget;
class QMenu;
class QAction;
class QLineEdit;
class QProgressBar;
class QPushButton;

class Converte : public QWidget {
public:
    explicit Converte(QWidget* parent = nullptr);
    ~Converte() override;

    RotinasConverte& Rotinas() { return rotinas_; }
    // True once the program has been ended by a routine (only seen when ending does not end the
    // process, as on the test platform).
    bool ProgramaEncerrado() const { return encerrado_; }
    // Runs the activation steps now, if they have not run yet.
    void Ativar();

    // Twips to pixels by the screen's logical resolution (15 twips a pixel at 96 DPI).
    int PixelsX(int twips) const;
    int PixelsY(int twips) const;

protected:
    void showEvent(QShowEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void CriarControles();
    void Posicionar(QWidget* controle, int esquerda, int topo, int largura = -1, int altura = -1);
    QFrame* Linha(QWidget* pai, const char* nome, int topo, QPalette::ColorRole cor);
    void EspelharControles();
    void EspelharLista(ListaTabelas::Mudanca mudanca, int indice);
    void MostrarMenu(int xTwips, int yTwips);
    template <class Rotina>
    void Executar(Rotina&& rotina, const QString& nome);

    RotinasConverte rotinas_;
    bool ativada_ = false;
    bool mostradaUmaVez_ = false;
    bool encerrado_ = false;
    bool espelhando_ = false;
    QString label2Mostrado_;

    QWidget* Picture1 = nullptr;
    QLabel* lblBegin = nullptr;
    QLabel* Image1 = nullptr;
    QFrame* Line3_0 = nullptr;
    QFrame* Line3_1 = nullptr;
    QLabel* Label2 = nullptr;
    QListWidget* lstTabelas = nullptr;
    QWidget* Frame1 = nullptr;
    QLabel* lblProgresso = nullptr;
    QProgressBar* pgbProcesso = nullptr;
    QFrame* Line1 = nullptr;
    QFrame* Line2 = nullptr;
    QPushButton* cmdConsultar = nullptr;
    QLabel* lbVersao = nullptr;
    QPushButton* cmdAtualizar = nullptr;
    QLineEdit* txtBanco = nullptr;
    QLabel* imgAbrir_0 = nullptr;
    QMenu* mnuMenu = nullptr;
    QAction* mnu_Desmarcar_Todos = nullptr;
    QAction* mnu_Marcar_Todos = nullptr;
};
