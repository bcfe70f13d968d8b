#include "qttimer.h"

#include <algorithm>

namespace platform {

QtTimer::QtTimer(QObject* parent) : Timer(parent)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &QtTimer::fired);
}

void QtTimer::setMode(Mode mode)
{
    m_mode = mode;
    switch (mode) {
    case Mode::Off:
        m_timer.stop();
        break;
    case Mode::Single:
        m_timer.setSingleShot(true);
        m_timer.start();
        break;
    case Mode::Multiple:
        m_timer.setSingleShot(false);
        m_timer.start();
        break;
    }
}

void QtTimer::setPeriod(int milliseconds)
{
    milliseconds = std::max(0, milliseconds);
    if (milliseconds == m_timer.interval())
        return;
    // QTimer restarts an active timer when its interval changes.
    m_timer.setInterval(milliseconds);
}

void QtTimer::fired()
{
    if (m_mode == Mode::Single)
        m_mode = Mode::Off;
    emit action();
}

} // namespace platform
