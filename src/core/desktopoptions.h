#pragma once

#include "core/optionsfile.h"

#include <QString>

// How the program fits into the desktop, kept in "glimmora.ini" beside the
// settings file (which holds its eight lines and nothing else). Whether it
// starts with the session is the desktop's own to keep (its autostart entry),
// not an option here.
struct DesktopOptions {
    // No phrase is flashed while the active window is full screen.
    bool quietInFullScreen = true;
    // An icon in the system tray, where the desktop has one.
    bool trayIcon = true;

    // Their group of the options file, read (the defaults for what is
    // missing or not understood) and written.
    static inline const QString kGroup = QStringLiteral("Desktop");
    static DesktopOptions fromValues(const OptionValues& values);
    OptionValues values() const;

    friend bool operator==(const DesktopOptions&, const DesktopOptions&) = default;
};
