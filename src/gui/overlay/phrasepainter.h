#pragma once

#include "gui/common/textlook.h"

#include <QRect>
#include <QString>

class QPainter;

// The band a phrase is drawn on, in screen pixels.
struct BandCanvas {
    int width = 0;        // the band's width
    int height = 0;       // the band's height
    int screenHeight = 0; // the usable height of the main screen
    int scale = 0;        // text size step of the screen: its usable width / 340
};

// Draws a phrase on the band: one line, centred when it fits, else from x = 10
// with only the words that fit; baseline 0.4 x the usable screen height above
// the band's bottom edge; in the size, weight and colour of `look`. An empty
// text, or a text size of 0 or less, draws nothing. Returns the part of the
// band that holds whatever was drawn (with room for glyphs that reach past
// their line), in the painter's coordinates; empty when nothing was.
// A `mark` is drawn after the text (before it, right to left), in the room
// left on the band; the text stays where it is without one.
QRect paintPhrase(QPainter& painter, const QString& text, const TextLook& look, const BandCanvas& canvas,
                  const QString& mark = {});
