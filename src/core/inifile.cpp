#include "core/inifile.h"

#include <QCoreApplication>
#include <QSettings>

namespace IniFile {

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
