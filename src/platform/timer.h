#pragma once

#include <QObject>

namespace platform {

// A timer as the program uses it: off, single (fires once, one period after it
// was switched on, then is off again) or repeating. Switching it on while it
// waits starts the wait again; switching it off cancels the next firing.
class Timer : public QObject {
    Q_OBJECT
public:
    enum class Mode { Off, Single, Multiple };

    using QObject::QObject;

    virtual Mode mode() const = 0;
    virtual void setMode(Mode mode) = 0;
    // Period in milliseconds. A change while the timer runs starts its wait
    // again with the new period; setting the same period changes nothing.
    virtual int period() const = 0;
    virtual void setPeriod(int milliseconds) = 0;

signals:
    void action();
};

} // namespace platform
