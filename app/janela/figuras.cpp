/*
 * Draws the program's pictures with QPainter at any requested size. One sheet with a percent sign,
 * drawn by Folha, is used at five sizes for the icon and, scaled down, beside a two-line caption
 * in the header. The folder is a separate filled path. Each pixmap is filled before painting,
 * transparent for the icon pictures and white for the header.
 */
#include "app/janela/figuras.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

// The blue outlines the sheet and writes the header's caption; the green draws the percent sign.
const QColor kAzul(0x1f, 0x4e, 0x8c);
const QColor kVerde(0x2e, 0x8b, 0x57);

// A sheet with a percent sign: the tax rate being rewritten.
QPixmap Folha(int lado) {
    QPixmap figura(lado, lado);
    figura.fill(Qt::transparent);
    QPainter pintor(&figura);
    pintor.setRenderHint(QPainter::Antialiasing);
    // An 8% margin keeps the rounded outline inside the pixmap: at 32 px the margin is 2.56 px and
    // the sheet 26.88 px square.
    const qreal margem = lado * 0.08;
    QRectF folha(margem, margem, lado - 2 * margem, lado - 2 * margem);
    // The pen grows with the side but never goes below one pixel: 48 px gives a 2 px outline.
    pintor.setPen(QPen(kAzul, qMax(1.0, lado / 24.0)));
    pintor.setBrush(Qt::white);
    pintor.drawRoundedRect(folha, lado * 0.1, lado * 0.1);
    QFont fonte;
    fonte.setBold(true);
    // The sign's pixel size is 55% of the side, at least 6: 16 px gives 8 and 64 px gives 35.
    fonte.setPixelSize(qMax(6, static_cast<int>(lado * 0.55)));
    pintor.setFont(fonte);
    pintor.setPen(kVerde);
    pintor.drawText(folha, Qt::AlignCenter, QStringLiteral("%"));
    return figura;
}

}  // namespace

QIcon IconePrograma() {
    QIcon icone;
    // Each size is added as its own pixmap, so QIcon can pick a drawn size close to the one it
    // needs.
    for (int lado : {16, 24, 32, 48, 64}) icone.addPixmap(Folha(lado));
    return icone;
}

QPixmap FiguraCabecalho(int largura, int altura) {
    // Sizes below one are raised to one so the pixmap is never null.
    QPixmap figura(qMax(1, largura), qMax(1, altura));
    figura.fill(Qt::white);
    QPainter pintor(&figura);
    pintor.setRenderHint(QPainter::Antialiasing);
    // The sheet takes three quarters of the height and is centred vertically at the left: a 60 px
    // height gives a 45 px sheet at y = 7.
    pintor.drawPixmap(0, (altura - altura * 3 / 4) / 2, Folha(altura * 3 / 4));
    QFont fonte;
    fonte.setBold(true);
    fonte.setPixelSize(qMax(6, altura / 4));
    pintor.setFont(fonte);
    pintor.setPen(kAzul);
    // The caption starts 4 px right of the sheet and fills the rest of the width; the newline puts
    // PIS and COFINS on separate lines.
    const QRect texto(altura * 3 / 4 + 4, 0, largura - altura * 3 / 4 - 4, altura);
    pintor.drawText(texto, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap,
                    QStringLiteral("PIS\nCOFINS"));
    return figura;
}

QPixmap FiguraAbrir(int lado) {
    QPixmap figura(qMax(1, lado), qMax(1, lado));
    figura.fill(Qt::transparent);
    QPainter pintor(&figura);
    pintor.setRenderHint(QPainter::Antialiasing);
    // An open folder.
    QPainterPath pasta;
    pasta.moveTo(lado * 0.05, lado * 0.25);
    pasta.lineTo(lado * 0.4, lado * 0.25);
    pasta.lineTo(lado * 0.5, lado * 0.35);
    pasta.lineTo(lado * 0.95, lado * 0.35);
    pasta.lineTo(lado * 0.95, lado * 0.85);
    pasta.lineTo(lado * 0.05, lado * 0.85);
    pasta.closeSubpath();
    pintor.setPen(QPen(QColor(0x8a, 0x6d, 0x1f), 1));
    pintor.setBrush(QColor(0xf2, 0xc9, 0x4c));
    pintor.drawPath(pasta);
    return figura;
}
