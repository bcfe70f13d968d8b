#pragma once

#include <QList>

#include <utility>

class QKeyEvent;
class QPushButton;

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

private:
    QList<QPushButton*> m_buttons;
};
