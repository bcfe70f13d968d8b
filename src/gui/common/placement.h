#pragma once

#include <QWidget>

// Places a window's content area (not its frame) with its top-left corner at (left, top).
inline void placeWindow(QWidget* window, int left, int top) {
    window->setGeometry(QRect(QPoint(left, top), window->size()));
}

// A window out of sight lies above the top of the screen, and is hidden as
// well, since some window managers pull windows back onto the screen.
inline void moveOutOfSight(QWidget* window, int left) {
    window->hide();
    placeWindow(window, left, -1000);
}
