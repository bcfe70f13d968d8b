/*
 * Shows the help text in a read-only editor that fills a fixed-size window, and turns the
 * "FilePrintHelp" command into a signal. The window does not print: whoever receives
 * printRequested() can take the text from document(). Closing deletes the window, and the editor
 * and its document go with it.
 */
#include "gui/shell/helpwindow.h"
#include "gui/common/defaultbuttons.h"

#include "gui/common/commands.h"
#include "core/helptext.h"

#include <QKeyEvent>
#include <QTextEdit>

HelpWindow::HelpWindow()
    : QWidget(nullptr,
              Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("helpWindow"));
    setWindowTitle(tr("Help"));
    setFixedSize(kWidth, kHeight);
    setAttribute(Qt::WA_DeleteOnClose);

    m_text = new QTextEdit(this);
    m_text->setObjectName(QStringLiteral("helpText"));
    // The margins are part of the numbers: 20 + 310 + 20 is kWidth, 350, and 19 + 309 + 20 is
    // kHeight, 348.
    m_text->setGeometry(20, 19, 310, 309);
    m_text->setAcceptRichText(false);
    m_text->setPlainText(helpText());
    m_text->setReadOnly(true);
    // Read-only, yet the keyboard selects too, so that Select All and Copy work.
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_text->setLineWrapMode(QTextEdit::WidgetWidth);
    // Tab moves the focus on instead of staying in the text.
    m_text->setTabChangesFocus(true);

    // Black on white whatever the theme; the selection does not show while
    // the window is in the background.
    QPalette p = m_text->palette();
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::Text, Qt::black);
    p.setColor(QPalette::Inactive, QPalette::Highlight, Qt::white);
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::black);
    m_text->setPalette(p);

    auto* commands = new CommandHandlers(this);
    commands->add(QStringLiteral("FilePrintHelp"), [this] {
        emit printRequested();
        return true;
    });
}

// The editor keeps ownership, so the pointer must not be used after the window has closed.
const QTextDocument* HelpWindow::document() const {
    return m_text->document();
}

void HelpWindow::keyPressEvent(QKeyEvent* event) {
    if (!closeOnCancel(this, event))
        QWidget::keyPressEvent(event);
}
