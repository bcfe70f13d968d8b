#include "app/program.h"

#include "app/app.h"
#include "core/runcommand.h"
#include "core/version.h"
#include "gui/common/deferrediconstyle.h"
#include "platform/quitsignals.h"
#include "platform/qtservices.h"
#include "platform/singleinstance.h"

#include <QApplication>
#include <QByteArray>
#include <QCommandLineParser>
#include <QSessionManager>

#include <algorithm>
#include <cstdio>

namespace {

// How long `glimmora --quit` waits for the program to end after it agreed,
// its files saved.
constexpr int kQuitEndWait = 15000; // ms

void describeOptions(QCommandLineParser& parser) {
    parser.setApplicationDescription(
        QCoreApplication::translate("Program",
                                    "Flashes phrases to learn over the screen while you work.\n"
                                    "Without an option, starts Glimmora, or brings the running one to the "
                                    "front. With one of the options below, tells the running Glimmora what to "
                                    "do, and exits with 0 when it was done, or 1 with a message when "
                                    "Glimmora is not running or the command does not apply now."));
    parser.addHelpOption();
    parser.addVersionOption();
    // The run commands steer a running Glimmora from the command line (and
    // so from any key the desktop lets the user bind to a command).
    for (const RunCommandInfo& command : runCommands())
        parser.addOption(QCommandLineOption(QString::fromLatin1(command.name), helpOf(command.command)));
}

// Whether `arguments` hold a long option ("--name") that is neither the
// program's nor one of Qt's own (-platform, -style, ... which Qt takes in
// either form): a mistake to say at once, display or not.
bool hasUnknownLongOption(const QStringList& arguments, const QCommandLineParser& parser) {
    static const QStringList qtOptions{
        QStringLiteral("platform"),   QStringLiteral("platformpluginpath"), QStringLiteral("platformtheme"),
        QStringLiteral("plugin"),     QStringLiteral("qmljsdebugger"),      QStringLiteral("qwindowgeometry"),
        QStringLiteral("qwindowicon"), QStringLiteral("qwindowtitle"),      QStringLiteral("reverse"),
        QStringLiteral("session"),    QStringLiteral("style"),              QStringLiteral("stylesheet"),
        QStringLiteral("widgetcount"), QStringLiteral("display"),           QStringLiteral("geometry"),
        QStringLiteral("title"),      QStringLiteral("name"),               QStringLiteral("visual"),
        QStringLiteral("dialogs"),    QStringLiteral("nograb"),             QStringLiteral("dograb"),
        QStringLiteral("sync"),       QStringLiteral("fn"),                 QStringLiteral("font"),
        QStringLiteral("bg"),         QStringLiteral("fg"),                 QStringLiteral("btn"),
        QStringLiteral("background"), QStringLiteral("foreground"),         QStringLiteral("button"),
        QStringLiteral("im"),         QStringLiteral("inputstyle"),         QStringLiteral("ncols"),
        QStringLiteral("cmap")};
    const QStringList unknown = parser.unknownOptionNames();
    for (const QString& argument : arguments.mid(1)) {
        if (argument == QLatin1String("--"))
            break;
        if (!argument.startsWith(QLatin1String("--")))
            continue;
        const QString name = argument.mid(2).section(QLatin1Char('='), 0, 0);
        if (unknown.contains(name) && !qtOptions.contains(name))
            return true;
    }
    return false;
}

// The option that `word`, a word that is not an option, names without its
// dashes (or in other letters), if any: "start" for --start.
QString optionNamedBy(const QString& word) {
    QStringList names{QStringLiteral("help"), QStringLiteral("version")};
    for (const RunCommandInfo& command : runCommands())
        names << QString::fromLatin1(command.name);
    for (const QString& name : std::as_const(names))
        if (word.compare(name, Qt::CaseInsensitive) == 0)
            return name;
    return {};
}

// Says on standard error that `words` (words that are not options) are not
// taken; a word that names an option is told how to write it.
void refuseWords(const QStringList& words, const QCommandLineParser& parser) {
    if (const QString option = optionNamedBy(words.constFirst()); !option.isEmpty()) {
        std::fprintf(stderr, "Did you mean --%s?\n", qPrintable(option));
        return;
    }
    std::fprintf(stderr, "Glimmora takes no file names or other words (\"%s\").\n\n%s",
                 qPrintable(words.constFirst()), qPrintable(parser.helpText()));
}

// The run commands given, by name, in the order given.
QStringList remoteCommandsOf(const QCommandLineParser& parser) {
    QStringList commands;
    for (const QString& name : parser.optionNames())
        if (runCommandNamed(name) && !commands.contains(name))
            commands << name;
    return commands;
}

// Sends one command to the running Glimmora and says how it went; main()'s exit status.
int sendCommand(const QString& command) {
    platform::QtFolders folders;
    platform::SingleInstance instance(folders.preferencesFolder());
    const platform::SingleInstance::Answer answer = instance.send(command);
    using Outcome = platform::SingleInstance::Answer::Outcome;
    switch (answer.outcome) {
    case Outcome::Done:
        if (runCommandNamed(command) == RunCommand::Quit && !instance.waitUntilEnded(kQuitEndWait)) {
            std::fputs("Glimmora agreed to quit, but has not ended yet.\n", stderr);
            return 1;
        }
        return 0;
    case Outcome::Refused:
        std::fprintf(stderr, "%s\n", qPrintable(answer.message));
        return 1;
    case Outcome::NotRunning:
        std::fputs("Glimmora is not running.\n", stderr);
        return 1;
    case Outcome::NoAnswer:
        std::fputs("Glimmora is running but did not answer in time; try again in a moment.\n", stderr);
        return 1;
    }
    return 1;
}

// Where the program can draw: false (with a message) when there is no display.
// `platformChosen`: the command line names a platform (-platform).
bool displayAvailable(bool platformChosen) {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        std::fputs("Glimmora needs a graphical display, and none was found (DISPLAY and WAYLAND_DISPLAY are "
                   "not set).\nStart it from a desktop session, or under a virtual X server:\n"
                   "    xvfb-run -a ./build/glimmora\n",
                   stderr);
        return false;
    }
    // Under Wayland an ordinary client can neither place its windows nor
    // keep one above the others; through XWayland it can. A platform the
    // user chose (QT_QPA_PLATFORM, -platform) is left as it is.
    if (platform::inWaylandSession() && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !platformChosen) {
        if (qEnvironmentVariableIsEmpty("DISPLAY")) {
            std::fputs("Glimmora needs XWayland in a Wayland session: only there can it keep its phrases above "
                       "the other windows. This session has none (DISPLAY is not set).\n"
                       "Install XWayland (Debian and Ubuntu: sudo apt install xwayland; Fedora: sudo dnf "
                       "install xorg-x11-server-Xwayland; Arch: sudo pacman -S xorg-xwayland), make sure the "
                       "desktop has it switched on, and log in again.\n",
                       stderr);
            return false;
        }
        qputenv("QT_QPA_PLATFORM", "xcb");
        std::fputs("Glimmora runs through XWayland in this Wayland session, so that its phrases stay above the "
                   "other windows. Its pause key does not see keys typed into Wayland programs: bind "
                   "\"glimmora --toggle\" to a key in the desktop's keyboard settings instead.\n",
                   stderr);
    }
#else
    Q_UNUSED(platformChosen);
#endif
    return true;
}

} // namespace

int runProgram(int& argc, char** argv, const QUrl& manifestUrl) {
    // A first look at the options, before any application object: a command
    // for the running copy, the help and the version need no display.
    QStringList arguments;
    bool platformChosen = false;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
        platformChosen = platformChosen || arguments.last() == QLatin1String("-platform") ||
                         arguments.last() == QLatin1String("--platform");
    }
    QCommandLineParser firstLook;
    describeOptions(firstLook);
    firstLook.parse(arguments);
    // "glimmora start", say, in a key binding: a mistake to say at once,
    // not a start that brings the running copy forward.
    const bool commandWithoutDashes =
        std::any_of(firstLook.positionalArguments().cbegin(), firstLook.positionalArguments().cend(),
                    [](const QString& word) { return !optionNamedBy(word).isEmpty(); });
    if (commandWithoutDashes || !remoteCommandsOf(firstLook).isEmpty() || firstLook.isSet(QStringLiteral("help")) ||
        firstLook.isSet(QStringLiteral("version")) || hasUnknownLongOption(arguments, firstLook)) {
        QCoreApplication core(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("Glimmora"));
        QCoreApplication::setApplicationVersion(appVersion().longText);
        QCommandLineParser parser;
        describeOptions(parser);
        parser.process(core); // --help and --version end here, as do unknown options
        const QStringList commands = remoteCommandsOf(parser);
        if (!parser.positionalArguments().isEmpty()) {
            refuseWords(parser.positionalArguments(), parser);
            return 1;
        }
        if (commands.size() > 1) {
            std::fprintf(stderr, "Give one command at a time (%s were given).\n",
                         qPrintable(QStringLiteral("--") + commands.join(QLatin1String(", --"))));
            return 1;
        }
        return sendCommand(commands.constFirst());
    }

    if (!displayAvailable(platformChosen))
        return 2;

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Glimmora"));
    QApplication::setApplicationVersion(appVersion().longText);
    {
        // Qt's own options (-style, -platform, -session, ...) are taken out of
        // the arguments by now; anything else unknown is a mistake to say.
        QCommandLineParser parser;
        describeOptions(parser);
        parser.process(application);
        if (!parser.positionalArguments().isEmpty()) {
            refuseWords(parser.positionalArguments(), parser);
            return 1;
        }
    }
    QApplication::setQuitOnLastWindowClosed(false);
    // The style chosen for this start (by the platform, -style or
    // QT_STYLE_OVERRIDE), without the image read every menu bar costs.
    QApplication::setStyle(new DeferredIconStyle(QApplication::style()->name()));

    // One program for one set of files: a second start brings the first
    // forward. The lock is made before the services, so that it is given up
    // after them: `glimmora --quit` waits for it, and the speech engine's
    // thread, ended with the services, has a bounded wait of its own.
    platform::SingleInstance instance(platform::QtFolders().preferencesFolder());
    platform::QtServices os;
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
    instance.setCommandHandler([&app](const QString& command) { return app.remoteCommand(command); });
    app.start();
    // Asked to end by the system: the usual quit, which saves what is held.
    platform::QuitSignals quitSignals;
    QObject::connect(&quitSignals, &platform::QuitSignals::quitRequested, &app, &App::quitForSystem);
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, &app, &App::quitForSystem);
    return QApplication::exec();
}
