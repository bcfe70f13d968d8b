#pragma once

#include <QObject>

// The application: start-up (Event_Open), shutdown (Event_Close) and the
// overlay's creation. The platform's application object (QApplication) is
// created by main() before it.
class App final : public QObject {
    Q_OBJECT
public:
    App();
    ~App() override;

    // Start-up, in order: settings, screen size, overlay, random source,
    // setup window and maintenance window out of sight, the phrases handed to
    // the flash cycle, text size step, overlay hidden, control window shown.
    void Event_Open();
    // Shutdown: writes the settings; runs once however the application quits.
    void Event_Close();
    void CreateWindow();

    // Quits: closes the other windows (so that they save what they hold),
    // then leaves the event loop. Closing the control window does the same.
    // False, without quitting, when a window refused to close.
    static bool quitApplication();
    // True once quitting has begun: windows that otherwise refuse to close
    // (the band, the setup window) then let the platform close them.
    static bool isQuitting();

private:
    bool m_opened = false;
    bool m_closed = false;
};
