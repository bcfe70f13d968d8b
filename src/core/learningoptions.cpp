/*
 * Turns the text values of one options group into the learning options and back, and judges
 * whether a key may grade. fromValues() starts from a record of defaults and replaces only what it
 * accepts, with gradingKeyFault() judging each key alone first and then the two together. values()
 * uses the same four names, so its result can be read back.
 */
#include "core/learningoptions.h"

#include <QKeySequence>

namespace {
const QString kGrading = QStringLiteral("grading");
const QString kRestLearned = QStringLiteral("restLearned");
const QString kKnewKey = QStringLiteral("knewKey");
const QString kMissedKey = QStringLiteral("missedKey");

QKeySequence keyOf(const QString& text) {
    return QKeySequence::fromString(text, QKeySequence::PortableText);
}
} // namespace

// The order of the tests matters: an empty key is let through first, so two grades without a key
// do not count as sharing one.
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

LearningOptions LearningOptions::fromValues(const OptionValues& values, QStringList* refusedKeys) {
    LearningOptions options;
    options.grading = OptionText::boolOf(values.value(kGrading), options.grading);
    options.restLearned = OptionText::boolOf(values.value(kRestLearned), options.restLearned);
    const LearningOptions defaults;
    QStringList refused;
    // The same rule as when the user chooses a key: a hand-edited file must
    // not take a plain key from every program.
    const auto readKey = [&](const QString& name, QString& key) {
        if (!values.contains(name))
            return;
        const QString text = values.value(name);
        // Judged against an empty sequence, so that only the key's own fault counts while the
        // other may still be unread. An empty text passes and leaves the grade without a key.
        if (gradingKeyFault(keyOf(text), QKeySequence()) == GradingKeyFault::None)
            key = text;
        else
            refused << text;
    };
    readKey(kKnewKey, options.knewKey);
    readKey(kMissedKey, options.missedKey);
    // With only missedKey=Ctrl+Alt+K in the file, knewKey still holds its default Ctrl+Alt+K and
    // the two clash: that text is refused and missedKey ends as Ctrl+Alt+M.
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

OptionValues LearningOptions::values() const {
    return {{kGrading, OptionText::textOf(grading)},
            {kRestLearned, OptionText::textOf(restLearned)},
            {kKnewKey, knewKey},
            {kMissedKey, missedKey}};
}
