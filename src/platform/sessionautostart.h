#pragma once

#include "platform/autostart.h"

namespace platform {

// The operating system's own way to start a program with the session.
class SessionAutostart final : public Autostart {
public:
    // `program`: the program to start, as a full path. `configFolder`: the
    // user's configuration folder ($XDG_CONFIG_HOME, ~/.config), where the
    // free desktops look for autostart/; elsewhere unused.
    SessionAutostart(QString program, QString configFolder);
    bool enabled() override;
    QString setEnabled(bool on) override;
    // Where the entry lies (the desktop entry's path on the free desktops).
    QString entryPath() const;

private:
    QString m_program;
    QString m_configFolder;
};

} // namespace platform
