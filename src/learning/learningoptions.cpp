#include "learning/learningoptions.h"

#include "core/inifile.h"

#include <QSettings>

namespace {
const QString kGrading = QStringLiteral("Learning/grading");
const QString kRestLearned = QStringLiteral("Learning/restLearned");
const QString kKnewKey = QStringLiteral("Learning/knewKey");
const QString kMissedKey = QStringLiteral("Learning/missedKey");
} // namespace

LearningOptions readLearningOptions(const QString& path) {
    const QSettings file(path, QSettings::IniFormat);
    LearningOptions options;
    options.grading = IniFile::readBool(file, kGrading, options.grading);
    options.restLearned = IniFile::readBool(file, kRestLearned, options.restLearned);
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
    return IniFile::writeError(file);
}
