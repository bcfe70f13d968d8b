/*
 * Builds a small fixed-size box with every control placed by hand, and leaves both buttons to the
 * desktop object it was given. A click only hands over an address, and the box itself keeps no
 * state. Keys go to closeOnCancel first and reach QWidget when that does not take them.
 */
#include "gui/shell/aboutbox.h"
#include "gui/common/defaultbuttons.h"

#include "core/addresses.h"
#include "gui/common/controls.h"
#include "platform/desktop.h"
#include "core/version.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

AboutBox::AboutBox(platform::Desktop& desktop)
    : QWidget(nullptr,
              Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("aboutBox"));
    setWindowTitle(tr("About..."));
    setFixedSize(kWidth, kHeight);
    // Closing deletes the box, so it must be made with new, and a plain pointer to it dangles
    // afterwards.
    setAttribute(Qt::WA_DeleteOnClose);

    // Centred by hand: 72 + 120 + 72 is kWidth, 264. A new width means new coordinates here.
    QPushButton* mail = makeButton(this, "mailButton", tr("Email Author"), {72, 185, 120, 21});
    QPushButton* website = makeButton(this, "websiteButton", tr("Visit Web Site"), {72, 217, 120, 21});

    // The empty entry becomes a blank line between the two credits once joined.
    const QStringList credits = {tr("Developed by"), QStringLiteral("Corin Ashdale"), QString(),
                                 tr("Sr. Beta Tester"), QStringLiteral("Mirela Voss")};
    QLabel* creditsLabel = makeLabel(this, "credits", credits.join(QLatin1Char('\n')), {80, 86, 104, 87},
                                     Qt::AlignHCenter, false);
    creditsLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    creditsLabel->setWordWrap(true);

    useArial(
        makeLabel(this, "productName", QStringLiteral("Glimmora"), {20, 20, 224, 45}, Qt::AlignHCenter, true),
        30);
    QLabel* versionTitle =
        makeLabel(this, "versionTitle", tr("Version:"), {77, 60, 56, 20}, Qt::AlignLeft, true);
    useArial(versionTitle, 12);
    QLabel* version =
        makeLabel(this, "versionText", appVersion().longText, {128, 60, 59, 20}, Qt::AlignRight, true);
    useArial(version, 12);
    fitSideBySide(versionTitle, version, kWidth);

    // The lambda holds a reference, so `desktop` must outlive the box.
    connect(mail, &QPushButton::clicked, this,
            [&desktop] { desktop.openUrl(QUrl(QStringLiteral(GLIMMORA_MAIL_URL))); });
    connect(website, &QPushButton::clicked, this,
            [&desktop] { desktop.openUrl(QUrl(QStringLiteral(GLIMMORA_WEBSITE_URL))); });
}

void AboutBox::keyPressEvent(QKeyEvent* event) {
    if (!closeOnCancel(this, event))
        QWidget::keyPressEvent(event);
}
