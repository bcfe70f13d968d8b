/*
 * Keeps the schedule as absolute due times, so that a slightly late firing does not shift the next
 * one. countFrom() sets the due time and asks the clock for a call; fire() moves the schedule or
 * mode on before it emits action(), so a handler can restart the timer or switch it off.
 */
#include "platform/timer.h"

#include <algorithm>

namespace platform {

namespace {
constexpr qint64 kNsPerMs = 1000000;
} // namespace

void Timer::setMode(Mode mode) {
    m_mode = mode;
    if (mode == Mode::Off)
        sleep();
    else
        countFrom(nowNs());
}

void Timer::startAfter(const Timer& previous, Mode mode) {
    m_mode = mode;
    if (mode == Mode::Off) {
        sleep();
        return;
    }
    const qint64 now = nowNs();
    const qint64 due = previous.m_lastDueNs;
    // With a period of 35 ms, a firing due at 1000 ms and handled at 1010 leads to 1035, not 1045.
    countFrom(due >= 0 && now - due <= kLongestLatenessNs ? due : now);
}

void Timer::setPeriod(int milliseconds) {
    milliseconds = std::max(0, milliseconds);
    if (milliseconds == m_period)
        return;
    m_period = milliseconds;
    if (m_mode != Mode::Off)
        countFrom(nowNs());
}

void Timer::countFrom(qint64 startNs) {
    m_dueNs = startNs + m_period * kNsPerMs;
    wake();
}

void Timer::fire() {
    if (m_mode == Mode::Off)
        return;
    m_lastDueNs = m_dueNs;
    if (m_mode == Mode::Single) {
        m_mode = Mode::Off;
    } else {
        const qint64 step = std::max(1, m_period) * kNsPerMs;
        m_dueNs += step;
        // After a long stall (a suspended machine) the missed firings are
        // skipped rather than made up in a burst.
        const qint64 now = nowNs();
        if (m_dueNs <= now)
            m_dueNs = now + step;
        wake();
    }
    emit action();
}

} // namespace platform
