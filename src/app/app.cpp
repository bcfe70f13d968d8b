#include "app.h"

#include "flash/flashcycle.h"
#include "gui/common/placement.h"
#include "gui/control/controlwindow.h"
#include "gui/overlay/overlayband.h"
#include "gui/phrases/phraseeditor.h"
#include "gui/setup/setupwindow.h"
#include "overlaylayout.h"
#include "platform/services.h"
#include "windowplacement.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

namespace {
// Where the phrase editor opens, and how far right of and below the control
// window the setup window opens.
constexpr QPoint kEditorPlace{340, 47};
constexpr int kSetupOffset = 20;
} // namespace

App::App() {
    connect(qApp, &QCoreApplication::aboutToQuit, this, &App::writeSettings);
}

App::~App() {
    writeSettings();
    delete m_control;
    delete m_editor;
    delete m_setup;
    delete m_band;
}

QString App::settingsFilePath() {
    return QDir(platform::services().folders().preferencesFolder()).filePath(QStringLiteral("glimmora3.txt"));
}

void App::start() {
    m_started = true;
    platform::Services& os = platform::services();
    // The values as the program works with them: times in their ranges, the
    // keywords it knows. They are written back as such at quit.
    m_settings = settled(readSettingsFile(settingsFilePath()));

    createBand();

    m_cycle = new FlashCycle([&os](QObject* parent) { return os.createTimer(parent); },
                             QRandomGenerator::securelySeeded(), this);
    m_cycle->setEditedTable(
        [this]() -> const PhraseTable* { return m_editor ? &m_editor->table() : nullptr; });
    connect(m_cycle, &FlashCycle::showText, m_band, &OverlayBand::showText);
    connect(m_cycle, &FlashCycle::hideText, m_band, &OverlayBand::hideText);
    settingsEdited(m_settings);

    m_setup = new SetupWindow(m_settings);
    moveOutOfSight(m_setup, m_settings.windowLeft + kSetupOffset);
    m_band->setLook(m_setup->look());
    connect(m_setup, &SetupWindow::settingsChanged, this, &App::settingsEdited);
    connect(m_setup, &SetupWindow::lookChanged, m_band, &OverlayBand::setLook);
    connect(m_setup, &SetupWindow::done, this, &App::leaveSetup);

    // The editor reads the phrase table; the run takes it from there.
    PhraseEditor* editor = phraseEditor();
    if (editor->rowCount() == 0)
        os.dialogs().message(m_setup, tr("There are no phrases loaded.  I will open the Phrase Maintenance "
                                         "window so that you can add phrases."));
    m_cycle->setPhrases(editor->table());
    placeWindow(editor, kEditorPlace.x(), kEditorPlace.y());
    if (editor->rowCount() == 0)
        editor->show();

    m_band->hideText();

    m_control = new ControlWindow;
    // The saved place is the content area's top-left corner. Where the title
    // bar could not be reached there (a monitor since unplugged, a hand-edited
    // file), the window comes onto the main screen, and that place is kept.
    const QRect frame = m_control->frameGeometry();
    const QRect content = m_control->geometry();
    const QMargins frameMargins(content.left() - frame.left(), content.top() - frame.top(),
                                frame.right() - content.right(), frame.bottom() - content.bottom());
    const QPoint at = WindowPlacement::contentPosition(
        QPoint(m_settings.windowLeft, m_settings.windowTop), m_control->size(), frameMargins,
        os.screen().usableGeometries(), os.screen().mainUsableGeometry());
    m_settings.windowLeft = at.x();
    m_settings.windowTop = at.y();
    placeWindow(m_control, at.x(), at.y());
    moveOutOfSight(m_setup, at.x() + kSetupOffset);
    connect(m_control, &ControlWindow::moved, this, [this](QPoint topLeft) {
        m_settings.windowLeft = topLeft.x();
        m_settings.windowTop = topLeft.y();
    });
    connect(m_control, &ControlWindow::startRequested, m_cycle, &FlashCycle::start);
    connect(m_control, &ControlWindow::stopRequested, m_cycle, &FlashCycle::stop);
    connect(m_control, &ControlWindow::pauseRequested, m_cycle, &FlashCycle::pause);
    connect(m_control, &ControlWindow::resumeRequested, m_cycle, &FlashCycle::resume);
    connect(m_control, &ControlWindow::setupRequested, this, &App::showSetup);
    connect(m_cycle, &FlashCycle::stateChanged, m_control, &ControlWindow::showRunState);
    m_control->setCloseHandler([this] { return quit(); });
    m_control->show();

    // Once the control window is up, get the band's font ready.
    QTimer::singleShot(0, m_band, &OverlayBand::prepareText);
}

void App::createBand() {
    platform::Services& os = platform::services();
    const QRect usable = os.screen().mainUsableGeometry();
    m_band = new OverlayBand(os.screen().translucentWindows(), usable.size());
    // The band lies on the main screen, wherever that sits on the desktop.
    if (!m_band->create(OverlayLayout::bandGeometry(usable)))
        os.dialogs().message(nullptr, tr("Can't create overlay window!"));
}

PhraseEditor* App::phraseEditor() {
    if (!m_editor) {
        m_editor = new PhraseEditor;
        m_editor->load();
        connect(m_editor, &PhraseEditor::tableHandedOver, m_cycle, &FlashCycle::setPhrases);
    }
    return m_editor;
}

void App::showSetup() {
    m_cycle->holdFlashes();
    const QPoint control = m_control->geometry().topLeft();
    placeWindow(m_setup, control.x() + kSetupOffset, control.y() + kSetupOffset);
    m_setup->show();
    m_setup->raise();
    m_setup->activateWindow();
}

void App::leaveSetup() {
    m_control->enableStart();
    m_control->show();
    m_control->raise();
    m_control->activateWindow();
    moveOutOfSight(m_setup, m_setup->geometry().left());
}

void App::settingsEdited(Settings settings) {
    // The control window's place is its own to report.
    settings.windowTop = m_settings.windowTop;
    settings.windowLeft = m_settings.windowLeft;
    m_settings = settings;
    m_cycle->setTimes(settings.partATime, settings.partBTime, settings.period);
    m_cycle->setMode(settings.selectionMode());
}

void App::writeSettings() {
    // Settings that were never read are not written over the file.
    if (m_settingsWritten || !m_started)
        return;
    m_settingsWritten = true;
    const QString path = settingsFilePath();
    if (const QString error = writeSettingsFile(path, m_settings); !error.isEmpty())
        platform::services().dialogs().message(
            nullptr,
            tr("The settings could not be saved to \"%1\": %2").arg(QDir::toNativeSeparators(path), error));
}

bool App::quit() {
    // The remaining windows are closed first, each running its own close
    // handling. One that refuses (its table could not be saved) stops the quit.
    // The setup window holds nothing to save and lives until the end.
    bool allClosed = true;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w != m_band && w != m_control && w != m_setup && w->isWindow() && !w->close())
            allClosed = false;
    }
    if (!allClosed)
        return false;
    m_band->allowClosing();
    m_setup->allowClosing();
    QCoreApplication::quit();
    return true;
}
