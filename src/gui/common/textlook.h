#pragma once

#include "core/settings.h"

#include <QColor>
#include <QString>

#include <algorithm>

// How the flashed text looks, as the setup window's controls say.
struct TextLook {
    QString fontSize; // as the font size box shows it: "Normal", "Up One", "Down One", or what was typed
    bool bold = true;
    QColor color{0, 0, 0};

    friend bool operator==(const TextLook&, const TextLook&) = default;
};

// The look that `settings` give (as the program works with them, see settled()):
// what the setup window's controls show when it opens on them. A size keyword
// the program does not know shows as the first size.
inline TextLook lookOf(const Settings& settings) {
    const auto [red, green, blue] = settings.rgb();
    const int size = std::max(0, fontSizeIndex(settings.fontSize));
    return TextLook{kFontSizes[size_t(size)].shown, settings.isBold(), QColor(red, green, blue)};
}
