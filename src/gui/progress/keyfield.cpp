#include "gui/progress/keyfield.h"

#include <QKeyEvent>

namespace {

bool isModifierKey(int key) {
    return key == Qt::Key_Control || key == Qt::Key_Shift || key == Qt::Key_Alt || key == Qt::Key_Meta ||
           key == Qt::Key_AltGr || key == Qt::Key_unknown;
}

constexpr Qt::KeyboardModifiers kCommandModifiers = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

} // namespace

KeyField::KeyField(QWidget* parent) : QKeySequenceEdit(parent) {
    setClearButtonEnabled(true);
    // The clear button empties the field through clear().
    connect(this, &QKeySequenceEdit::keySequenceChanged, this, [this](const QKeySequence& key) {
        if (!m_quiet && key.isEmpty())
            emit keyChosen(key);
    });
}

void KeyField::showKey(const QKeySequence& key) {
    m_quiet = true;
    setKeySequence(key);
    m_quiet = false;
}

void KeyField::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // A modifier alone starts nothing: the field keeps its key until a whole combination is pressed.
    if (isModifierKey(key)) {
        event->accept();
        return;
    }
    const bool plain = !(event->modifiers() & kCommandModifiers);
    if (plain && key == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    if (plain && (key == Qt::Key_Backspace || key == Qt::Key_Delete)) {
        event->accept();
        if (!keySequence().isEmpty()) {
            showKey(QKeySequence());
            emit keyChosen(QKeySequence());
        }
        return;
    }
    const QKeySequence before = keySequence();
    m_quiet = true;
    QKeySequenceEdit::keyPressEvent(event);
    const QKeySequence recorded = keySequence();
    // Only the first combination counts, and the entry ends with it.
    setKeySequence(recorded.isEmpty() ? before : QKeySequence(recorded[0]));
    m_quiet = false;
    if (!recorded.isEmpty())
        emit keyChosen(keySequence());
}

void KeyField::keyReleaseEvent(QKeyEvent* event) {
    // The entry has already ended at the press: no timer is started to end it again.
    event->accept();
}
