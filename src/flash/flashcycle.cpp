#include "flash/flashcycle.h"

#include "platform/timer.h"

using Mode = platform::Timer::Mode;

FlashCycle::FlashCycle(const TimerFactory& makeTimer, QRandomGenerator random, QObject* parent)
    : QObject(parent), m_random(random) {
    const auto timer = [&](const char* name, void (FlashCycle::*action)()) {
        platform::Timer* t = makeTimer(this);
        t->setObjectName(QLatin1String(name));
        connect(t, &platform::Timer::action, this, action);
        return t;
    };
    m_nextPhrase = timer("nextPhraseTimer", &FlashCycle::nextPhrase);
    m_partAEnd = timer("partAEndTimer", &FlashCycle::endPartA);
    m_partBStart = timer("partBTimer", &FlashCycle::startPartB);
    m_partBStart->setPeriod(kPartBDelay);
    m_partBEnd = timer("partBEndTimer", &FlashCycle::endPartB);
}

void FlashCycle::setTimes(int partATime, int partBTime, int period) {
    m_partAEnd->setPeriod(partATime);
    m_partBEnd->setPeriod(partBTime);
    m_period = period;
    m_nextPhrase->setPeriod(period);
}

void FlashCycle::setPhrases(const PhraseTable& phrases) {
    m_phrases = phrases;
    m_lastRow = m_phrases.size() - 1;
    m_weights = m_book ? RowWeights(m_phrases, *m_book, m_restLearned) : RowWeights();
}

void FlashCycle::setProgress(const ProgressBook* book, bool restLearned) {
    m_book = book;
    m_restLearned = restLearned;
    m_weights = m_book ? RowWeights(m_phrases, *m_book, m_restLearned) : RowWeights();
}

void FlashCycle::progressChanged(const Phrase& pair) {
    if (m_book)
        m_weights.follow(m_phrases, *m_book, pair);
}

void FlashCycle::start() {
    m_stepRow = -1;
    m_lastShown.reset();
    m_lastRow = m_phrases.size() - 1;
    m_nextPhrase->setPeriod(kFirstPhraseDelay);
    m_nextPhrase->setMode(Mode::Repeating);
    setState(RunState::Running);
}

void FlashCycle::stop() {
    m_nextPhrase->setMode(Mode::Off);
    emit hideText();
    setRestingAll(false);
    setState(RunState::Stopped);
}

void FlashCycle::pause() {
    if (m_state != RunState::Running && m_state != RunState::Held)
        return;
    m_nextPhrase->setMode(Mode::Off);
    setState(RunState::Paused);
}

void FlashCycle::resume(const PhraseTable* edited) {
    if (m_state != RunState::Paused && m_state != RunState::Held)
        return;
    // Quiet, the phrase of Continue is not shown, and not taken: the first
    // tick after quiet ends shows it.
    if (!m_quiet) {
        const PhraseTable& shown = edited ? *edited : m_phrases;
        // The rows of the table being edited weigh as the book says, as the run's own do.
        RowWeights editedWeights;
        if (edited && m_book)
            editedWeights = RowWeights(*edited, *m_book, m_restLearned);
        if (const std::optional<qsizetype> row = nextRow(shown, edited ? &editedWeights : &m_weights))
            showPhrase(shown, *row, nullptr);
    }
    m_nextPhrase->setMode(Mode::Repeating);
    setState(RunState::Running);
}

void FlashCycle::hold() {
    m_nextPhrase->setMode(Mode::Off);
    if (m_state == RunState::Running)
        setState(RunState::Held);
}

void FlashCycle::release() {
    if (m_state != RunState::Held)
        return;
    // Held before its first phrase, the run waits a whole period all the same.
    m_nextPhrase->setPeriod(m_period);
    m_nextPhrase->setMode(Mode::Repeating);
    setState(RunState::Running);
}

std::optional<Phrase> FlashCycle::lastShown() const {
    if (!m_lastShown || m_nextPhrase->mode() != Mode::Off)
        return m_lastShown;
    // No phrase on its way: a period after its Part A, the phrase shown last
    // is no longer the one the user has in mind.
    if (m_nextPhrase->nowNs() - m_lastShownAtNs >= qint64(m_period) * 1'000'000)
        return std::nullopt;
    return m_lastShown;
}

void FlashCycle::setQuiet(bool quiet) {
    if (quiet == m_quiet)
        return;
    m_quiet = quiet;
    emit quietChanged(quiet);
    if (!quiet)
        return; // the next tick of the period shows the next phrase
    // The phrase under way shows nothing more, whatever the state; the
    // next-phrase timer keeps its grid.
    m_partAEnd->setMode(Mode::Off);
    m_partBStart->setMode(Mode::Off);
    m_partBEnd->setMode(Mode::Off);
    emit hideText();
}

std::optional<qsizetype> FlashCycle::nextRow(const PhraseTable& table, const RowWeights* weights) {
    m_stepRow += 1;
    if (m_stepRow > m_lastRow || (!table.isEmpty() && m_stepRow >= table.size())) {
        m_stepRow = 0;
        m_lastRow = m_phrases.size() - 1;
    }
    // Without a book, or with rows alike, the draw is as it always was.
    if (!m_book || (weights && weights->even()))
        weights = nullptr;
    qsizetype row = m_stepRow;
    if (m_mode == SelectionMode::Random) {
        if (table.isEmpty())
            return std::nullopt;
        if (!weights) {
            row = qsizetype(m_random.bounded(qint64(table.size())));
        } else if (weights->total() > 0) {
            row = weights->rowAt(m_random.bounded(weights->total()));
        } else {
            setRestingAll(true);
            return std::nullopt;
        }
    } else if (weights && row >= 0 && row < table.size()) {
        // Resting rows are stepped over, coming round to the top.
        row = weights->nextWeighted(row);
        if (row < 0)
            row = weights->nextWeighted(0);
        if (row < 0) {
            setRestingAll(true);
            return std::nullopt;
        }
        m_stepRow = row;
    }
    if (row < 0 || row >= table.size())
        return std::nullopt;
    setRestingAll(false);
    return row;
}

void FlashCycle::setRestingAll(bool resting) {
    if (resting == m_restingAll)
        return;
    m_restingAll = resting;
    emit restingAll(resting);
}

void FlashCycle::nextPhrase() {
    // The first phrase of a run comes after the short delay of Start; the
    // ones after it a period apart, counted from when it was due.
    if (m_nextPhrase->period() != m_period) {
        m_nextPhrase->setPeriod(m_period);
        m_nextPhrase->startAfter(*m_nextPhrase, Mode::Repeating);
    }
    // Quiet, the tick passes: no phrase, and the row stays where it is.
    if (m_quiet)
        return;
    if (const std::optional<qsizetype> row = nextRow(m_phrases, &m_weights))
        showPhrase(m_phrases, *row, m_nextPhrase);
}

void FlashCycle::showPhrase(const PhraseTable& table, qsizetype row, const platform::Timer* cue) {
    m_partB = table.partB(row).toString();
    // What is left of the phrase before must not show its Part B, or clear
    // the band, in the middle of this one.
    m_partBStart->setMode(Mode::Off);
    m_partBEnd->setMode(Mode::Off);
    if (cue)
        m_partAEnd->startAfter(*cue, Mode::Single);
    else
        m_partAEnd->setMode(Mode::Single);
    m_lastShown = table.at(row);
    m_lastShownAtNs = m_nextPhrase->nowNs();
    const QString partA = table.partA(row).toString();
    emit showText(partA);
    emit partShown(PhrasePart::A, partA);
    emit phraseShown(*m_lastShown);
}

void FlashCycle::endPartA() {
    emit hideText();
    m_partBStart->startAfter(*m_partAEnd, Mode::Single);
}

void FlashCycle::startPartB() {
    m_partBEnd->startAfter(*m_partBStart, Mode::Single);
    emit showText(m_partB);
    emit partShown(PhrasePart::B, m_partB);
}

void FlashCycle::endPartB() {
    emit hideText();
}

void FlashCycle::setState(RunState state) {
    if (state == m_state)
        return;
    m_state = state;
    emit stateChanged(state);
}
