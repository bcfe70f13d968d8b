#pragma once

#include "core/settings.h"

#include <QRect>
#include <QString>

#include <optional>

// Where the overlay band sits and how a phrase is laid out on it. All in
// screen pixels; kept free of widgets so that the maths can be tested alone.
namespace OverlayLayout {

// Longest text the band shows, in characters; the rest is dropped.
inline constexpr int kMaxCharacters = 50;
// Left edge of a text too wide for the band.
inline constexpr int kWideTextLeft = 10;
// Text size per font-size step, in points.
inline constexpr int kPointsPerStep = 16;
// One font-size step per this many pixels of usable screen width.
inline constexpr int kPixelsPerScaleStep = 340;

// The text size step for a usable screen width: the integer part of width / 340.
int scaleForWidth(int usableWidth);

// The band: left 10, top 0.4 x H, width W - 10, height H / 2 - 10 (fractions dropped).
QRect bandGeometry(int usableWidth, int usableHeight);

// The band on the desktop for the main screen's usable area: the band above,
// moved by the area's top-left corner, since the main screen need not sit at
// the desktop's origin (a monitor to its left or above it).
QRect bandGeometry(const QRect& usableArea);

// The text baseline, 0.4 x H above the band's bottom edge (fraction kept).
double baselineAboveBottom(int usableHeight);

// The same baseline in the band's own top-down coordinates.
double baselineFromTop(int bandHeight, int usableHeight);

// The font-size step for a font size: the screen's step `scale`, one more or
// one less; 0 for none (a text of the font size box that names no size).
int fontStep(std::optional<FontSize> size, int scale);

// Text size in points for a font-size step.
int pointSize(int step);

// The part of a text that is drawn: its first 50 characters. A character
// outside the Basic Multilingual Plane is never split in half.
QString textToDraw(const QString& text);

// Left edge of a line of the given width: centred when it fits, else 10.
int textLeft(int bandWidth, double textWidth);

} // namespace OverlayLayout
