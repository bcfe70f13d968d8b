#include "core/desktopoptions.h"
#include "core/inifile.h"

#include <QSettings>

namespace {
const QString kQuietInFullScreen = QStringLiteral("Desktop/quietInFullScreen");
const QString kTrayIcon = QStringLiteral("Desktop/trayIcon");
} // namespace

DesktopOptions readDesktopOptions(const QString& path) {
    DesktopOptions options;
    if (!IniFile::readProblem(path).isEmpty())
        return options;
    const QSettings file(path, QSettings::IniFormat);
    options.quietInFullScreen = IniFile::readBool(file, kQuietInFullScreen, options.quietInFullScreen);
    options.trayIcon = IniFile::readBool(file, kTrayIcon, options.trayIcon);
    return options;
}

QString writeDesktopOptions(const QString& path, const DesktopOptions& options) {
    if (QString problem = IniFile::writeProblem(path); !problem.isEmpty())
        return problem;
    QSettings file(path, QSettings::IniFormat);
    file.setValue(kQuietInFullScreen, options.quietInFullScreen);
    file.setValue(kTrayIcon, options.trayIcon);
    file.sync();
    return IniFile::writeError(file);
}
