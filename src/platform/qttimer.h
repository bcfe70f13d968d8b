#pragma once

#include "platform/timer.h"

#include <QTimer>

namespace platform {

// The real timer. It keeps its own schedule in nanoseconds of the monotonic
// clock and waits on a precise single-shot QTimer for each firing, so that:
// - a repeating timer fires at start + n x period, however long its
//   handlers take (no drift);
// - a timer switched on from within another timer's action counts its
//   period from when that action was due, not from when its handler got
//   round to it (unless that action came very late), so a chain of timers
//   keeps to its schedule as well.
class QtTimer final : public Timer {
    Q_OBJECT
public:
    explicit QtTimer(QObject* parent = nullptr);

    Mode mode() const override { return m_mode; }
    void setMode(Mode mode) override;
    int period() const override { return m_period; }
    void setPeriod(int milliseconds) override;

    // When the timer fires next, in nanoseconds of the monotonic clock.
    qint64 dueNs() const { return m_dueNs; }
    static qint64 nowNs();

private:
    void arm();
    void wait();
    void fired();

    QTimer m_timer;
    Mode m_mode = Mode::Off;
    int m_period = 0;
    qint64 m_dueNs = 0;
};

} // namespace platform
