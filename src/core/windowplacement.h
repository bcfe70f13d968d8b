#pragma once

#include <QList>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

// Where a window opens when it comes back to a saved place. The screens may
// have changed since the place was saved (a monitor unplugged, another
// resolution), or the settings file may have been edited by hand: a window
// whose title bar cannot be reached cannot be moved, nor closed by its frame.
// Kept free of widgets so that the rule can be tested alone.
namespace WindowPlacement {

// The frame a window manager typically draws around a content area: a title
// bar of 30 pixels and thin borders. Stands in for the real frame while a
// window has none (it has not been shown yet).
inline constexpr QMargins kTypicalFrame{4, 30, 4, 4};
// The least width of title bar, in pixels, that a user can grab; a narrower
// title bar must show in full.
inline constexpr int kGripWidth = 100;

// Whether the window's title bar can be reached: on at least one usable area,
// the part of the title bar inside it is at least kGripWidth wide and at least
// half the title bar's height tall.
bool titleBarReachable(QPoint contentTopLeft, QSize contentSize, QMargins frame,
                       const QList<QRect>& usableAreas);

// The top-left corner for a window's content area that was saved at
// savedTopLeft. The saved place stays when the title bar can be reached there
// (on any screen, the main one included). Otherwise the whole window, frame
// included, is moved by as little as it takes to lie on the main screen's
// usable area; a window larger than that area keeps its top-left corner on
// it. A frame without a title bar (top margin 0, as for a window not shown
// yet) counts as kTypicalFrame. With no usable area at all the saved place
// stays.
//
// The saved place is a point and a size rather than a rectangle, since a saved
// position may lie near the end of the int range.
QPoint contentPosition(QPoint savedTopLeft, QSize contentSize, QMargins frame,
                       const QList<QRect>& usableAreas, const QRect& mainUsableArea);

} // namespace WindowPlacement
