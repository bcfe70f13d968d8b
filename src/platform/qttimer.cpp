/*
 * Arms a single-shot timer for the time left until dueNs(), measured on a nanosecond clock.
 */
#include "platform/qttimer.h"

#include <QDeadlineTimer>

#include <algorithm>

namespace platform {

namespace {
constexpr qint64 kNsPerMs = 1000000;
} // namespace

QtTimer::QtTimer(QObject* parent) : Timer(parent) {
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &QtTimer::fire);
}

qint64 QtTimer::nowNs() const {
    return QDeadlineTimer::current(Qt::PreciseTimer).deadlineNSecs();
}

void QtTimer::wake() {
    const qint64 left = dueNs() - nowNs();
    // Rounds to the nearest millisecond: 1.6 ms left waits 2, 1.4 waits 1; an overdue firing waits
    // 0.
    m_timer.start(int(std::max<qint64>(0, (left + kNsPerMs / 2) / kNsPerMs)));
}

void QtTimer::sleep() {
    m_timer.stop();
}

} // namespace platform
