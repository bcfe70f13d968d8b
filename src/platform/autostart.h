#pragma once

#include <QString>

namespace platform {

// Starting the program with the user's session: on Linux and other free
// desktops an entry in the autostart folder (~/.config/autostart), on macOS a
// launch agent, on Windows the Run key of the user's registry.
class Autostart {
public:
    virtual ~Autostart() = default;
    // Whether the program starts with the session now.
    virtual bool enabled() = 0;
    // Makes it start with the session, or no longer; an empty text, or why not.
    virtual QString setEnabled(bool on) = 0;
};

} // namespace platform
