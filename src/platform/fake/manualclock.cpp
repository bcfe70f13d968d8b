/*
 * Drives timers from a clock that moves only on request. Advancing picks the earliest due timer,
 * moves the time to its moment, fires it and searches again, so a timer set anew by a firing can
 * fire within the same advance. Timers reach back to the clock for the time and their tie-break
 * number.
 */
#include "platform/fake/manualclock.h"

#include <algorithm>

namespace platform {

namespace {
constexpr qint64 kNsPerMs = 1000000;
} // namespace

ManualClock::~ManualClock() {
    for (const QPointer<FakeTimer>& t : m_timers) {
        if (t) {
            t->setMode(Timer::Mode::Off);
            t->m_clock = nullptr;
        }
    }
}

void ManualClock::advance(qint64 ms) {
    advanceTo(m_now + ms);
}

void ManualClock::advanceTo(qint64 time) {
    while (FakeTimer* timer = nextDue(time)) {
        // With a lateness of 30, a timer due at 100 during an advance to 110 fires at 130, and the
        // clock stays there; max keeps time from running backwards.
        m_now = std::max(m_now, timer->dueNs() / kNsPerMs + m_lateness);
        timer->fire();
    }
    m_now = std::max(m_now, time);
}

FakeTimer* ManualClock::createTimer(QObject* parent) {
    auto* timer = new FakeTimer(*this, parent);
    m_timers.removeAll(nullptr);
    m_timers.append(timer);
    return timer;
}

FakeTimer* ManualClock::nextDue(qint64 limit) const {
    FakeTimer* best = nullptr;
    for (const QPointer<FakeTimer>& t : m_timers) {
        if (!t || t->mode() == Timer::Mode::Off || t->dueNs() > limit * kNsPerMs)
            continue;
        if (!best || t->dueNs() < best->dueNs() ||
            (t->dueNs() == best->dueNs() && t->m_sequence < best->m_sequence))
            best = t;
    }
    return best;
}

FakeTimer::FakeTimer(ManualClock& clock, QObject* parent) : Timer(parent), m_clock(&clock) {}

qint64 FakeTimer::nowNs() const {
    return m_clock ? m_clock->m_now * kNsPerMs : 0;
}

void FakeTimer::wake() {
    if (m_clock)
        m_sequence = ++m_clock->m_wakeSequence;
}

} // namespace platform
