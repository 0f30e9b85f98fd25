/*
 * Implements the platform's dialogs and ending with Qt. Message boxes get their buttons from the
 * box's kind, and a text too tall for the screen goes to a scrolling box. The open and save
 * dialogs start at the suggested name in the suggested folder. Ending releases the database layer
 * before the console ending runs, and the Portuguese translation for Qt's own dialogs is installed
 * once.
 */
#include "app/janela/plataforma_qt.h"

#include "app/janela/ajuste_tela.h"
#include "app/janela/dialogo_mensagem.h"

#include "dblayer/camada_basedados.h"

#include <QApplication>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTranslator>

namespace {

// Maps the platform's icon kind to the message box's icon; the return after the switch covers a
// value outside the four kinds.
QMessageBox::Icon IconeQt(Plataforma::Icone icone) {
    switch (icone) {
        case Plataforma::Icone::Nenhum:
            return QMessageBox::NoIcon;
        case Plataforma::Icone::Pergunta:
            return QMessageBox::Question;
        case Plataforma::Icone::Aviso:
            return QMessageBox::Warning;
        case Plataforma::Icone::Critico:
            return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

// The scrolling box takes a standard pixmap; a box with no icon gets the information one, passed
// with a flag that is false for Nenhum.
QStyle::StandardPixmap FiguraQt(Plataforma::Icone icone) {
    switch (icone) {
        case Plataforma::Icone::Pergunta:
            return QStyle::SP_MessageBoxQuestion;
        case Plataforma::Icone::Aviso:
            return QStyle::SP_MessageBoxWarning;
        case Plataforma::Icone::Critico:
            return QStyle::SP_MessageBoxCritical;
        case Plataforma::Icone::Nenhum:
            break;
    }
    return QStyle::SP_MessageBoxInformation;
}

}  // namespace

int PlataformaQt::MostrarMensagem(const Plataforma::CaixaMensagem& caixa) {
    using Plataforma::Botoes;
    QString texto = caixa.texto;
    // Text written with CR LF line ends is turned to LF before it is measured and shown.
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));

    // Buttons in the order of the box's kind, each with the answer it gives.
    struct Botao {
        QString texto;
        int resposta;
        QMessageBox::ButtonRole papel;
    };
    std::vector<Botao> botoes;
    switch (caixa.botoes) {
        case Botoes::OK:
            botoes = {{QStringLiteral("OK"), Plataforma::RespostaOK, QMessageBox::AcceptRole}};
            break;
        case Botoes::SimNao:
            botoes = {{QStringLiteral("&Sim"), Plataforma::RespostaSim, QMessageBox::YesRole},
                      {QStringLiteral("&Não"), Plataforma::RespostaNao, QMessageBox::NoRole}};
            break;
        case Botoes::RepetirCancelar:
            botoes = {{QStringLiteral("&Repetir"), Plataforma::RespostaRepetir, QMessageBox::AcceptRole},
                      {QStringLiteral("Cancelar"), Plataforma::RespostaCancelar, QMessageBox::RejectRole}};
            break;
    }
    // botaoPadrao 2 picks the second button only when there are two; any other value, or a single
    // OK button, picks the first. SimNao with botaoPadrao 2 makes Não the default.
    const size_t padraoPedido = caixa.botaoPadrao == 2 && botoes.size() > 1 ? 1 : 0;
    // A text taller than the screen leaves room for goes in a box whose text scrolls, so the
    // buttons stay on screen.
    if (!MensagemCabeNaTela(texto, QApplication::activeWindow())) {
        std::vector<BotaoMensagem> rolavel;
        // The scrolling box takes only each button's text and answer; the roles apply only to the
        // standard box.
        for (const Botao& botao : botoes) rolavel.push_back({botao.texto, botao.resposta});
        return MostrarMensagemRolavel(QApplication::activeWindow(),
                                      caixa.titulo.isEmpty() ? TituloPrograma() : caixa.titulo, texto,
                                      FiguraQt(caixa.icone), caixa.icone != Plataforma::Icone::Nenhum, rolavel,
                                      padraoPedido);
    }
    QMessageBox janela(IconeQt(caixa.icone), caixa.titulo.isEmpty() ? TituloPrograma() : caixa.titulo, texto,
                       QMessageBox::NoButton, QApplication::activeWindow());
    std::vector<QPushButton*> criados;
    for (const Botao& botao : botoes) criados.push_back(janela.addButton(botao.texto, botao.papel));
    // padraoPedido is 1 only when there is more than one button, so it indexes a button that was
    // created.
    janela.setDefaultButton(criados[padraoPedido]);
    // Escape gives the last button's answer (OK, No or Cancel).
    janela.setEscapeButton(criados.back());
    janela.exec();
    // The clicked button is found by pointer among the created buttons to give its answer; when
    // none matches, the last button's answer is returned, the same as for Escape.
    for (size_t i = 0; i < criados.size(); ++i)
        if (janela.clickedButton() == criados[i]) return botoes[i].resposta;
    return botoes.back().resposta;
}

namespace {

// Where a file dialog opens: the suggested name in the starting folder.
QString CaminhoInicial(const Plataforma::DialogoArquivo& dialogo) {
    // Without a suggested name the dialog starts in the folder alone; without a folder it starts
    // at the name alone.
    if (dialogo.nomeArquivo.isEmpty()) return dialogo.pastaInicial;
    return dialogo.pastaInicial.isEmpty() ? dialogo.nomeArquivo
                                          : dialogo.pastaInicial + QLatin1Char('/') + dialogo.nomeArquivo;
}

}  // namespace

QString PlataformaQt::EscolherArquivo(const Plataforma::DialogoArquivo& dialogo) {
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), dialogo.titulo, CaminhoInicial(dialogo),
                                        dialogo.filtro);
}

QString PlataformaQt::EscolherArquivoSalvar(const Plataforma::DialogoArquivo& dialogo) {
    QFileDialog janela(QApplication::activeWindow(), dialogo.titulo, CaminhoInicial(dialogo), dialogo.filtro);
    janela.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without an extension gets the one of the chosen type, before the dialog asks
    // whether to replace a file of that name.
    const auto sufixo = [](const QString& filtro) {
        const QRegularExpressionMatch achado =
            QRegularExpression(QStringLiteral("\\*\\.(\\w+)")).match(filtro);
        return achado.hasMatch() ? achado.captured(1) : QString();
    };
    janela.setDefaultSuffix(sufixo(janela.selectedNameFilter()));
    // Choosing another type in the dialog changes the suffix to match; the dialog is the
    // connection's context, so the connection goes with it.
    QObject::connect(&janela, &QFileDialog::filterSelected, &janela,
                     [&janela, sufixo](const QString& filtro) { janela.setDefaultSuffix(sufixo(filtro)); });
    if (janela.exec() != QDialog::Accepted) return {};
    // With no file selected, value(0) gives an empty string, the same answer as a cancelled
    // dialog.
    return janela.selectedFiles().value(0);
}

void PlataformaQt::Encerrar(int codigo) {
    try {
        LiberarBaseDados();
    } catch (const Plataforma::ProgramaEncerrado&) {
        // An ending raised during the release is already the program's end, so it passes on
        // instead of being swallowed.
        throw;
    } catch (...) {
        // Ending the program goes on whatever the closing says.
    }
    PlataformaConsole::Encerrar(codigo);
}

bool InstalarTraducaoQt() {
    // One translator for the whole program, alive as long as the application.
    static QTranslator traducao;
    // A translator that already holds a translation returns true at once, so repeated calls load
    // nothing again.
    if (!traducao.isEmpty()) return true;
    // The file is looked for only in Qt's own translations folder; when it is missing, false
    // returns before anything is installed.
    if (!traducao.load(QStringLiteral("qtbase_pt_BR"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    return QCoreApplication::installTranslator(&traducao);
}
