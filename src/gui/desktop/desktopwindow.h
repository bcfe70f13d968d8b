#pragma once

#include "core/desktopoptions.h"
#include "gui/common/defaultbuttons.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;

// "Desktop": how Glimmora fits into the desktop. Keep quiet while a window is
// full screen, an icon in the system tray, start with the session. Each
// change applies at once and is reported.
class DesktopWindow final : public QWidget {
    Q_OBJECT
public:
    DesktopWindow();

    // Shows the options, and whether the program starts with the session.
    void showOptions(const DesktopOptions& options, bool startsWithSession);
    // Whether the desktop has a tray; without one the tray option says so.
    void showTrayAvailable(bool available);

    DesktopOptions options() const { return m_options; }

signals:
    void optionsChanged(const DesktopOptions& options);
    void startWithSessionChanged(bool on);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void optionToggled(bool DesktopOptions::*field, bool on);

    QCheckBox* m_quiet = nullptr;
    QCheckBox* m_tray = nullptr;
    QLabel* m_noTray = nullptr;
    QCheckBox* m_autostart = nullptr;
    QPushButton* m_close = nullptr;
    DefaultButtons m_defaults;
    DesktopOptions m_options;
};
