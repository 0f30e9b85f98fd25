#pragma once
// A message box for a text too tall for the screen: the icon, the text in a read-only area that
// scrolls (and can be selected and copied), and the buttons below it, always on screen.

#include <QString>
#include <QStyle>

#include <vector>

class QWidget;

struct BotaoMensagem {
    QString texto;
    int resposta;
};

// Whether a box with this text, as the window system's message box lays it out, is taller or wider
// than the room on `referencia`'s screen (the application's primary screen without one).
bool MensagemCabeNaTela(const QString& texto, const QWidget* referencia);

// Shows the box modally and returns the answer of the button pressed; Escape or closing the box
// gives the last button's answer. `padrao` is the index of the default button.
int MostrarMensagemRolavel(QWidget* pai, const QString& titulo, const QString& texto,
                           QStyle::StandardPixmap icone, bool comIcone,
                           const std::vector<BotaoMensagem>& botoes, size_t padrao);
