// The window as a user works it: the marks the user sets survive the runs, the confirmation says
// what will change, the window stays alive during a run (a close request is answered, the user's
// input is kept out), it is painted before the list loads, the keyboard reaches the buttons and
// the menu, the list shows where its focus is and whole texts, and a larger font keeps the
// layout readable.

#include "janela_teste.h"

#include "app/descricao_banco.h"
#include "app/ferramentas/arquivo_csv.h"
#include "app/ferramentas/diario_execucao.h"
#include "app/ferramentas/exportacao_csv.h"
#include "app/rotinas_converte.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <map>
#include <optional>
#include <set>

namespace {

using namespace TesteConverte;

// A closing message of an update without its last paragraph, which names the run's journal.
QString SemDiario(const QString& texto) {
    const qsizetype onde = texto.indexOf(QStringLiteral("\r\n\r\nDiário: "));
    EXPECT_GE(onde, 0) << texto.toStdString();
    return onde < 0 ? texto : texto.left(onde);
}

// Products of seven rules; each line says which.
std::vector<Produto> ProdutosDeVariasRegras() {
    return {
        {QStringLiteral("P1"), QStringLiteral("03034600"), 6, QStringLiteral("BACALHAU DO PORTO")},  // 1
        {QStringLiteral("P2"), QStringLiteral("03034600"), 6, QStringLiteral("BACALHAU SAITHE")},    // 1
        {QStringLiteral("A1"), QStringLiteral("04032000"), 6, QStringLiteral("IOGURTE NATURAL")},    // 7
        {QStringLiteral("A2"), QStringLiteral("04032000"), 6, QStringLiteral("QUEIJO")},             // none
        {QStringLiteral("D1"), QStringLiteral("04079000"), 6, QVariant()},                           // 12
        {QStringLiteral("D2"), QStringLiteral("04079000"), 6, QStringLiteral("OVO CAIPIRA")},        // 12
        {QStringLiteral("D3"), QStringLiteral("04079000"), 6, QStringLiteral("OVO BRANCO")},         // 12
        {QStringLiteral("B1"), QStringLiteral("07102900"), 6, QStringLiteral("COGUMELO PARIS")},     // 20
        {QStringLiteral("C1"), QStringLiteral("07131090"), 6, QStringLiteral("FEIJAO FRADINHO")},    // 37
        {QStringLiteral("S1"), QStringLiteral("22030000"), 6, QStringLiteral("CERVEJA PILSEN")},     // 112
        {QStringLiteral("Z1"), QStringLiteral("22030000"), 1, QStringLiteral("CERVEJA PILSEN")},     // PIS 1
    };
}

class JanelaEmUso : public Janela {
protected:
    void SetUp() override {
        Janela::SetUp();
        dados.produtos = ProdutosDeVariasRegras();
        Criar(dados);
    }

    // The products that some of the given items (0-based) select, by the rules' meaning.
    std::set<QString> SelecionadosPor(const std::set<int>& itens) const {
        std::set<QString> codigos;
        for (int item : itens) {
            const RegraNCM& regra = RegrasNCM()[static_cast<size_t>(item)];
            for (const Produto& produto : dados.produtos)
                if (RegraSeleciona(QString::fromUtf8(regra.codigo), QString::fromUtf8(regra.palavrasChave),
                                   produto))
                    codigos.insert(produto.codigo);
        }
        return codigos;
    }

    // The products whose fields an update has written, read apart from the window's database
    // layer (which a closed window has released).
    std::set<QString> Alterados() {
        auto banco = Motor::Engine().OpenDatabase(Banco(), false, true,
                                                  QStringLiteral(";pwd=") + Configuracao::SenhaBanco());
        auto registros = banco->OpenRecordset(
            QStringLiteral("SELECT CODIGO FROM TABELA_PRO WHERE Base_PIS = 100"), Motor::dbOpenSnapshot);
        std::set<QString> codigos;
        for (; !registros->Eof(); registros->MoveNext())
            codigos.insert(registros->Campo(0)->Value().toString());
        registros->Close();
        banco->Close();
        return codigos;
    }

    std::set<int> MarcadosNaTela() {
        std::set<int> itens;
        const std::vector<bool> marcas = MarcasNaTela();
        for (size_t i = 0; i < marcas.size(); ++i)
            if (marcas[i]) itens.insert(static_cast<int>(i));
        return itens;
    }

    void MarcarSomente(const std::set<int>& itens) {
        Controle<QAction>("mnu_Desmarcar_Todos")->trigger();
        auto* lista = Controle<QListWidget>("lstTabelas");
        for (int item : itens) lista->item(item)->setCheckState(Qt::Checked);
    }

    DadosBanco dados;
};

TEST_F(JanelaEmUso, MarcasDoUsuarioValemParaAAtualizacaoDepoisDaConsulta) {
    Abrir();
    MostrarEAtivar();
    auto* lista = Controle<QListWidget>("lstTabelas");
    // Uncheck all, check three, count.
    const std::set<int> escolhidos = {0, 11, 111};
    MarcarSomente(escolhidos);
    QTest::mouseClick(Controle<QPushButton>("cmdConsultar"), Qt::LeftButton);
    const std::set<QString> esperados = SelecionadosPor(escolhidos);
    ASSERT_EQ(esperados.size(), 6u);
    ASSERT_EQ(plataforma->caixas.back().texto, TextoFinal(false, 6));

    // "Não" at the confirmation keeps the marks; the result texts are dropped by the rebuild.
    plataforma->respostas = {Plataforma::RespostaNao};
    QTest::mouseClick(Controle<QPushButton>("cmdAtualizar"), Qt::LeftButton);
    EXPECT_EQ(plataforma->caixas.back().texto,
              TextoConfirmacaoAtualizacao(3, 6) + TextoValoresAtualizacao(true, DescricaoBanco(BaseDados())));
    EXPECT_TRUE(plataforma->caixas.back().texto.contains(
        QStringLiteral("Serão alterados os produtos de 3 regra(s) marcada(s) na lista: 6 produto(s), "
                       "segundo a última consulta.")));
    EXPECT_EQ(MarcadosNaTela(), escolhidos);
    EXPECT_EQ(lista->item(0)->text(), QStringLiteral("03034600 | BACALHAU"));
    EXPECT_TRUE(Alterados().empty());

    // "Sim" changes exactly the products of those three rules.
    plataforma->respostas = {Plataforma::RespostaSim};
    QTest::mouseClick(Controle<QPushButton>("cmdAtualizar"), Qt::LeftButton);
    EXPECT_EQ(SemDiario(plataforma->caixas.back().texto), TextoFinal(true, 6));
    EXPECT_EQ(Alterados(), esperados);
    EXPECT_EQ(MarcadosNaTela(), escolhidos);
    EXPECT_EQ(lista->item(11)->text(), QStringLiteral("04079000 |  - 3 atualizado(s)"));
    EXPECT_EQ(lista->item(6)->text(), TextoItemRegra(RegrasNCM()[6]));

    // A rule marked after the count has no count: the confirmation gives the rules only.
    lista->item(6)->setCheckState(Qt::Checked);
    plataforma->respostas = {Plataforma::RespostaNao};
    QTest::mouseClick(Controle<QPushButton>("cmdAtualizar"), Qt::LeftButton);
    EXPECT_EQ(plataforma->caixas.back().texto,
              TextoConfirmacaoAtualizacao(4) + TextoValoresAtualizacao(true, DescricaoBanco(BaseDados())));
    EXPECT_TRUE(plataforma->caixas.back().texto.contains(
        QStringLiteral("Serão alterados os produtos de 4 regra(s) marcada(s) na lista.")));
}

TEST_F(JanelaEmUso, PedidoDeFecharDuranteACorridaEAtendido) {
    // Every call between statements handles the pending events (the platform's clock moves a
    // second at each reading).
    plataforma->segundos = 0;
    plataforma->passoSegundos = 1;
    const QString interrompida = TextoPerguntaParada();

    {
        SCOPED_TRACE("Não: the update goes on and the window stays");
        Abrir();
        MostrarEAtivar();
        plataforma->caixas.clear();
        plataforma->respostas = {Plataforma::RespostaSim, Plataforma::RespostaNao};
        QTimer::singleShot(0, janela.get(), [this] { janela->close(); });
        QTest::mouseClick(Controle<QPushButton>("cmdAtualizar"), Qt::LeftButton);
        ASSERT_EQ(plataforma->caixas.size(), 3u);
        EXPECT_EQ(plataforma->caixas[1],
                  (Plataforma::CaixaMensagem{
                      interrompida, {}, Plataforma::Botoes::SimNao, Plataforma::Icone::Pergunta, 2}));
        EXPECT_EQ(SemDiario(plataforma->caixas[2].texto), TextoFinal(true, 9));
        EXPECT_FALSE(plataforma->encerradoCom.has_value());
        EXPECT_TRUE(janela->isVisible());
        janela->hide();
        janela.reset();
        LiberarBaseDados();
    }

    QFile::remove(Banco());
    Criar(dados);
    {
        SCOPED_TRACE("Sim: the update stops, its transaction rolled back, reports and closes");
        Abrir();
        MostrarEAtivar();
        plataforma->caixas.clear();
        MarcarSomente({0, 11, 111});
        RotinasConverte& rotinas = janela->Rotinas();
        auto* consultar = Controle<QPushButton>("cmdConsultar");
        // Once the run is reading the products, the user clicks "Consultar", presses Enter on it,
        // and asks to close the window: the clicks are kept out, the close request is answered.
        auto entreComandos = rotinas.aoEntreComandos;
        bool pedido = false;
        rotinas.aoEntreComandos = [&] {
            if (!pedido && rotinas.Controles().andamento.startsWith(QStringLiteral("Lendo os produtos"))) {
                pedido = true;
                QTimer::singleShot(0, janela.get(), [&] {
                    QTest::mouseClick(consultar, Qt::LeftButton);
                    consultar->setFocus();
                    QTest::keyClick(consultar, Qt::Key_Return);
                    janela->close();
                });
            }
            entreComandos();
        };
        plataforma->respostas = {Plataforma::RespostaSim, Plataforma::RespostaSim};
        QTest::mouseClick(Controle<QPushButton>("cmdAtualizar"), Qt::LeftButton);

        ASSERT_EQ(plataforma->caixas.size(), 3u);  // confirmation, question, report: no count run
        EXPECT_EQ(plataforma->caixas[1].texto, interrompida);
        // On a local file the run is one transaction: stopped, it changed nothing, and its journal
        // keeps no line.
        EXPECT_TRUE(Alterados().empty());
        EXPECT_EQ(SemDiario(plataforma->caixas[2].texto), TextoAtualizacaoParada(0));
        EXPECT_TRUE(LerDiario(rotinas.CaminhoDiario()).empty());
        EXPECT_EQ(rotinas.lstTabelas.Texto(111), TextoItemRegra(RegrasNCM()[111]));
        EXPECT_EQ(plataforma->encerradoCom, 0);
        EXPECT_TRUE(janela->ProgramaEncerrado());
        janela.reset();
    }

    QFile::remove(Banco());
    Criar(dados);
    {
        SCOPED_TRACE("a count stops without a question and the window closes");
        plataforma->encerradoCom.reset();
        Abrir();
        MostrarEAtivar();
        plataforma->caixas.clear();
        QTimer::singleShot(0, janela.get(), [this] { janela->close(); });
        QTest::mouseClick(Controle<QPushButton>("cmdConsultar"), Qt::LeftButton);
        EXPECT_TRUE(plataforma->caixas.empty());
        EXPECT_EQ(plataforma->encerradoCom, 0);
        janela.reset();
    }
}

// The undo keeps the window alive as an update does: a close request while it reads the journal
// gets the same question, "Não" goes on (the undo then runs to its end), "Sim" stops it with nothing
// changed and closes the window.
TEST_F(JanelaEmUso, PedidoDeFecharDuranteODesfazerPerguntaComoNaAtualizacao) {
    plataforma->segundos = 0;
    plataforma->passoSegundos = 1;
    Abrir();
    MostrarEAtivar();
    plataforma->respostas = {Plataforma::RespostaSim};
    QTest::mouseClick(Controle<QPushButton>("cmdAtualizar"), Qt::LeftButton);
    const QString diario = janela->Rotinas().CaminhoDiario();
    const std::set<QString> atualizados = Alterados();
    ASSERT_FALSE(atualizados.empty());

    plataforma->caixas.clear();
    plataforma->arquivosEscolhidos = {diario};
    plataforma->respostas = {Plataforma::RespostaNao, Plataforma::RespostaSim};
    QTimer::singleShot(0, janela.get(), [this] { janela->close(); });
    Controle<QAction>("mnu_Desfazer")->trigger();
    ASSERT_EQ(plataforma->caixas.size(), 3u);  // the question, the confirmation, the closing message
    EXPECT_EQ(
        plataforma->caixas[0],
        (Plataforma::CaixaMensagem{
            TextoPerguntaParada(true), {}, Plataforma::Botoes::SimNao, Plataforma::Icone::Pergunta, 2}));
    EXPECT_TRUE(
        plataforma->caixas[2].texto.contains(QStringLiteral("voltou(voltaram) aos valores anteriores")));
    EXPECT_TRUE(Alterados().empty());
    EXPECT_TRUE(janela->isVisible());

    // Updated again (the button waits for a click on the list after the undo), then the undo
    // stopped: nothing changed, and the window goes.
    plataforma->respostas = {Plataforma::RespostaSim};
    janela->Rotinas().cmdAtualizar_Click();
    const QString segundo = janela->Rotinas().CaminhoDiario();
    ASSERT_EQ(Alterados(), atualizados);
    plataforma->caixas.clear();
    plataforma->arquivosEscolhidos = {segundo};
    plataforma->respostas = {Plataforma::RespostaSim};
    QTimer::singleShot(0, janela.get(), [this] { janela->close(); });
    Controle<QAction>("mnu_Desfazer")->trigger();
    ASSERT_EQ(plataforma->caixas.size(), 1u);  // the question only
    EXPECT_EQ(janela->Rotinas().UltimaExecucao(), RotinasConverte::Execucao::Parada);
    EXPECT_EQ(Alterados(), atualizados);
    EXPECT_EQ(plataforma->encerradoCom, 0);
    janela.reset();
}

// A register large enough for the review export to take a while: two rules' products, some of them
// without a code (never exported), and products of other situations.
class JanelaExportando : public Janela {
protected:
    static constexpr int kPorRegra = 1200;

    void SetUp() override {
        Janela::SetUp();
        CriarBanco(Banco(), DadosBanco{});
        auto banco = Motor::Engine().OpenDatabase(Banco(), false, false,
                                                  QStringLiteral(";pwd=") + Configuracao::SenhaBanco());
        banco->BeginTrans();  // one commit for the lot
        const auto inserir = [&](const QString& codigo, const QString& descricao, const QString& ncm,
                                 int situacao) {
            banco->Execute(QStringLiteral("INSERT INTO TABELA_PRO (CODIGO, DESCRICAO, NCM, "
                                          "SITUACAO_TRIBUTARIA_PIS, Base_PIS, Aliquota_PIS, Base_Cofins, "
                                          "Aliquota_Cofins) VALUES (%1, %2, '%3', %4, 0, 0, 0, 0)")
                               .arg(codigo, descricao, ncm)
                               .arg(situacao),
                           Motor::dbFailOnError);
        };
        for (int i = 0; i < kPorRegra; ++i) {
            inserir(QStringLiteral("'I%1'").arg(i, 5, 10, QLatin1Char('0')),
                    QStringLiteral("'IOGURTE %1'").arg(i), QStringLiteral("04032000"), 6);  // item 7
            inserir(QStringLiteral("'%1'").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("'OVO %1'").arg(i),
                    QStringLiteral("04079000"), 6);  // item 12
            if (i % 2 == 0)
                inserir(QStringLiteral("'X%1'").arg(i), QStringLiteral("'IOGURTE'"),
                        QStringLiteral("04032000"),
                        1);  // PIS 1: no rule
        }
        for (int i = 0; i < 5; ++i)
            inserir(QStringLiteral("NULL"), QStringLiteral("'OVO SEM CODIGO'"), QStringLiteral("04079000"),
                    6);
        banco->CommitTrans();
        banco->Close();
    }

    // Opens the window and counts the two rules, which the export then lists.
    void ContarAsDuasRegras() {
        Abrir();
        MostrarEAtivar();
        Controle<QAction>("mnu_Desmarcar_Todos")->trigger();
        auto* lista = Controle<QListWidget>("lstTabelas");
        lista->item(6)->setCheckState(Qt::Checked);
        lista->item(11)->setCheckState(Qt::Checked);
        QTest::mouseClick(Controle<QPushButton>("cmdConsultar"), Qt::LeftButton);
        // The count finds the products without a code too; the export leaves them out.
        ASSERT_EQ(plataforma->caixas.back().texto,
                  TextoFinal(false, 2 * kPorRegra + 5) + TextoSemCodigo(false, 5));
        plataforma->caixas.clear();
        // The menu offers the export once it is shown after the count.
        emit Controle<QMenu>("mnuMenu")->aboutToShow();
        ASSERT_TRUE(Controle<QAction>("mnu_Exportar")->isEnabled());
    }

    // Exports to `caminho` through the menu, asking to close the window once the export is under
    // way (past its first lines); records what the status line says meanwhile and whether the
    // window was busy each time.
    void ExportarPedindoFechar(const QString& caminho) {
        RotinasConverte& rotinas = janela->Rotinas();
        auto entreComandos = rotinas.aoEntreComandos;
        bool pedido = false;
        rotinas.aoEntreComandos = [&, entreComandos] {
            const QString texto = Controle<QLabel>("Label2")->text();
            mostrados.push_back(texto);
            ocupada = ocupada && rotinas.bProcessando && rotinas.Controles().ampulheta &&
                      !Controle<QPushButton>("cmdAtualizar")->isEnabled() &&
                      !Controle<QListWidget>("lstTabelas")->isEnabled();
            if (!pedido && texto.startsWith(QStringLiteral("Exportando: 1024 "))) {
                pedido = true;
                QTimer::singleShot(0, janela.get(), [this] { janela->close(); });
            }
            entreComandos();
        };
        plataforma->arquivosSalvos = {caminho};
        Controle<QAction>("mnu_Exportar")->trigger();
        rotinas.aoEntreComandos = entreComandos;
    }

    // The files of the test's folder whose names hold `nome` (a file written aside has it in its
    // name), with their contents.
    std::map<QString, QByteArray> Arquivos(const QString& nome) const {
        std::map<QString, QByteArray> arquivos;
        for (const QFileInfo& info : QDir(pasta.path()).entryInfoList(QDir::Files | QDir::Hidden)) {
            if (!info.fileName().contains(nome)) continue;
            QFile arquivo(info.filePath());
            EXPECT_TRUE(arquivo.open(QIODevice::ReadOnly)) << info.fileName().toStdString();
            arquivos[info.fileName()] = arquivo.readAll();
        }
        return arquivos;
    }

    std::vector<QString> mostrados;
    bool ocupada = true;
};

// The status line tells how far the export is, out of the lines the file gets (products without a
// code are not among them); a close request is asked about, and "Não" lets the export go on to its
// usual end, with every product in the file and the window as before.
TEST_F(JanelaExportando, MostraOAndamentoEPerguntaAoFechar) {
    plataforma->segundos = 0;
    plataforma->passoSegundos = 1;
    ContarAsDuasRegras();
    const QString caminho = QDir(pasta.path()).filePath(QStringLiteral("revisao.csv"));
    plataforma->respostas = {Plataforma::RespostaNao};
    ExportarPedindoFechar(caminho);

    ASSERT_EQ(plataforma->caixas.size(), 2u);  // the question, the closing message
    EXPECT_EQ(plataforma->caixas[0], (Plataforma::CaixaMensagem{TextoPerguntaParadaExportacao(),
                                                                {},
                                                                Plataforma::Botoes::SimNao,
                                                                Plataforma::Icone::Pergunta,
                                                                2}));
    EXPECT_EQ(plataforma->caixas[1].texto,
              QStringLiteral("%1 produto(s) exportado(s) para %2.").arg(2 * kPorRegra).arg(caminho));
    EXPECT_TRUE(janela->isVisible());

    // Every count shown is out of the same, right total, and the counts go up to it.
    const QString total = QStringLiteral(" de %1 produtos").arg(2 * kPorRegra);
    std::vector<QString> andamento;
    for (const QString& texto : mostrados)
        if (texto.startsWith(QStringLiteral("Exportando: ")) && !texto.contains(QStringLiteral("contando")))
            andamento.push_back(texto);
    EXPECT_EQ(andamento,
              (std::vector<QString>{
                  QStringLiteral("Exportando: 0") + total, QStringLiteral("Exportando: 1024") + total,
                  QStringLiteral("Exportando: 2048") + total, QStringLiteral("Exportando: 2400") + total}));
    EXPECT_TRUE(ocupada);
    // Afterwards the window is as the count left it.
    EXPECT_EQ(Controle<QLabel>("Label2")->text(), TextoPronto());
    EXPECT_TRUE(Controle<QPushButton>("cmdAtualizar")->isEnabled());
    EXPECT_TRUE(Controle<QListWidget>("lstTabelas")->isEnabled());
    EXPECT_FALSE(janela->Rotinas().bProcessando);

    // The file, read back: every product of the two rules once, each line whole.
    QFile arquivo(caminho);
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    const QByteArray bytes = arquivo.readAll();
    ASSERT_TRUE(bytes.startsWith(ArquivoCSV::kBOM));
    const QStringList linhas = QString::fromUtf8(bytes.mid(3)).split(CRLF, Qt::SkipEmptyParts);
    ASSERT_EQ(linhas.size(), 2 * kPorRegra + 1);
    EXPECT_EQ(linhas[0], CabecalhoExportacao());
    const RegraNCM& iogurte = RegrasNCM()[6];
    const RegraNCM& ovo = RegrasNCM()[11];
    const QStringList novos = {ArquivoCSV::Numero(100), ArquivoCSV::Numero(AliquotaPIS(true)),
                               ArquivoCSV::Numero(100), ArquivoCSV::Numero(AliquotaCofins(true)),
                               ArquivoCSV::Data(QDateTime(kHoje, QTime(0, 0)))};
    std::vector<QString> esperadas;
    for (int i = 0; i < kPorRegra; ++i) {
        const QString numero = QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0'));
        esperadas.push_back(ArquivoCSV::Linha(
            QStringList{QString::fromUtf8(iogurte.codigo), QString::fromUtf8(iogurte.palavrasChave),
                        QStringLiteral("I") + numero, QStringLiteral("IOGURTE %1").arg(i),
                        QStringLiteral("04032000"), QStringLiteral("0"), QStringLiteral("0"),
                        QStringLiteral("0"), QStringLiteral("0")} +
            novos));
        esperadas.push_back(ArquivoCSV::Linha(
            QStringList{QString::fromUtf8(ovo.codigo), QString::fromUtf8(ovo.palavrasChave), numero,
                        QStringLiteral("OVO %1").arg(i), QStringLiteral("04079000"), QStringLiteral("0"),
                        QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")} +
            novos));
    }
    std::vector<QString> lidas(linhas.begin() + 1, linhas.end());
    std::sort(esperadas.begin(), esperadas.end());
    std::sort(lidas.begin(), lidas.end());
    EXPECT_EQ(lidas, esperadas);
}

// "Sim" to the question stops the export: no file is written, a file already there of that name is
// as it was, nothing is left beside it, and the window closes; for either kind of file.
TEST_F(JanelaExportando, FecharDuranteAExportacaoNaoGravaArquivo) {
    plataforma->segundos = 0;
    plataforma->passoSegundos = 1;
    const struct {
        const char* nome;
        std::optional<QByteArray> existente;
    } casos[] = {
        {"revisao.xlsx", std::nullopt},
        {"revisao.csv", QByteArray("a revisão de ontem\r\n")},
        {"outra.xlsx", QByteArray("PK planilha de ontem")},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const QString caminho = QDir(pasta.path()).filePath(QString::fromUtf8(caso.nome));
        if (caso.existente) {
            QFile arquivo(caminho);
            ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
            arquivo.write(*caso.existente);
        }
        const std::map<QString, QByteArray> antes = Arquivos(QString::fromUtf8(caso.nome));
        plataforma->encerradoCom.reset();
        mostrados.clear();
        ContarAsDuasRegras();
        plataforma->respostas = {Plataforma::RespostaSim};
        ExportarPedindoFechar(caminho);

        ASSERT_EQ(plataforma->caixas.size(), 2u);
        EXPECT_EQ(plataforma->caixas[0].texto, TextoPerguntaParadaExportacao());
        EXPECT_EQ(plataforma->caixas[1].texto,
                  QStringLiteral("Exportação interrompida: nenhum arquivo foi gravado."));
        EXPECT_EQ(Arquivos(QString::fromUtf8(caso.nome)), antes);
        // Stopped where it was asked: the export got no further.
        EXPECT_EQ(mostrados.back(), QStringLiteral("Exportando: 1024 de %1 produtos").arg(2 * kPorRegra));
        EXPECT_EQ(plataforma->encerradoCom, 0);
        EXPECT_TRUE(janela->ProgramaEncerrado());
        janela.reset();
        LiberarBaseDados();
    }
}

TEST_F(JanelaEmUso, PintadaAntesDeCarregarALista) {
    Abrir();
    // What Label2 shows each time it is painted, and whether the list was loaded by then.
    struct Pintura {
        QString texto;
        int itens;
    };
    std::vector<Pintura> pinturas;
    auto* label2 = Controle<QLabel>("Label2");
    auto* lista = Controle<QListWidget>("lstTabelas");
    struct Observador : QObject {
        std::function<void()> aoPintar;
        bool eventFilter(QObject*, QEvent* evento) override {
            if (evento->type() == QEvent::Paint) aoPintar();
            return false;
        }
    } observador;
    observador.aoPintar = [&] { pinturas.push_back({label2->text(), lista->count()}); };
    label2->installEventFilter(&observador);
    MostrarEAtivar();
    label2->removeEventFilter(&observador);

    ASSERT_EQ(lista->count(), 128);
    const auto carregando = std::find_if(pinturas.begin(), pinturas.end(), [](const Pintura& pintura) {
        return pintura.texto == QStringLiteral("Carregando lista de NCMs e CEST, aguarde...");
    });
    ASSERT_NE(carregando, pinturas.end());
    EXPECT_EQ(carregando->itens, 0);
}

TEST_F(JanelaEmUso, TecladoChegaAosBotoesEAoMenu) {
    Abrir();
    MostrarEAtivar();
    auto* consultar = Controle<QPushButton>("cmdConsultar");
    auto* lista = Controle<QListWidget>("lstTabelas");
    auto* menu = Controle<QMenu>("mnuMenu");

    // Enter on a focused button presses it.
    consultar->setFocus();
    QTest::keyClick(consultar, Qt::Key_Return);
    ASSERT_EQ(plataforma->caixas.size(), 1u);
    EXPECT_EQ(plataforma->caixas[0].texto, TextoFinal(false, 9));

    // The Menu key and Shift+F10 open the list's menu under the current item.
    lista->setFocus();
    lista->setCurrentRow(3);
    const QRect atual = lista->visualItemRect(lista->item(3));
    for (const auto& [tecla, modificadores] :
         {std::pair{Qt::Key_Menu, Qt::KeyboardModifiers()},
          std::pair{Qt::Key_F10, Qt::KeyboardModifiers(Qt::ShiftModifier)}}) {
        QTest::keyClick(lista, tecla, modificadores);
        EXPECT_TRUE(menu->isVisible()) << tecla;
        EXPECT_NEAR(menu->pos().y(), lista->viewport()->mapToGlobal(atual.bottomLeft()).y() + 1, 2) << tecla;
        menu->hide();
    }
    // F10 alone does not.
    QTest::keyClick(lista, Qt::Key_F10);
    EXPECT_FALSE(menu->isVisible());
}

TEST_F(JanelaEmUso, ListaMostraOFocoETextosInteiros) {
    Abrir();
    MostrarEAtivar();
    auto* lista = Controle<QListWidget>("lstTabelas");
    QTest::mouseClick(Controle<QPushButton>("cmdConsultar"), Qt::LeftButton);

    // Every item's tooltip starts with its whole text, counts included (its code's description
    // follows); the longest scroll sideways.
    int maisLargo = 0;
    for (int i = 0; i < lista->count(); ++i) {
        EXPECT_EQ(lista->item(i)->toolTip().section(QLatin1Char('\n'), 0, 0), lista->item(i)->text()) << i;
        maisLargo = std::max(maisLargo, lista->fontMetrics().horizontalAdvance(lista->item(i)->text()));
    }
    ASSERT_GT(maisLargo, lista->viewport()->width());
    EXPECT_GT(lista->horizontalScrollBar()->maximum(), 0);

    // The current (and selected) item of the focused list carries a frame in the text colour around
    // its highlight, also when the focus did not come from the keyboard.
    janela->activateWindow();
    lista->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(lista->hasFocus());
    lista->setCurrentRow(2);
    lista->scrollToTop();
    lista->horizontalScrollBar()->setValue(0);
    const QRect lugar = lista->visualItemRect(lista->item(2));
    const QImage imagem = lista->viewport()->grab().toImage();
    if (!qEnvironmentVariableIsEmpty("VELMO_IMAGENS_TESTE"))
        imagem.save(qEnvironmentVariable("VELMO_IMAGENS_TESTE") + QStringLiteral("/foco.png"));
    const QColor moldura = lista->palette().color(QPalette::Active, QPalette::Text);
    const qreal escala = imagem.devicePixelRatio();
    const int meio = lista->viewport()->width() / 2;
    const QPoint pontos[] = {QPoint(meio, lugar.top() + 1), QPoint(meio, lugar.bottom()),
                             QPoint(1, lugar.center().y())};
    for (const QPoint& ponto : pontos)
        EXPECT_EQ(imagem.pixelColor(QPoint(qRound(ponto.x() * escala), qRound(ponto.y() * escala))).rgb(),
                  moldura.rgb())
            << ponto.x() << "," << ponto.y();
}

// The layout at a given font: every text whole and no control over another.
class JanelaLegivel : public Janela, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        Janela::SetUp();
        anterior = QApplication::font();
        if (GetParam() > 0) {
            QFont maior = anterior;
            maior.setPointSize(GetParam());
            QApplication::setFont(maior);
        }
        Criar(DadosBanco{});
    }
    void TearDown() override {
        Janela::TearDown();
        QApplication::setFont(anterior);
    }
    QFont anterior;
};

TEST_P(JanelaLegivel, TextosInteirosSemSobreposicao) {
    Abrir();
    MostrarEAtivar();
    if (GetParam() == 0) {
        // The default font keeps the window's own geometry.
        EXPECT_EQ(janela->Escala(), 1.0);
    }
    if (!qEnvironmentVariableIsEmpty("VELMO_IMAGENS_TESTE"))
        janela->grab().save(qEnvironmentVariable("VELMO_IMAGENS_TESTE") +
                            QStringLiteral("/janela-%1pt.png").arg(janela->font().pointSize()));
    // Places in the area the twips are measured in (which scrolls where the screen is too small).
    const auto lugar = [this](const char* nome) {
        QWidget* controle = Controle<QWidget>(nome);
        return QRect(controle->mapTo(janela->Conteudo(), QPoint(0, 0)), controle->size());
    };
    const QRect dentro = janela->Conteudo()->rect();
    for (const char* nome : {"lblBegin", "Label2", "lstTabelas", "lblProgresso", "pgbProcesso",
                             "cmdConsultar", "lbVersao", "cmdAtualizar"})
        EXPECT_TRUE(dentro.contains(lugar(nome))) << nome;

    auto* cabecalho = Controle<QLabel>("lblBegin");
    EXPECT_GE(cabecalho->height(), cabecalho->heightForWidth(cabecalho->width()));
    EXPECT_LE(lugar("lblBegin").bottom(), lugar("Picture1").bottom());
    EXPECT_LE(lugar("Label2").bottom(), lugar("lstTabelas").top());
    // The NCM table's name, right-aligned on the filter's row, starts after the filter's box ends.
    auto* tabela = Controle<QLabel>("lblTabelaNCM");
    EXPECT_TRUE(dentro.contains(lugar("lblTabelaNCM")));
    EXPECT_LT(lugar("txtFiltro").right(),
              lugar("lblTabelaNCM").right() - tabela->fontMetrics().horizontalAdvance(tabela->text()));
    EXPECT_LE(lugar("lblTabelaNCM").bottom(), lugar("lstTabelas").top());
    EXPECT_LT(lugar("lblProgresso").right(), lugar("pgbProcesso").left());
    EXPECT_LT(lugar("cmdConsultar").right(), lugar("lbVersao").left());
    EXPECT_LT(lugar("lbVersao").right(), lugar("cmdAtualizar").left());
    for (const char* nome : {"cmdConsultar", "cmdAtualizar"}) {
        auto* botao = Controle<QPushButton>(nome);
        const QFontMetrics medidas(botao->font());
        EXPECT_GE(botao->height(), medidas.height() + 4) << nome;
        EXPECT_GE(botao->width(), medidas.horizontalAdvance(botao->text().remove(QLatin1Char('&'))) + 8)
            << nome;
    }
    for (const char* nome : {"Label2", "lblProgresso", "lbVersao"}) {
        auto* rotulo = Controle<QLabel>(nome);
        EXPECT_GE(rotulo->width(), rotulo->fontMetrics().horizontalAdvance(rotulo->text())) << nome;
    }
}

// 0: the default font.
INSTANTIATE_TEST_SUITE_P(Fontes, JanelaLegivel, ::testing::Values(0, 12));

}  // namespace
