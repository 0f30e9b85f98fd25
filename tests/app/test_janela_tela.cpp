// The window on screens and fonts of every size, and what it tells and keeps for the person who
// works in it: the pop-up menu at the pointer at a large font, the window and long message boxes
// kept on screen, the filter over the rules, the status line and the run's progress, and the marks
// and place remembered per database.

#include "janela_teste.h"

#include "app/ferramentas/exportacao_csv.h"
#include "app/janela/ajuste_tela.h"
#include "app/janela/dialogo_diarios.h"
#include "app/janela/dialogo_produtos.h"
#include "app/janela/filtro_regras.h"
#include "app/janela/plataforma_qt.h"
#include "app/rotinas_converte.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace {

using namespace TesteConverte;

// The window with the application's font at `pontos` points (0: the default font).
class JanelaNaTela : public Janela {
protected:
    void UsarFonte(int pontos) {
        QFont maior = anterior;
        maior.setPointSize(pontos);
        QApplication::setFont(maior);
    }
    void TearDown() override {
        Janela::TearDown();
        QApplication::setFont(anterior);
    }
    QRect Disponivel() const { return QGuiApplication::primaryScreen()->availableGeometry(); }

    QFont anterior = QApplication::font();
    std::unique_ptr<QTemporaryDir> pasta2;
};

TEST_F(JanelaNaTela, MenuAbreNoPonteiroComFonteGrande) {
    UsarFonte(14);
    CriarComProdutos();
    Abrir();
    MostrarEAtivar();
    ASSERT_GT(janela->Escala(), 1.2);
    auto* lista = Controle<QListWidget>("lstTabelas");
    auto* menu = Controle<QMenu>("mnuMenu");
    for (int item : {0, 3}) {
        // Near the left edge, so the menu fits on the screen to the pointer's right.
        const QPoint ponto(20, lista->visualItemRect(lista->item(item)).center().y());
        QTest::mousePress(lista->viewport(), Qt::RightButton, {}, ponto);
        ASSERT_TRUE(menu->isVisible());
        const QPoint ponteiro = lista->viewport()->mapToGlobal(ponto);
        EXPECT_NEAR(menu->pos().x(), ponteiro.x(), 1) << item;
        EXPECT_NEAR(menu->pos().y(), ponteiro.y(), 1) << item;
        menu->hide();
    }
    // From the keyboard: under the current item, not over the buttons.
    lista->setFocus();
    lista->setCurrentRow(2);
    QTest::keyClick(lista, Qt::Key_Menu);
    ASSERT_TRUE(menu->isVisible());
    const QRect atual = lista->visualItemRect(lista->item(2));
    EXPECT_NEAR(menu->pos().y(), lista->viewport()->mapToGlobal(atual.bottomLeft()).y(), 2);
    EXPECT_NEAR(menu->pos().x(), lista->viewport()->mapToGlobal(atual.bottomLeft()).x(), 2);
    menu->hide();
}

// A font too large for the screen: the window keeps within the available area, its list gives up
// height first and the rest scrolls, so every control can still be reached.
TEST_F(JanelaNaTela, JanelaCabeNaTelaEmQualquerFonte) {
    for (int pontos : {0, 14, 20, 28}) {
        SCOPED_TRACE(pontos);
        if (pontos) UsarFonte(pontos);
        Criar(DadosBanco{});
        Abrir();
        MostrarEAtivar();
        janela->AjustarATela();
        const QRect disponivel = Disponivel();
        EXPECT_LE(janela->width(), disponivel.width());
        EXPECT_LE(janela->height(), disponivel.height());
        EXPECT_GE(janela->frameGeometry().top(), disponivel.top());
        EXPECT_GE(janela->frameGeometry().left(), disponivel.left());
        auto* lista = Controle<QListWidget>("lstTabelas");
        EXPECT_GE(lista->height(), lista->fontMetrics().height() * 3);
        auto* rolagem = Controle<QScrollArea>("rolagem");
        for (const char* nome : {"cmdConsultar", "cmdAtualizar", "txtFiltro"}) {
            auto* controle = Controle<QWidget>(nome);
            rolagem->ensureWidgetVisible(controle, 0, 0);
            // The buttons whole; the filter box from its left edge (it may be wider than the view).
            const QRect lugar(
                controle->mapTo(rolagem->viewport(), QPoint(0, 0)),
                qobject_cast<QPushButton*>(controle) ? controle->size() : QSize(20, controle->height()));
            EXPECT_TRUE(rolagem->viewport()->rect().contains(lugar)) << nome;
        }
        janela->hide();
        janela.reset();
        LiberarBaseDados();
        QFile::remove(Banco());
    }
}

TEST(LugarNaTela, QuadroDentroDaAreaDisponivel) {
    const QRect tela(0, 0, 1024, 600);
    const QMargins moldura(4, 30, 4, 4);
    struct Caso {
        QSize tamanho;
        std::optional<QPoint> desejado;
        QPoint esperado;  // inside top-left
    } casos[] = {
        {{500, 400}, {}, {4 + 258, 30 + 83}},        // centred
        {{500, 700}, {}, {4 + 258, 30}},             // taller than the screen: title bar on it
        {{1100, 700}, {}, {4, 30}},                  // larger both ways
        {{500, 400}, QPoint(900, 500), {520, 196}},  // a remembered place off the edge comes back
        {{500, 400}, QPoint(-50, -20), {4, 30}},
        {{500, 400}, QPoint(100, 100), {100, 100}},
    };
    for (const Caso& caso : casos)
        EXPECT_EQ(LugarNaTela(caso.tamanho, moldura, tela, caso.desejado), caso.esperado)
            << caso.tamanho.width() << "x" << caso.tamanho.height();
}

// A text taller than the screen goes in a box whose text scrolls; its buttons stay on screen and
// answer as the platform's box does.
TEST_F(JanelaNaTela, MensagemLongaRolaEMantemOsBotoesNaTela) {
    UsarFonte(14);
    QString texto = TextoConfirmacaoAtualizacao(93, 1200);
    for (int linha = 0; linha < 60; ++linha)
        texto += QStringLiteral("\r\nLinha %1 de um texto longo.").arg(linha);
    PlataformaQt qt;
    for (const auto& [clique, esperada] :
         {std::pair{0, Plataforma::RespostaSim}, std::pair{1, Plataforma::RespostaNao},
          std::pair{-1, Plataforma::RespostaNao}}) {
        bool visto = false;
        QTimer::singleShot(50, [&, clique = clique] {
            auto* dialogo = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialogo, nullptr);
            visto = true;
            const QRect disponivel = QGuiApplication::primaryScreen()->availableGeometry();
            EXPECT_TRUE(disponivel.contains(dialogo->frameGeometry())) << dialogo->frameGeometry().height();
            auto* area = dialogo->findChild<QPlainTextEdit*>(QStringLiteral("textoMensagem"));
            ASSERT_NE(area, nullptr);
            EXPECT_EQ(area->toPlainText(),
                      QString(texto).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
            EXPECT_TRUE(area->isReadOnly());
            const auto botoes = dialogo->findChildren<QPushButton*>();
            ASSERT_EQ(botoes.size(), 2);
            EXPECT_EQ(botoes[0]->text(), QStringLiteral("&Sim"));
            EXPECT_EQ(botoes[1]->text(), QStringLiteral("&Não"));
            EXPECT_TRUE(botoes[1]->isDefault());
            for (QPushButton* botao : botoes) {
                EXPECT_TRUE(botao->isVisible());
                EXPECT_TRUE(
                    dialogo->rect().contains(QRect(botao->mapTo(dialogo, QPoint(0, 0)), botao->size())));
            }
            if (clique >= 0)
                botoes[clique]->click();
            else
                QTest::keyClick(dialogo, Qt::Key_Escape);
        });
        Plataforma::CaixaMensagem caixa;
        caixa.texto = texto;
        caixa.botoes = Plataforma::Botoes::SimNao;
        caixa.icone = Plataforma::Icone::Pergunta;
        caixa.botaoPadrao = 2;
        EXPECT_EQ(qt.MostrarMensagem(caixa), esperada);
        EXPECT_TRUE(visto);
    }
}

TEST(FiltroRegras, PalavrasECodigos) {
    const QString leite = QStringLiteral("04012010 | LEITE;LEITE UHT");
    const QString acucar = QStringLiteral("17019900 | AÇÚCAR - 3 localizado(s)");
    const struct {
        QString item;
        const char* filtro;
        bool passa;
    } casos[] = {
        {leite, "", true},
        {leite, "  ", true},
        {leite, "leite", true},
        {leite, "Leite uht", true},
        {leite, "leite queijo", false},
        {leite, "0401", true},
        {leite, "04.01", true},
        {leite, "2010", true},
        {leite, "0402", false},
        {acucar, "acucar", true},
        {acucar, "AÇÚCAR", true},
        {acucar, "3", false},
        {acucar, "localizado", true},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(ItemPassaNoFiltro(caso.item, QString::fromUtf8(caso.filtro)), caso.passa)
            << caso.item.toStdString() << " / " << caso.filtro;
}

TEST_F(JanelaNaTela, FiltroEscondeItensMantendoAsMarcas) {
    CriarComProdutos();
    Abrir();
    MostrarEAtivar();
    auto* lista = Controle<QListWidget>("lstTabelas");
    auto* filtro = Controle<QLineEdit>("txtFiltro");
    RotinasConverte& rotinas = janela->Rotinas();
    const std::vector<bool> marcas = MarcasNaTela();

    // Ctrl+F reaches the box from the list.
    lista->setFocus();
    janela->activateWindow();
    QTest::keyClick(lista, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(filtro->hasFocus());
    QTest::keyClicks(filtro, QStringLiteral("0403"));
    int visiveis = 0;
    for (int i = 0; i < lista->count(); ++i) {
        const bool passa = CodigoDoItem(lista->item(i)->text()).contains(QStringLiteral("0403"));
        EXPECT_EQ(lista->isRowHidden(i), !passa) << i;
        visiveis += passa;
    }
    EXPECT_GE(visiveis, 1);
    EXPECT_TRUE(lista->isRowHidden(11));
    // Hidden items keep their marks, and a count still runs every marked item.
    EXPECT_EQ(MarcasNaTela(), marcas);
    QTest::mouseClick(Controle<QPushButton>("cmdConsultar"), Qt::LeftButton);
    EXPECT_EQ(rotinas.lstTabelas.Texto(11), QStringLiteral("04079000 |  - 1 localizado(s)"));
    EXPECT_TRUE(lista->isRowHidden(11));
    // Esc clears the filter.
    filtro->setFocus();
    QTest::keyClick(filtro, Qt::Key_Escape);
    EXPECT_TRUE(filtro->text().isEmpty());
    for (int i = 0; i < lista->count(); ++i) EXPECT_FALSE(lista->isRowHidden(i)) << i;
    EXPECT_EQ(MarcasNaTela(), marcas);
}

TEST_F(JanelaNaTela, BarraDeEstadoMostraOBancoOAndamentoEAUltimaCorrida) {
    CriarComProdutos();
    Abrir();
    auto* barra = Controle<QLabel>("barraEstado");
    MostrarEAtivar();
    EXPECT_EQ(barra->toolTip(), Banco() + QStringLiteral(" (Access) · tabela TABELA_PRO"));

    // During the count: the rule under way of the marked ones, with the products so far.
    QStringList andamentos;
    RotinasConverte& rotinas = janela->Rotinas();
    const auto anterior = rotinas.aoMudarControles;
    rotinas.aoMudarControles = [&] {
        anterior();
        if (!andamentos.contains(barra->toolTip()) && barra->toolTip().startsWith(QStringLiteral("Regra")))
            andamentos << barra->toolTip();
    };
    QTest::mouseClick(Controle<QPushButton>("cmdConsultar"), Qt::LeftButton);
    EXPECT_EQ(andamentos,
              (QStringList{QStringLiteral("Regra 1 de 2: 04032000 (0 produto(s) localizado(s) até agora)"),
                           QStringLiteral("Regra 2 de 2: 04079000 (1 produto(s) localizado(s) até agora)")}));
    // Afterwards: when the run started (the platform's clock) and how long it took.
    EXPECT_TRUE(barra->toolTip().startsWith(Banco() + QStringLiteral(" (Access) · tabela TABELA_PRO · Última "
                                                                     "consulta: 17/05/2024 15:42:10, ")))
        << barra->toolTip().toStdString();
    EXPECT_TRUE(barra->toolTip().endsWith(QStringLiteral(" s")));
}

// The marks and the window's place of a database come back at the next launch; "Marcas padrão"
// goes back to the data's default marks.
TEST_F(JanelaNaTela, MarcasELugarLembradosPorBanco) {
    CriarComProdutos();
    Abrir();
    MostrarEAtivar();
    auto* lista = Controle<QListWidget>("lstTabelas");
    const std::vector<bool> padrao = MarcasNaTela();
    lista->item(6)->setCheckState(Qt::Unchecked);
    lista->item(40)->setCheckState(Qt::Checked);
    QCoreApplication::processEvents();
    std::vector<bool> minhas = padrao;
    minhas[6] = false;
    minhas[40] = true;
    janela->move(janela->pos() + QPoint(13, 7));
    const QPoint lugar = janela->geometry().topLeft();
    janela->close();  // ends the program on the test platform
    EXPECT_TRUE(janela->ProgramaEncerrado());
    janela.reset();
    LiberarBaseDados();

    Abrir();
    MostrarEAtivar();
    lista = Controle<QListWidget>("lstTabelas");
    EXPECT_EQ(MarcasNaTela(), minhas);
    EXPECT_EQ(janela->geometry().topLeft(), lugar);
    EXPECT_TRUE(Controle<QPushButton>("cmdAtualizar")->isEnabled());

    Controle<QAction>("mnu_Marcas_Padrao")->trigger();
    EXPECT_EQ(MarcasNaTela(), padrao);
    QCoreApplication::processEvents();
    janela->hide();
    janela.reset();
    LiberarBaseDados();

    // Another database starts from its own defaults.
    pasta2.reset(new QTemporaryDir);
    plataforma->pastaAtual = pasta2->path();
    CriarBanco(QDir(pasta2->path()).filePath(QStringLiteral("Velmo.mdb")), DadosBanco{});
    Abrir();
    MostrarEAtivar();
    EXPECT_EQ(MarcasNaTela(), std::vector<bool>(128, false));
}

// After a count, double-click or Enter on an item shows the products it found in a table that
// sorts, copies and exports; before a count it shows nothing.
TEST_F(JanelaNaTela, ProdutosDaRegraEmTabela) {
    DadosBanco dados;
    dados.produtos = {
        {QStringLiteral("A2"), QStringLiteral("04032000"), 6, QStringLiteral("IOGURTE GREGO")},
        {QStringLiteral("A1"), QStringLiteral("04032000"), 6, QStringLiteral("IOGURTE NATURAL")},
        {QStringLiteral("A'3"), QStringLiteral("04032000"), 6, QStringLiteral("BEB LACT MORANGO")},
        {QStringLiteral("X1"), QStringLiteral("04032000"), 1,
         QStringLiteral("IOGURTE PIS 1")},                                                // not selected
        {QStringLiteral("X2"), QStringLiteral("04032000"), 6, QStringLiteral("QUEIJO")},  // no keyword
    };
    Criar(dados);
    Abrir();
    MostrarEAtivar();
    auto* lista = Controle<QListWidget>("lstTabelas");
    EXPECT_EQ(janela->MostrarProdutos(6), nullptr);  // not counted yet

    QTest::mouseClick(Controle<QPushButton>("cmdConsultar"), Qt::LeftButton);
    lista->setFocus();
    lista->setCurrentRow(6);
    QTest::keyClick(lista->viewport(), Qt::Key_Return);
    auto* dialogo = janela->findChild<DialogoProdutos*>(QStringLiteral("dialogoProdutos"));
    ASSERT_NE(dialogo, nullptr);
    EXPECT_TRUE(dialogo->isVisible());
    EXPECT_EQ(dialogo->windowTitle(), QStringLiteral("Produtos da regra 04032000"));
    ASSERT_EQ(dialogo->Linhas(), 3);
    auto* tabela = dialogo->findChild<QTableView*>(QStringLiteral("tabelaProdutos"));
    ASSERT_NE(tabela, nullptr);
    EXPECT_TRUE(tabela->isSortingEnabled());
    tabela->sortByColumn(0, Qt::AscendingOrder);
    EXPECT_EQ(dialogo->TextoParaCopiar(),
              QStringLiteral(
                  "Código\tDescrição\tNCM\tCST Pis\tBase Pis\tAlíquota Pis\tBase Cofins\tAlíquota Cofins\n"
                  "A'3\tBEB LACT MORANGO\t04032000\t6\t0\t0\t0\t0\n"
                  "A1\tIOGURTE NATURAL\t04032000\t6\t0\t0\t0\t0\n"
                  "A2\tIOGURTE GREGO\t04032000\t6\t0\t0\t0\t0\n"));
    // Ctrl+C copies the selected rows only.
    tabela->selectRow(1);
    QTest::keyClick(tabela, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(),
              QStringLiteral(
                  "Código\tDescrição\tNCM\tCST Pis\tBase Pis\tAlíquota Pis\tBase Cofins\tAlíquota Cofins\n"
                  "A1\tIOGURTE NATURAL\t04032000\t6\t0\t0\t0\t0\n"));

    // The export writes the rule's products to the file chosen.
    const QString arquivo = QDir(pasta.path()).filePath(QStringLiteral("regra.csv"));
    plataforma->arquivosSalvos = {arquivo};
    QTest::mouseClick(dialogo->findChild<QPushButton*>(QStringLiteral("cmdExportar")), Qt::LeftButton);
    ASSERT_FALSE(plataforma->caixas.empty());
    EXPECT_EQ(plataforma->caixas.back().texto,
              QStringLiteral("3 produto(s) exportado(s) para ") + arquivo + QStringLiteral("."));
    QFile lido(arquivo);
    ASSERT_TRUE(lido.open(QIODevice::ReadOnly));
    const QStringList linhas =
        QString::fromUtf8(lido.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(linhas.size(), 4);
    EXPECT_TRUE(linhas[0].endsWith(CabecalhoExportacao()));
    dialogo->close();
}

// "Diários..." lists this database's runs and starts the undo of the one chosen.
TEST_F(JanelaNaTela, DiariosListamAsCorridasEDesfazem) {
    CriarComProdutos();
    Abrir();
    MostrarEAtivar();
    plataforma->respostas = {Plataforma::RespostaSim};
    QTest::mouseClick(Controle<QPushButton>("cmdAtualizar"), Qt::LeftButton);
    ASSERT_DOUBLE_EQ(LerProduto(QStringLiteral("A1"), QStringLiteral("Base_PIS")).toDouble(), 100.0);
    const QString diario = janela->Rotinas().CaminhoDiario();
    ASSERT_FALSE(diario.isEmpty());

    bool visto = false;
    QTimer::singleShot(50, [&] {
        auto* dialogo = dynamic_cast<DialogoDiarios*>(QApplication::activeModalWidget());
        ASSERT_NE(dialogo, nullptr);
        visto = true;
        ASSERT_EQ(dialogo->Quantidade(), 1);
        QTreeWidgetItem* item = dialogo->Lista()->topLevelItem(0);
        EXPECT_EQ(item->text(0), QStringLiteral("17/05/2024 15:42:10"));
        EXPECT_EQ(item->text(1), QStringLiteral("Atualização"));
        EXPECT_EQ(item->text(2), QStringLiteral("2"));
        EXPECT_EQ(item->text(3), QFileInfo(diario).fileName());
        plataforma->respostas = {Plataforma::RespostaSim};  // the undo's confirmation
        dialogo->findChild<QPushButton*>(QStringLiteral("cmdDesfazer"))->click();
    });
    Controle<QAction>("mnu_Diarios")->trigger();
    EXPECT_TRUE(visto);
    // The undo put the values from before the run back.
    EXPECT_DOUBLE_EQ(LerProduto(QStringLiteral("A1"), QStringLiteral("Base_PIS")).toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(LerProduto(QStringLiteral("D1"), QStringLiteral("Base_PIS")).toDouble(), 0.0);
}

}  // namespace
