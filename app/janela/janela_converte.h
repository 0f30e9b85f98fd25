#pragma once
// The window Converte: the program's only window. It lays out its controls by the places given in
// twips, mirrors the routines' list and control states into the widgets and hands every event to
// the routines (rotinas_converte.h). Loading runs in the constructor; activation runs once, right
// after the window is first painted, so the user sees it while the list loads; closing the window
// unloads it and ends the program.
//
// During the start-up load and during a run the window stays alive: between statements it handles
// pending events (painting, moving, a close request) and keeps the user's input out. A close
// request during an update asks whether to stop after the statement under way or go on.

#include "app/rotinas_converte.h"

#include <QWidget>

#include <optional>
#include <vector>

class QLabel;
class QFrame;
class QListWidget;
class QMenu;
class QAction;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
class DialogoProdutos;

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

    // Twips to pixels by the screen's logical resolution (15 twips a pixel at 96 DPI), times the
    // window's scale (1 at the default font; more when a larger font needs room).
    int PixelsX(int twips) const;
    int PixelsY(int twips) const;
    // Pixels back to twips by the same measure, so a place the routines get back in twips (the
    // pop-up menu's) lands on the pixel it came from at any font.
    int TwipsX(int pixels) const;
    int TwipsY(int pixels) const;
    double Escala() const { return escala_; }
    // Fits the window to the room its screen leaves: the list gives up height first (down to a few
    // lines), then the contents scroll; the frame stays on the screen, title bar first. `desejado`
    // is where the window should stand (inside top-left); without it, where it stands or centred.
    void AjustarATela(std::optional<QPoint> desejado = {});
    // After a count, the products an item found, in a window of their own (nullptr for an item
    // not counted, or when the reading failed, which is reported).
    DialogoProdutos* MostrarProdutos(int indice);
    // The runs of this database, from which the undo of one starts.
    void MostrarDiarios();
    // The area the places in twips are measured in (scrolls when the screen is too small).
    QWidget* Conteudo() const { return conteudo_; }

protected:
    void showEvent(QShowEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;
    void paintEvent(QPaintEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    double EscalaParaAFonte() const;
    void CriarControles();
    void Posicionar(QWidget* controle, int esquerda, int topo, int largura = -1, int altura = -1);
    QFrame* Linha(QWidget* pai, const char* nome, int topo, QPalette::ColorRole cor);
    void EspelharControles();
    void EspelharLista(ListaTabelas::Mudanca mudanca, int indice);
    // An item's tooltip, warning icon and short description by the NCM table in use.
    void DecorarItem(int indice);
    void MostrarMenu(int xTwips, int yTwips);
    void MostrarMenuPeloTeclado();
    void ExecutarCorrida(bool grava);
    void ManterViva();
    void PedirParada();
    bool Ocupada() const;
    bool EhDestaJanela(QObject* objeto) const;
    void CriarMenuFerramentas();
    void CriarFiltro();
    void AplicarFiltro();
    void AtualizarBarraEstado();
    // Marks and the window's place per database, between launches (QSettings).
    QString ChaveDoBanco() const;
    void RestaurarPreferencias();
    void SalvarMarcas();
    void SalvarLugar();
    void VoltarMarcasPadrao();
    template <class Rotina>
    void Executar(Rotina&& rotina, const QString& nome);

    RotinasConverte rotinas_;
    bool ativada_ = false;
    bool mostradaUmaVez_ = false;
    bool encerrado_ = false;
    bool espelhando_ = false;
    bool ativacaoAgendada_ = false;
    bool carregando_ = false;         // the activation's load is under way
    bool corridaGrava_ = false;       // the run under way is an update or an undo
    bool corridaDesfaz_ = false;      // the run under way is an undo
    bool corridaExporta_ = false;     // the run under way is the review export
    bool perguntandoParada_ = false;  // the stop question is on screen
    bool fecharAoTerminar_ = false;   // a close request waits for the run or the load to end
    double escala_ = 1.0;
    double ultimosEventos_ = -1;  // seconds since midnight when a run last handled events
    QString label2Mostrado_;
    const void* tabelaMostrada_ = nullptr;  // the NCM table the items were decorated by
    QString andamentoMostrado_;
    QString ultimaCorrida_;           // the status line's account of the last run
    bool preferenciasLidas_ = false;  // marks are saved only after the saved ones were applied
    bool salvarMarcasAgendado_ = false;
    bool centrada_ = false;

    QScrollArea* rolagem_ = nullptr;
    QWidget* conteudo_ = nullptr;
    QLabel* barraEstado_ = nullptr;
    QLabel* lblFiltro = nullptr;
    QLineEdit* txtFiltro = nullptr;
    QAction* mnu_Marcas_Padrao = nullptr;
    QAction* mnu_Diarios = nullptr;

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
    QAction* mnu_Exportar = nullptr;
    QAction* mnu_Desfazer = nullptr;
    QAction* mnu_Regras = nullptr;
    QAction* mnu_TabelaNCM = nullptr;
    QAction* mnu_VerificarNCM = nullptr;
    QAction* mnu_CorrigirNCM = nullptr;
    QLabel* lblTabelaNCM = nullptr;
};

// Height of the filter row above the list, in twips; the list starts below it.
inline constexpr int kAlturaFiltro = 360;

// The question asked when the window is closed during an update (or during the undo of one).
QString TextoPerguntaParada(bool desfazer = false);
// The question asked when the window is closed during the review export.
QString TextoPerguntaParadaExportacao();
