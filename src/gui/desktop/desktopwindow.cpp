#include "gui/desktop/desktopwindow.h"

DesktopWindow::DesktopWindow() {
    setObjectName(QStringLiteral("desktopWindow"));
    setWindowTitle(tr("Desktop"));
}

void DesktopWindow::showOptions(const DesktopOptions&, bool) {}

void DesktopWindow::showTrayAvailable(bool) {}

void DesktopWindow::showProblem(const QString&) {}
