#include "gui/common/editcommands.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

// The Edit menu's items act on the text control that has the focus: an entry
// field, a cell being edited, the help text. A read-only text takes Undo, Cut
// and Paste too, and stays as it is.
template <typename T> bool edit(T* text, const QString& name, bool readOnly) {
    if (name == QLatin1String("EditCopy")) {
        text->copy();
    } else if (name == QLatin1String("EditSelectAll")) {
        text->selectAll();
    } else if (name == QLatin1String("EditUndo")) {
        if (!readOnly)
            text->undo();
    } else if (name == QLatin1String("EditCut")) {
        if (!readOnly)
            text->cut();
    } else if (name == QLatin1String("EditPaste")) {
        if (!readOnly)
            text->paste();
    } else {
        return false;
    }
    return true;
}

// A multi-line text: "Delete" removes the selection.
template <typename T> bool editDocument(T* text, const QString& name) {
    if (name == QLatin1String("EditClear")) {
        if (!text->isReadOnly())
            text->textCursor().removeSelectedText();
        return true;
    }
    return edit(text, name, text->isReadOnly());
}

bool isTextControl(const QWidget* widget) {
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
           qobject_cast<const QPlainTextEdit*>(widget);
}

// The text control that the focused widget stands for. A widget may pass its
// focus on to another (its focus proxy); and a box made of several controls,
// such as an editable combo box, keeps the focus itself while its entry
// field, a child that names the box as its focus proxy, takes the typing.
QWidget* textControlFor(QWidget* focused) {
    while (focused && focused->focusProxy())
        focused = focused->focusProxy();
    if (!focused || isTextControl(focused))
        return focused;
    if (auto* box = qobject_cast<QComboBox*>(focused); box && box->lineEdit())
        return box->lineEdit();
    for (QWidget* child : focused->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child->focusProxy() == focused && isTextControl(child))
            return child;
    return focused;
}

} // namespace

bool runEditCommand(const QString& name) {
    QWidget* focused = textControlFor(QApplication::focusWidget());
    if (auto* line = qobject_cast<QLineEdit*>(focused)) {
        if (name == QLatin1String("EditClear")) {
            if (!line->isReadOnly() && line->hasSelectedText())
                line->del();
            return true;
        }
        return edit(line, name, line->isReadOnly());
    }
    if (auto* text = qobject_cast<QTextEdit*>(focused))
        return editDocument(text, name);
    if (auto* text = qobject_cast<QPlainTextEdit*>(focused))
        return editDocument(text, name);
    // A list or a table: "Select All" selects every row, where more than one
    // can be selected.
    if (auto* view = qobject_cast<QAbstractItemView*>(focused); view && name == QLatin1String("EditSelectAll")) {
        view->selectAll();
        return true;
    }
    return false;
}
