// The smallest Qt Widgets program with one window, the same size as our
// control window: the yardstick for the start-up and memory figures.
#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare"));
    window.resize(331, 64);
    window.show();
    return QApplication::exec();
}
