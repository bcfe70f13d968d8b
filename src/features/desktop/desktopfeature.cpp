/*
 * Keeps one set of desktop options and makes the tray icon, the full-screen watch and the
 * shortcuts follow it. Options and grading keys that come before firstFrameShown() are just
 * stored; that call sets m_begun and applies them, and later changes take effect at once. Run
 * commands from the tray and from the desktop's shortcuts leave through the same
 * commandRequested() signal. The window is made at the first request and sends its changes back to
 * setOptions(), which stores, writes and applies them.
 */
#include "features/desktop/desktopfeature.h"

#include "features/common/shell.h"
#include "flash/flashcycle.h"
#include "gui/desktop/desktopwindow.h"
#include "gui/tray/trayicon.h"
#include "platform/services.h"

DesktopFeature::DesktopFeature(Shell& shell, const FlashCycle& run, QObject* parent)
    : Feature(parent), m_shell(shell), m_run(run), m_options(shell.options().read<DesktopOptions>()) {
    shell.addCommand(QStringLiteral("PhrasesDesktop"), [this] {
        Shell::bringToFront(desktopWindow());
        return true;
    });
}

DesktopFeature::~DesktopFeature() {
    // The window has no parent to delete it; m_window is a QPointer, so it is null here if the
    // window is already gone.
    delete m_window;
}

void DesktopFeature::firstFrameShown() {
    m_begun = true;
    applyOptions();
    bindShortcuts();
}

void DesktopFeature::quitting() {
    m_ended = true;
}

void DesktopFeature::setOptions(const DesktopOptions& options) {
    m_options = options;
    // A failed write is told, but the new options stay in force for this session.
    if (const QString error = m_shell.options().write(options); !error.isEmpty())
        m_shell.tellNotSaved(nullptr, tr("The desktop options could not be saved to \"%1\": %2"),
                             m_shell.options().path(), error);
    if (m_begun)
        applyOptions();
}

bool DesktopFeature::setStartWithSession(bool on) {
    platform::Autostart& autostart = m_shell.os().autostart();
    const QString error = autostart.setEnabled(on);
    // The window shows what the system reports, not `on`, so a change that failed does not appear
    // as made.
    if (m_window)
        m_window->showOptions(m_options, autostart.enabled());
    if (error.isEmpty())
        return true;
    m_shell.os().dialogs().message(m_window, on ? tr("Glimmora could not be set to start when you log in: %1").arg(error)
                                                : tr("Glimmora could not be kept from starting when you log in: %1")
                                                      .arg(error));
    return false;
}

DesktopWindow* DesktopFeature::desktopWindow() {
    if (!m_window) {
        m_window = new DesktopWindow;
        m_shell.giveMenuBar(m_window);
        connect(m_window, &DesktopWindow::optionsChanged, this, &DesktopFeature::setOptions);
        connect(m_window, &DesktopWindow::startWithSessionChanged, this, &DesktopFeature::setStartWithSession);
    }
    m_window->showOptions(m_options, m_shell.os().autostart().enabled());
    m_window->showTrayAvailable(TrayIcon::available());
    return m_window;
}

void DesktopFeature::applyOptions() {
    // The watch is made only when wanted: a second connection to the display.
    const auto follow = [this](bool quiet) {
        // Stores the new value and signals a difference only: true after true emits nothing.
        if (std::exchange(m_quiet, quiet) != quiet)
            emit quietChanged(quiet);
    };
    if (m_options.quietInFullScreen) {
        platform::FullScreenWatch& watch = m_shell.os().fullScreenWatch();
        // This runs again at each change of options; without the flag, each run would connect the
        // lambda once more.
        if (!m_watchingFullScreen) {
            connect(&watch, &platform::FullScreenWatch::fullScreenChanged, this, follow);
            m_watchingFullScreen = true;
        }
        follow(watch.fullScreen());
    } else if (m_watchingFullScreen) {
        // A lambda cannot be named to disconnect(), so the null slot drops whatever this object
        // has on that signal.
        disconnect(&m_shell.os().fullScreenWatch(), &platform::FullScreenWatch::fullScreenChanged, this, nullptr);
        m_watchingFullScreen = false;
        // Were the option switched off during full screen, the listeners would otherwise stay
        // quiet with nothing to end it.
        follow(false);
    }
    updateTray();
}

void DesktopFeature::updateTray() {
    if (!m_options.trayIcon || !TrayIcon::available() || m_ended) {
        delete m_tray;
        m_tray = nullptr;
        return;
    }
    if (m_tray)
        return;
    m_tray = new TrayIcon(this);
    connect(m_tray, &TrayIcon::commandRequested, this, &Feature::commandRequested);
    connect(m_tray, &TrayIcon::setupRequested, this, &DesktopFeature::setupRequested);
    connect(m_tray, &TrayIcon::controlWindowRequested, this, &DesktopFeature::controlWindowRequested);
    connect(&m_run, &FlashCycle::stateChanged, m_tray, &TrayIcon::showRunState);
    // A new icon missed the earlier calls and signals, so it is given the state as it stands.
    m_tray->showStartAllowed(m_startAllowed);
    m_tray->showRunState(m_run.state());
    m_tray->setVisible(true);
}

void DesktopFeature::showStartAllowed(bool allowed) {
    m_startAllowed = allowed;
    if (m_tray)
        m_tray->showStartAllowed(allowed);
}

void DesktopFeature::setGradingKeys(const QString& knewKey, const QString& missedKey) {
    m_knewKey = QKeySequence::fromString(knewKey, QKeySequence::PortableText);
    m_missedKey = QKeySequence::fromString(missedKey, QKeySequence::PortableText);
    if (m_begun)
        bindShortcuts();
}

void DesktopFeature::bindShortcuts() {
    platform::DesktopShortcuts* shortcuts = m_shell.os().desktopShortcuts();
    if (!shortcuts)
        return;
    // Binding is repeated when the grading keys change, the connection is not: connected twice,
    // one key press would ask for its command twice.
    if (!m_shortcutsFollowed) {
        m_shortcutsFollowed = true;
        connect(shortcuts, &platform::DesktopShortcuts::activated, this, [this](const QString& id) {
            if (const std::optional<RunCommand> command = runCommandOfShortcut(id))
                emit commandRequested(*command);
        });
    }
    // Every command the desktop is offered, with the grading keys proposed for the grades.
    QList<platform::DesktopShortcuts::Shortcut> offered;
    for (const RunCommandInfo& info : runCommands()) {
        if (!info.shortcutId)
            continue;
        const QKeySequence key = info.command == RunCommand::Knew     ? m_knewKey
                                 : info.command == RunCommand::Missed ? m_missedKey
                                                                      : QKeySequence();
        offered.append({QString::fromLatin1(info.shortcutId), shortcutDescriptionOf(info.command), key});
    }
    shortcuts->bind(offered);
}
