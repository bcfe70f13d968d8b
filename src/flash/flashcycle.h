#pragma once

#include "core/phrasetable.h"
#include "core/settings.h"
#include "flash/runstate.h"
#include "learning/rowweights.h"
#include "platform/timer.h"

#include <QObject>
#include <QRandomGenerator>

#include <functional>
#include <optional>

class ProgressBook;

// The run: flashes one phrase after another, Part A for its time, then a
// second later Part B for its time, the next phrase one period after the
// last Part A, at random or in table order. It owns the four timers that
// chain one another and tells the world what to show through signals.
class FlashCycle final : public QObject {
    Q_OBJECT
public:
    using TimerFactory = platform::TimerFactory;

    // From Start to the first phrase, and from the end of Part A to Part B, in ms.
    static constexpr int kFirstPhraseDelay = 100;
    static constexpr int kPartBDelay = 1000;

    // The random source is the cycle's own: a test gives it a fixed seed.
    // The run has no times until setTimes() gives them: before start().
    FlashCycle(const TimerFactory& makeTimer, QRandomGenerator random, QObject* parent = nullptr);

    RunState state() const { return m_state; }

    // The three times in ms; they apply from the next phrase on.
    void setTimes(int partATime, int partBTime, int period);
    void setMode(SelectionMode mode) { m_mode = mode; }

    // The run's list of phrases, as the phrase editor last handed it over.
    // Its last row is measured at once: Step Through goes on with the row
    // after the one shown last, or at the top when the list is now shorter.
    void setPhrases(const PhraseTable& phrases);
    const PhraseTable& phrases() const { return m_phrases; }

    // The random draw follows the boxes in `book`, which must outlive the
    // run or be replaced; none: every row alike, as without grading. With
    // `restLearned`, phrases in the last box are left out, in either mode.
    void setProgress(const ProgressBook* book, bool restLearned);
    // The box of `pair` in the book changed: its rows weigh accordingly.
    void progressChanged(const Phrase& pair);
    // The phrase shown last, from its Part A until the next one starts, or,
    // when none is on its way (paused, held), until a period after its Part
    // A: what a grade refers to. None before the first phrase of a run.
    std::optional<Phrase> lastShown() const;

    // Start: the first phrase 100 ms later. Stop: no further phrase, the band
    // cleared; a phrase under way still shows its Part B when due. Pause: no
    // further phrase; the one under way ends as it would. Continue: a new
    // phrase at once, taken from the table the user sees: `edited`, the one
    // being edited while the phrase editor is open, else (null) the run's
    // own list; the next one a period later, from the run's list.
    void start();
    void stop();
    void pause();
    // Continue works from Paused and from Held.
    void resume(const PhraseTable* edited = nullptr);
    // No further phrase for now, whatever the state; the phrase under way
    // ends as it would. A running run is Held until release().
    void hold();
    // A held run goes on: the next phrase one period from now.
    void release();
    // Quiet (while the active window is full screen): the band is cleared at
    // once and no phrase is shown, but the run keeps its state and its
    // timeline; when quiet ends it goes on, on time, with the phrase that
    // would have come next.
    void setQuiet(bool quiet);
    bool quiet() const { return m_quiet; }

signals:
    void showText(const QString& text);
    void hideText();
    void stateChanged(RunState state);
    // A part of the phrase appeared on the band, with the text shown.
    void partShown(PhrasePart part, const QString& text);
    // A phrase began: its Part A is on the band.
    void phraseShown(const Phrase& phrase);
    // Every phrase is resting, so the run shows nothing (true); or it has
    // something to show again (false).
    void restingAll(bool resting);
    // The run became quiet, or is no longer (setQuiet()).
    void quietChanged(bool quiet);

private:
    void nextPhrase();
    void endPartA();
    void startPartB();
    void endPartB();
    // The one rule for the row of the next phrase, taken from `table`: the
    // row after the last one in Step Through mode, any row in Random mode.
    // Step Through comes round to the top after the last row of the run's
    // list, or of `table` when that is shorter (the table being edited).
    // None when `table` is empty: the run then shows nothing until it comes
    // to a row that is there. `weights`: of the rows of `table`, from the book.
    std::optional<qsizetype> nextRow(const PhraseTable& table, const RowWeights* weights);
    // Shows Part A of the row and starts its chain: the end of Part A, Part
    // B, the end of Part B, each timer started after the one before. `cue`
    // is the timer whose firing shows the phrase, so that the chain counts
    // from when that was due; none when the phrase shows at once (Continue).
    void showPhrase(const PhraseTable& table, qsizetype row, const platform::Timer* cue);
    void setState(RunState state);
    void setRestingAll(bool resting);

    platform::Timer* m_nextPhrase = nullptr;
    platform::Timer* m_partAEnd = nullptr;
    platform::Timer* m_partBStart = nullptr;
    platform::Timer* m_partBEnd = nullptr;

    RunState m_state = RunState::Stopped;
    SelectionMode m_mode = SelectionMode::Random;
    int m_period = 0;
    PhraseTable m_phrases;
    QRandomGenerator m_random;
    // The row stepping through the table has come to: in Step Through the
    // row shown last. Every phrase moves it on, a Random one too, so that
    // Step Through, chosen again during a run, goes on where stepping would
    // have come to.
    qsizetype m_stepRow = -1;
    qsizetype m_lastRow = -1;  // the last row of the run's list when last measured
    QString m_partB;           // Part B of the phrase under way
    std::optional<Phrase> m_lastShown;
    qint64 m_lastShownAtNs = 0; // when its Part A came, on the timers' clock
    const ProgressBook* m_book = nullptr;
    bool m_restLearned = false;
    RowWeights m_weights; // of the run's list, from m_book
    bool m_restingAll = false;
    bool m_quiet = false;
};
