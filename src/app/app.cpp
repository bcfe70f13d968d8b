#include "app/app.h"

#include "core/outsidetext.h"
#include "core/overlaylayout.h"
#include "core/windowplacement.h"
#include "features/common/shell.h"
#include "features/desktop/desktopfeature.h"
#include "features/help/helpfeature.h"
#include "features/learning/learningfeature.h"
#include "features/speech/speechfeature.h"
#include "flash/flashcycle.h"
#include "gui/common/commands.h"
#include "gui/common/editcommands.h"
#include "gui/common/phrasemessages.h"
#include "gui/common/placement.h"
#include "gui/control/controlwindow.h"
#include "gui/overlay/overlayband.h"
#include "gui/phrases/phraseeditor.h"
#include "gui/setup/setupwindow.h"
#include "gui/shell/menubars.h"
#include "platform/services.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

namespace {
// Where the phrase editor opens, and how far right of and below the control
// window the setup window opens.
constexpr QPoint kEditorPlace{340, 47};
constexpr QPoint kEditorShownPlace{50, 110}; // where "Flash Text" > "Show" puts it
constexpr int kSetupOffset = 20;
// The room left between two windows placed side by side, beyond their frames.
constexpr int kWindowGap = 10;
// How long start-up waits at most for the control window's first frame
// before it makes what comes after it, in ms.
constexpr int kFinishStartAtTheLatest = 500;
} // namespace

App::App(platform::Services& os, QUrl manifestUrl)
    : m_os(os), m_manifestUrl(std::move(manifestUrl)), m_store(os.folders().preferencesFolder()) {
    connect(qApp, &QCoreApplication::aboutToQuit, this, &App::writeAtQuit);
}

App::~App() {
    writeAtQuit();
    // Each feature with its windows, before the shell they were given.
    for (auto feature = m_features.crbegin(); feature != m_features.crend(); ++feature)
        delete *feature;
    m_features.clear();
    delete m_systemBar;
    delete m_control;
    delete m_editor;
    delete m_setup;
    delete m_band;
}

QString App::settingsFilePath() const {
    return QDir(m_os.folders().preferencesFolder()).filePath(kSettingsFileName);
}

QString App::optionsFilePath() const {
    return QDir(m_os.folders().preferencesFolder()).filePath(OptionsFile::kFileName);
}

const PhraseTable* App::tableEdited() const {
    return m_editor ? &m_editor->table() : nullptr;
}

const PhraseTable& App::tableShown() const {
    const PhraseTable* edited = tableEdited();
    return edited ? *edited : m_cycle->phrases();
}

void App::start() {
    m_started = true;
    platform::Services& os = m_os;
    installMenus();
    // The values as the program works with them: times in their ranges, the
    // keywords it knows. They are written back as such at quit.
    m_settings = settle(readSettingsFile(settingsFilePath()));
    if (const QString problem = m_shell->options().readProblem(); !problem.isEmpty())
        m_os.dialogs().message(
            nullptr, tr("The options file \"%1\" could not be read: %2 Glimmora starts with the "
                        "default options.")
                         .arg(OutsideText::visibleText(QDir::toNativeSeparators(optionsFilePath()), 500),
                              problem));

    m_cycle = new FlashCycle([&os](QObject* parent) { return os.createTimer(parent); },
                             QRandomGenerator::securelySeeded(), this);
    settingsEdited(m_settings);
    createFeatures();

    // The run takes the phrase table from the store; the editor is made
    // when it is opened. This stays ahead of the control window: an empty
    // table is told about, and its editor shown, before anything else of the
    // program appears.
    const PhraseStore::Loaded loaded = m_store.load();
    PhraseMessages::tellLoaded(m_store, loaded, os.dialogs(), nullptr);
    m_cycle->setPhrases(loaded.table);
    PhraseEditor* emptyTableEditor = nullptr;
    if (m_cycle->phrases().isEmpty()) {
        createSetupWindow(m_settings.windowLeft);
        os.dialogs().message(m_setup, tr("There are no phrases loaded.  I will open the Phrase Maintenance "
                                         "window so that you can add phrases."));
        emptyTableEditor = phraseEditor();
        placeWindow(emptyTableEditor, kEditorPlace.x(), kEditorPlace.y());
    }

    m_control = new ControlWindow(os.keyState(), [&os](QObject* parent) { return os.createTimer(parent); });
    m_shell->giveMenuBar(m_control);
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
    if (emptyTableEditor) {
        // Shown before the control window, and beside it rather than under it.
        const QRect control = m_control->geometry().marginsAdded(frameMargins);
        const QRect editor = emptyTableEditor->geometry().marginsAdded(frameMargins);
        if (editor.intersects(control.adjusted(0, 0, kWindowGap, kWindowGap)))
            placeWindow(emptyTableEditor, control.right() + 1 + kWindowGap + frameMargins.left(),
                        emptyTableEditor->geometry().top());
        emptyTableEditor->show();
    }
    connect(m_control, &ControlWindow::moved, this, [this](QPoint topLeft) {
        m_settings.windowLeft = topLeft.x();
        m_settings.windowTop = topLeft.y();
    });
    connect(m_control, &ControlWindow::commandRequested, this, &App::carryOut);
    connect(m_control, &ControlWindow::setupRequested, this, &App::showSetup);
    connect(m_cycle, &FlashCycle::stateChanged, m_control, &ControlWindow::showRunState);
    connect(m_cycle, &FlashCycle::restingAll, m_control, [this](bool resting) {
        m_control->showNote(resting ? tr("Every phrase is learned and resting. To see them again, reset the "
                                         "progress or stop resting them in Flash Text > Progress.")
                                    : QString());
    });
    m_control->setCloseHandler([this] { return quit(); });

    // What the first sight of the program does not need is made once the
    // control window is on screen: just after its first frame, or after a
    // short while should it not be drawn (a hidden or minimised start).
    connect(
        m_control, &ControlWindow::firstPainting, this,
        [this] { QTimer::singleShot(0, this, &App::finishStart); }, Qt::SingleShotConnection);
    m_finishStartTimer = os.createTimer(this);
    m_finishStartTimer->setObjectName(QStringLiteral("finishStartTimer"));
    m_finishStartTimer->setPeriod(kFinishStartAtTheLatest);
    connect(m_finishStartTimer, &platform::Timer::action, this, &App::finishStart);
    m_finishStartTimer->setMode(platform::Timer::Mode::Single);
    m_control->show();
}

void App::finishStart() {
    if (m_band || !m_started || m_quitting)
        return;
    if (m_finishStartTimer)
        m_finishStartTimer->setMode(platform::Timer::Mode::Off);
    createBand();
    connect(m_cycle, &FlashCycle::showText, m_band, &OverlayBand::showText);
    connect(m_cycle, &FlashCycle::hideText, m_band, &OverlayBand::hideText);
    m_band->hideText();
    // The look the setup window shows, or would show when opened.
    if (m_setup) {
        // Made before the control window for the word about an empty table.
        moveOutOfSight(m_setup, controlLeft() + kSetupOffset);
        m_band->setLook(m_setup->look());
        connect(m_setup, &SetupWindow::lookChanged, m_band, &OverlayBand::setLook);
    } else {
        m_band->setLook(lookOf(m_settings));
    }
    // Get the band's font ready, before a run needs it.
    QTimer::singleShot(0, m_band, &OverlayBand::prepareText);

    // A grade's mark beside the phrase graded.
    connect(m_learning, &LearningFeature::markShown, m_band, &OverlayBand::showMark);
    connect(m_learning, &LearningFeature::markCleared, m_band, &OverlayBand::clearMark);
    for (Feature* feature : std::as_const(m_features))
        feature->firstFrameShown();
}

void App::createFeatures() {
    m_learning = addFeature(new LearningFeature(*m_shell, *m_cycle, this));
    m_desktop = addFeature(new DesktopFeature(*m_shell, *m_cycle, this));
    m_speech = addFeature(new SpeechFeature(*m_shell, *m_cycle, this));
    m_help = addFeature(new HelpFeature(*m_shell, *m_helpMenus, m_manifestUrl, this));
    // Between the features: the desktop is offered the grading keys (where
    // it keeps the shortcuts), and the run keeps quiet as the desktop says.
    connect(m_learning, &LearningFeature::keysChanged, m_desktop, &DesktopFeature::setGradingKeys);
    connect(m_desktop, &DesktopFeature::quietChanged, m_cycle, &FlashCycle::setQuiet);
    connect(m_desktop, &DesktopFeature::controlWindowRequested, this, &App::bringForward);
    connect(m_help, &HelpFeature::modalWindowChanged, this, &App::greyCommandsUnderModalWindow);
    connect(m_desktop, &DesktopFeature::setupRequested, this, [this] {
        // As the control window's button: only while no run is on.
        if (m_cycle->state() == RunState::Stopped && !QApplication::activeModalWidget())
            showSetup();
    });
}

template <typename F> F* App::addFeature(F* feature) {
    connect(feature, &Feature::commandRequested, this, &App::carryOut);
    m_features.append(feature);
    return feature;
}

int App::controlLeft() const {
    return m_control ? m_control->geometry().left() : m_settings.windowLeft;
}

void App::createSetupWindow(int besideLeft) {
    m_setup = new SetupWindow(m_settings, m_os.desktop(), m_os.dialogs());
    m_shell->giveMenuBar(m_setup);
    moveOutOfSight(m_setup, besideLeft + kSetupOffset);
    connect(m_setup, &SetupWindow::settingsChanged, this, &App::settingsEdited);
    connect(m_setup, &SetupWindow::done, this, &App::leaveSetup);
    if (m_band)
        connect(m_setup, &SetupWindow::lookChanged, m_band, &OverlayBand::setLook);
}

OverlayBand* App::band() {
    finishStart();
    return m_band;
}

SetupWindow* App::setupWindow() {
    finishStart();
    if (!m_setup)
        createSetupWindow(controlLeft());
    return m_setup;
}

void App::createBand() {
    const QRect usable = m_os.screen().mainUsableGeometry();
    m_band = new OverlayBand(m_os.screen().translucentWindows(), usable.size());
    // The band lies on the main screen, wherever that sits on the desktop.
    if (!m_band->create(OverlayLayout::bandGeometry(usable)))
        m_os.dialogs().message(nullptr, tr("Can't create overlay window!"));
}

PhraseEditor* App::phraseEditor() {
    if (!m_editor) {
        // Read again: the file may have changed since the run took its table.
        const PhraseStore::Loaded loaded = m_store.load();
        PhraseMessages::tellLoaded(m_store, loaded, m_os.dialogs(), nullptr);
        m_editor = new PhraseEditor(loaded.table, m_store, m_os.dialogs(), m_os.folders().documentsFolder());
        m_shell->giveMenuBar(m_editor);
        connect(m_editor, &PhraseEditor::tableHandedOver, m_cycle, &FlashCycle::setPhrases);
        connect(m_editor, &QObject::destroyed, this, [this] {
            if (!m_quitting)
                m_cycle->release();
        });
    }
    return m_editor;
}

void App::installMenus() {
    m_mainMenus = new MenuBarActions(mainMenuBar(), this);
    m_helpMenus = new MenuBarActions(helpMenuBar(), this);
    for (MenuBarActions* menus : {m_mainMenus, m_helpMenus}) {
        connect(menus, &MenuBarActions::commandChosen, this, &App::runCommand);
        for (QMenu* menu : menus->menus())
            connect(menu, &QMenu::aboutToShow, this, &App::greyCommandsUnderModalWindow);
    }
    if (menuBarIsSystemWide())
        m_systemBar = m_mainMenus->createBar();
    // What the features are given of the program, with a place among the commands.
    m_shell = std::make_unique<Shell>(m_os, *m_mainMenus, OptionsFile(optionsFilePath()),
                                      [this]() -> const PhraseTable& { return tableShown(); });
    // The application's own commands, in this order.
    m_shell->addCommand(QStringLiteral("PhrasesShow"), [this] {
        showPhraseEditor();
        return true;
    });
    m_shell->addCommand(QStringLiteral("FileImport"), [this] {
        // Into the phrase table, in its window.
        showPhraseEditor();
        phraseEditor()->chooseImport();
        return true;
    });
}

void App::greyCommandsUnderModalWindow() {
    // What runCommand() refuses while a modal window is up is shown greyed.
    const bool free = QApplication::activeModalWidget() == nullptr;
    for (MenuBarActions* menus : {m_mainMenus, m_helpMenus})
        for (QMenu* menu : menus->menus())
            for (QAction* action : menu->actions())
                if (!action->isSeparator() && !action->objectName().startsWith(QLatin1String("Edit")))
                    action->setEnabled(free);
}

bool App::runCommand(const QString& name) {
    // While a modal window is up (the update check waiting for its answer),
    // nothing opens over it or behind it, where it could not be reached:
    // only the Edit commands work, on its own fields.
    if (QApplication::activeModalWidget() && !name.startsWith(QLatin1String("Edit")))
        return false;
    if (const CommandHandlers* own = CommandHandlers::of(QApplication::activeWindow()); own && own->run(name))
        return true;
    for (const auto& [command, handler] : m_shell->commands())
        if (command == name) {
            finishStart(); // a window of a feature may need what comes after the first frame
            return handler();
        }
    if (name == QLatin1String("FileQuit"))
        return quit();
    return runEditCommand(name);
}

void App::showPhraseEditor() {
    // No further phrase while the table is being edited: a running run is
    // held, and goes on by itself when the table closes.
    m_cycle->hold();
    PhraseEditor* editor = phraseEditor();
    placeWindow(editor, kEditorShownPlace.x(), kEditorShownPlace.y());
    Shell::bringToFront(editor);
}

void App::quitAnyway() {
    if (!quit())
        quit();
}

void App::quitForSystem() {
    // Nobody may be at the screen to answer a message: whatever goes wrong
    // while saving is told on standard error, and the quit goes on. A dialog
    // still open (a file dialog, say) is closed with the other windows.
    m_os.dialogs().setUnattended(true);
    quitAnyway();
}

void App::bringForward() {
    if (!m_control)
        return;
    if (m_control->isMinimized())
        m_control->showNormal();
    Shell::bringToFront(m_control);
}

void App::showSetup() {
    SetupWindow* setup = setupWindow();
    m_cycle->hold();
    const QPoint control = m_control->geometry().topLeft();
    placeWindow(setup, control.x() + kSetupOffset, control.y() + kSetupOffset);
    setup->show();
    setup->raise();
    setup->activateWindow();
}

void App::leaveSetup() {
    m_startAllowed = true;
    m_control->showStartAllowed(true);
    m_desktop->showStartAllowed(true);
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
    m_cycle->setMode(settings.mode);
}

void App::writeAtQuit() {
    m_quitting = true;
    // Settings that were never read are not written over the file.
    if (m_written || !m_started)
        return;
    m_written = true;
    const QString path = settingsFilePath();
    if (const QString error = writeSettingsFile(path, m_settings); !error.isEmpty())
        m_shell->tellNotSaved(nullptr, tr("The settings could not be saved to \"%1\": %2"), path, error);
    for (Feature* feature : std::as_const(m_features))
        feature->quitting();
}

bool App::quit() {
    if (m_quitting)
        return true;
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
    m_quitting = true;
    if (m_band)
        m_band->allowClosing();
    if (m_setup)
        m_setup->allowClosing();
    QCoreApplication::quit();
    return true;
}

QString App::remoteCommand(const QString& name) {
    if (!m_started || !m_cycle || !m_control)
        return tr("Glimmora is still starting; try again in a moment.");
    if (m_quitting)
        return tr("Glimmora is quitting.");
    if (const std::optional<RunCommand> command = runCommandNamed(name))
        return carryOut(*command);
    return tr("Glimmora does not know the command \"%1\".").arg(OutsideText::visibleText(name, 40));
}

QString App::carryOut(RunCommand command) {
    const RunState state = m_cycle->state();
    switch (command) {
    case RunCommand::Start:
        if (state != RunState::Stopped)
            return tr("A run is already on.");
        if (!m_startAllowed)
            return tr("Start is not available yet: open Setup and close it once first.");
        m_cycle->start();
        return {};
    case RunCommand::Stop:
        if (state == RunState::Stopped)
            return tr("No run is on.");
        m_cycle->stop();
        return {};
    case RunCommand::Toggle:
        if (state == RunState::Stopped)
            return tr("No run is on.");
        return carryOut(state == RunState::Running ? RunCommand::Pause : RunCommand::Continue);
    case RunCommand::Pause:
        if (state == RunState::Stopped)
            return tr("No run is on.");
        if (state == RunState::Paused)
            return tr("The run is already paused.");
        m_cycle->pause();
        return {};
    case RunCommand::Continue:
        if (state == RunState::Stopped)
            return tr("No run is on.");
        if (state == RunState::Running)
            return tr("The run is not paused.");
        m_cycle->resume(tableEdited());
        return {};
    case RunCommand::Knew:
    case RunCommand::Missed:
        finishStart(); // the mark goes on the band
        return m_learning->grade(command == RunCommand::Knew ? Grade::Knew : Grade::Missed);
    case RunCommand::ShowTable:
        if (!runCommand(QStringLiteral("PhrasesShow")))
            return tr("Glimmora is waiting for an answer in one of its windows; answer it first.");
        return {};
    case RunCommand::Quit:
        if (!quit())
            return tr("Glimmora did not quit: a window could not save what it holds.");
        return {};
    }
    return {};
}
