#pragma once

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

    friend bool operator==(const DesktopOptions&, const DesktopOptions&) = default;
};

// The options in `path`, the defaults for what is missing or unreadable.
DesktopOptions readDesktopOptions(const QString& path);
// Writes the options, leaving the file's other groups as they are; an empty
// text, or why they could not be written.
QString writeDesktopOptions(const QString& path, const DesktopOptions& options);
