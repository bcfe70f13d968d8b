// The print part: the print dialog and the printing of the help text, with
// the print library they need.
#include "parts/entries.h"
#include "gui/shell/helpprinter.h"
#include "platform/dialogs.h"
#include "platform/printdialog.h"

#include <QDateTime>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>

bool glimmoraPrintDialog(QWidget* parent, QPrinter* printer) {
    // Should its window go away while the dialog runs, the dialog goes with
    // it: it answers Cancel and is not deleted twice.
    QPointer<QPrintDialog> dialog = new QPrintDialog(printer, parent);
    const bool accepted = dialog->exec() == QDialog::Accepted;
    if (!dialog)
        return false;
    delete dialog;
    return accepted;
}

bool glimmoraPrintHelp(QWidget* parent, const QTextDocument* text, platform::Dialogs* dialogs) {
    // One time stamp for every page, taken before the dialog.
    const QString stamp = printStamp(QDateTime::currentDateTime());
    QPrinter printer(QPrinter::HighResolution);
    if (!dialogs->print(parent, printer))
        return false;
    printHelpPages(printer, *text, stamp);
    return true;
}
