/*
 * Runs one update check from start to end: the window is placed and shown, the request is sent,
 * and the answer comes back through one of two callbacks. A readable manifest leads either to a
 * notice that the running version is current or to an offer of the other one; an unreadable one
 * takes the same path as a failed request. The window deletes itself once closed, so dialogs come
 * first and closing comes last. Closing also cancels the request, whichever way the window was
 * closed.
 */
#include "gui/update/updatewindow.h"

#include "core/outsidetext.h"
#include "core/windowplacement.h"
#include "gui/common/controls.h"
#include "gui/common/placement.h"
#include "core/manifest.h"
#include "platform/desktop.h"
#include "platform/dialogs.h"
#include "platform/screen.h"
#include "core/version.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>

// The three platform references are kept, not copied, so what they refer to must outlive the
// window.
UpdateWindow::UpdateWindow(std::unique_ptr<ManifestRequest> request, Addresses addresses,
                           platform::Dialogs& dialogs, platform::Desktop& desktop, platform::Screen& screen)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint),
      m_dialogs(dialogs), m_desktop(desktop), m_screen(screen), m_request(std::move(request)), m_addresses(std::move(addresses)) {
    setObjectName(QStringLiteral("updateWindow"));
    setWindowTitle(tr("Update"));
    setFixedSize(kWidth, kHeight);
    // Closing destroys the object, so it must be created with new, and a caller must not use its
    // pointer after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);

    m_label =
        makeLabel(this, "status", tr("Checking for updates..."), {20, 19, 266, 20}, Qt::AlignLeft, false);
    useArial(m_label, 12);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("progress"));
    m_progress->setGeometry(20, 46, 260, 12);
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);
    m_cancel = makeButton(this, "cancelButton", tr("Cancel"), {208, 80, 72, 20});
    QFont plain = m_cancel->font();
    plain.setBold(false);
    m_cancel->setFont(plain);
    m_defaults = DefaultButtons({m_cancel});
    m_defaults.set(m_cancel);

    connect(m_cancel, &QPushButton::clicked, this, &QWidget::close);
}

// The place is settled before show(), so the window does not jump, and while the active window is
// still the one the check was asked from. The request goes last: its handlers then find a window
// that is already up.
void UpdateWindow::open(const QWidget* from) {
    // An indeterminate bar: it moves while the answer is awaited.
    m_progress->setMaximum(0);
    placeOver(from ? from : QApplication::activeWindow());
    show();
    raise();
    activateWindow();
    m_request->send({[this](const QString& body) { received(body); }, [this](int code) { failed(code); }});
}

// Without a visible window to go over, the centre of the main screen is used. The same screen also
// serves when the other window's centre lies on no screen at all; the steps below then pull this
// window onto it.
void UpdateWindow::placeOver(const QWidget* from) {
    platform::Screen& screen = m_screen;
    QRect area = screen.mainUsableGeometry();
    QPoint centre = area.center();
    if (from && from != this && from->isVisible()) {
        centre = from->geometry().center();
        for (const QRect& other : screen.usableGeometries())
            if (other.contains(centre))
                area = other;
    }
    // The whole window, frame and all, on that screen: moved by as little as
    // it takes where the window it comes from lies partly off it.
    QRect content(QPoint(), size());
    content.moveCenter(centre);
    // Clamping is done with an assumed frame around the content, because the window is placed
    // before it has been shown.
    QRect framed = content.marginsAdded(WindowPlacement::kTypicalFrame);
    // Each move keeps the size. A right edge at 1950 on an area ending at 1919 shifts the window
    // 31 pixels left. Left and top are corrected after right and bottom, so if the window is
    // larger than the area, its top left corner stays visible.
    framed.moveRight(std::min(framed.right(), area.right()));
    framed.moveLeft(std::max(framed.left(), area.left()));
    framed.moveBottom(std::min(framed.bottom(), area.bottom()));
    framed.moveTop(std::max(framed.top(), area.top()));
    content = framed.marginsRemoved(WindowPlacement::kTypicalFrame);
    placeWindow(this, content.left(), content.top());
}

void UpdateWindow::received(const QString& body) {
    const std::optional<Manifest::Contents> manifest = Manifest::read(body);
    if (!manifest) {
        // A page without the version (an error page, an empty reply) is no answer.
        failed(ManifestRequest::kNoManifest);
        // There are no contents to read from here on, and failed() has already closed the window.
        return;
    }
    m_progress->hide();
    const AppVersion& running = appVersion();
    if (Manifest::isRunningVersion(manifest->version, running.majorNumber, running.minorNumber,
                                   running.patchNumber)) {
        m_label->setText(tr("This version is current."));
        // Painted at once, since the message box or the close follows before the event loop would
        // get to it.
        m_label->repaint();
        if (!m_automatic)
            m_dialogs.message(
                this, tr("You are using the current version. No update is available."));
        close();
        return;
    }
    // Any other version, lower or higher, is offered. What the manifest says
    // is shown with its invisible characters written out, and only so much of
    // it that the dialog fits on the screen.
    askUpgrade(OutsideText::visibleText(manifest->version, kShownVersionChars),
               OutsideText::visibleText(manifest->description, kShownDescriptionChars), manifest->free);
}

void UpdateWindow::askUpgrade(const QString& version, const QString& description, bool free) {
    platform::Dialogs::Alert alert;
    alert.title = tr("New version available!");
    alert.message = Manifest::upgradeMessage(version, appVersion().shortText, free);
    alert.explanation = description;
    alert.alternateCaption = tr("Go to Website");
    switch (m_dialogs.alert(this, alert)) {
    case platform::Dialogs::AlertButton::Action:
        // Always our own download page: nothing the manifest says is opened.
        m_desktop.openUrl(m_addresses.download);
        close();
        break;
    case platform::Dialogs::AlertButton::Alternate:
        m_desktop.openUrl(m_addresses.website);
        break;
    case platform::Dialogs::AlertButton::Cancel:
        close();
        break;
    }
}

// Reached both from the request, with its own code, and from received() with kNoManifest. The
// close waits until the message is dismissed, because the message has this window as its parent.
void UpdateWindow::failed(int code) {
    m_desktop.beep();
    m_dialogs.message(this, tr("There was a communication error with the website. Please try again later. "
                                  "(Code: %1)")
                                   .arg(code));
    close();
}

// Runs after an answer too, not just when the user gives up. The callbacks hold a bare pointer to
// this window, so none may arrive once it is gone.
void UpdateWindow::closeEvent(QCloseEvent* event) {
    // Whatever is still on its way is dropped with the window.
    m_request->cancel();
    QWidget::closeEvent(event);
}

void UpdateWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // Goes through the button, so that Escape and a click share the one connection to close().
        m_cancel->click();
        return;
    }
    if (m_defaults.press(event))
        return;
    QWidget::keyPressEvent(event);
}
