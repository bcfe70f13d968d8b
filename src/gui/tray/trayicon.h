#pragma once

#include "core/runcommand.h"
#include "flash/runstate.h"

#include <QIcon>
#include <QObject>

#include <array>

class QAction;
class QMenu;
class QSystemTrayIcon;

// The program's icon in the system tray, where the desktop has one: its
// picture shows whether a run is on, paused or stopped, and its menu starts
// and stops the run, pauses and continues it, opens the phrase table and the
// setup window, and quits. A click on it brings the control window forward.
class TrayIcon final : public QObject {
    Q_OBJECT
public:
    explicit TrayIcon(QObject* parent = nullptr);
    ~TrayIcon() override;

    // Whether the desktop has a tray to show the icon in.
    static bool available();

    void setVisible(bool visible);
    bool isVisible() const;
    // Shows the run's state in the picture, the tool tip and the menu.
    void showRunState(RunState state);
    RunState runState() const { return m_state; }
    // Whether Start can be used (it waits, as the control window's button does).
    void showStartAllowed(bool allowed);
    QMenu* menu() const { return m_menu; }
    QSystemTrayIcon* icon() const { return m_icon; }
    // The picture shown for a state: the program's icon with a green "play"
    // mark while running, two bars while paused, greyed out while stopped.
    QIcon picture(RunState state) const;

signals:
    // Start, Stop, Pause, Continue, the phrase table or Quit, as chosen in the menu.
    void commandRequested(RunCommand command);
    void setupRequested();
    // A click on the icon: the control window is wanted in front.
    void controlWindowRequested();

private:
    void startChosen();
    void pauseChosen();
    void updateActions();

    QSystemTrayIcon* m_icon = nullptr;
    QMenu* m_menu = nullptr;
    QAction* m_start = nullptr;
    QAction* m_pause = nullptr;
    QAction* m_phrases = nullptr;
    QAction* m_setup = nullptr;
    QAction* m_quit = nullptr;
    std::array<QIcon, 3> m_pictures;
    RunState m_state = RunState::Stopped;
    bool m_startAllowed = false;
};
