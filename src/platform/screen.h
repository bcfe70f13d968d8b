#pragma once

#include <QList>
#include <QRect>
#include <QSize>

namespace platform {

class Screen {
public:
    virtual ~Screen() = default;
    // The main screen less the menu bar, the Dock or the task bar, in desktop
    // coordinates: its top-left corner is not at 0,0 when another monitor lies
    // to the left of the main one or above it. Empty when there is no screen.
    virtual QRect mainUsableGeometry() = 0;
    // The usable area of every screen, the main one included, in desktop coordinates.
    virtual QList<QRect> usableGeometries() = 0;
    // The main screen's usable size, in pixels.
    QSize usableSize() { return mainUsableGeometry().size(); }
    // Whether a window's transparent pixels show what lies below it. Without
    // a compositor an X11 screen paints them black.
    virtual bool translucentWindows() = 0;
};

} // namespace platform
