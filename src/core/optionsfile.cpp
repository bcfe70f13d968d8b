/*
 * Reads and writes one group of the options file as plain text values, and converts such text to
 * booleans and bounded numbers. Both directions check the path before a QSettings is made for it.
 * They differ on failure: read() returns an empty map, which the records turn into defaults, while
 * write() returns the reason as text.
 */
#include "core/optionsfile.h"

#include "core/savefile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>

#include <algorithm>

QString OptionsFile::readProblem() const {
    const QFileInfo info(m_path);
    if (!info.exists())
        return {}; // nothing, or a link to nothing: read as no options
    return readableProblem(m_path, kMaxBytes);
}

QString OptionsFile::writeProblem() const {
    if (const QString reason = writeTarget(m_path); !reason.isEmpty())
        return reason;
    // QSettings reads the file before it writes it, keeping the other groups.
    return readProblem();
}

OptionValues OptionsFile::read(const QString& group) const {
    OptionValues values;
    if (!readProblem().isEmpty())
        return values;
    QSettings file(m_path, QSettings::IniFormat);
    file.beginGroup(group);
    for (const QString& key : file.childKeys())
        values.insert(key, file.value(key).toString().trimmed());
    return values;
}

QString OptionsFile::write(const QString& group, const OptionValues& values) const {
    if (QString problem = writeProblem(); !problem.isEmpty())
        return problem;
    QSettings file(m_path, QSettings::IniFormat);
    file.beginGroup(group);
    for (auto value = values.cbegin(); value != values.cend(); ++value)
        file.setValue(value.key(), value.value());
    file.endGroup();
    // setValue() only changes the values in memory. The explicit sync() writes them out now, so
    // that status() below reports on this write; left to the destructor, a failure would come too
    // late to return.
    file.sync();
    switch (file.status()) {
    case QSettings::NoError:
        return {};
    case QSettings::AccessError:
        return QCoreApplication::translate("OptionsFile", "the file could not be written");
    case QSettings::FormatError:
        return QCoreApplication::translate("OptionsFile", "the file is not in the expected format");
    }
    return {};
}

namespace OptionText {

bool boolOf(const QString& text, bool fallback) {
    const QString word = text.trimmed().toLower();
    if (word == QLatin1String("true"))
        return true;
    if (word == QLatin1String("false"))
        return false;
    return fallback;
}

QString textOf(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

int numberOf(const QString& text, int fallback, int low, int high) {
    bool ok = false;
    const qlonglong number = text.trimmed().toLongLong(&ok);
    // Clamped while still 64 bits wide, then narrowed: "5000000000" within 0 to 100 gives 100, not
    // a wrapped int. Digits too many even for 64 bits fail to parse and give the fallback. low
    // must not exceed high.
    return ok ? int(std::clamp<qlonglong>(number, low, high)) : fallback;
}

} // namespace OptionText
