/*
 * Decides whether a message's text fits a standard message box on screen and, for a text that does
 * not, shows a modal dialog in its place with an optional icon, a read-only text area that scrolls
 * and a row of buttons. MensagemCabeNaTela measures the wrapped text with the application's font.
 * MostrarMensagemRolavel builds the dialog on the stack and keeps the answer in a local variable
 * that each button's click overwrites. It sizes the text area to its content within the screen's
 * room, then fits the dialog with AjustarDialogoATela before running it.
 */
#include "app/janela/dialogo_mensagem.h"

#include "app/janela/ajuste_tela.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

bool MensagemCabeNaTela(const QString& texto, const QWidget* referencia) {
    QScreen* tela = referencia ? referencia->screen() : QGuiApplication::primaryScreen();
    // With no screen to measure against, the text is taken to fit.
    if (!tela) return true;
    const QRect disponivel = tela->availableGeometry();
    const QFontMetrics medidas(QApplication::font());
    // A message box wraps its text at about 60 average characters, within the screen's width; the
    // icon, the buttons, the margins and the title bar take about seven lines more.
    const int largura = std::min(medidas.averageCharWidth() * 60, disponivel.width() - 100);
    // A bounding height of a million pixels lets the wrapped text run its full height, and the
    // wrap width never drops below 100 pixels; an average character of 7 px on a 1366 px wide
    // screen wraps at min(420, 1266) = 420.
    const QRect bloco =
        medidas.boundingRect(QRect(0, 0, std::max(100, largura), 1000000), Qt::TextWordWrap, texto);
    // With 15 px lines and 700 px of text, 700 + 105 + 40 = 845 fits a screen that leaves 900 px.
    return bloco.height() + medidas.height() * 7 + 40 <= disponivel.height();
}

int MostrarMensagemRolavel(QWidget* pai, const QString& titulo, const QString& texto,
                           QStyle::StandardPixmap icone, bool comIcone,
                           const std::vector<BotaoMensagem>& botoes, size_t padrao) {
    QDialog dialogo(pai);
    dialogo.setObjectName(QStringLiteral("dialogoMensagem"));
    dialogo.setWindowTitle(titulo);
    dialogo.setModal(true);

    auto* corpo = new QHBoxLayout;
    if (comIcone) {
        auto* figura = new QLabel(&dialogo);
        const int lado = dialogo.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &dialogo);
        figura->setPixmap(dialogo.style()->standardIcon(icone, nullptr, &dialogo).pixmap(lado, lado));
        figura->setAlignment(Qt::AlignTop);
        corpo->addWidget(figura);
    }
    auto* area = new QPlainTextEdit(&dialogo);
    area->setObjectName(QStringLiteral("textoMensagem"));
    area->setPlainText(texto);
    area->setReadOnly(true);
    area->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    area->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    const QFontMetrics medidas(area->font());
    // As wide as a message box's text; as tall as the text, which the screen's room then limits.
    area->setMinimumWidth(std::min(medidas.averageCharWidth() * 60, EspacoNaTela(dialogo).width() - 80));
    area->setMinimumHeight(medidas.height() * 3);
    corpo->addWidget(area, 1);

    auto* linhaBotoes = new QHBoxLayout;
    linhaBotoes->addStretch();
    std::vector<QPushButton*> criados;
    // The answer starts as the last button's, so Escape or closing the window returns it; a click
    // replaces it before accepting.
    int resposta = botoes.back().resposta;
    for (size_t i = 0; i < botoes.size(); ++i) {
        auto* botao = new QPushButton(botoes[i].texto, &dialogo);
        botao->setAutoDefault(true);
        botao->setDefault(i == padrao);
        const int valor = botoes[i].resposta;
        // The lambda holds references to the dialog and the answer on this stack frame, and it can
        // only run inside exec while both exist.
        QObject::connect(botao, &QPushButton::clicked, &dialogo, [&dialogo, &resposta, valor] {
            resposta = valor;
            dialogo.accept();
        });
        linhaBotoes->addWidget(botao);
        criados.push_back(botao);
    }
    auto* layout = new QVBoxLayout(&dialogo);
    layout->addLayout(corpo, 1);
    layout->addLayout(linhaBotoes);

    // The text's own height, or what the screen leaves for it.
    const int alturaTexto = qRound(area->document()->size().height() * medidas.lineSpacing()) + 16;
    // The plain text document reports its height in lines, hence the multiplication by line
    // spacing above. The minimum height is at least three lines and at most the screen's room less
    // five lines: with 15 px lines, 40 lines of text (616 px) and 500 px of room, it is min(616,
    // max(45, 425)) = 425, and the rest scrolls.
    area->setMinimumHeight(
        std::min(std::max(medidas.height() * 3, alturaTexto),
                 std::max(medidas.height() * 3, EspacoNaTela(dialogo).height() - medidas.height() * 5)));
    AjustarDialogoATela(dialogo);
    // `padrao` must index a created button; focusing it lets Enter press it at once.
    criados[padrao]->setFocus();
    dialogo.exec();
    return resposta;
}
