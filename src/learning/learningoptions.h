#pragma once

#include <QString>

// The learning options, kept in their own file ("glimmora.ini") beside the
// settings file, which holds its eight lines and nothing else.
struct LearningOptions {
    // Grading on: the two keys are taken during a run, the draw follows the
    // boxes. Off: the run is as it was before grading existed.
    bool grading = true;
    // Phrases in the last box are left out of the run until reset.
    bool restLearned = false;
    // The global shortcuts, in Qt's portable text ("Ctrl+Alt+K"); empty: none.
    QString knewKey = QStringLiteral("Ctrl+Alt+K");
    QString missedKey = QStringLiteral("Ctrl+Alt+M");

    friend bool operator==(const LearningOptions&, const LearningOptions&) = default;
};

// The options in `path`, the defaults for what is missing or unreadable.
LearningOptions readLearningOptions(const QString& path);
// Writes the options; an empty text, or why they could not be written.
QString writeLearningOptions(const QString& path, const LearningOptions& options);
