#include "app/program.h"

#include "app/app.h"
#include "gui/common/deferrediconstyle.h"
#include "platform/quitsignals.h"
#include "platform/qtservices.h"
#include "platform/singleinstance.h"

#include <QApplication>
#include <QByteArray>
#include <QSessionManager>

#include <cstdio>

namespace {

// Where the program can draw: false (with a message) when there is no display.
bool displayAvailable() {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        std::fputs("Glimmora needs a graphical display, and none was found (DISPLAY and WAYLAND_DISPLAY are "
                   "not set).\nStart it from a desktop session, or under a virtual X server:\n"
                   "    xvfb-run -a ./build/glimmora\n",
                   stderr);
        return false;
    }
    // Under Wayland an ordinary client can neither keep a window above the
    // others nor read the keyboard while another program is in front; through
    // XWayland it can.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY") &&
        qgetenv("XDG_SESSION_TYPE") == "wayland")
        qputenv("QT_QPA_PLATFORM", "xcb");
#endif
    return true;
}

} // namespace

int runProgram(int& argc, char** argv, const QUrl& manifestUrl) {
    if (!displayAvailable())
        return 2;

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Glimmora"));
    QApplication::setQuitOnLastWindowClosed(false);
    // The style chosen for this start (by the platform, -style or
    // QT_STYLE_OVERRIDE), without the image read every menu bar costs.
    QApplication::setStyle(new DeferredIconStyle(QApplication::style()->name()));

    // One program for one set of files: a second start brings the first forward.
    platform::QtServices os;
    platform::SingleInstance instance(os.folders().preferencesFolder());
    const platform::SingleInstance::Claim claim = instance.claim();
    if (claim == platform::SingleInstance::Claim::OtherAnswered) {
        std::fputs("Glimmora is already running; its control window was brought to the front.\n", stderr);
        return 0;
    }
    if (!instance.problem().isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(instance.problem()));
    if (claim == platform::SingleInstance::Claim::OtherBusy)
        return 1;

    App app(os, manifestUrl);
    // Connected first: a message at start-up already answers later starts.
    QObject::connect(&instance, &platform::SingleInstance::activationRequested, &app, &App::bringForward);
    app.start();
    // Asked to end by the system: the usual quit, which saves what is held.
    platform::QuitSignals quitSignals;
    QObject::connect(&quitSignals, &platform::QuitSignals::quitRequested, &app, &App::quitForSystem);
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, &app, &App::quitForSystem);
    return QApplication::exec();
}
