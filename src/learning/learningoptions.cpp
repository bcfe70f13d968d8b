/*
 * Loads and saves the learning options and holds the rule for which shortcuts may grade a phrase.
 * Reading starts from the defaults and replaces each value the file supplies; keys must pass the
 * rule one by one and then as a pair. Texts that fail are handed back to the caller, so that they
 * can be reported.
 */
#include "learning/learningoptions.h"

#include "core/inifile.h"

#include <QKeySequence>
#include <QSettings>

namespace {
// Names in the file: if one is changed, the value stored under the old name is no longer found and
// the default applies.
const QString kGrading = QStringLiteral("Learning/grading");
const QString kRestLearned = QStringLiteral("Learning/restLearned");
const QString kKnewKey = QStringLiteral("Learning/knewKey");
const QString kMissedKey = QStringLiteral("Learning/missedKey");

QKeySequence keyOf(const QString& text) {
    return QKeySequence::fromString(text, QKeySequence::PortableText);
}
} // namespace

// An empty key means no shortcut and is accepted before the comparison, so both grades may be
// without one. Shift alone is not enough: "Shift+K" is refused, "Ctrl+K" passes. Only the first
// chord of a sequence is looked at.
GradingKeyFault gradingKeyFault(const QKeySequence& key, const QKeySequence& otherKey) {
    if (key.isEmpty())
        return GradingKeyFault::None;
    constexpr Qt::KeyboardModifiers kCommand = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    if (!(key[0].keyboardModifiers() & kCommand) || key[0].key() == Qt::Key_unknown)
        return GradingKeyFault::NoCommandModifier;
    if (key == otherKey)
        return GradingKeyFault::SameAsOther;
    return GradingKeyFault::None;
}

LearningOptions readLearningOptions(const QString& path, QStringList* refusedKeys) {
    LearningOptions options;
    if (refusedKeys)
        refusedKeys->clear();
    if (!IniFile::readProblem(path).isEmpty())
        return options;
    const QSettings file(path, QSettings::IniFormat);
    options.grading = IniFile::readBool(file, kGrading, options.grading);
    options.restLearned = IniFile::readBool(file, kRestLearned, options.restLearned);
    const LearningOptions defaults;
    QStringList refused;
    // The same rule as when the user chooses a key: a hand-edited file must
    // not take a plain key from every program.
    const auto readKey = [&](const QString& name, QString& key) {
        // A missing entry keeps the default, while one that is present but empty turns the
        // shortcut off.
        if (!file.contains(name))
            return;
        const QString text = file.value(name).toString().trimmed();
        if (gradingKeyFault(keyOf(text), QKeySequence()) == GradingKeyFault::None)
            key = text;
        else
            refused << text;
    };
    readKey(kKnewKey, options.knewKey);
    readKey(kMissedKey, options.missedKey);
    // Checked after both are read, since a key from the file can also clash with a default:
    // knewKey set to "Ctrl+Alt+M" with no missedKey entry ends here.
    if (gradingKeyFault(keyOf(options.missedKey), keyOf(options.knewKey)) != GradingKeyFault::None) {
        // One key for both grades: both go back to their defaults, which differ.
        if (!refused.contains(options.missedKey))
            refused << options.missedKey;
        options.knewKey = defaults.knewKey;
        options.missedKey = defaults.missedKey;
    }
    if (refusedKeys)
        *refusedKeys = refused;
    return options;
}

QString writeLearningOptions(const QString& path, const LearningOptions& options) {
    if (QString problem = IniFile::writeProblem(path); !problem.isEmpty())
        return problem;
    QSettings file(path, QSettings::IniFormat);
    file.setValue(kGrading, options.grading);
    file.setValue(kRestLearned, options.restLearned);
    file.setValue(kKnewKey, options.knewKey);
    file.setValue(kMissedKey, options.missedKey);
    // Written out now, so that the check below sees the result of the write.
    file.sync();
    return IniFile::writeError(file);
}
