#pragma once

#include "platform/timer.h"

#include <QList>
#include <QPointer>

namespace platform {

class FakeTimer;

// Time that moves only when a test says so, in milliseconds. Timers made on
// it fire, in the order of their due times, while the test advances the clock.
class ManualClock {
public:
    ManualClock() = default;
    ~ManualClock();
    Q_DISABLE_COPY_MOVE(ManualClock)

    qint64 now() const { return m_now; }

    // Moves the clock forward by ms milliseconds, firing every timer that
    // falls due on the way, each at its own moment (a timer due before the
    // clock's time fires at once).
    void advance(qint64 ms);
    void advanceTo(qint64 time);

    // Each firing is handled this many milliseconds after it was due, as on
    // a busy machine; 0 unless a test sets it. The clock then ends an advance
    // past its target when a firing due near the end was handled late.
    void setLateness(qint64 ms) { m_lateness = ms; }

    FakeTimer* createTimer(QObject* parent);

private:
    friend class FakeTimer;
    FakeTimer* nextDue(qint64 limit) const;

    qint64 m_now = 0;
    qint64 m_lateness = 0;
    qint64 m_wakeSequence = 0;
    QList<QPointer<FakeTimer>> m_timers;
};

// A timer on the manual clock: the schedule is the Timer's own; the clock
// only calls it at its due time.
class FakeTimer final : public Timer {
    Q_OBJECT
public:
    FakeTimer(ManualClock& clock, QObject* parent);

    qint64 nowNs() const override;

private:
    friend class ManualClock;
    void wake() override;
    void sleep() override {}

    ManualClock* m_clock;  // none once the clock is gone: the timer then never fires
    qint64 m_sequence = 0; // ties between timers due at the same moment go in the order they were set
};

} // namespace platform
