#pragma once

#include "timer.h"

#include <QTimer>

namespace platform {

// The real timer: a precise QTimer. A repeating QTimer schedules each firing
// from the previous schedule, not from when its handler ended, so a run of
// flashes does not drift.
class QtTimer final : public Timer {
    Q_OBJECT
public:
    explicit QtTimer(QObject* parent = nullptr);

    Mode mode() const override { return m_mode; }
    void setMode(Mode mode) override;
    int period() const override { return m_timer.interval(); }
    void setPeriod(int milliseconds) override;

private:
    void fired();

    QTimer m_timer;
    Mode m_mode = Mode::Off;
};

} // namespace platform
