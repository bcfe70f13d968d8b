/*
 * Turns the desktop options into text values and back, using the same two keys in both directions.
 */
#include "core/desktopoptions.h"

namespace {
const QString kQuietInFullScreen = QStringLiteral("quietInFullScreen");
const QString kTrayIcon = QStringLiteral("trayIcon");
} // namespace

DesktopOptions DesktopOptions::fromValues(const OptionValues& values) {
    DesktopOptions options;
    // The member's initial value is the fallback, so a missing key leaves it true.
    options.quietInFullScreen = OptionText::boolOf(values.value(kQuietInFullScreen), options.quietInFullScreen);
    options.trayIcon = OptionText::boolOf(values.value(kTrayIcon), options.trayIcon);
    return options;
}

OptionValues DesktopOptions::values() const {
    return {{kQuietInFullScreen, OptionText::textOf(quietInFullScreen)}, {kTrayIcon, OptionText::textOf(trayIcon)}};
}
