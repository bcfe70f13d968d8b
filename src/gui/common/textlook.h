#pragma once

#include "core/settings.h"

#include <QColor>

#include <optional>

// How the flashed text looks, as the setup window's controls say.
struct TextLook {
    // The size the font size box names; none when what was typed into it
    // names no size (the text is then drawn at step 0).
    std::optional<FontSize> size = FontSize::Normal;
    bool bold = true;
    QColor color{0, 0, 0};

    friend bool operator==(const TextLook&, const TextLook&) = default;
};

// The look that `settings` give: what the setup window's controls show when
// it opens on them.
inline TextLook lookOf(const Settings& settings) {
    return TextLook{settings.fontSize, settings.bold, settings.color};
}
