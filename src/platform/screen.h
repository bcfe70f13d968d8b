#pragma once

#include <QSize>

namespace platform {

class Screen {
public:
    virtual ~Screen() = default;
    // The main screen less the menu bar, the Dock or the task bar, in pixels.
    virtual QSize usableSize() = 0;
    // Whether a window's transparent pixels show what lies below it. Without
    // a compositor an X11 screen paints them black.
    virtual bool translucentWindows() = 0;
};

} // namespace platform
