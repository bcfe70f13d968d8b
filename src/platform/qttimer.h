#pragma once

#include "platform/timer.h"

#include <QTimer>

namespace platform {

// The real timer, on the monotonic clock. It waits on a precise single-shot
// QTimer for each firing of its schedule (see Timer), so that a repeating
// timer does not drift and a chain started with startAfter keeps to its
// schedule, whatever its handlers cost.
class QtTimer final : public Timer {
    Q_OBJECT
public:
    explicit QtTimer(QObject* parent = nullptr);

    qint64 nowNs() const override;

private:
    void wake() override;
    void sleep() override;

    QTimer m_timer;
};

} // namespace platform
