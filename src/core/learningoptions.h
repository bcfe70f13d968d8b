#pragma once

#include "core/optionsfile.h"

#include <QString>
#include <QStringList>

class QKeySequence;

// The learning options, kept in "glimmora.ini" beside the settings file
// (which holds its eight lines and nothing else).
struct LearningOptions {
    // Grading on: the two keys are taken during a run, the draw follows the
    // boxes. Off: the run is as it was before grading existed.
    bool grading = true;
    // Phrases in the last box are left out of the run until reset.
    bool restLearned = false;
    // The global shortcuts, in Qt's portable text ("Ctrl+Alt+K"); empty: none.
    QString knewKey = QStringLiteral("Ctrl+Alt+K");
    QString missedKey = QStringLiteral("Ctrl+Alt+M");

    // Their group of the options file, read (the defaults for what is
    // missing or not understood) and written. A grading key that the file
    // gives and that cannot grade (see gradingKeyFault) is replaced by its
    // default, and its text as the file spelled it added to *refusedKeys.
    static inline const QString kGroup = QStringLiteral("Learning");
    static LearningOptions fromValues(const OptionValues& values, QStringList* refusedKeys = nullptr);
    OptionValues values() const;

    friend bool operator==(const LearningOptions&, const LearningOptions&) = default;
};

// Why a key cannot grade. The keys are taken from every program while
// phrases flash, so a key without Ctrl, Alt or Meta would no longer type
// anywhere; and each grade needs a key of its own. No key at all is allowed.
enum class GradingKeyFault {
    None,
    NoCommandModifier, // a plain key (E, Space, Shift+A), or a text that names no key
    SameAsOther,       // the key of the other grade
};
GradingKeyFault gradingKeyFault(const QKeySequence& key, const QKeySequence& otherKey);
