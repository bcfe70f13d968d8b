#pragma once

#include <QKeySequenceEdit>

// A field for one key combination, such as Ctrl+Alt+K. The first key that is
// not a modifier ends the entry at once, so the field never holds a sequence
// of several combinations. Tab and Shift+Tab move the focus on, Escape is left
// to the window, and Backspace or Delete empty the field.
class KeyField final : public QKeySequenceEdit {
    Q_OBJECT
public:
    explicit KeyField(QWidget* parent = nullptr);

    // Shows `key` without reporting it.
    void showKey(const QKeySequence& key);

signals:
    // The user chose `key` (empty: the field was emptied).
    void keyChosen(const QKeySequence& key);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    bool m_quiet = false;
};
