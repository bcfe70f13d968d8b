#pragma once

#include <QObject>

#include <functional>

namespace platform {

// A timer as the program uses it: off, single (fires once, one period after it
// was switched on, then is off again) or repeating (fires at start + n x period,
// however long its handlers take). Switching it on while it waits starts the
// wait again; switching it off cancels the next firing.
//
// The timer keeps its own schedule, in nanoseconds of its clock; a subclass
// gives it the clock (the real monotonic one, or a test's manual clock).
class Timer : public QObject {
    Q_OBJECT
public:
    enum class Mode { Off, Single, Repeating };

    // A firing later than this (a stalled or suspended machine) no longer sets
    // the schedule of a timer started after it: that one counts from now.
    static constexpr qint64 kLongestLatenessNs = 200'000'000;

    Mode mode() const { return m_mode; }
    // Switches the timer on, its period counted from now, or off.
    void setMode(Mode mode);
    // Switches the timer on with its period counted from when `previous` (a
    // timer on the same clock, or this one) last fired was due, however late
    // that firing was handled: a chain of timers, each started after the one
    // before, keeps to its schedule. It counts from now when `previous` has
    // not fired yet, or fired more than kLongestLatenessNs ago.
    void startAfter(const Timer& previous, Mode mode);

    // Period in milliseconds; a negative one is taken as 0. A change while
    // the timer runs starts its wait again, counted from now; setting the
    // same period changes nothing.
    int period() const { return m_period; }
    void setPeriod(int milliseconds);

    // The clock's time now, when the timer fires next (while it is on), and
    // when its last firing was due (-1 before its first), in nanoseconds.
    virtual qint64 nowNs() const = 0;
    qint64 dueNs() const { return m_dueNs; }
    qint64 lastDueNs() const { return m_lastDueNs; }

signals:
    void action();

protected:
    using QObject::QObject;

    // Asks the clock to call fire() at dueNs(), in place of any earlier request.
    virtual void wake() = 0;
    // Withdraws the request.
    virtual void sleep() = 0;
    // The clock's call at the time asked for.
    void fire();

private:
    void countFrom(qint64 startNs);

    Mode m_mode = Mode::Off;
    int m_period = 0;
    qint64 m_dueNs = 0;
    qint64 m_lastDueNs = -1;
};

// Makes the timers of an object that needs some: the real ones, or a test's
// on its manual clock.
using TimerFactory = std::function<Timer*(QObject* parent)>;

} // namespace platform
