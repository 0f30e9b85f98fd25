#include "app/janela/janela_converte.h"

#include "app/descricao_banco.h"
#include "app/erro_janela.h"
#include "app/janela/ajuste_tela.h"
#include "app/janela/dialogo_diarios.h"
#include "app/janela/dialogo_produtos.h"
#include "app/janela/filtro_regras.h"
#include "app/regras_ncm.h"
#include "dblayer/camada_basedados.h"
#include "app/janela/figuras.h"
#include "app/janela/marca_foco_lista.h"
#include "app/regras_ncm.h"
#include "app/tabela_ncm.h"
#include "util/plataforma.h"

#include <QAction>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QLocale>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSettings>
#include <QShortcut>
#include <QVBoxLayout>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QSet>
#include <QWindow>

#include <algorithm>
#include <memory>

Converte::Converte(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Converte"));
    setWindowTitle(QStringLiteral("Alterar Pis/Cofins dos produtos por NCM"));
    setWindowIcon(IconePrograma());
    escala_ = EscalaParaAFonte();
    CriarControles();

    rotinas_.aoMudarControles = [this] { EspelharControles(); };
    rotinas_.aoRedesenhar = [this] { repaint(); };
    rotinas_.aoMostrarMenu = [this](int x, int y) { MostrarMenu(x, y); };
    rotinas_.aoEntreComandos = [this] { ManterViva(); };
    rotinas_.lstTabelas.aoMudar = [this](ListaTabelas::Mudanca mudanca, int indice) {
        EspelharLista(mudanca, indice);
    };
    // The user's input is kept out while the window is busy (see eventFilter).
    qApp->installEventFilter(this);

    AjustarATela();

    // Load. A missing setting leaves the constructor; the program reports it before any window.
    rotinas_.Form_Load();
    rotinas_.CarregarTabelaNCMLembrada();
    EspelharControles();
}

Converte::~Converte() {
    // The widgets outlive the routines by a moment while the window is taken apart; no signal of
    // theirs may reach the routines then.
    for (QObject* filho : children()) filho->blockSignals(true);
    qApp->removeEventFilter(this);
    lstTabelas->viewport()->removeEventFilter(this);
    imgAbrir_0->removeEventFilter(this);
    rotinas_.aoMudarControles = nullptr;
    rotinas_.aoRedesenhar = nullptr;
    rotinas_.aoMostrarMenu = nullptr;
    rotinas_.aoEntreComandos = nullptr;
    rotinas_.lstTabelas.aoMudar = nullptr;
}

int Converte::PixelsX(int twips) const {
    return qRound(twips * logicalDpiX() / 1440.0 * escala_);
}
int Converte::PixelsY(int twips) const {
    return qRound(twips * logicalDpiY() / 1440.0 * escala_);
}
int Converte::TwipsX(int pixels) const {
    return qRound(pixels * 1440.0 / (logicalDpiX() * escala_));
}
int Converte::TwipsY(int pixels) const {
    return qRound(pixels * 1440.0 / (logicalDpiY() * escala_));
}

double Converte::EscalaParaAFonte() const {
    // The places in twips suit the default font. A larger one (a 12 pt system font, say) makes the
    // whole window grow by the least factor that keeps every text whole: "Progresso:" before the
    // bar, the captions inside the buttons, the header text above the header's edge, the status
    // line above the list and the version between the buttons. A higher resolution grows fonts
    // and twips alike and needs no factor.
    const QFontMetrics medidas(font());
    const QString cabecalho = QStringLiteral(
        "Este programa irá atualizar os produtos com os NCMs e as descrições marcados na lista abaixo "
        "com as novas alíquotas de Pis/Cofins.");
    const int larguraBotao = qMax(medidas.horizontalAdvance(QStringLiteral("Consultar")),
                                  medidas.horizontalAdvance(QStringLiteral("Atualizar")));
    for (double escala = 1.0; escala < 4.0; escala += 0.05) {
        const auto x = [&](int twips) { return twips * logicalDpiX() / 1440.0 * escala; };
        const auto y = [&](int twips) { return twips * logicalDpiY() / 1440.0 * escala; };
        const int alturaCabecalho =
            medidas.boundingRect(QRect(0, 0, qRound(x(4965)), 100000), Qt::TextWordWrap, cabecalho).height();
        const bool cabe = medidas.horizontalAdvance(QStringLiteral("Progresso:")) + 4 <= x(1350 - 225) &&
                          medidas.height() + 6 <= y(315) && larguraBotao + 16 <= x(1455) &&
                          alturaCabecalho <= y(960 - 270 - 30) && medidas.height() <= y(1440 - 1170) &&
                          medidas.horizontalAdvance(QStringLiteral(" Versão 88.88.888")) <= x(5940 - 3825);
        if (cabe) return escala;
    }
    return 4.0;
}

void Converte::Posicionar(QWidget* controle, int esquerda, int topo, int largura, int altura) {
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
    paleta.setColor(QPalette::Window, cor == QPalette::Base ? QColor(Qt::white) : palette().color(cor));
    linha->setPalette(paleta);
    linha->setGeometry(0, PixelsY(topo), pai->width(), 1);
    return linha;
}

void Converte::CriarControles() {
    // The places in twips are measured in an area of 7470 x 5250 twips, which scrolls when the
    // screen leaves less room (AjustarATela); the status line stands below it.
    auto* disposicao = new QVBoxLayout(this);
    disposicao->setContentsMargins(0, 0, 0, 0);
    disposicao->setSpacing(0);
    rolagem_ = new QScrollArea(this);
    rolagem_->setObjectName(QStringLiteral("rolagem"));
    rolagem_->setFrameShape(QFrame::NoFrame);
    rolagem_->setWidgetResizable(false);
    conteudo_ = new QWidget;
    conteudo_->setObjectName(QStringLiteral("conteudo"));
    conteudo_->resize(PixelsX(7470), PixelsY(5250));
    rolagem_->setWidget(conteudo_);
    disposicao->addWidget(rolagem_, 1);
    barraEstado_ = new QLabel(this);
    barraEstado_->setObjectName(QStringLiteral("barraEstado"));
    barraEstado_->setFrameShape(QFrame::StyledPanel);
    barraEstado_->setFrameShadow(QFrame::Sunken);
    barraEstado_->setContentsMargins(4, 1, 4, 1);
    barraEstado_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    barraEstado_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    disposicao->addWidget(barraEstado_);

    Picture1 = new QWidget(conteudo_);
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
    Image1->setPixmap(FiguraCabecalho(PixelsX(1800), PixelsY(900)));

    Line3_0 = Linha(conteudo_, "Line3_0", 960, QPalette::Dark);
    Line3_1 = Linha(conteudo_, "Line3_1", 970, QPalette::Base);

    Label2 = new QLabel(conteudo_);
    Label2->setObjectName(QStringLiteral("Label2"));
    Posicionar(Label2, 135, 1170);

    // The NCM table in use, on the filter's row, right of the box (Label2's row is taken by its
    // own texts).
    lblTabelaNCM = new QLabel(conteudo_);
    lblTabelaNCM->setObjectName(QStringLiteral("lblTabelaNCM"));
    lblTabelaNCM->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Posicionar(lblTabelaNCM, 3420, 1440, 3840, kAlturaFiltro - 45);

    lstTabelas = new QListWidget(conteudo_);
    lstTabelas->setObjectName(QStringLiteral("lstTabelas"));
    lstTabelas->setPalette(branca);
    lstTabelas->setSelectionMode(QAbstractItemView::SingleSelection);
    // Long rules with their counts scroll sideways instead of being cut; each item's tooltip shows
    // its whole text as well.
    lstTabelas->setTextElideMode(Qt::ElideNone);
    lstTabelas->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    lstTabelas->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    lstTabelas->setItemDelegate(new MarcaFocoLista(lstTabelas));
    // The filter box takes the top of the list's place.
    Posicionar(lstTabelas, 135, 1440 + kAlturaFiltro, 7125, 2310 - kAlturaFiltro);
    lstTabelas->viewport()->installEventFilter(this);
    lstTabelas->installEventFilter(this);

    Frame1 = new QWidget(conteudo_);
    Frame1->setObjectName(QStringLiteral("Frame1"));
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
    cmdConsultar->installEventFilter(this);

    lbVersao = new QLabel(Frame1);
    lbVersao->setObjectName(QStringLiteral("lbVersao"));
    lbVersao->setAlignment(Qt::AlignCenter);
    Posicionar(lbVersao, 3825, 1080);

    cmdAtualizar = new QPushButton(QStringLiteral("&Atualizar"), Frame1);
    cmdAtualizar->setObjectName(QStringLiteral("cmdAtualizar"));
    Posicionar(cmdAtualizar, 5940, 1005, 1455, 315);
    cmdAtualizar->installEventFilter(this);

    // The hidden file picker lies beyond the window's right edge as well.
    txtBanco = new QLineEdit(conteudo_);
    txtBanco->setObjectName(QStringLiteral("txtBanco"));
    txtBanco->setReadOnly(true);
    txtBanco->setMaxLength(150);
    Posicionar(txtBanco, 8460, 1530, 5640, 315);
    txtBanco->hide();

    imgAbrir_0 = new QLabel(conteudo_);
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
    mnu_Diarios = new QAction(QStringLiteral("Diários..."), this);
    mnu_Diarios->setObjectName(QStringLiteral("mnu_Diarios"));
    connect(mnu_Diarios, &QAction::triggered, this, [this] { MostrarDiarios(); });
    mnu_Marcas_Padrao = mnuMenu->addAction(QStringLiteral("Marcas padrão"));
    mnu_Marcas_Padrao->setObjectName(QStringLiteral("mnu_Marcas_Padrao"));
    connect(mnu_Marcas_Padrao, &QAction::triggered, this, [this] { VoltarMarcasPadrao(); });
    CriarMenuFerramentas();
    mnuMenu->addAction(mnu_Diarios);

    connect(mnu_Desmarcar_Todos, &QAction::triggered, this, [this] {
        Executar([this] { rotinas_.mnu_Desmarcar_Todos_Click(); },
                 QStringLiteral("Converte.mnu_Desmarcar_Todos_Click"));
    });
    connect(mnu_Marcar_Todos, &QAction::triggered, this, [this] {
        Executar([this] { rotinas_.mnu_Marcar_Todos_Click(); },
                 QStringLiteral("Converte.mnu_Marcar_Todos_Click"));
    });
    CriarFiltro();
    connect(cmdConsultar, &QPushButton::clicked, this, [this] { ExecutarCorrida(false); });
    connect(cmdAtualizar, &QPushButton::clicked, this, [this] { ExecutarCorrida(true); });

    // The user's marks and clicks go to the list the routines read.
    connect(lstTabelas, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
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
        if (espelhando_ || indice < 0 || indice >= rotinas_.lstTabelas.Quantidade()) return;
        Executar([this, indice] { rotinas_.lstTabelas.DefinirItemAtual(indice); },
                 QStringLiteral("Converte.lstTabelas_Click"));
    });
    // Double-click or Enter on a counted item: the products it found.
    connect(lstTabelas, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        if (!espelhando_ && !Ocupada()) MostrarProdutos(lstTabelas->row(item));
    });
    connect(lstTabelas, &QListWidget::itemClicked, this, [this](QListWidgetItem*) {
        if (espelhando_) return;
        Executar([this] { rotinas_.lstTabelas_Click(); }, QStringLiteral("Converte.lstTabelas_Click"));
    });
}

// The items after "Marcar Todos": review, undo and a rules file. The export is offered once a count
// has given it something to list.
void Converte::CriarMenuFerramentas() {
    mnuMenu->addSeparator();
    const struct {
        QAction** acao;
        const char* nome;
        const char* texto;
        void (RotinasConverte::*rotina)();
    } itens[] = {
        {&mnu_Exportar, "mnu_Exportar", "Exportar produtos...", &RotinasConverte::mnu_Exportar_Click},
        {&mnu_Desfazer, "mnu_Desfazer", "Desfazer atualização...", &RotinasConverte::mnu_Desfazer_Click},
        {&mnu_Regras, "mnu_Regras", "Usar regras de arquivo...", &RotinasConverte::mnu_Regras_Click},
        {&mnu_TabelaNCM, "mnu_TabelaNCM", "Tabela NCM...", &RotinasConverte::mnu_TabelaNCM_Click},
        {&mnu_VerificarNCM, "mnu_VerificarNCM", "Verificar NCM dos produtos...",
         &RotinasConverte::mnu_VerificarNCM_Click},
        {&mnu_CorrigirNCM, "mnu_CorrigirNCM", "Corrigir NCM dos produtos...", &RotinasConverte::mnu_CorrigirNCM_Click},
    };
    for (const auto& item : itens) {
        *item.acao = mnuMenu->addAction(QString::fromUtf8(item.texto));
        (*item.acao)->setObjectName(QString::fromLatin1(item.nome));
        const auto rotina = item.rotina;
        const QString nome =
            QStringLiteral("Converte.") + QString::fromLatin1(item.nome) + QStringLiteral("_Click");
        const bool desfaz = item.acao == &mnu_Desfazer;
        const bool exporta = item.acao == &mnu_Exportar;
        connect(*item.acao, &QAction::triggered, this, [this, rotina, nome, desfaz, exporta] {
            // The undo changes products as an update does, and the export writes a file: a close
            // request during either is asked about the same way, and closes the window once it has
            // stopped.
            corridaGrava_ = desfaz;
            corridaDesfaz_ = desfaz;
            corridaExporta_ = exporta;
            ultimosEventos_ = -1;
            Executar([this, rotina] { (rotinas_.*rotina)(); }, nome);
            corridaDesfaz_ = false;
            corridaExporta_ = false;
            if (fecharAoTerminar_ && !rotinas_.bProcessando) {
                fecharAoTerminar_ = false;
                close();
            }
        });
    }
    connect(mnuMenu, &QMenu::aboutToShow, this, [this] {
        mnu_Exportar->setEnabled(rotinas_.ExportacaoHabilitada() && !rotinas_.bProcessando);
        // The products' NCM is read once the database is open.
        mnu_VerificarNCM->setEnabled(ativada_ && !rotinas_.bProcessando);
        mnu_CorrigirNCM->setEnabled(ativada_ && !rotinas_.bProcessando);
    });
    mnu_Exportar->setEnabled(false);
}

template <class Rotina>
void Converte::Executar(Rotina&& rotina, const QString& nome) {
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

void Converte::ExecutarCorrida(bool grava) {
    corridaGrava_ = grava;
    ultimosEventos_ = -1;
    const QDateTime inicio = Plataforma::Atual().Agora();
    QElapsedTimer duracao;
    duracao.start();
    if (grava)
        Executar([this] { rotinas_.cmdAtualizar_Click(); }, QStringLiteral("Converte.cmdAtualizar_Click"));
    else
        Executar([this] { rotinas_.cmdConsultar_Click(); }, QStringLiteral("Converte.cmdConsultar_Click"));
    // The status line tells when the last run started and how long it took (a declined update is
    // no run).
    using Execucao = RotinasConverte::Execucao;
    const Execucao fim = rotinas_.UltimaExecucao();
    if (!encerrado_ && fim != Execucao::Recusada && fim != Execucao::Nenhuma) {
        const QLocale local;
        ultimaCorrida_ = (grava ? QStringLiteral("Última atualização: ") : QStringLiteral("Última consulta: ")) +
                         local.toString(inicio, QStringLiteral("dd/MM/yyyy HH:mm:ss")) + QStringLiteral(", ") +
                         local.toString(duracao.elapsed() / 1000.0, 'f', 1) + QStringLiteral(" s") +
                         (fim == Execucao::Concluida ? QString() : QStringLiteral(" (interrompida)"));
        AtualizarBarraEstado();
    }
    // The run stopped because the user asked to close the window: close it now.
    if (fecharAoTerminar_ && !rotinas_.bProcessando) {
        fecharAoTerminar_ = false;
        close();
    }
}

void Converte::ManterViva() {
    // Handling events costs little, but not nothing: at most every 50 ms by the platform's clock (a
    // clock gone back past midnight counts as time elapsed), the first time at once.
    auto& plataforma = Plataforma::Atual();
    const double agora = plataforma.SegundosDesdeMeiaNoite();
    if (ultimosEventos_ >= 0 && agora >= ultimosEventos_ && agora - ultimosEventos_ < 0.05) return;
    ultimosEventos_ = agora;
    plataforma.ProcessarEventos();
}

bool Converte::Ocupada() const {
    return carregando_ || rotinas_.bProcessando;
}

bool Converte::EhDestaJanela(QObject* objeto) const {
    if (objeto->isWidgetType()) return static_cast<QWidget*>(objeto)->window() == this;
    if (objeto->isWindowType()) return objeto == static_cast<QObject*>(windowHandle());
    return false;
}

void Converte::PedirParada() {
    if (perguntandoParada_ || rotinas_.bInterromper) return;
    bool parar = true;
    if (corridaGrava_ || corridaExporta_) {
        // The run waits while the question is on screen; the products changed so far stay changed.
        perguntandoParada_ = true;
        const int resposta = Plataforma::Mensagem(
            corridaExporta_ ? TextoPerguntaParadaExportacao() : TextoPerguntaParada(corridaDesfaz_),
            Plataforma::Botoes::SimNao, Plataforma::Icone::Pergunta, {}, 2);
        perguntandoParada_ = false;
        parar = resposta == Plataforma::RespostaSim;
    }
    if (!parar) return;
    rotinas_.bInterromper = true;
    fecharAoTerminar_ = true;
}

QString TextoPerguntaParada(bool desfazer) {
    if (desfazer)
        return QStringLiteral(
            "O desfazer de uma atualização está em andamento.\r\n\r\n"
            "Clique em SIM para interromper o desfazer e fechar o programa (num banco local nenhum "
            "produto é alterado; num SQL Server os produtos já restaurados continuam restaurados)\r\n"
            "Clique em NÃO para continuar o desfazer");
    return QStringLiteral(
        "Uma atualização dos produtos está em andamento.\r\n\r\n"
        "Clique em SIM para interromper a atualização e fechar o programa (num banco local nenhum "
        "produto é alterado; num SQL Server os produtos já alterados continuam alterados)\r\n"
        "Clique em NÃO para continuar a atualização");
}

QString TextoPerguntaParadaExportacao() {
    return QStringLiteral(
        "Uma exportação dos produtos está em andamento.\r\n\r\n"
        "Clique em SIM para interromper a exportação e fechar o programa (nenhum arquivo é gravado)\r\n"
        "Clique em NÃO para continuar a exportação");
}

void Converte::EspelharControles() {
    const ControlesConverte& controles = rotinas_.Controles();
    if (andamentoMostrado_ != controles.andamento) {
        andamentoMostrado_ = controles.andamento;
        AtualizarBarraEstado();
        if (isVisible()) barraEstado_->repaint();
    }
    cmdAtualizar->setEnabled(controles.cmdAtualizarHabilitado);
    if (pgbProcesso->maximum() != controles.pgbMaximo) pgbProcesso->setRange(0, controles.pgbMaximo);
    if (pgbProcesso->value() != controles.pgbValor) {
        pgbProcesso->setValue(controles.pgbValor);
        // A run holds the thread; paint the bar now so the user sees it move.
        if (rotinas_.bProcessando && isVisible()) pgbProcesso->repaint();
    }
    if (label2Mostrado_ != controles.label2) {
        label2Mostrado_ = controles.label2;
        Label2->setText(controles.label2);
        Label2->adjustSize();
        if (isVisible()) Label2->repaint();
    }
    if (lbVersao->text() != controles.lbVersao) {
        lbVersao->setText(controles.lbVersao);
        lbVersao->adjustSize();
    }
    if (txtBanco->text() != controles.txtBanco) txtBanco->setText(controles.txtBanco);
    const TabelaNCM& tabela = rotinas_.TabelaEmUso();
    if (tabelaMostrada_ != &tabela) {
        tabelaMostrada_ = &tabela;
        lblTabelaNCM->setText(tabela.Nome());
        lblTabelaNCM->setToolTip(tabela.Nome());
        for (int indice = 0; indice < lstTabelas->count() && indice < rotinas_.lstTabelas.Quantidade(); ++indice)
            DecorarItem(indice);
    }
    if (controles.ampulheta)
        setCursor(Qt::WaitCursor);
    else
        unsetCursor();
}

void Converte::EspelharLista(ListaTabelas::Mudanca mudanca, int indice) {
    espelhando_ = true;
    const ListaTabelas& lista = rotinas_.lstTabelas;
    switch (mudanca) {
        case ListaTabelas::Mudanca::Itens:
            if (indice < 0) {
                lstTabelas->clear();
            } else {
                auto* item = new QListWidgetItem(lista.Texto(indice));
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
                item->setCheckState(lista.Marcado(indice) ? Qt::Checked : Qt::Unchecked);
                lstTabelas->insertItem(indice, item);
                DecorarItem(indice);
                lstTabelas->setRowHidden(indice, !ItemPassaNoFiltro(lista.Texto(indice), txtFiltro->text()));
            }
            break;
        case ListaTabelas::Mudanca::Texto:
            lstTabelas->item(indice)->setText(lista.Texto(indice));
            DecorarItem(indice);
            lstTabelas->setRowHidden(indice, !ItemPassaNoFiltro(lista.Texto(indice), txtFiltro->text()));
            break;
        case ListaTabelas::Mudanca::Marca:
            lstTabelas->item(indice)->setCheckState(lista.Marcado(indice) ? Qt::Checked : Qt::Unchecked);
            // Saved once the changes of this turn of the event loop are done.
            if (preferenciasLidas_ && !salvarMarcasAgendado_) {
                salvarMarcasAgendado_ = true;
                QTimer::singleShot(0, this, [this] { SalvarMarcas(); });
            }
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

void Converte::DecorarItem(int indice) {
    QListWidgetItem* item = lstTabelas->item(indice);
    const QString texto = rotinas_.lstTabelas.Texto(indice);
    const QString codigo = CodigoDoItem(texto);
    const TabelaNCM& tabela = rotinas_.TabelaEmUso();
    // The item's text stays the rule's own (the runs read it back); the description is painted
    // beside it and told in full in the tooltip.
    if (tabela.ContemPrefixo(codigo)) {
        item->setIcon(QIcon());
        item->setData(kPapelDescricaoCurta, tabela.DescricaoCurta(codigo));
        item->setToolTip(texto + QStringLiteral("\n") + codigo + QStringLiteral(": ") + tabela.Descricao(codigo));
    } else {
        item->setIcon(style()->standardIcon(QStyle::SP_MessageBoxWarning));
        item->setData(kPapelDescricaoCurta, QStringLiteral("NCM não consta da tabela NCM em uso"));
        item->setToolTip(texto + QStringLiteral("\n") + codigo + QStringLiteral(": NCM não consta da tabela NCM em uso (") +
                         tabela.Nome() + QStringLiteral(")"));
    }
}

void Converte::MostrarMenu(int xTwips, int yTwips) {
    mnuMenu->popup(conteudo_->mapToGlobal(QPoint(PixelsX(xTwips), PixelsY(yTwips))));
}

void Converte::MostrarMenuPeloTeclado() {
    if (mnuMenu->isVisible()) return;
    // The menu stands under the current item (or at the list's top), as a right click there would
    // open it.
    QPoint naLista = lstTabelas->viewport()->mapTo(lstTabelas, QPoint(0, 0));
    if (QListWidgetItem* atual = lstTabelas->currentItem()) {
        const QRect lugar = lstTabelas->visualItemRect(atual);
        if (lstTabelas->viewport()->rect().intersects(lugar))
            naLista = lstTabelas->viewport()->mapTo(lstTabelas, lugar.bottomLeft());
    }
    // X and Y as the routines take them (see the mouse's press in eventFilter).
    const int x = TwipsX(naLista.x() + lstTabelas->x());
    const int y = TwipsY(naLista.y() + lstTabelas->y()) - RotinasConverte::kTopoLista;
    Executar([this, x, y] { rotinas_.lstTabelas_MouseDown(2, 0, x, y); },
             QStringLiteral(" Converte.lstTabelas_MouseDown"));
}

void Converte::Ativar() {
    if (ativada_ || encerrado_) return;
    ativada_ = true;
    carregando_ = true;
    Executar([this] { rotinas_.Form_Activate(); }, QStringLiteral("Converte.Form_Activate"));
    carregando_ = false;
    if (!encerrado_) {
        RestaurarPreferencias();
        AtualizarBarraEstado();
    }
    // A close request that came while the list loaded is carried out now.
    if (fecharAoTerminar_ && !encerrado_) {
        fecharAoTerminar_ = false;
        close();
    }
}

void Converte::showEvent(QShowEvent* evento) {
    QWidget::showEvent(evento);
    if (mostradaUmaVez_) return;
    mostradaUmaVez_ = true;
    // Fitted to the screen and centred the first time, then activated once it is on screen. The
    // window manager's frame is known only once it has framed the window: fit again then.
    AjustarATela();
    QTimer::singleShot(300, this, [this] { AjustarATela(); });
    // Activation waits for the first painting (paintEvent), so the window is on screen before the
    // list loads; should the window never be painted (shown minimized), it starts anyway.
    QTimer::singleShot(1000, this, [this] { Ativar(); });
}

void Converte::paintEvent(QPaintEvent* evento) {
    QWidget::paintEvent(evento);
    if (!mostradaUmaVez_ || ativacaoAgendada_) return;
    ativacaoAgendada_ = true;
    QTimer::singleShot(0, this, [this] { Ativar(); });
}

void Converte::closeEvent(QCloseEvent* evento) {
    if (Ocupada()) {
        // A close request during a run is answered (stop or go on); during the load it waits for
        // the load to end.
        evento->ignore();
        if (rotinas_.bProcessando)
            PedirParada();
        else
            fecharAoTerminar_ = true;
        return;
    }
    evento->accept();
    SalvarMarcas();
    SalvarLugar();
    Executar([this] { rotinas_.Form_Unload(); }, QStringLiteral("Converte.Form_Unload"));
}

bool Converte::eventFilter(QObject* objeto, QEvent* evento) {
    switch (evento->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
        case QEvent::ContextMenu:
            // While busy the window takes no input of the user's (a click would start another run
            // inside this one); a close request is not input and still comes through.
            if (Ocupada() && EhDestaJanela(objeto)) return true;
            break;
        default:
            break;
    }
    if (evento->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(evento);
        const bool enter = tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter;
        // Enter presses the focused button, as Space does.
        if (enter && (objeto == cmdConsultar || objeto == cmdAtualizar)) {
            auto* botao = static_cast<QPushButton*>(objeto);
            if (botao->isEnabled()) botao->click();
            return true;
        }
        // Escape clears the filter; Down goes on to the list.
        if (objeto == txtFiltro && tecla->key() == Qt::Key_Escape && !txtFiltro->text().isEmpty()) {
            txtFiltro->clear();
            return true;
        }
        if (objeto == txtFiltro && tecla->key() == Qt::Key_Down) {
            // Onto the first item the filter shows, when the current one is hidden.
            QListWidgetItem* atual = lstTabelas->currentItem();
            for (int i = 0; (!atual || atual->isHidden()) && i < lstTabelas->count(); ++i)
                if (!lstTabelas->isRowHidden(i)) {
                    lstTabelas->setCurrentRow(i);
                    atual = lstTabelas->currentItem();
                }
            lstTabelas->setFocus(Qt::TabFocusReason);
            return true;
        }
        // The Menu key and Shift+F10 open the list's menu.
        const bool menu = tecla->key() == Qt::Key_Menu ||
                          (tecla->key() == Qt::Key_F10 && tecla->modifiers() == Qt::ShiftModifier);
        if (menu && objeto == lstTabelas) {
            MostrarMenuPeloTeclado();
            return true;
        }
    }
    if (evento->type() == QEvent::ContextMenu && (objeto == lstTabelas || objeto == lstTabelas->viewport()) &&
        static_cast<QContextMenuEvent*>(evento)->reason() == QContextMenuEvent::Keyboard) {
        MostrarMenuPeloTeclado();
        return true;
    }
    if (evento->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(evento);
        if (objeto == lstTabelas->viewport()) {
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
            // The routines place the menu by X and Y + the list's top in the window's places: X
            // gets the list's left and Y the list's real top (the filter box moved it), so the menu
            // opens at the pointer.
            const int x = TwipsX(naLista.x() + lstTabelas->x());
            const int y = TwipsY(naLista.y() + lstTabelas->y()) - RotinasConverte::kTopoLista;
            Executar([this, botao, teclas, x, y] { rotinas_.lstTabelas_MouseDown(botao, teclas, x, y); },
                     QStringLiteral(" Converte.lstTabelas_MouseDown"));
            // The right button only opens the menu; it neither selects nor marks.
            return botao == 2;
        }
        if (objeto == imgAbrir_0 && mouse->button() == Qt::LeftButton) {
            Executar([this] { rotinas_.imgAbrir_Click(0); }, QStringLiteral("Converte.imgAbrir_Click"));
            return true;
        }
    }
    return QWidget::eventFilter(objeto, evento);
}

// ---- Fitting the screen ------------------------------------------------------------------------

void Converte::AjustarATela(std::optional<QPoint> desejado) {
    const QSize espaco = EspacoNaTela(*this);
    const int alturaEstado = barraEstado_->sizeHint().height();
    const int larguraCheia = PixelsX(7470);
    const int alturaCheia = PixelsY(5250);
    const int listaCheia = PixelsY(2310 - kAlturaFiltro);
    const int listaMinima = lstTabelas->fontMetrics().height() * 3 + 2 * lstTabelas->frameWidth() + 6;
    // The list gives up what the screen lacks, down to three lines.
    const int reducao =
        std::clamp(alturaCheia + alturaEstado - espaco.height(), 0, std::max(0, listaCheia - listaMinima));
    lstTabelas->resize(lstTabelas->width(), listaCheia - reducao);
    Frame1->move(Frame1->x(), PixelsY(3825) - reducao);
    conteudo_->resize(larguraCheia, alturaCheia - reducao);

    // What is still too large scrolls; a scroll bar takes room across the other way.
    const int barra = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    int largura = std::min(larguraCheia, espaco.width());
    int altura = std::min(conteudo_->height() + alturaEstado, espaco.height());
    if (largura < larguraCheia) altura = std::min(altura + barra, espaco.height());
    if (altura < conteudo_->height() + alturaEstado) largura = std::min(largura + barra, espaco.width());
    setFixedSize(largura, altura);

    if (!isVisible() && !desejado) return;
    QScreen* tela = screen();
    const QRect disponivel = tela ? tela->availableGeometry() : QRect(QPoint(0, 0), espaco);
    std::optional<QPoint> alvo = desejado;
    if (!alvo && centrada_) alvo = geometry().topLeft();
    centrada_ = true;
    const QMargins moldura = MolduraDaJanela(*this);
    const QPoint lugar = LugarNaTela(size(), moldura, disponivel, alvo);
    move(lugar - QPoint(moldura.left(), moldura.top()));
    AtualizarBarraEstado();
}

// ---- Filter ----------------------------------------------------------------------------------------

void Converte::CriarFiltro() {
    lblFiltro = new QLabel(QStringLiteral("&Filtrar:"), conteudo_);
    lblFiltro->setObjectName(QStringLiteral("lblFiltro"));
    txtFiltro = new QLineEdit(conteudo_);
    txtFiltro->setObjectName(QStringLiteral("txtFiltro"));
    txtFiltro->setPlaceholderText(QStringLiteral("NCM ou palavra"));
    txtFiltro->setToolTip(QStringLiteral("NCM ou palavra da descrição (Ctrl+F; Esc limpa)"));
    txtFiltro->setClearButtonEnabled(true);
    txtFiltro->installEventFilter(this);
    lblFiltro->setBuddy(txtFiltro);
    Posicionar(txtFiltro, 1350, 1440, 2000, kAlturaFiltro - 45);
    lblFiltro->adjustSize();
    lblFiltro->move(PixelsX(135), txtFiltro->y() + (txtFiltro->height() - lblFiltro->height()) / 2);
    // The box comes right before the list in the tab order.
    setTabOrder(txtFiltro, lstTabelas);
    auto* atalho = new QShortcut(QKeySequence::Find, this);
    connect(atalho, &QShortcut::activated, this, [this] {
        txtFiltro->setFocus(Qt::ShortcutFocusReason);
        txtFiltro->selectAll();
    });
    connect(txtFiltro, &QLineEdit::textChanged, this, [this] { AplicarFiltro(); });
}

void Converte::AplicarFiltro() {
    // Hidden items keep their marks: the routines' list holds them, and every run and menu command
    // reaches every item.
    const QString filtro = txtFiltro->text();
    for (int i = 0; i < lstTabelas->count(); ++i)
        lstTabelas->setRowHidden(i, !ItemPassaNoFiltro(lstTabelas->item(i)->text(), filtro));
    if (QListWidgetItem* atual = lstTabelas->currentItem(); atual && !atual->isHidden())
        lstTabelas->scrollToItem(atual);
}

// ---- Status line ---------------------------------------------------------------------------------

void Converte::AtualizarBarraEstado() {
    QString texto;
    if (!andamentoMostrado_.isEmpty()) {
        texto = andamentoMostrado_;
    } else {
        const QString banco = ativada_ ? DescricaoBanco(BaseDados()) : QString();
        if (!banco.isEmpty()) texto = banco + QStringLiteral(" · tabela TABELA_PRO");
        if (!ultimaCorrida_.isEmpty()) texto += (texto.isEmpty() ? QString() : QStringLiteral(" · ")) + ultimaCorrida_;
    }
    barraEstado_->setToolTip(texto);
    const int largura = std::max(40, width() - 12);
    barraEstado_->setText(barraEstado_->fontMetrics().elidedText(texto, Qt::ElideMiddle, largura));
}

// ---- Marks and place kept between launches ---------------------------------------------------------

namespace {

std::unique_ptr<QSettings> Preferencias() {
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Velmo"),
                                       QStringLiteral("Converte"));
}

// An item's text without the result a run appended to it.
QString SemResultado(QString texto) {
    static const QRegularExpression resultado(QStringLiteral(" - \\d+ (localizado|atualizado)\\(s\\)$"));
    return texto.remove(resultado);
}

}  // namespace

QString Converte::ChaveDoBanco() const {
    const QString banco = DescricaoBanco(BaseDados());
    if (banco.isEmpty()) return {};
    return QStringLiteral("bancos/") +
           QString::fromLatin1(QCryptographicHash::hash(banco.toUtf8(), QCryptographicHash::Sha1).toHex().left(16));
}

void Converte::RestaurarPreferencias() {
    preferenciasLidas_ = true;
    const QString chave = ChaveDoBanco();
    if (chave.isEmpty()) return;
    const auto preferencias = Preferencias();
    preferencias->beginGroup(chave);
    const QStringList itens = preferencias->value(QStringLiteral("itens")).toStringList();
    const QStringList marcadas = preferencias->value(QStringLiteral("marcadas")).toStringList();
    const QVariant lugar = preferencias->value(QStringLiteral("lugar"));
    preferencias->endGroup();

    // The marks of the same rules only: another list (a rules file, a new version) starts from the
    // data's default marks.
    ListaTabelas& lista = rotinas_.lstTabelas;
    QStringList atuais;
    for (int i = 0; i < lista.Quantidade(); ++i) atuais << SemResultado(lista.Texto(i));
    if (!itens.isEmpty() && itens == atuais) {
        preferenciasLidas_ = false;  // applying them is no change to save
        const QSet<QString> conjunto(marcadas.begin(), marcadas.end());
        Executar(
            [&] {
                for (int i = 0; i < lista.Quantidade(); ++i)
                    if (lista.Marcado(i) != conjunto.contains(atuais[i])) lista.Marcar(i, conjunto.contains(atuais[i]));
                rotinas_.pHabilitarBotao();
            },
            QStringLiteral("Converte.Form_Activate"));
        preferenciasLidas_ = true;
    }
    if (lugar.isValid() && lugar.canConvert<QPoint>()) AjustarATela(lugar.toPoint());
}

void Converte::SalvarMarcas() {
    salvarMarcasAgendado_ = false;
    if (!preferenciasLidas_ || encerrado_) return;
    const QString chave = ChaveDoBanco();
    if (chave.isEmpty()) return;
    const ListaTabelas& lista = rotinas_.lstTabelas;
    QStringList itens;
    QStringList marcadas;
    for (int i = 0; i < lista.Quantidade(); ++i) {
        itens << SemResultado(lista.Texto(i));
        if (lista.Marcado(i)) marcadas << itens.back();
    }
    const auto preferencias = Preferencias();
    preferencias->beginGroup(chave);
    preferencias->setValue(QStringLiteral("banco"), DescricaoBanco(BaseDados()));
    preferencias->setValue(QStringLiteral("itens"), itens);
    preferencias->setValue(QStringLiteral("marcadas"), marcadas);
}

void Converte::SalvarLugar() {
    if (!preferenciasLidas_ || encerrado_) return;
    const QString chave = ChaveDoBanco();
    if (chave.isEmpty()) return;
    const auto preferencias = Preferencias();
    preferencias->beginGroup(chave);
    preferencias->setValue(QStringLiteral("lugar"), geometry().topLeft());
}

DialogoProdutos* Converte::MostrarProdutos(int indice) {
    if (indice < 0 || indice >= rotinas_.lstTabelas.Quantidade()) return nullptr;
    const QString texto = rotinas_.lstTabelas.Texto(indice);
    static const QRegularExpression contado(QStringLiteral(" - \\d+ localizado\\(s\\)$"));
    if (!contado.match(texto).hasMatch()) return nullptr;  // only after a count
    DialogoProdutos* dialogo = nullptr;
    Executar(
        [&] {
            setCursor(Qt::WaitCursor);
            try {
                dialogo = new DialogoProdutos(SemResultado(texto), rotinas_.bHabilita9141, this);
            } catch (...) {
                unsetCursor();
                throw;
            }
            unsetCursor();
        },
        QStringLiteral("Converte.lstTabelas_DblClick"));
    if (!dialogo) return nullptr;
    dialogo->setAttribute(Qt::WA_DeleteOnClose);
    dialogo->show();
    return dialogo;
}

void Converte::MostrarDiarios() {
    if (Ocupada() || encerrado_) return;
    DialogoDiarios dialogo(rotinas_.PastaDiariosDoBanco(), this);
    if (dialogo.exec() != QDialog::Accepted || dialogo.DiarioEscolhido().isEmpty()) return;
    // The undo asks its own confirmation and reports as the menu's undo does.
    const QString diario = dialogo.DiarioEscolhido();
    Executar([this, diario] { rotinas_.pDesfazer(diario); }, QStringLiteral("Converte.mnu_Diarios_Click"));
}

void Converte::VoltarMarcasPadrao() {
    // The list again from the data, as the first load made it: its default marks, no results.
    Executar(
        [this] {
            rotinas_.pCarregarNCMsVelmo();
            rotinas_.pHabilitarBotao();
        },
        QStringLiteral("Converte.mnu_Marcas_Padrao_Click"));
}
