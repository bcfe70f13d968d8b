#pragma once

#include "flash/flashcycle.h"

#include <QObject>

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
    // Whether Start can be used (it waits, as the control window's button does).
    void setStartEnabled(bool enabled);
    QMenu* menu() const { return m_menu; }
    QSystemTrayIcon* icon() const { return m_icon; }

signals:
    void startRequested();
    void stopRequested();
    void pauseRequested();
    void resumeRequested();
    void phraseTableRequested();
    void setupRequested();
    void quitRequested();
    // A click on the icon: the control window is wanted in front.
    void controlWindowRequested();

private:
    QSystemTrayIcon* m_icon = nullptr;
    QMenu* m_menu = nullptr;
    RunState m_state = RunState::Stopped;
};
