#include "core/inifile.h"

#include "core/savefile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>

namespace IniFile {

QString readProblem(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        return {}; // nothing, or a link to nothing: read as no options
    return readableProblem(path, kMaxBytes);
}

QString writeProblem(const QString& path) {
    if (const QString reason = writeTarget(path); !reason.isEmpty())
        return reason;
    // QSettings reads the file before it writes it, keeping the other groups.
    return readProblem(path);
}

bool readBool(const QSettings& file, const QString& key, bool fallback) {
    const QString text = file.value(key).toString().trimmed().toLower();
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    return fallback;
}

QString writeError(const QSettings& file) {
    switch (file.status()) {
    case QSettings::NoError:
        return {};
    case QSettings::AccessError:
        return QCoreApplication::translate("IniFile", "the file could not be written");
    case QSettings::FormatError:
        return QCoreApplication::translate("IniFile", "the file is not in the expected format");
    }
    return {};
}

} // namespace IniFile
