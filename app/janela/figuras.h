#pragma once
// The window's pictures, drawn in code so the program carries no image files: the program's icon,
// the header picture and the file picker's image.

#include <QIcon>
#include <QPixmap>

QIcon IconePrograma();
QPixmap FiguraCabecalho(int largura, int altura);
QPixmap FiguraAbrir(int lado);
