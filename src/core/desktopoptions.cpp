#include "core/desktopoptions.h"

#include <QCoreApplication>
#include <QSettings>

namespace {
const QString kQuietInFullScreen = QStringLiteral("Desktop/quietInFullScreen");
const QString kTrayIcon = QStringLiteral("Desktop/trayIcon");

// "true" or "false", in any case; anything else is the default.
bool readBool(const QSettings& file, const QString& key, bool fallback) {
    const QString text = file.value(key).toString().trimmed().toLower();
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    return fallback;
}
} // namespace

DesktopOptions readDesktopOptions(const QString& path) {
    const QSettings file(path, QSettings::IniFormat);
    DesktopOptions options;
    options.quietInFullScreen = readBool(file, kQuietInFullScreen, options.quietInFullScreen);
    options.trayIcon = readBool(file, kTrayIcon, options.trayIcon);
    return options;
}

QString writeDesktopOptions(const QString& path, const DesktopOptions& options) {
    QSettings file(path, QSettings::IniFormat);
    file.setValue(kQuietInFullScreen, options.quietInFullScreen);
    file.setValue(kTrayIcon, options.trayIcon);
    file.sync();
    switch (file.status()) {
    case QSettings::NoError:
        return {};
    case QSettings::AccessError:
        return QCoreApplication::translate("DesktopOptions", "the file could not be written");
    case QSettings::FormatError:
        return QCoreApplication::translate("DesktopOptions", "the file is not in the expected format");
    }
    return {};
}
