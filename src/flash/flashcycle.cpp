#include "flash/flashcycle.h"

#include "platform/timer.h"

using Mode = platform::Timer::Mode;

FlashCycle::FlashCycle(const TimerFactory& makeTimer, QRandomGenerator random, QObject* parent)
    : QObject(parent), m_random(random) {
    const auto timer = [&](const char* name, int period, void (FlashCycle::*action)()) {
        platform::Timer* t = makeTimer(this);
        t->setObjectName(QLatin1String(name));
        t->setPeriod(period);
        connect(t, &platform::Timer::action, this, action);
        return t;
    };
    m_nextPhrase = timer("nextPhraseTimer", m_period, &FlashCycle::nextPhrase);
    m_partAEnd = timer("partAEndTimer", 5000, &FlashCycle::endPartA);
    m_partBStart = timer("partBTimer", kPartBDelay, &FlashCycle::startPartB);
    m_partBEnd = timer("partBEndTimer", 2000, &FlashCycle::endPartB);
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
}

void FlashCycle::start() {
    m_position = -1;
    m_lastRow = m_phrases.size() - 1;
    m_nextPhrase->setPeriod(kFirstPhraseDelay);
    m_nextPhrase->setMode(Mode::Multiple);
    setState(RunState::Running);
}

void FlashCycle::stop() {
    m_nextPhrase->setMode(Mode::Off);
    emit hideText();
    setState(RunState::Stopped);
}

void FlashCycle::pause() {
    if (m_state != RunState::Running)
        return;
    m_nextPhrase->setMode(Mode::Off);
    setState(RunState::Paused);
}

void FlashCycle::resume() {
    if (m_state != RunState::Paused)
        return;
    // The table being edited, when there is one, is what the user sees now.
    const PhraseTable* edited = m_editedTable ? m_editedTable() : nullptr;
    const PhraseTable& table = edited ? *edited : m_phrases;
    if (const std::optional<qsizetype> row = nextRow(table))
        showPhrase(table, *row);
    m_nextPhrase->setMode(Mode::Multiple);
    setState(RunState::Running);
}

void FlashCycle::holdFlashes() {
    m_nextPhrase->setMode(Mode::Off);
}

std::optional<qsizetype> FlashCycle::nextRow(const PhraseTable& table) {
    m_position += 1;
    if (m_position > m_lastRow || (!table.isEmpty() && m_position >= table.size())) {
        m_position = 0;
        m_lastRow = m_phrases.size() - 1;
    }
    qsizetype row = m_position;
    if (m_mode == SelectionMode::Random) {
        if (table.isEmpty())
            return std::nullopt;
        row = qsizetype(m_random.bounded(qint64(table.size())));
    }
    if (row < 0 || row >= table.size())
        return std::nullopt;
    return row;
}

void FlashCycle::nextPhrase() {
    m_nextPhrase->setPeriod(m_period);
    if (const std::optional<qsizetype> row = nextRow(m_phrases))
        showPhrase(m_phrases, *row);
}

void FlashCycle::showPhrase(const PhraseTable& table, qsizetype row) {
    m_partB = table.partB(row).toString();
    // What is left of the phrase before must not show its Part B, or clear
    // the band, in the middle of this one.
    m_partBStart->setMode(Mode::Off);
    m_partBEnd->setMode(Mode::Off);
    m_partAEnd->setMode(Mode::Single);
    emit showText(table.partA(row).toString());
}

void FlashCycle::endPartA() {
    emit hideText();
    m_partBStart->setMode(Mode::Single);
}

void FlashCycle::startPartB() {
    m_partBEnd->setMode(Mode::Single);
    emit showText(m_partB);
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
