// The window on the offscreen platform: its controls, captions, places and initial states, the
// activation that fills the list, the list's marks and clicks, the pop-up menu, the two buttons,
// a gate that ends the program and the closing of the window.

#include "janela_teste.h"

#include "app/janela/janela_converte.h"
#include "app/janela/plataforma_qt.h"
#include "app/rotinas_converte.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

using namespace TesteConverte;

TEST_F(Janela, ControlesLegendasLugaresEEstadosIniciais) {
    Abrir();
    EXPECT_EQ(janela->windowTitle(), QStringLiteral("Alterar Pis/Cofins dos produtos por NCM"));
    EXPECT_FALSE(janela->windowIcon().isNull());
    // On a screen with room, the places' area keeps its size; the status line stands below it.
    EXPECT_EQ(janela->Conteudo()->size(), QSize(janela->PixelsX(7470), janela->PixelsY(5250)));
    EXPECT_EQ(janela->size(), QSize(janela->PixelsX(7470), janela->PixelsY(5250) +
                                                               Controle<QWidget>("barraEstado")->sizeHint().height()));
    if (janela->logicalDpiX() == 96) {
        EXPECT_EQ(janela->PixelsX(7470), 498);  // 15 twips a pixel
    }

    struct Caso {
        const char* nome;
        QRect lugar;  // empty size: only the position is fixed (the control sizes itself)
        bool escondido = false;
    };
    const Caso casos[] = {
        {"Picture1", Lugar(0, 0, 7530, 960)},
        {"lblBegin", QRect(Ponto(180, 270), QSize())},
        {"Image1", Lugar(5490, 45, 1800, 900)},
        {"Label2", QRect(Ponto(135, 1170), QSize())},
        // The filter box takes the top of the list's place.
        {"txtFiltro", Lugar(1350, 1440, 2000, kAlturaFiltro - 45)},
        {"lblTabelaNCM", Lugar(3420, 1440, 3840, kAlturaFiltro - 45)},
        {"lstTabelas", Lugar(135, 1440 + kAlturaFiltro, 7125, 2310 - kAlturaFiltro)},
        {"Frame1", Lugar(-90, 3825, 7530, 1605)},
        {"lblProgresso", QRect(Ponto(225, 225), QSize())},
        {"pgbProcesso", Lugar(1350, 180, 6000, 285)},
        {"cmdConsultar", Lugar(180, 990, 1455, 315)},
        {"lbVersao", QRect(Ponto(3825, 1080), QSize())},
        {"cmdAtualizar", Lugar(5940, 1005, 1455, 315)},
        {"txtBanco", Lugar(8460, 1530, 5640, 315), true},
        {"imgAbrir_0", Lugar(8370, 1080, 240, 240), true},
        {"Line3_0", QRect(0, janela->PixelsY(960), janela->width(), 1)},
        {"Line3_1", QRect(0, janela->PixelsY(970), janela->width(), 1)},
        {"Line1", QRect(0, janela->PixelsY(840), Controle<QWidget>("Frame1")->width(), 1)},
        {"Line2", QRect(0, janela->PixelsY(855), Controle<QWidget>("Frame1")->width(), 1)},
    };
    for (const Caso& caso : casos) {
        auto* controle = Controle<QWidget>(caso.nome);
        if (!controle) continue;
        EXPECT_EQ(controle->pos(), caso.lugar.topLeft()) << caso.nome;
        if (caso.lugar.size().isValid()) {
            EXPECT_EQ(controle->size(), caso.lugar.size()) << caso.nome;
        }
        EXPECT_EQ(controle->isHidden(), caso.escondido) << caso.nome;
    }
    // The header's pieces lie in the white strip; the bottom panel's in the frame.
    for (const char* nome : {"lblBegin", "Image1"})
        EXPECT_EQ(Controle<QWidget>(nome)->parentWidget(), Controle<QWidget>("Picture1"));
    for (const char* nome :
         {"lblProgresso", "pgbProcesso", "Line1", "Line2", "cmdConsultar", "lbVersao", "cmdAtualizar"})
        EXPECT_EQ(Controle<QWidget>(nome)->parentWidget(), Controle<QWidget>("Frame1")) << nome;
    // The hidden file picker lies beyond the window's right edge as well.
    EXPECT_GT(Controle<QWidget>("txtBanco")->x(), janela->width());
    EXPECT_GT(Controle<QWidget>("imgAbrir_0")->x(), janela->width());

    EXPECT_EQ(
        Controle<QLabel>("lblBegin")->text(),
        QStringLiteral(
            "Este programa irá atualizar os produtos com os NCMs e as descrições marcados na lista abaixo "
            "com as novas alíquotas de Pis/Cofins."));
    EXPECT_TRUE(Controle<QLabel>("lblBegin")->wordWrap());
    EXPECT_EQ(Controle<QLabel>("lblBegin")->width(), janela->PixelsX(4965));
    EXPECT_FALSE(Controle<QLabel>("Image1")->pixmap().isNull());
    EXPECT_EQ(Controle<QLabel>("Label2")->text(), QStringLiteral("Importando NCMs"));
    EXPECT_EQ(Controle<QLabel>("lblProgresso")->text(), QStringLiteral("Progresso:"));
    EXPECT_EQ(Controle<QListWidget>("lstTabelas")->count(), 0);
    EXPECT_EQ(Controle<QPushButton>("cmdConsultar")->text(), QStringLiteral("&Consultar"));
    EXPECT_TRUE(Controle<QPushButton>("cmdConsultar")->isEnabled());
    EXPECT_EQ(Controle<QPushButton>("cmdAtualizar")->text(), QStringLiteral("&Atualizar"));
    EXPECT_FALSE(Controle<QPushButton>("cmdAtualizar")->isEnabled());
    // Load has written the version (the test platform's 11.2.2).
    EXPECT_EQ(Controle<QLabel>("lbVersao")->text(), QStringLiteral(" Versão 11.02.002"));
    EXPECT_TRUE(Controle<QLabel>("lbVersao")->alignment() & Qt::AlignHCenter);
    auto* banco = Controle<QLineEdit>("txtBanco");
    EXPECT_TRUE(banco->isReadOnly());
    EXPECT_EQ(banco->maxLength(), 150);
    EXPECT_TRUE(banco->text().isEmpty());
    EXPECT_EQ(Controle<QLabel>("imgAbrir_0")->cursor().shape(), Qt::PointingHandCursor);

    auto* menu = Controle<QMenu>("mnuMenu");
    EXPECT_EQ(menu->title(), QStringLiteral("Menu"));
    QStringList acoes;
    for (QAction* acao : menu->actions())
        if (!acao->isSeparator()) acoes << acao->objectName() + QLatin1Char('=') + acao->text();
    EXPECT_EQ(acoes, (QStringList{QStringLiteral("mnu_Desmarcar_Todos=Desmarcar Todos"),
                                  QStringLiteral("mnu_Marcar_Todos=Marcar Todos"),
                                  QStringLiteral("mnu_Marcas_Padrao=Marcas padrão"),
                                  QStringLiteral("mnu_Exportar=Exportar produtos..."),
                                  QStringLiteral("mnu_Desfazer=Desfazer atualização..."),
                                  QStringLiteral("mnu_Regras=Usar regras de arquivo..."),
                                  QStringLiteral("mnu_TabelaNCM=Tabela NCM..."),
                                  QStringLiteral("mnu_VerificarNCM=Verificar NCM dos produtos..."),
                                  QStringLiteral("mnu_CorrigirNCM=Corrigir NCM dos produtos..."),
                                  QStringLiteral("mnu_Diarios=Diários...")}));
    EXPECT_FALSE(menu->isVisible());
}

TEST_F(Janela, AtivacaoEncheAListaComAsMarcasPadrao) {
    CriarComProdutos();
    Abrir();
    MostrarEAtivar();
    auto* lista = Controle<QListWidget>("lstTabelas");
    ASSERT_EQ(lista->count(), 128);
    EXPECT_EQ(lista->item(0)->text(), QStringLiteral("03034600 | BACALHAU"));
    EXPECT_EQ(lista->item(127)->text(), QStringLiteral("49030000 | "));
    EXPECT_TRUE(lista->item(0)->flags() & Qt::ItemIsUserCheckable);
    std::vector<bool> esperadas(128, false);
    esperadas[6] = esperadas[11] = true;
    EXPECT_EQ(MarcasNaTela(), esperadas);
    EXPECT_EQ(lista->currentRow(), 0);
    EXPECT_EQ(Controle<QLabel>("Label2")->text(),
              TextoPronto());
    EXPECT_TRUE(Controle<QPushButton>("cmdAtualizar")->isEnabled());
    EXPECT_TRUE(plataforma->caixas.empty());
    EXPECT_FALSE(janela->ProgramaEncerrado());
}

TEST_F(Janela, MarcasDoUsuarioEMenuDoBotaoDireito) {
    CriarComProdutos();
    Abrir();
    MostrarEAtivar();
    auto* lista = Controle<QListWidget>("lstTabelas");
    auto* atualizar = Controle<QPushButton>("cmdAtualizar");
    auto* menu = Controle<QMenu>("mnuMenu");
    RotinasConverte& rotinas = janela->Rotinas();

    // The user's check boxes are the marks the routines read; each change re-evaluates the button.
    lista->item(6)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(rotinas.lstTabelas.Marcado(6));
    EXPECT_TRUE(atualizar->isEnabled());
    lista->item(11)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(atualizar->isEnabled());
    lista->item(40)->setCheckState(Qt::Checked);
    EXPECT_TRUE(rotinas.lstTabelas.Marcado(40));
    EXPECT_TRUE(atualizar->isEnabled());

    // A left click selects as the list does; it opens no menu.
    const QPoint sobreItem3 = lista->visualItemRect(lista->item(3)).center();
    QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, sobreItem3);
    EXPECT_EQ(rotinas.lstTabelas.ItemAtual(), 3);
    EXPECT_FALSE(menu->isVisible());

    // The right button opens the menu at the pointer and changes neither marks nor selection.
    // Near the left edge, so the menu fits on the screen to the pointer's right (with its code's
    // description beside it an item is wider than the list).
    const QPoint sobreItem1(20, lista->visualItemRect(lista->item(1)).center().y());
    const QPoint naLista = lista->viewport()->mapTo(lista, sobreItem1);
    QTest::mousePress(lista->viewport(), Qt::RightButton, {}, sobreItem1);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(rotinas.lstTabelas.ItemAtual(), 3);
    EXPECT_EQ(lista->currentRow(), 3);
    EXPECT_FALSE(rotinas.lstTabelas.Marcado(1));
    const QPoint ponteiro = lista->mapToGlobal(naLista);
    EXPECT_NEAR(menu->pos().x(), ponteiro.x(), 1);
    EXPECT_NEAR(menu->pos().y(), ponteiro.y(), 1);
    menu->hide();

    // "Desmarcar Todos" and "Marcar Todos" reach every item and the button.
    Controle<QAction>("mnu_Desmarcar_Todos")->trigger();
    EXPECT_EQ(MarcasNaTela(), std::vector<bool>(128, false));
    EXPECT_FALSE(atualizar->isEnabled());
    Controle<QAction>("mnu_Marcar_Todos")->trigger();
    EXPECT_EQ(MarcasNaTela(), std::vector<bool>(128, true));
    EXPECT_TRUE(atualizar->isEnabled());
}

TEST_F(Janela, BotoesExecutamConsultaEAtualizacao) {
    CriarComProdutos();
    Abrir();
    MostrarEAtivar();
    auto* lista = Controle<QListWidget>("lstTabelas");
    auto* atualizar = Controle<QPushButton>("cmdAtualizar");
    auto* progresso = Controle<QProgressBar>("pgbProcesso");

    QTest::mouseClick(Controle<QPushButton>("cmdConsultar"), Qt::LeftButton);
    EXPECT_EQ(lista->item(6)->text(),
              QStringLiteral("04032000 | IOG;IOGURTE;BEB LACT;DANONINHO;GREGO;CHAMYTO - 1 localizado(s)"));
    EXPECT_EQ(lista->item(11)->text(), QStringLiteral("04079000 |  - 1 localizado(s)"));
    EXPECT_EQ(lista->item(0)->text(), QStringLiteral("03034600 | BACALHAU"));
    ASSERT_EQ(plataforma->caixas.size(), 1u);
    EXPECT_EQ(plataforma->caixas[0].texto, TextoFinal(false, 2));
    EXPECT_EQ(progresso->maximum(), 128);
    EXPECT_EQ(progresso->value(), 128);
    EXPECT_TRUE(lista->isEnabled());
    EXPECT_TRUE(atualizar->isEnabled());
    EXPECT_NE(janela->cursor().shape(), Qt::WaitCursor);

    plataforma->respostas = {Plataforma::RespostaSim};
    QTest::mouseClick(atualizar, Qt::LeftButton);
    ASSERT_EQ(plataforma->caixas.size(), 3u);
    EXPECT_EQ(plataforma->caixas[2].texto,
              TextoFinal(true, 2) + TextoDiario(janela->Rotinas().CaminhoDiario()));
    // The list was rebuilt before the run, so the results are fresh.
    EXPECT_EQ(lista->item(6)->text(),
              QStringLiteral("04032000 | IOG;IOGURTE;BEB LACT;DANONINHO;GREGO;CHAMYTO - 1 atualizado(s)"));
    EXPECT_EQ(lista->count(), 128);
    EXPECT_FALSE(atualizar->isEnabled());
    EXPECT_DOUBLE_EQ(LerProduto(QStringLiteral("A1"), QStringLiteral("Aliquota_PIS")).toDouble(), 0.165);
    // A click on the list brings the button back.
    QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, lista->visualItemRect(lista->item(2)).center());
    EXPECT_TRUE(atualizar->isEnabled());
}

// The pop-up menu's items after "Marcar Todos": the export is offered after a count and writes the
// file chosen in the save dialog; the undo takes a journal from the file picker; a rules file fills
// the list again with its rules.
TEST_F(Janela, MenuExportaDesfazEUsaRegrasDeArquivo) {
    CriarComProdutos();
    Abrir();
    MostrarEAtivar();
    auto* menu = Controle<QMenu>("mnuMenu");
    auto* exportar = Controle<QAction>("mnu_Exportar");
    emit menu->aboutToShow();
    EXPECT_FALSE(exportar->isEnabled());
    QTest::mouseClick(Controle<QPushButton>("cmdConsultar"), Qt::LeftButton);
    emit menu->aboutToShow();
    EXPECT_TRUE(exportar->isEnabled());

    const QString revisao = QDir(pasta.path()).filePath(QStringLiteral("revisao.csv"));
    plataforma->arquivosSalvos = {revisao};
    exportar->trigger();
    ASSERT_FALSE(plataforma->dialogos.empty());
    // A spreadsheet is offered first, with its name; the CSV file is the other choice.
    EXPECT_EQ(plataforma->dialogos.back().filtro, QStringLiteral("Planilha (*.xlsx);;Arquivo CSV (*.csv)"));
    EXPECT_EQ(plataforma->dialogos.back().nomeArquivo, QStringLiteral("produtos_consulta.xlsx"));
    EXPECT_EQ(plataforma->caixas.back().texto,
              QStringLiteral("2 produto(s) exportado(s) para %1.").arg(revisao));
    EXPECT_TRUE(QFileInfo::exists(revisao));

    plataforma->respostas = {Plataforma::RespostaSim};
    QTest::mouseClick(Controle<QPushButton>("cmdAtualizar"), Qt::LeftButton);
    const QString diario = janela->Rotinas().CaminhoDiario();
    ASSERT_TRUE(QFileInfo::exists(diario));
    EXPECT_DOUBLE_EQ(LerProduto(QStringLiteral("A1"), QStringLiteral("Aliquota_PIS")).toDouble(), 0.165);
    plataforma->arquivosEscolhidos = {diario};
    plataforma->respostas = {Plataforma::RespostaSim};
    Controle<QAction>("mnu_Desfazer")->trigger();
    EXPECT_EQ(plataforma->dialogos.back().pastaInicial, QFileInfo(diario).absolutePath());
    EXPECT_DOUBLE_EQ(LerProduto(QStringLiteral("A1"), QStringLiteral("Aliquota_PIS")).toDouble(), 0.0);
    EXPECT_TRUE(plataforma->caixas.back().texto.contains(QStringLiteral("2 produto(s) voltou(voltaram)")));

    const QString regras = QDir(pasta.path()).filePath(QStringLiteral("regras.txt"));
    QFile arquivo(regras);
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.write("04032000 | IOGURTE\n03034600 | BACALHAU\n");
    arquivo.close();
    plataforma->arquivosEscolhidos = {regras};
    Controle<QAction>("mnu_Regras")->trigger();
    auto* lista = Controle<QListWidget>("lstTabelas");
    ASSERT_EQ(lista->count(), 2);
    EXPECT_EQ(lista->item(0)->text(), QStringLiteral("04032000 | IOGURTE"));
    EXPECT_EQ(MarcasNaTela(), (std::vector<bool>{true, false}));
}

// Qt's own dialogs speak Portuguese once its translation is installed, as the program does at start.
TEST(TraducaoQt, DialogosPadraoEmPortugues) {
    ASSERT_TRUE(InstalarTraducaoQt());
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Procurar em:"));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancelar"));
    // The widget itself: a save dialog's button box says "Cancelar".
    QFileDialog dialogo(nullptr, QStringLiteral("Exportar"));
    dialogo.setOption(QFileDialog::DontUseNativeDialog);
    dialogo.setAcceptMode(QFileDialog::AcceptSave);
    QStringList textos;
    for (const QPushButton* botao : dialogo.findChildren<QPushButton*>()) textos << botao->text();
    EXPECT_TRUE(textos.contains(QStringLiteral("Cancelar"))) << textos.join(QLatin1Char('|')).toStdString();
}

// The save dialog gives a name typed without an extension the one of the chosen type: the
// spreadsheet by default, the CSV file when that type is picked.
TEST(DialogoSalvar, NomeSemExtensaoGanhaADoTipoEscolhido) {
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    PlataformaQt plataforma;
    Plataforma::DialogoArquivo pedido;
    pedido.titulo = QStringLiteral("Exportar");
    pedido.pastaInicial = pasta.path();
    pedido.filtro = QStringLiteral("Planilha (*.xlsx);;Arquivo CSV (*.csv)");
    for (const QString& tipo : {QString(), QStringLiteral("Arquivo CSV (*.csv)")}) {
        QTimer::singleShot(0, [&tipo] {
            auto* dialogo = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialogo, nullptr);
            if (!tipo.isEmpty()) dialogo->selectNameFilter(tipo);
            if (!tipo.isEmpty()) emit dialogo->filterSelected(tipo);
            dialogo->selectFile(QStringLiteral("revisao"));
            QMetaObject::invokeMethod(dialogo, "accept");
        });
        const QString escolhido = plataforma.EscolherArquivoSalvar(pedido);
        EXPECT_EQ(QFileInfo(escolhido).fileName(),
                  tipo.isEmpty() ? QStringLiteral("revisao.xlsx") : QStringLiteral("revisao.csv"));
    }
}

TEST_F(Janela, PortaoNaAtivacaoEncerraOPrograma) {
    DadosBanco dados;
    dados.versao = QVariant(QStringLiteral("10.9"));
    Criar(dados);
    Abrir();
    MostrarEAtivar();
    ASSERT_EQ(plataforma->caixas.size(), 1u);
    EXPECT_EQ(plataforma->caixas[0].texto,
              QStringLiteral("Este módulo somente está disponível para a versão 11 do Velmo!"));
    EXPECT_EQ(plataforma->encerradoCom, 1);
    EXPECT_TRUE(janela->ProgramaEncerrado());
    EXPECT_FALSE(janela->isVisible());
}

TEST_F(Janela, FecharLiberaOBancoEEncerra) {
    CriarComProdutos();
    Abrir();
    MostrarEAtivar();
    ASSERT_TRUE(BaseDadosCriada());
    janela->close();
    EXPECT_EQ(plataforma->encerradoCom, 0);
    EXPECT_FALSE(BaseDadosCriada());
    EXPECT_TRUE(janela->ProgramaEncerrado());
    // The database is closed: its lock file is gone.
    EXPECT_FALSE(QFileInfo::exists(Motor::NomeArquivoBloqueio(Banco())));
}

}  // namespace
