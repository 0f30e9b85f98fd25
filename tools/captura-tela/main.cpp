// captura-tela: takes a screenshot of the X display in DISPLAY, or compares two screenshots.
//
//   captura-tela FILE.png [WINDOW_ID]        the whole screen, or one window (decimal or 0x id)
//   captura-tela --comparar A.png B.png [X Y W H]
//                                            prints how many pixels differ (in the rectangle);
//                                            exit status 0 when none, 1 when some
//
// The README's pictures are made with it under Xvfb, so they can be made again after any change
// to the window.

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <cstdio>

namespace {

int Uso() {
    std::fputs("uso: captura-tela ARQUIVO.png [JANELA] | captura-tela --comparar A.png B.png [X Y L A]\n",
               stderr);
    return 2;
}

int Comparar(const QStringList& argumentos) {
    const QImage a = QImage(argumentos[0]).convertToFormat(QImage::Format_RGB32);
    const QImage b = QImage(argumentos[1]).convertToFormat(QImage::Format_RGB32);
    if (a.isNull() || b.isNull()) {
        std::fputs("captura-tela: imagem ilegível\n", stderr);
        return 2;
    }
    QRect area(QPoint(0, 0), a.size().boundedTo(b.size()));
    if (argumentos.size() == 6)
        area &=
            QRect(argumentos[2].toInt(), argumentos[3].toInt(), argumentos[4].toInt(), argumentos[5].toInt());
    long diferentes = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) ++diferentes;
    std::printf("%ld\n", diferentes);
    return diferentes == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // Grabbing needs the X display itself; comparing needs no display at all.
    const bool comparar = argc > 1 && qstrcmp(argv[1], "--comparar") == 0;
    qputenv("QT_QPA_PLATFORM", comparar ? "offscreen" : "xcb");
    QGuiApplication programa(argc, argv);
    QStringList argumentos = QGuiApplication::arguments().mid(1);
    if (!argumentos.isEmpty() && argumentos[0] == QLatin1String("--comparar")) {
        argumentos.removeFirst();
        if (argumentos.size() != 2 && argumentos.size() != 6) return Uso();
        return Comparar(argumentos);
    }
    if (argumentos.isEmpty() || argumentos.size() > 2) return Uso();
    WId janela = 0;
    if (argumentos.size() == 2) {
        bool numero = false;
        janela = static_cast<WId>(argumentos[1].toULongLong(&numero, 0));
        if (!numero) return Uso();
    }
    const QPixmap imagem = QGuiApplication::primaryScreen()->grabWindow(janela);
    if (imagem.isNull() || !imagem.save(argumentos[0])) {
        std::fprintf(stderr, "captura-tela: não foi possível gravar %s\n", qPrintable(argumentos[0]));
        return 1;
    }
    return 0;
}
