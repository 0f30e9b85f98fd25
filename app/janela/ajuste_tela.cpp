#include "app/janela/ajuste_tela.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

QRect Disponivel(const QWidget& janela) {
    QScreen* tela = janela.screen();
    if (!tela) tela = QGuiApplication::primaryScreen();
    return tela ? tela->availableGeometry() : QRect(0, 0, 1024, 768);
}

}  // namespace

QMargins MolduraDaJanela(const QWidget& janela) {
    if (janela.isVisible()) {
        const QRect fora = janela.frameGeometry();
        const QRect dentro = janela.geometry();
        const QMargins real(dentro.left() - fora.left(), dentro.top() - fora.top(),
                            fora.right() - dentro.right(), fora.bottom() - dentro.bottom());
        if (real.top() > 0) return real;
    }
    // Before the window manager has framed the window: a title bar of a text line and some, and
    // thin borders, in the font the window system uses for titles (the application's, here).
    const int titulo = QFontMetrics(QApplication::font()).height() + 12;
    return {4, titulo, 4, 4};
}

QSize EspacoNaTela(const QWidget& janela) {
    const QRect disponivel = Disponivel(janela);
    const QMargins moldura = MolduraDaJanela(janela);
    return {std::max(1, disponivel.width() - moldura.left() - moldura.right()),
            std::max(1, disponivel.height() - moldura.top() - moldura.bottom())};
}

QPoint LugarNaTela(QSize tamanho, QMargins moldura, QRect disponivel, std::optional<QPoint> desejado) {
    const QSize fora(tamanho.width() + moldura.left() + moldura.right(),
                     tamanho.height() + moldura.top() + moldura.bottom());
    QPoint canto;  // top-left of the frame
    if (desejado) {
        canto = *desejado - QPoint(moldura.left(), moldura.top());
    } else {
        canto = disponivel.center() - QPoint(fora.width() / 2, fora.height() / 2) + QPoint(1, 1);
    }
    // Right and bottom edges first, then left and top, which win where the window is larger.
    canto.setX(std::min(canto.x(), disponivel.left() + disponivel.width() - fora.width()));
    canto.setY(std::min(canto.y(), disponivel.top() + disponivel.height() - fora.height()));
    canto.setX(std::max(canto.x(), disponivel.left()));
    canto.setY(std::max(canto.y(), disponivel.top()));
    return canto + QPoint(moldura.left(), moldura.top());
}

void AjustarDialogoATela(QWidget& dialogo, QSize desejado) {
    const QSize espaco = EspacoNaTela(dialogo);
    QSize tamanho =
        (desejado.isValid() ? desejado : dialogo.sizeHint()).expandedTo(dialogo.minimumSizeHint());
    if (dialogo.layout()) tamanho = tamanho.expandedTo(dialogo.layout()->totalMinimumSize());
    tamanho = tamanho.boundedTo(espaco);
    dialogo.setMaximumSize(espaco);
    dialogo.resize(tamanho);
    const QPoint lugar = LugarNaTela(tamanho, MolduraDaJanela(dialogo), Disponivel(dialogo));
    dialogo.move(lugar - QPoint(MolduraDaJanela(dialogo).left(), MolduraDaJanela(dialogo).top()));
}
