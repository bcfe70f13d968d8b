#pragma once

#include <QPointer>

// Each window exists at most once. Its first use creates it (building its
// controls and running its open handler); later uses get the same one. When
// the window is closed and deleted, the next use creates a fresh one.
template <typename W> class SingleInstance {
public:
    static W* get()
    {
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
