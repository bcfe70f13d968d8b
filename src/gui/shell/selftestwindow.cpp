/*
 * Shows the running version above one button and passes that button's click on as
 * checkRequested(). It neither checks for updates nor closes itself on a click. Keys are offered
 * to the default-button helper before QWidget sees them.
 */
#include "gui/shell/selftestwindow.h"

#include "gui/common/controls.h"
#include "core/version.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

SelfTestWindow::SelfTestWindow()
    : QWidget(nullptr,
              Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("selfTestWindow"));
    setWindowTitle(tr("Self Test"));
    setFixedSize(kWidth, kHeight);
    // The window is deleted when it closes, and checkButton() must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);

    QLabel* versionTitle =
        makeLabel(this, "versionTitle", tr("Version:"), {50, 19, 54, 20}, Qt::AlignLeft, true);
    useArial(versionTitle, 12);
    QLabel* version =
        makeLabel(this, "versionText", appVersion().longText, {112, 18, 68, 20}, Qt::AlignRight, true);
    fitSideBySide(versionTitle, version, kWidth);
    m_check = makeButton(this, "checkButton", tr("Check for Updates"), {45, 51, 140, 21});
    useArial(m_check, 12);

    // The button must exist by now, as the helper is given its pointer.
    m_defaults = DefaultButtons({m_check});
    m_defaults.set(m_check);

    connect(m_check, &QPushButton::clicked, this, &SelfTestWindow::checkRequested);
}

void SelfTestWindow::keyPressEvent(QKeyEvent* event) {
    if (!m_defaults.pressOrClose(this, event))
        QWidget::keyPressEvent(event);
}
