#pragma once

#include "core/desktopoptions.h"
#include "features/common/feature.h"

#include <QKeySequence>
#include <QPointer>

class DesktopWindow;
class FlashCycle;
class Shell;
class TrayIcon;

// How the program fits into the desktop: quiet while the active window is
// full screen, the tray icon, the desktop's own shortcuts (where the desktop
// keeps them, as under Wayland), starting with the session, and the Desktop
// window. Its options are the "Desktop" group of the options file.
class DesktopFeature final : public Feature {
    Q_OBJECT
public:
    // Reads the options; the tray, the full-screen watch and the shortcuts
    // come once the first frame is shown.
    DesktopFeature(Shell& shell, const FlashCycle& run, QObject* parent = nullptr);
    ~DesktopFeature() override;

    void firstFrameShown() override;
    // No tray icon is made from now on.
    void quitting() override;

    const DesktopOptions& options() const { return m_options; }
    // Applies options, as the Desktop window sets them, and writes them.
    void setOptions(const DesktopOptions& options);
    // Makes the program start with the session, or no longer; false when that failed (and was told).
    bool setStartWithSession(bool on);
    // The Desktop window, made when there is none.
    DesktopWindow* desktopWindow();
    // The tray icon; null where there is none (no tray, or the option is off).
    TrayIcon* trayIcon() const { return m_tray; }

    // Whether Start may be used, for the tray's menu to show.
    void showStartAllowed(bool allowed);
    // The grading keys, offered to the desktop (where it keeps the shortcuts).
    void setGradingKeys(const QString& knewKey, const QString& missedKey);

signals:
    // The active window became full screen (true), or is no longer: the run
    // and speech keep quiet meanwhile.
    void quietChanged(bool quiet);
    // The tray's Setup item, and a click on the icon.
    void setupRequested();
    void controlWindowRequested();

private:
    // The full-screen watch and the tray icon, as the options say.
    void applyOptions();
    void updateTray();
    void bindShortcuts();

    Shell& m_shell;
    const FlashCycle& m_run;
    DesktopOptions m_options;
    bool m_begun = false;
    bool m_ended = false;
    bool m_startAllowed = false;
    bool m_watchingFullScreen = false;
    bool m_quiet = false;
    TrayIcon* m_tray = nullptr;
    QPointer<DesktopWindow> m_window;
    bool m_shortcutsFollowed = false;
    QKeySequence m_knewKey;
    QKeySequence m_missedKey;
};
