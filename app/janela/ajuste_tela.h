#pragma once
// How the window and its dialogs fit the screen they are on: the room a screen leaves inside a
// window's frame, and the place of a window whose frame must stay on that screen (the title bar
// above all, or the window could not be moved back).

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

class QWidget;

// The frame the window system puts around a window: the real one once the window has been shown
// and framed, otherwise an estimate from the title bar's font.
QMargins MolduraDaJanela(const QWidget& janela);

// The room inside the frame on the available part of `janela`'s screen.
QSize EspacoNaTela(const QWidget& janela);

// The place (top-left of the inside) for a window of `tamanho` with `moldura`, on `disponivel`:
// `desejado` when given, otherwise centred, then moved as little as needed to keep the whole frame
// on the screen, or at least its top-left corner (title bar) where the window is larger.
QPoint LugarNaTela(QSize tamanho, QMargins moldura, QRect disponivel, std::optional<QPoint> desejado = {});

// Fits a dialog to its screen: `desejado` (its size hint when not given) but no larger than the
// room there, and placed with its title bar and buttons on the screen.
void AjustarDialogoATela(QWidget& dialogo, QSize desejado = {});
