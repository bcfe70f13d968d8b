/*
 * Gives a plain window a dialog's Return and Escape keys; the default flag lives in the buttons
 * themselves, and current() reads it back.
 */
#include "gui/common/defaultbuttons.h"

#include <QKeyEvent>
#include <QPushButton>

void DefaultButtons::set(QPushButton* button) {
    // Clearing the flag on the others keeps one default at most.
    for (QPushButton* b : m_buttons)
        b->setDefault(b == button);
}

QPushButton* DefaultButtons::current() const {
    for (QPushButton* b : m_buttons)
        if (b->isDefault())
            return b;
    return nullptr;
}

bool DefaultButtons::press(const QKeyEvent* event) const {
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    QPushButton* b = current();
    // A disabled default leaves the key unhandled, so the caller can pass it on.
    if (!b || !b->isEnabled())
        return false;
    b->click();
    return true;
}

bool DefaultButtons::pressOrClose(QWidget* window, const QKeyEvent* event) const {
    return press(event) || closeOnCancel(window, event);
}

bool closeOnCancel(QWidget* window, const QKeyEvent* event) {
    if (!event->matches(QKeySequence::Cancel))
        return false;
    window->close();
    return true;
}
