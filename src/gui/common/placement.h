#pragma once

#include <QWidget>

// Places a window's content area (not its frame) with its top-left corner at (left, top).
inline void placeWindow(QWidget* window, int left, int top) {
    window->setGeometry(QRect(QPoint(left, top), window->size()));
}

// A window made wider than its content area, so that its menu bar's titles
// fit, shows the content in the middle of the new width; a window marked
// here keeps the content at its left edge instead.
inline void keepContentAtLeft(QWidget* window) {
    window->setProperty("contentAtLeft", true);
}

inline bool keepsContentAtLeft(const QWidget* window) {
    return window->property("contentAtLeft").toBool();
}

// A window out of sight lies above the top of the screen, and is hidden as
// well, since some window managers pull windows back onto the screen.
inline void moveOutOfSight(QWidget* window, int left) {
    window->hide();
    placeWindow(window, left, -1000);
}
