#include "platform/qttimer.h"

#include <QDeadlineTimer>

#include <algorithm>

namespace platform {

namespace {
constexpr qint64 kNsPerMs = 1000000;
// A firing later than this (a stalled or suspended machine) no longer sets
// the schedule of the timers its action starts: they count from now.
constexpr qint64 kLongestLatenessNs = 200 * kNsPerMs;
// While a timer's action runs: when that action was due.
qint64 g_runningDueNs = -1;
} // namespace

QtTimer::QtTimer(QObject* parent) : Timer(parent) {
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &QtTimer::fired);
}

qint64 QtTimer::nowNs() {
    return QDeadlineTimer::current(Qt::PreciseTimer).deadlineNSecs();
}

void QtTimer::setMode(Mode mode) {
    m_mode = mode;
    if (mode == Mode::Off)
        m_timer.stop();
    else
        arm();
}

void QtTimer::setPeriod(int milliseconds) {
    milliseconds = std::max(0, milliseconds);
    if (milliseconds == m_period)
        return;
    m_period = milliseconds;
    if (m_mode != Mode::Off)
        arm();
}

void QtTimer::arm() {
    const qint64 now = nowNs();
    const bool onSchedule = g_runningDueNs >= 0 && now - g_runningDueNs <= kLongestLatenessNs;
    const qint64 from = onSchedule ? g_runningDueNs : now;
    m_dueNs = from + m_period * kNsPerMs;
    wait();
}

void QtTimer::wait() {
    const qint64 left = m_dueNs - nowNs();
    m_timer.start(int(std::max<qint64>(0, (left + kNsPerMs / 2) / kNsPerMs)));
}

void QtTimer::fired() {
    if (m_mode == Mode::Off)
        return;
    const qint64 due = m_dueNs;
    if (m_mode == Mode::Single) {
        m_mode = Mode::Off;
    } else {
        m_dueNs += std::max(1, m_period) * kNsPerMs;
        // After a long stall (a suspended machine) the missed firings are
        // skipped rather than made up in a burst.
        const qint64 now = nowNs();
        if (m_dueNs <= now)
            m_dueNs = now + std::max(1, m_period) * kNsPerMs;
        wait();
    }
    const qint64 outer = g_runningDueNs;
    g_runningDueNs = due;
    emit action();
    g_runningDueNs = outer;
}

} // namespace platform
