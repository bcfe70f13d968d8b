#include "learning/learningoptions.h"

#include <QCoreApplication>
#include <QSettings>

namespace {
const QString kGrading = QStringLiteral("Learning/grading");
const QString kRestLearned = QStringLiteral("Learning/restLearned");
const QString kKnewKey = QStringLiteral("Learning/knewKey");
const QString kMissedKey = QStringLiteral("Learning/missedKey");

bool readBool(const QSettings& file, const QString& key, bool fallback) {
    const QString text = file.value(key).toString().trimmed().toLower();
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    return fallback;
}
} // namespace

LearningOptions readLearningOptions(const QString& path) {
    const QSettings file(path, QSettings::IniFormat);
    LearningOptions options;
    options.grading = readBool(file, kGrading, options.grading);
    options.restLearned = readBool(file, kRestLearned, options.restLearned);
    if (file.contains(kKnewKey))
        options.knewKey = file.value(kKnewKey).toString().trimmed();
    if (file.contains(kMissedKey))
        options.missedKey = file.value(kMissedKey).toString().trimmed();
    return options;
}

QString writeLearningOptions(const QString& path, const LearningOptions& options) {
    QSettings file(path, QSettings::IniFormat);
    file.setValue(kGrading, options.grading);
    file.setValue(kRestLearned, options.restLearned);
    file.setValue(kKnewKey, options.knewKey);
    file.setValue(kMissedKey, options.missedKey);
    file.sync();
    switch (file.status()) {
    case QSettings::NoError:
        return {};
    case QSettings::AccessError:
        return QCoreApplication::translate("LearningOptions", "the file could not be written");
    case QSettings::FormatError:
        return QCoreApplication::translate("LearningOptions", "the file is not in the expected format");
    }
    return {};
}
