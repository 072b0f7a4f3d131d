// Saves what the X screen shows, and prints the colour at given points: a screenshot for the
// end-to-end tests and for looking at the clock by hand.
// Usage: tumbra_grab FILE.png [X,Y ...]

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE.png [X,Y ...]\n", argv[0]);
        return 2;
    }
    QGuiApplication app(argc, argv);
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        std::fprintf(stderr, "no screen\n");
        return 1;
    }
    const QImage image = screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    if (image.isNull() || !image.save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "cannot grab the screen into %s\n", argv[1]);
        return 1;
    }
    for (int i = 2; i < argc; ++i) {
        int x = 0, y = 0;
        if (std::sscanf(argv[i], "%d,%d", &x, &y) != 2 || !image.valid(x, y)) {
            std::fprintf(stderr, "bad point %s\n", argv[i]);
            return 2;
        }
        const QRgb c = image.pixel(x, y);
        std::printf("%d,%d %02x%02x%02x\n", x, y, qRed(c), qGreen(c), qBlue(c));
    }
    return 0;
}
