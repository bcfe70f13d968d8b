#pragma once

#include <QObject>

namespace platform {

// Whether the active window fills its screen as a full-screen window (a
// presentation, a video, a game, a screen share): the program keeps quiet
// meanwhile. It follows the desktop's own notices of changes, not a poll.
class FullScreenWatch : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Whether the active window is full screen now; false where this cannot be known.
    virtual bool fullScreen() const = 0;
signals:
    // The active window became full screen (true), or the active window is
    // no longer one (false).
    void fullScreenChanged(bool fullScreen);
};

} // namespace platform
