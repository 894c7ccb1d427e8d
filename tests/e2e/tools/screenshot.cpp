#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <cstdio>

// Saves the whole X screen as a PNG: screenshot <file.png>. Used by the end-to-end tests.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: screenshot <file.png>\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || !screen->grabWindow(0).save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "could not save a screenshot to %s\n", argv[1]);
        return 1;
    }
    return 0;
}
