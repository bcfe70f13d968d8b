#pragma once

#include <QColor>
#include <QString>

// How the flashed text looks, as the setup window's controls say.
struct TextLook {
    QString fontSize; // as the font size box shows it: "Normal", "Up One", "Down One", or what was typed
    bool bold = true;
    QColor color{0, 0, 0};

    friend bool operator==(const TextLook&, const TextLook&) = default;
};
