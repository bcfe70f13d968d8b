#pragma once

#include <QTableView>

// The phrase list of the maintenance window. Return is left to the window's
// default button (Add Row, Delete Row): the view's own edit key is Return on
// macOS, so cells are edited by double-click, by a click on a selected cell,
// or by F2 on every platform.
class PhraseView final : public QTableView {
    Q_OBJECT
public:
    explicit PhraseView(QWidget* parent = nullptr);

    bool isEditing() const { return state() == EditingState; }

    // Ends an edit still open in a cell, keeping what was typed. The view would
    // do so itself only when the editor loses the focus, which comes too late
    // for a close or a button that reads the table.
    void commitOpenEditor();

protected:
    // Select All (Ctrl+A) is the table's own while it has the focus: it selects
    // every row, ahead of the menu item with the same key.
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};
