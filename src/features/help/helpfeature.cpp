#include "features/help/helpfeature.h"

#include "core/addresses.h"
#include "features/common/shell.h"
#include "gui/shell/aboutbox.h"
#include "gui/shell/helpprinter.h"
#include "gui/shell/helpwindow.h"
#include "gui/shell/menubars.h"
#include "gui/shell/selftestwindow.h"
#include "gui/update/updatewindow.h"
#include "platform/services.h"
#include "update/updatecheck.h"

#include <QApplication>
#include <QDateTime>
#include <QPrinter>

HelpFeature::HelpFeature(Shell& shell, const MenuBarActions& helpMenus, QUrl manifestUrl, QObject* parent)
    : Feature(parent), m_shell(shell), m_helpMenus(helpMenus), m_manifestUrl(std::move(manifestUrl)) {
    shell.addCommand(QStringLiteral("CheckforUpdateCheckNow"), [this] {
        if (!m_selfTest) {
            m_selfTest = new SelfTestWindow;
            m_shell.giveMenuBar(m_selfTest);
            connect(m_selfTest, &SelfTestWindow::checkRequested, this, &HelpFeature::checkForUpdates);
        }
        Shell::bringToFront(m_selfTest);
        return true;
    });
    shell.addCommand(QStringLiteral("HelpAbout"), [this] {
        if (!m_about) {
            m_about = new AboutBox(m_shell.os().desktop());
            m_shell.giveMenuBar(m_about);
        }
        Shell::bringToFront(m_about);
        return true;
    });
    shell.addCommand(QStringLiteral("HelpShow"), [this] {
        Shell::bringToFront(m_help ? m_help.data() : createHelpWindow());
        return true;
    });
    shell.addCommand(QStringLiteral("FilePrintHelp"), [this] {
        printHelp();
        return true;
    });
}

HelpFeature::~HelpFeature() {
    delete m_help;
    delete m_about;
    delete m_selfTest;
    delete m_update;
}

HelpWindow* HelpFeature::createHelpWindow() {
    m_help = new HelpWindow;
    showMenuBar(m_help, m_helpMenus.createBar());
    connect(m_help, &HelpWindow::printRequested, this, &HelpFeature::printHelp);
    return m_help;
}

void HelpFeature::checkForUpdates() {
    if (!m_update) {
        platform::Services& os = m_shell.os();
        m_update = new UpdateWindow(
            std::make_unique<UpdateCheck>(m_manifestUrl),
            {QUrl(QStringLiteral(GLIMMORA_DOWNLOAD_URL)), QUrl(QStringLiteral(GLIMMORA_WEBSITE_URL))},
            os.dialogs(), os.desktop(), os.screen());
        m_shell.giveMenuBar(m_update);
        m_update->open();
        // Modal while it waits: its menus offer only Edit until it is gone.
        emit modalWindowChanged();
        connect(m_update, &QObject::destroyed, this, &HelpFeature::modalWindowChanged);
    }
    Shell::bringToFront(m_update);
    // The self-test window has done its part; it is not made again afterwards.
    if (m_selfTest)
        m_selfTest->close();
}

void HelpFeature::printHelp() {
    // The print dialog belongs to the window the command came from.
    QWidget* asking = QApplication::activeWindow();
    // The help window is made for its text when it is not open.
    const QPointer<HelpWindow> help = m_help ? m_help.data() : createHelpWindow();
    // One time stamp for every page, taken before the dialog.
    const QString stamp = printStamp(QDateTime::currentDateTime());
    QPrinter printer(QPrinter::HighResolution);
    if (m_shell.os().dialogs().print(asking, printer) && help)
        printHelpPages(printer, *help->document(), stamp);
    if (help)
        help->close();
}
