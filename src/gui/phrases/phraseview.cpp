/*
 * Lets the window's buttons and closing finish an open cell edit, and gives the list its own
 * handling of F2 and Select All.
 */
#include "gui/phrases/phraseview.h"

#include <QKeyEvent>

PhraseView::PhraseView(QWidget* parent) : QTableView(parent) {
    setEditTriggers(DoubleClicked | SelectedClicked);
}

void PhraseView::commitOpenEditor() {
    if (!isEditing())
        return;
    // A cell's open editor is found as the index widget of the current cell.
    QWidget* editor = indexWidget(currentIndex());
    if (!editor)
        return;
    // Committed before closing, because closing the editor discards the text it holds.
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

bool PhraseView::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::SelectAll)) {
        event->accept(); // comes back as a key press
        return true;
    }
    return QTableView::event(event);
}

void PhraseView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F2 && !isEditing() && currentIndex().isValid() &&
        edit(currentIndex(), AllEditTriggers, event))
        return;
    QTableView::keyPressEvent(event);
}
