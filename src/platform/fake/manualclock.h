#pragma once

#include "platform/timer.h"

#include <QList>
#include <QPointer>
#include <QString>

namespace platform {

class FakeTimer;

// Time that moves only when a test says so. Timers made on it fire, in the
// order of their due times, while the test advances the clock.
class ManualClock {
public:
    ManualClock() = default;
    ~ManualClock();
    Q_DISABLE_COPY_MOVE(ManualClock)

    qint64 now() const { return m_now; }

    // Moves the clock forward by ms milliseconds, firing every timer that
    // falls due on the way, each at its own moment.
    void advance(qint64 ms);
    void advanceTo(qint64 time);

    FakeTimer* createTimer(QObject* parent);

private:
    friend class FakeTimer;
    FakeTimer* nextDue(qint64 limit) const;

    qint64 m_now = 0;
    qint64 m_armSequence = 0;
    QList<QPointer<FakeTimer>> m_timers;
};

class FakeTimer final : public Timer {
    Q_OBJECT
public:
    FakeTimer(ManualClock& clock, QObject* parent);

    Mode mode() const override { return m_mode; }
    void setMode(Mode mode) override;
    int period() const override { return m_period; }
    void setPeriod(int milliseconds) override;

private:
    friend class ManualClock;
    void arm();
    void fire();

    ManualClock* m_clock; // none once the clock is gone: the timer then stays off
    Mode m_mode = Mode::Off;
    int m_period = 0;
    qint64 m_due = 0;
    qint64 m_sequence = 0; // ties between timers due at the same moment go in arming order
};

} // namespace platform
