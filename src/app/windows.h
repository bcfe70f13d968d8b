#pragma once

#include <QPointer>
#include <QWidget>

// Each window exists at most once. Its first use creates it (building its
// controls and running its open handler); later uses get the same one. When
// the window is closed and deleted, the next use creates a fresh one.
template <typename W> class SingleInstance {
public:
    static W* get() {
        if (!s_instance) {
            s_instance = new W;
            s_instance->Event_Open();
        }
        return s_instance;
    }
    // The window if it exists, without creating it.
    static W* existing() { return s_instance; }

private:
    static inline QPointer<W> s_instance;
};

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
