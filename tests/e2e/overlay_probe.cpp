// Starts the program as usual, then flashes the text given on the command
// line on the band, so that the end-to-end test can look at the real band.
#include "app/app.h"
#include "app/module1.h"
#include "overlay/myoverlaywindowmbs.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Glimmora"));
    QApplication::setQuitOnLastWindowClosed(false);
    App app;
    app.Event_Open();
    Module1.TheText = argc > 1 ? QString::fromUtf8(argv[1]) : QStringLiteral("Ljubljana");
    QTimer::singleShot(300, [] {
        Module1.w->Show();
        Module1.w->drawwindow();
        std::printf("%llu\n", static_cast<unsigned long long>(Module1.w->winId()));
        std::fflush(stdout);
    });
    return QApplication::exec();
}
