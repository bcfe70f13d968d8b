#pragma once

#include "features/common/feature.h"
#include "flash/runstate.h"
#include "core/learningoptions.h"
#include "learning/progressbook.h"

#include <QDate>
#include <QList>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <optional>

class FlashCycle;
class ProgressWindow;
class QThread;
class Shell;
namespace platform {
class Timer;
}

// Learning: the grades given to the phrases shown, the boxes they move
// through, the run's draw that follows them, the progress file, the grading
// keys taken from the whole desktop while a run shows phrases, and the
// Progress window. Its options are the "Learning" group of the options file.
class LearningFeature final : public Feature {
    Q_OBJECT
public:
    // How soon after a grade the progress file is saved, and how long a
    // grade's mark shows beside the phrase, in ms.
    static constexpr int kProgressSaveDelay = 1500;
    static constexpr int kMarkTime = 800;

    // Reads the options (telling the user about keys it cannot use) and
    // follows `run`.
    LearningFeature(Shell& shell, FlashCycle& run, QObject* parent = nullptr);
    ~LearningFeature() override;

    // Reads the progress file, on a thread of its own.
    void firstFrameShown() override;
    // Saves the progress (with grades given while the file was being read)
    // and gives the grading keys back to the desktop.
    void quitting() override;

    // A grade goes to the phrase shown last in a run, until the next one
    // starts: its box changes, the run's draw follows, a mark shows beside
    // it for a moment and the progress file is saved soon after. Returns an
    // empty text when graded, else why not, for the user.
    QString grade(Grade grade);

    const ProgressBook& progress() const { return m_book; }
    // Whether the progress file has been read.
    bool progressRead() const { return m_progressRead; }
    const LearningOptions& options() const { return m_options; }
    // Applies options, as the progress window sets them, and writes them.
    void setOptions(const LearningOptions& options);
    // Every phrase back to box 1 with nothing counted.
    void resetProgress();
    // The progress window, made when there is none, showing the progress now.
    ProgressWindow* progressWindow();

signals:
    // The grading keys, once the first frame is shown and whenever they change (the desktop
    // may keep them for the program).
    void keysChanged(const QString& knewKey, const QString& missedKey);
    // A heavy check mark or cross to show beside the phrase graded, and
    // when it goes; `subject` is the phrase's Part A.
    void markShown(const QString& mark, const QString& subject);
    void markCleared();

private:
    // The progress file in the Preferences folder.
    QString progressFilePath() const;
    // Takes the progress read, waiting for the reading when it is not done.
    void takeProgress();
    void tellReadProblems(const ProgressFile::Read& read);
    // Saves the progress file now, when anything changed; false when that failed (and was told).
    bool saveProgress();
    // Saves the progress file shortly, with whatever comes in meanwhile.
    void saveProgressSoon();
    void countShown(const Phrase& phrase);
    // The draw follows the boxes while grading is on.
    void applyToRun();
    // The grading keys are the program's only while a run shows phrases.
    void runStateChanged(RunState state);
    // The progress window shows the progress as it is now.
    void showProgress();

    Shell& m_shell;
    FlashCycle& m_run;
    LearningOptions m_options;
    ProgressBook m_book;
    bool m_progressRead = false;
    bool m_ended = false;
    QThread* m_progressReader = nullptr;
    std::shared_ptr<ProgressFile::Read> m_progressReading;
    // Shows and grades that came before the file was read, to go into the book read.
    struct NotedBeforeRead {
        Phrase phrase;
        std::optional<Grade> grade; // none: shown
        QDate day;
    };
    QList<NotedBeforeRead> m_notedBeforeRead;
    bool m_progressFound = false;      // there was a progress file at start
    bool m_progressChanged = false;    // since the last save
    bool m_keepProgressAside = false;  // the file read was damaged: kept before it is replaced
    bool m_keepGradesAside = false;    // the same of the grades file
    bool m_progressSaveFailed = false; // and was told
    platform::Timer* m_saveTimer = nullptr;
    platform::Timer* m_markTimer = nullptr;
    QStringList m_toldKeys; // the keys said to be taken elsewhere, this session
    QString m_keyProblem;   // what the progress window says about the keys
    QPointer<ProgressWindow> m_window;
};
