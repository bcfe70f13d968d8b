// Starts the program as usual, then, once its control window has the focus,
// flashes the text given on the command line on the band and prints the
// band's window id: the end-to-end test looks at the real band, and sees
// whether showing it took the focus from the control window.
#include "app/app.h"
#include "gui/overlay/overlayband.h"
#include "platform/qtservices.h"

#include <QApplication>
#include <QWindow>

#include <cstdio>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Glimmora"));
    QApplication::setQuitOnLastWindowClosed(false);
    platform::QtServices os;
    App app(os);
    app.start();
    const QString text = argc > 1 ? QString::fromUtf8(argv[1]) : QStringLiteral("Ljubljana");
    bool shown = false;
    QObject::connect(&application, &QGuiApplication::focusWindowChanged, &application,
                     [&app, &shown, text](QWindow* focused) {
                         ControlWindow* control = app.controlWindow();
                         if (shown || !focused || !control || focused != control->windowHandle())
                             return;
                         shown = true;
                         app.band()->showText(text);
                         std::printf("%llu\n", static_cast<unsigned long long>(app.band()->winId()));
                         std::fflush(stdout);
                     });
    return QApplication::exec();
}
