#pragma once

#include <QString>

// The Edit menu's commands ("EditUndo", "EditCut", "EditCopy", "EditPaste",
// "EditClear", "EditSelectAll") run on the control that has the keyboard
// focus: an entry field, also the one inside an editable combo box, a cell
// being edited, a multi-line text such as the help text; "EditSelectAll" also
// selects every row of a focused list or table. Returns whether the command
// was one of these and there was a control for it.
bool runEditCommand(const QString& name);
