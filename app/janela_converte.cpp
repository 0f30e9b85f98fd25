/*
 * Builds the window's widgets at places given in twips and sends each widget event to a
 * RotinasConverte routine through Executar, which hides the window when the program ends and
 * reports any other exception that escapes. Data flows back by callbacks: the routines have their
 * control states and list changes mirrored into the widgets, with espelhando_ set so that mirrored
 * changes are not sent back as user events. The constructor runs the load, the first show centres
 * the window and queues activation, and closing runs the unload.
 */
#include "app/janela_converte.h"

#include "app/erro_janela.h"
#include "app/figuras.h"
#include "util/plataforma.h"

#include <QAction>
#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

Converte::Converte(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Converte"));
    setWindowTitle(QStringLiteral("Alterar Pis/Cofins dos produtos por NCM"));
    setWindowIcon(IconePrograma());
    CriarControles();

    // The callbacks are set before Form_Load, so the items and control states the load produces
    // reach the widgets as they change.
    rotinas_.aoMudarControles = [this] { EspelharControles(); };
    rotinas_.aoRedesenhar = [this] { repaint(); };
    rotinas_.aoMostrarMenu = [this](int x, int y) { MostrarMenu(x, y); };
    rotinas_.lstTabelas.aoMudar = [this](ListaTabelas::Mudanca mudanca, int indice) {
        EspelharLista(mudanca, indice);
    };

    // Load. A missing setting leaves the constructor; the program reports it before any window.
    rotinas_.Form_Load();
    // One more mirror makes the widgets match the controls as the load left them, whichever
    // callbacks it raised.
    EspelharControles();
}

Converte::~Converte() {
    // The widgets outlive the routines by a moment while the window is taken apart; no signal of
    // theirs may reach the routines then.
    for (QObject* filho : children()) filho->blockSignals(true);
    lstTabelas->viewport()->removeEventFilter(this);
    imgAbrir_0->removeEventFilter(this);
    // rotinas_ is destroyed after this body; with its callbacks cleared, nothing it does while
    // going away can call into the window.
    rotinas_.aoMudarControles = nullptr;
    rotinas_.aoRedesenhar = nullptr;
    rotinas_.aoMostrarMenu = nullptr;
    rotinas_.lstTabelas.aoMudar = nullptr;
}

int Converte::PixelsX(int twips) const {
    // There are 1440 twips to an inch: at 96 DPI, 15 twips make a pixel, so 7470 twips become 498
    // pixels.
    return qRound(twips * logicalDpiX() / 1440.0);
}
int Converte::PixelsY(int twips) const {
    return qRound(twips * logicalDpiY() / 1440.0);
}

void Converte::Posicionar(QWidget* controle, int esquerda, int topo, int largura, int altura) {
    // A control gets a size only when both sizes are given; with the default of -1 it is only
    // moved, and its size is left as it is.
    if (largura >= 0 && altura >= 0)
        controle->setGeometry(PixelsX(esquerda), PixelsY(topo), PixelsX(largura), PixelsY(altura));
    else
        controle->move(PixelsX(esquerda), PixelsY(topo));
}

QFrame* Converte::Linha(QWidget* pai, const char* nome, int topo, QPalette::ColorRole cor) {
    auto* linha = new QFrame(pai);
    linha->setObjectName(QString::fromLatin1(nome));
    linha->setFrameShape(QFrame::NoFrame);
    linha->setAutoFillBackground(true);
    QPalette paleta = linha->palette();
    // Base gives plain white, as in the white header; any other role takes the window's palette
    // colour, so Dark at 960 twips and Base at 970 form a pair of lines.
    paleta.setColor(QPalette::Window, cor == QPalette::Base ? QColor(Qt::white) : palette().color(cor));
    linha->setPalette(paleta);
    // The line is one pixel high across the parent's current width, so the parent must already be
    // sized, as the window and Frame1 are before their lines are made.
    linha->setGeometry(0, PixelsY(topo), pai->width(), 1);
    return linha;
}

void Converte::CriarControles() {
    // The window's inside measures 7470 x 5250 twips; it does not resize.
    setFixedSize(PixelsX(7470), PixelsY(5250));

    Picture1 = new QWidget(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setAutoFillBackground(true);
    QPalette branca = Picture1->palette();
    branca.setColor(QPalette::Window, Qt::white);
    branca.setColor(QPalette::Base, Qt::white);
    Picture1->setPalette(branca);
    Posicionar(Picture1, 0, 0, 7530, 960);

    lblBegin = new QLabel(Picture1);
    lblBegin->setObjectName(QStringLiteral("lblBegin"));
    lblBegin->setText(
        QStringLiteral("Este programa irá atualizar os produtos com os NCMs e as descrições marcados na "
                       "lista abaixo com as novas alíquotas de Pis/Cofins."));
    lblBegin->setWordWrap(true);
    lblBegin->setAttribute(Qt::WA_TranslucentBackground);
    Posicionar(lblBegin, 180, 270, 4965, 390);
    // Sizes itself: the width stays, the height follows the wrapped text.
    lblBegin->setFixedHeight(qMax(PixelsY(390), lblBegin->heightForWidth(PixelsX(4965))));

    Image1 = new QLabel(Picture1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Posicionar(Image1, 5490, 45, 1800, 900);
    // The figure is drawn at the label's size in pixels, not scaled afterwards.
    Image1->setPixmap(FiguraCabecalho(PixelsX(1800), PixelsY(900)));

    Line3_0 = Linha(this, "Line3_0", 960, QPalette::Dark);
    Line3_1 = Linha(this, "Line3_1", 970, QPalette::Base);

    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Posicionar(Label2, 135, 1170);

    lstTabelas = new QListWidget(this);
    lstTabelas->setObjectName(QStringLiteral("lstTabelas"));
    lstTabelas->setPalette(branca);
    lstTabelas->setSelectionMode(QAbstractItemView::SingleSelection);
    Posicionar(lstTabelas, 135, 1440, 7125, 2310);
    // Mouse presses on the items arrive at the viewport, not at the list itself, so the filter
    // goes there.
    lstTabelas->viewport()->installEventFilter(this);

    Frame1 = new QWidget(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    // Frame1's children are placed relative to it, so each one stands 90 twips further left on the
    // window: cmdConsultar at 180 lands at 90.
    Posicionar(Frame1, -90, 3825, 7530, 1605);

    lblProgresso = new QLabel(QStringLiteral("Progresso:"), Frame1);
    lblProgresso->setObjectName(QStringLiteral("lblProgresso"));
    Posicionar(lblProgresso, 225, 225);
    lblProgresso->adjustSize();

    pgbProcesso = new QProgressBar(Frame1);
    pgbProcesso->setObjectName(QStringLiteral("pgbProcesso"));
    pgbProcesso->setTextVisible(false);
    Posicionar(pgbProcesso, 1350, 180, 6000, 285);

    Line1 = Linha(Frame1, "Line1", 840, QPalette::Dark);
    Line2 = Linha(Frame1, "Line2", 855, QPalette::Light);

    cmdConsultar = new QPushButton(QStringLiteral("&Consultar"), Frame1);
    cmdConsultar->setObjectName(QStringLiteral("cmdConsultar"));
    Posicionar(cmdConsultar, 180, 990, 1455, 315);

    lbVersao = new QLabel(Frame1);
    lbVersao->setObjectName(QStringLiteral("lbVersao"));
    lbVersao->setAlignment(Qt::AlignCenter);
    Posicionar(lbVersao, 3825, 1080);

    cmdAtualizar = new QPushButton(QStringLiteral("&Atualizar"), Frame1);
    cmdAtualizar->setObjectName(QStringLiteral("cmdAtualizar"));
    Posicionar(cmdAtualizar, 5940, 1005, 1455, 315);

    // The hidden file picker lies beyond the window's right edge as well.
    txtBanco = new QLineEdit(this);
    txtBanco->setObjectName(QStringLiteral("txtBanco"));
    txtBanco->setReadOnly(true);
    txtBanco->setMaxLength(150);
    Posicionar(txtBanco, 8460, 1530, 5640, 315);
    txtBanco->hide();

    imgAbrir_0 = new QLabel(this);
    imgAbrir_0->setObjectName(QStringLiteral("imgAbrir_0"));
    Posicionar(imgAbrir_0, 8370, 1080, 240, 240);
    imgAbrir_0->setPixmap(FiguraAbrir(PixelsX(240)));
    imgAbrir_0->setCursor(Qt::PointingHandCursor);
    imgAbrir_0->installEventFilter(this);
    imgAbrir_0->hide();

    mnuMenu = new QMenu(QStringLiteral("Menu"), this);
    mnuMenu->setObjectName(QStringLiteral("mnuMenu"));
    mnu_Desmarcar_Todos = mnuMenu->addAction(QStringLiteral("Desmarcar Todos"));
    mnu_Desmarcar_Todos->setObjectName(QStringLiteral("mnu_Desmarcar_Todos"));
    mnu_Marcar_Todos = mnuMenu->addAction(QStringLiteral("Marcar Todos"));
    mnu_Marcar_Todos->setObjectName(QStringLiteral("mnu_Marcar_Todos"));

    connect(mnu_Desmarcar_Todos, &QAction::triggered, this, [this] {
        Executar([this] { rotinas_.mnu_Desmarcar_Todos_Click(); },
                 QStringLiteral("Converte.mnu_Desmarcar_Todos_Click"));
    });
    connect(mnu_Marcar_Todos, &QAction::triggered, this, [this] {
        Executar([this] { rotinas_.mnu_Marcar_Todos_Click(); },
                 QStringLiteral("Converte.mnu_Marcar_Todos_Click"));
    });
    connect(cmdConsultar, &QPushButton::clicked, this, [this] {
        Executar([this] { rotinas_.cmdConsultar_Click(); }, QStringLiteral("Converte.cmdConsultar_Click"));
    });
    connect(cmdAtualizar, &QPushButton::clicked, this, [this] {
        Executar([this] { rotinas_.cmdAtualizar_Click(); }, QStringLiteral("Converte.cmdAtualizar_Click"));
    });

    // The user's marks and clicks go to the list the routines read.
    connect(lstTabelas, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        // itemChanged also fires for text changes; comparing with the routines' mark drops those,
        // as well as the echo of a mark the routines set themselves.
        if (espelhando_) return;
        const int indice = lstTabelas->row(item);
        const bool marcado = item->checkState() == Qt::Checked;
        if (indice < 0 || indice >= rotinas_.lstTabelas.Quantidade() ||
            rotinas_.lstTabelas.Marcado(indice) == marcado)
            return;
        Executar([this, indice, marcado] { rotinas_.lstTabelas.Marcar(indice, marcado); },
                 QStringLiteral("Converte.lstTabelas_ItemCheck"));
    });
    connect(lstTabelas, &QListWidget::currentRowChanged, this, [this](int indice) {
        // Row -1 comes when the list has no current item, as after it is cleared; such a row is
        // not sent to the routines.
        if (espelhando_ || indice < 0 || indice >= rotinas_.lstTabelas.Quantidade()) return;
        Executar([this, indice] { rotinas_.lstTabelas.DefinirItemAtual(indice); },
                 QStringLiteral("Converte.lstTabelas_Click"));
    });
    connect(lstTabelas, &QListWidget::itemClicked, this, [this](QListWidgetItem*) {
        if (espelhando_) return;
        Executar([this] { rotinas_.lstTabelas_Click(); }, QStringLiteral("Converte.lstTabelas_Click"));
    });
}

template <class Rotina>
void Converte::Executar(Rotina&& rotina, const QString& nome) {
    // Once the program has ended, no routine runs again, whatever event arrives.
    if (encerrado_) return;
    try {
        rotina();
    } catch (const Plataforma::ProgramaEncerrado&) {
        // The program has ended; where that does not end the process, the window goes away.
        encerrado_ = true;
        hide();
    } catch (...) {
        // The routines trap their own errors; this only keeps an unforeseen one inside the window.
        MostrarErroJanela(ErroEmAndamento(), nome);
    }
}

void Converte::EspelharControles() {
    const ControlesConverte& controles = rotinas_.Controles();
    cmdAtualizar->setEnabled(controles.cmdAtualizarHabilitado);
    // Each widget is written only when its value differs, so a mirror with nothing changed causes
    // no repaint.
    if (pgbProcesso->maximum() != controles.pgbMaximo) pgbProcesso->setRange(0, controles.pgbMaximo);
    if (pgbProcesso->value() != controles.pgbValor) {
        pgbProcesso->setValue(controles.pgbValor);
        // A run holds the thread; paint the bar now so the user sees it move.
        if (rotinas_.bProcessando && isVisible()) pgbProcesso->repaint();
    }
    if (label2Mostrado_ != controles.label2) {
        label2Mostrado_ = controles.label2;
        Label2->setText(controles.label2);
        // Label2 was placed without a size, so it is resized to each new text.
        Label2->adjustSize();
        if (isVisible()) Label2->repaint();
    }
    if (lbVersao->text() != controles.lbVersao) {
        lbVersao->setText(controles.lbVersao);
        lbVersao->adjustSize();
    }
    if (txtBanco->text() != controles.txtBanco) txtBanco->setText(controles.txtBanco);
    if (controles.ampulheta)
        setCursor(Qt::WaitCursor);
    else
        unsetCursor();
}

void Converte::EspelharLista(ListaTabelas::Mudanca mudanca, int indice) {
    // espelhando_ stays set for the whole change, so the itemChanged and currentRowChanged signals
    // raised here are ignored by the handlers in CriarControles.
    espelhando_ = true;
    const ListaTabelas& lista = rotinas_.lstTabelas;
    switch (mudanca) {
        case ListaTabelas::Mudanca::Itens:
            // Itens with a negative index empties the list; otherwise a new item is inserted at
            // that row, carrying the mark the routines hold for it.
            if (indice < 0) {
                lstTabelas->clear();
            } else {
                auto* item = new QListWidgetItem(lista.Texto(indice));
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
                item->setCheckState(lista.Marcado(indice) ? Qt::Checked : Qt::Unchecked);
                lstTabelas->insertItem(indice, item);
            }
            break;
        case ListaTabelas::Mudanca::Texto:
            // Texto, Marca and ItemAtual act on an item that is already in the list at that row.
            lstTabelas->item(indice)->setText(lista.Texto(indice));
            break;
        case ListaTabelas::Mudanca::Marca:
            lstTabelas->item(indice)->setCheckState(lista.Marcado(indice) ? Qt::Checked : Qt::Unchecked);
            break;
        case ListaTabelas::Mudanca::ItemAtual:
            lstTabelas->setCurrentRow(indice);
            lstTabelas->scrollToItem(lstTabelas->item(indice));
            break;
        case ListaTabelas::Mudanca::Habilitada:
            lstTabelas->setEnabled(lista.Habilitada());
            break;
    }
    espelhando_ = false;
}

void Converte::MostrarMenu(int xTwips, int yTwips) {
    // The routines give the place in twips relative to the window; it becomes pixels and then
    // screen coordinates.
    mnuMenu->popup(mapToGlobal(QPoint(PixelsX(xTwips), PixelsY(yTwips))));
}

void Converte::Ativar() {
    if (ativada_ || encerrado_) return;
    // ativada_ is set before Form_Activate runs, so an event handled during activation cannot
    // start activation again.
    ativada_ = true;
    Executar([this] { rotinas_.Form_Activate(); }, QStringLiteral("Converte.Form_Activate"));
}

void Converte::showEvent(QShowEvent* evento) {
    QWidget::showEvent(evento);
    if (mostradaUmaVez_) return;
    mostradaUmaVez_ = true;
    // Centred on the screen the first time, then activated once it is on screen.
    if (QScreen* tela = screen()) {
        // frameGeometry includes the title bar, so the whole frame is centred and not just the
        // inside.
        QRect moldura = frameGeometry();
        moldura.moveCenter(tela->availableGeometry().center());
        move(moldura.topLeft());
    }
    // The zero-delay timer lets the first paint happen before activation takes the thread.
    QTimer::singleShot(0, this, [this] { Ativar(); });
}

void Converte::closeEvent(QCloseEvent* evento) {
    // The close is accepted before the unload runs.
    evento->accept();
    Executar([this] { rotinas_.Form_Unload(); }, QStringLiteral("Converte.Form_Unload"));
}

bool Converte::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(evento);
        if (objeto == lstTabelas->viewport()) {
            // Buttons and keys take the routines' numbering: left 1, right 2, middle 4; Shift 1,
            // Ctrl 2, Alt 4, added together, so Ctrl+Shift gives 3.
            int botao = 0;
            if (mouse->button() == Qt::LeftButton) botao = 1;
            if (mouse->button() == Qt::RightButton) botao = 2;
            if (mouse->button() == Qt::MiddleButton) botao = 4;
            int teclas = 0;
            if (mouse->modifiers() & Qt::ShiftModifier) teclas |= 1;
            if (mouse->modifiers() & Qt::ControlModifier) teclas |= 2;
            if (mouse->modifiers() & Qt::AltModifier) teclas |= 4;
            // X and Y in twips relative to the list.
            const QPoint naLista = lstTabelas->viewport()->mapTo(lstTabelas, mouse->position().toPoint());
            const int x = qRound(naLista.x() * 1440.0 / logicalDpiX());
            const int y = qRound(naLista.y() * 1440.0 / logicalDpiY());
            Executar([this, botao, teclas, x, y] { rotinas_.lstTabelas_MouseDown(botao, teclas, x, y); },
                     QStringLiteral(" Converte.lstTabelas_MouseDown"));
            // The right button only opens the menu; it neither selects nor marks.
            return botao == 2;
        }
        if (objeto == imgAbrir_0 && mouse->button() == Qt::LeftButton) {
            Executar([this] { rotinas_.imgAbrir_Click(0); }, QStringLiteral("Converte.imgAbrir_Click"));
            // Returning true consumes the press, so the label does nothing more with it.
            return true;
        }
    }
    // Every other event goes on to its widget as usual.
    return QWidget::eventFilter(objeto, evento);
}
