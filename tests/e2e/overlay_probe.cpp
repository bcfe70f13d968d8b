// Starts the program as usual, then flashes the text given on the command
// line on the band, so that the end-to-end test can look at the real band.
#include "app/app.h"
#include "gui/overlay/overlayband.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Glimmora"));
    QApplication::setQuitOnLastWindowClosed(false);
    App app;
    app.start();
    const QString text = argc > 1 ? QString::fromUtf8(argv[1]) : QStringLiteral("Ljubljana");
    QTimer::singleShot(300, [&app, text] {
        app.band()->showText(text);
        std::printf("%llu\n", static_cast<unsigned long long>(app.band()->winId()));
        std::fflush(stdout);
    });
    return QApplication::exec();
}
