#include "platform/fake/manualclock.h"

#include <algorithm>

namespace platform {

ManualClock::~ManualClock() {
    for (const QPointer<FakeTimer>& t : m_timers) {
        if (t) {
            t->m_clock = nullptr;
            t->m_mode = Timer::Mode::Off;
        }
    }
}

void ManualClock::advance(qint64 ms) {
    advanceTo(m_now + ms);
}

void ManualClock::advanceTo(qint64 time) {
    while (FakeTimer* timer = nextDue(time)) {
        m_now = timer->m_due;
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
        if (!t || t->m_mode == Timer::Mode::Off || t->m_due > limit)
            continue;
        if (!best || t->m_due < best->m_due || (t->m_due == best->m_due && t->m_sequence < best->m_sequence))
            best = t;
    }
    return best;
}

FakeTimer::FakeTimer(ManualClock& clock, QObject* parent) : Timer(parent), m_clock(&clock) {}

void FakeTimer::setMode(Mode mode) {
    if (!m_clock)
        return;
    m_mode = mode;
    if (mode != Mode::Off)
        arm();
}

void FakeTimer::setPeriod(int milliseconds) {
    milliseconds = std::max(0, milliseconds);
    if (milliseconds == m_period)
        return;
    m_period = milliseconds;
    if (m_mode != Mode::Off)
        arm();
}

void FakeTimer::arm() {
    if (!m_clock)
        return;
    m_due = m_clock->m_now + m_period;
    m_sequence = ++m_clock->m_armSequence;
}

void FakeTimer::fire() {
    if (m_mode == Mode::Single) {
        m_mode = Mode::Off;
    } else {
        // The next firing is scheduled from this one, as a precise timer does.
        m_due += std::max(1, m_period);
        m_sequence = ++m_clock->m_armSequence;
    }
    emit action();
}

} // namespace platform
