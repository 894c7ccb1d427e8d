#include <QApplication>
#include <QMainWindow>

// The anchor of the start-up benchmark: a minimal Qt Widgets program showing one window of the
// app's size.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Bare window"));
    window.resize(750, 600);
    window.show();
    return QApplication::exec();
}
