// The print part: the print dialog and the printing of the help text, with
// the print library they need.
#include "entries.h"
#include "gui/shell/helpprinter.h"
#include "platform/dialogs.h"
#include "platform/printdialog.h"

#include <QDateTime>
#include <QPrintDialog>
#include <QPrinter>

bool glimmoraPrintDialog(QWidget* parent, QPrinter* printer) {
    QPrintDialog dialog(printer, parent);
    return dialog.exec() == QDialog::Accepted;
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
