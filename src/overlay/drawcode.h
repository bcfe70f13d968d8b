#pragma once

#include <QString>

#include <functional>

class QPainter;

// What the setup window says about the look of the flashed text.
struct TextLook {
    QString fontSizeBox; // "Normal", "Up One" or "Down One" as the font size box shows it
    bool bold = false;
};

namespace DrawCode {

// Where the look comes from: a source set here, else the setup window's font
// size box and "Bold" check box, else (before the setup window exists) the
// settings record.
void setLookSource(std::function<TextLook()> source);
TextLook currentLook();

// Draws the flash state's text on a band `width` pixels wide and
// `bandHeight` pixels high: one line, centred when it fits, else from x = 10
// with only the words that fit; baseline 0.4 x the usable screen height above
// the band's bottom edge. An empty text, or a text size of 0 or less, draws
// nothing. Updates TextScale in the flash state.
void Draw(QPainter& context, int width, int bandHeight);

} // namespace DrawCode
