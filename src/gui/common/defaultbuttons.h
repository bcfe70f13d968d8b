#pragma once

#include <QList>

#include <utility>

class QKeyEvent;
class QPushButton;
class QWidget;

// Escape (the platform's Cancel key) closes `window`, as it closes a dialog;
// true when it did.
bool closeOnCancel(QWidget* window, const QKeyEvent* event);

// The default button of a window that is not a dialog: the one that Return
// presses. At most one of the buttons is the default at a time.
class DefaultButtons {
public:
    explicit DefaultButtons(QList<QPushButton*> buttons = {}) : m_buttons(std::move(buttons)) {}

    void add(QPushButton* button) { m_buttons.append(button); }
    // Makes button the default (nullptr: none).
    void set(QPushButton* button);
    QPushButton* current() const;
    // Presses the default button for Return or Enter if it is enabled; true when pressed.
    bool press(const QKeyEvent* event) const;
    // press(), else closeOnCancel(): the keys of a dialog, for a window that is not one.
    bool pressOrClose(QWidget* window, const QKeyEvent* event) const;

private:
    QList<QPushButton*> m_buttons;
};
