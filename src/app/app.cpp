#include "app/app.h"

#include "core/addresses.h"
#include "flash/flashcycle.h"
#include "speech/phrasespeech.h"
#include "gui/common/commands.h"
#include "gui/common/editcommands.h"
#include "gui/common/phrasemessages.h"
#include "gui/common/placement.h"
#include "gui/control/controlwindow.h"
#include "gui/desktop/desktopwindow.h"
#include "gui/speech/speechwindow.h"
#include "gui/overlay/overlayband.h"
#include "gui/phrases/phraseeditor.h"
#include "gui/progress/progresswindow.h"
#include "gui/setup/setupwindow.h"
#include "gui/shell/helpprinter.h"
#include "gui/shell/menubars.h"
#include "gui/tray/trayicon.h"
#include "core/inifile.h"
#include "core/outsidetext.h"
#include "core/overlaylayout.h"
#include "platform/services.h"
#include "update/updatecheck.h"
#include "core/windowplacement.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QPushButton>
#include <QThread>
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
// How soon after a grade the progress file is saved, and how long a grade's
// mark shows beside the phrase, in ms.
constexpr int kProgressSaveDelay = 1500;
constexpr int kMarkTime = 800;

void bringToFront(QWidget* window) {
    window->show();
    window->raise();
    window->activateWindow();
}

// A key in Qt's portable text ("Ctrl+Alt+K") as the desktop portal's
// shortcuts name it ("CTRL+ALT+k": the modifiers, then the key's name).
QString portalTrigger(const QString& portable) {
    const QKeySequence key = QKeySequence::fromString(portable, QKeySequence::PortableText);
    if (key.isEmpty())
        return {};
    QStringList parts = key.toString(QKeySequence::PortableText).split(QLatin1Char('+'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return {};
    QString last = parts.takeLast();
    QStringList trigger;
    for (const QString& part : std::as_const(parts)) {
        if (part == QLatin1String("Ctrl"))
            trigger << QStringLiteral("CTRL");
        else if (part == QLatin1String("Alt"))
            trigger << QStringLiteral("ALT");
        else if (part == QLatin1String("Shift"))
            trigger << QStringLiteral("SHIFT");
        else if (part == QLatin1String("Meta"))
            trigger << QStringLiteral("LOGO");
    }
    trigger << (last.size() == 1 ? last.toLower() : last);
    return trigger.join(QLatin1Char('+'));
}

} // namespace

App::App(platform::Services& os, QUrl manifestUrl)
    : m_os(os), m_manifestUrl(std::move(manifestUrl)), m_store(os.folders().preferencesFolder()) {
    connect(qApp, &QCoreApplication::aboutToQuit, this, &App::writeAtQuit);
}

App::~App() {
    writeAtQuit();
    delete m_progressWindow;
    delete m_desktopWindow;
    delete m_speechWindow;
    delete m_help;
    delete m_about;
    delete m_selfTest;
    delete m_update;
    delete m_systemBar;
    delete m_control;
    delete m_editor;
    delete m_setup;
    delete m_band;
}

QString App::settingsFilePath() const {
    return QDir(m_os.folders().preferencesFolder()).filePath(QStringLiteral("glimmora3.txt"));
}

void App::start() {
    m_started = true;
    platform::Services& os = m_os;
    installMenus();
    // The values as the program works with them: times in their ranges, the
    // keywords it knows. They are written back as such at quit.
    m_settings = settle(readSettingsFile(settingsFilePath()));
    if (const QString problem = IniFile::readProblem(learningOptionsPath()); !problem.isEmpty())
        m_os.dialogs().message(
            nullptr, tr("The options file \"%1\" could not be read: %2 Glimmora starts with the "
                        "default options.")
                         .arg(OutsideText::visibleText(QDir::toNativeSeparators(learningOptionsPath()), 500),
                              problem));
    QStringList refusedKeys;
    m_learning = readLearningOptions(learningOptionsPath(), &refusedKeys);
    if (!refusedKeys.isEmpty())
        m_os.dialogs().message(
            nullptr,
            tr("The grading keys in \"%1\" were not used (%2): a grading key needs Ctrl, Alt or Meta, "
               "and each grade a key of its own. Glimmora grades with %3 and %4; choose other keys in "
               "Flash Text > Progress.")
                .arg(OutsideText::visibleText(QDir::toNativeSeparators(learningOptionsPath()), 500),
                     OutsideText::visibleText(refusedKeys.join(QStringLiteral(", ")), 200),
                     m_learning.knewKey.isEmpty() ? tr("no key") : m_learning.knewKey,
                     m_learning.missedKey.isEmpty() ? tr("no key") : m_learning.missedKey));
    m_desktopOptions = readDesktopOptions(learningOptionsPath());
    m_speechOptions = readSpeechOptions(learningOptionsPath());

    m_cycle = new FlashCycle([&os](QObject* parent) { return os.createTimer(parent); },
                             QRandomGenerator::securelySeeded(), this);
    settingsEdited(m_settings);
    // Speech follows the run: each part said as it appears, silenced at
    // Pause and Stop. The engine is started only when speech is on.
    m_speech = new PhraseSpeech([&os]() -> platform::Speaker& { return os.speaker(); }, this);
    m_speech->setOptions(m_speechOptions);
    connect(m_cycle, &FlashCycle::partShown, m_speech, &PhraseSpeech::partShown);
    connect(m_cycle, &FlashCycle::stateChanged, m_speech, [this](RunState state) {
        if (state != RunState::Running)
            m_speech->silence();
    });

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
    giveMainBar(m_control);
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
    connect(m_control, &ControlWindow::startRequested, m_cycle, &FlashCycle::start);
    connect(m_control, &ControlWindow::stopRequested, m_cycle, &FlashCycle::stop);
    connect(m_control, &ControlWindow::pauseRequested, m_cycle, &FlashCycle::pause);
    connect(m_control, &ControlWindow::resumeRequested, this, &App::continueRun);
    connect(m_control, &ControlWindow::setupRequested, this, &App::showSetup);
    connect(m_cycle, &FlashCycle::stateChanged, m_control, &ControlWindow::showRunState);
    connect(m_cycle, &FlashCycle::stateChanged, this, &App::runStateChanged);
    connect(&os.globalShortcuts(), &platform::GlobalShortcuts::pressed, this,
            [this](int index) { grade(index == 0 ? Grade::Knew : Grade::Missed); });
    connect(m_cycle, &FlashCycle::restingAll, m_control, [this](bool resting) {
        m_control->showNote(resting ? tr("Every phrase is learned and resting. To see them again, reset the "
                                         "progress or stop resting them in Flash Text > Progress.")
                                    : QString());
    });
    connect(m_cycle, &FlashCycle::phraseShown, this, [this](const Phrase& phrase) {
        if (!m_learning.grading)
            return;
        m_book.noteShown(phrase, QDate::currentDate());
        if (!m_progressRead)
            m_notedBeforeRead.append({phrase, std::nullopt, QDate::currentDate()});
        // Shows alone do not make a progress file; they go into one there is.
        m_progressChanged = m_progressChanged || m_progressFound;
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

    m_markTimer = m_os.createTimer(this);
    m_markTimer->setObjectName(QStringLiteral("gradeMarkTimer"));
    m_markTimer->setPeriod(kMarkTime);
    connect(m_markTimer, &platform::Timer::action, m_band, &OverlayBand::clearMark);
    m_progressSaveTimer = m_os.createTimer(this);
    m_progressSaveTimer->setObjectName(QStringLiteral("progressSaveTimer"));
    m_progressSaveTimer->setPeriod(kProgressSaveDelay);
    connect(m_progressSaveTimer, &platform::Timer::action, this, &App::saveProgress);
    readProgress();
    // The desktop's parts: the full-screen watch, the tray icon, the
    // desktop's own shortcuts.
    applyDesktopOptions();
    bindDesktopShortcuts();
    // The speech engine takes a while to start: started now, it is ready by the first phrase.
    if (m_speechOptions.parts != SpokenParts::None)
        m_speech->prepare();
}

int App::controlLeft() const {
    return m_control ? m_control->geometry().left() : m_settings.windowLeft;
}

void App::createSetupWindow(int besideLeft) {
    m_setup = new SetupWindow(m_settings, m_os.desktop(), m_os.dialogs());
    giveMainBar(m_setup);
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
        giveMainBar(m_editor);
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
    // The application's own commands, in this order.
    addCommand(QStringLiteral("PhrasesShow"), [this] {
        showPhraseEditor();
        return true;
    });
    addCommand(QStringLiteral("FileImport"), [this] {
        // Into the phrase table, in its window.
        showPhraseEditor();
        phraseEditor()->chooseImport();
        return true;
    });
    addCommand(QStringLiteral("PhrasesProgress"), [this] {
        bringToFront(progressWindow());
        return true;
    });
    addCommand(QStringLiteral("PhrasesDesktop"), [this] {
        bringToFront(desktopWindow());
        return true;
    });
    addCommand(QStringLiteral("PhrasesSpeech"), [this] {
        bringToFront(speechWindow());
        return true;
    });
    addCommand(QStringLiteral("CheckforUpdateCheckNow"), [this] {
        if (!m_selfTest) {
            m_selfTest = new SelfTestWindow;
            giveMainBar(m_selfTest);
            connect(m_selfTest, &SelfTestWindow::checkRequested, this, &App::checkForUpdates);
        }
        bringToFront(m_selfTest);
        return true;
    });
    addCommand(QStringLiteral("HelpAbout"), [this] {
        if (!m_about) {
            m_about = new AboutBox(m_os.desktop());
            giveMainBar(m_about);
        }
        bringToFront(m_about);
        return true;
    });
    addCommand(QStringLiteral("HelpShow"), [this] {
        bringToFront(m_help ? m_help.data() : createHelpWindow());
        return true;
    });
    addCommand(QStringLiteral("FilePrintHelp"), [this] {
        printHelp();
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

void App::addCommand(const QString& name, std::function<bool()> handler) {
    m_commands.append({name, std::move(handler)});
}

bool App::runCommand(const QString& name) {
    // While a modal window is up (the update check waiting for its answer),
    // nothing opens over it or behind it, where it could not be reached:
    // only the Edit commands work, on its own fields.
    if (QApplication::activeModalWidget() && !name.startsWith(QLatin1String("Edit")))
        return false;
    if (const CommandHandlers* own = CommandHandlers::of(QApplication::activeWindow()); own && own->run(name))
        return true;
    for (const auto& [command, handler] : m_commands)
        if (command == name)
            return handler();
    if (name == QLatin1String("FileQuit"))
        return quit();
    return runEditCommand(name);
}

void App::giveMainBar(QWidget* window) {
    if (!menuBarIsSystemWide())
        showMenuBar(window, m_mainMenus->createBar());
}

HelpWindow* App::createHelpWindow() {
    m_help = new HelpWindow;
    showMenuBar(m_help, m_helpMenus->createBar());
    connect(m_help, &HelpWindow::printRequested, this, &App::printHelp);
    return m_help;
}

void App::checkForUpdates() {
    if (!m_update) {
        m_update = new UpdateWindow(
            std::make_unique<UpdateCheck>(m_manifestUrl),
            {QUrl(QStringLiteral(GLIMMORA_DOWNLOAD_URL)), QUrl(QStringLiteral(GLIMMORA_WEBSITE_URL))},
            m_os.dialogs(), m_os.desktop(), m_os.screen());
        giveMainBar(m_update);
        m_update->open();
        // Modal while it waits: its menus offer only Edit until it is gone.
        greyCommandsUnderModalWindow();
        connect(m_update, &QObject::destroyed, this, &App::greyCommandsUnderModalWindow);
    }
    bringToFront(m_update);
    // The self-test window has done its part; it is not made again afterwards.
    if (m_selfTest)
        m_selfTest->close();
}

void App::showPhraseEditor() {
    // No further phrase while the table is being edited: a running run is
    // held, and goes on by itself when the table closes.
    m_cycle->hold();
    PhraseEditor* editor = phraseEditor();
    placeWindow(editor, kEditorShownPlace.x(), kEditorShownPlace.y());
    bringToFront(editor);
}

void App::printHelp() {
    // The print dialog belongs to the window the command came from.
    QWidget* asking = QApplication::activeWindow();
    // The help window is made for its text when it is not open.
    const QPointer<HelpWindow> help = m_help ? m_help.data() : createHelpWindow();
    // One time stamp for every page, taken before the dialog.
    const QString stamp = printStamp(QDateTime::currentDateTime());
    QPrinter printer(QPrinter::HighResolution);
    if (m_os.dialogs().print(asking, printer) && help)
        printHelpPages(printer, *help->document(), stamp);
    if (help)
        help->close();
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
    bringToFront(m_control);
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
    m_control->enableStart();
    if (m_tray)
        m_tray->setStartEnabled(true);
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

QString App::progressFilePath() const {
    return QDir(m_os.folders().preferencesFolder()).filePath(ProgressFile::kFileName);
}

QString App::learningOptionsPath() const {
    return QDir(m_os.folders().preferencesFolder()).filePath(QStringLiteral("glimmora.ini"));
}

void App::readProgress() {
    // On a thread of its own: a file of a million pairs takes seconds to
    // read, which the windows do not wait for. Until it is read, shows and
    // grades are noted for the book read.
    const QString path = progressFilePath();
    auto reading = std::make_shared<ProgressFile::Read>();
    m_progressReading = reading;
    m_progressReader = QThread::create([reading, path] { *reading = ProgressFile::read(path); });
    connect(m_progressReader, &QThread::finished, this, &App::takeProgress);
    m_progressReader->start();
}

void App::takeProgress() {
    if (m_progressRead || !m_progressReader)
        return;
    m_progressReader->wait();
    delete m_progressReader;
    m_progressReader = nullptr;
    ProgressFile::Read read = std::move(*m_progressReading);
    m_progressReading.reset();
    m_progressRead = true;
    m_progressFound = read.found;
    for (const NotedBeforeRead& noted : std::as_const(m_notedBeforeRead)) {
        if (noted.grade)
            read.book.grade(noted.phrase, *noted.grade, noted.day);
        else
            read.book.noteShown(noted.phrase, noted.day);
    }
    m_notedBeforeRead.clear();
    m_book = std::move(read.book);
    const QString path = progressFilePath();
    const QString shown = QDir::toNativeSeparators(path);
    if (!read.error.isEmpty()) {
        m_keepProgressAside = true;
        m_os.dialogs().message(
            nullptr, tr("The progress file \"%1\" could not be read: %2. Every phrase starts in box 1; the "
                        "file is kept as \"%1.bak\" before grades are saved.")
                         .arg(OutsideText::visibleText(shown, 500), read.error));
    } else if (read.damagedLines > 0 || read.latin1Lines > 0) {
        m_keepProgressAside = true;
        const QString file = OutsideText::visibleText(shown, 500);
        QString lines;
        if (read.damagedLines > 0)
            lines = damagedLinesText(false, file, read.damagedLines, read.firstDamagedLine) + u' ';
        if (read.latin1Lines > 0)
            lines +=
                tr("The progress file \"%1\" is not all UTF-8 text: %2 of its lines were read as Latin-1, "
                   "and it is saved as UTF-8.")
                    .arg(file)
                    .arg(read.latin1Lines) +
                u' ';
        m_os.dialogs().message(nullptr, lines + tr("The file as it was is kept as \"%1.bak\".").arg(file));
    }
    // The days' grades likewise: nothing of them is replaced without a word.
    const QString grades =
        OutsideText::visibleText(QDir::toNativeSeparators(ProgressFile::gradesPath(path)), 500);
    if (!read.grades.error.isEmpty()) {
        m_keepGradesAside = true;
        m_os.dialogs().message(nullptr,
                               tr("The grades file \"%1\" could not be read: %2. The grades of past days "
                                  "are not shown; the file is kept as \"%1.bak\" before grades are saved.")
                                   .arg(grades, read.grades.error));
    } else if (read.grades.damagedLines > 0) {
        m_keepGradesAside = true;
        m_os.dialogs().message(
            nullptr, damagedLinesText(true, grades, read.grades.damagedLines, read.grades.firstDamagedLine) +
                         u' ' + tr("The file as it was is kept as \"%1.bak\".").arg(grades));
    }
    applyLearning();
    showProgress();
}

ProgressWindow* App::progressWindow() {
    finishStart();
    takeProgress(); // what it shows is read by then
    if (!m_progressWindow) {
        m_progressWindow = new ProgressWindow(m_os.dialogs());
        giveMainBar(m_progressWindow);
        m_progressWindow->showOptions(m_learning);
        m_progressWindow->showKeyProblem(m_keyProblem);
        connect(m_progressWindow, &ProgressWindow::optionsChanged, this, &App::setLearningOptions);
        connect(m_progressWindow, &ProgressWindow::resetRequested, this, &App::resetProgress);
    }
    showProgress();
    return m_progressWindow;
}

void App::showProgress() {
    // Of the table the run shows, or the one being edited.
    if (m_progressWindow)
        m_progressWindow->showSummary(
            m_book.summary(m_editor ? m_editor->table() : m_cycle->phrases(), QDate::currentDate()));
}

void App::applyLearning() {
    if (m_cycle)
        m_cycle->setProgress(m_learning.grading && m_progressRead ? &m_book : nullptr, m_learning.restLearned);
}

void App::grade(Grade grade) {
    if (!m_learning.grading || !m_cycle || m_cycle->state() == RunState::Stopped || !m_cycle->lastShown())
        return;
    finishStart();
    const Phrase phrase = *m_cycle->lastShown();
    m_book.grade(phrase, grade, QDate::currentDate());
    if (!m_progressRead)
        m_notedBeforeRead.append({phrase, grade, QDate::currentDate()});
    m_cycle->progressChanged(phrase);
    m_progressChanged = true;
    // A heavy check mark or cross beside the phrase for a moment; the focus stays where it is.
    // With the band empty (between the parts, or after Part B), the phrase
    // graded is named beside the mark.
    m_band->showMark(grade == Grade::Knew ? QStringLiteral("\u2714") : QStringLiteral("\u2718"), phrase.partA);
    m_markTimer->setMode(platform::Timer::Mode::Single);
    saveProgressSoon();
}

void App::saveProgressSoon() {
    if (m_progressSaveTimer && m_progressSaveTimer->mode() == platform::Timer::Mode::Off)
        m_progressSaveTimer->setMode(platform::Timer::Mode::Single);
}

bool App::saveProgress() {
    if (m_progressSaveTimer)
        m_progressSaveTimer->setMode(platform::Timer::Mode::Off);
    if (!m_progressChanged || !m_progressRead)
        return true;
    const QString path = progressFilePath();
    QString error;
    QString failedPath = path;
    if (m_keepProgressAside) {
        error = ProgressFile::keepAside(path);
        if (error.isEmpty())
            m_keepProgressAside = false;
    }
    if (error.isEmpty() && m_keepGradesAside) {
        failedPath = ProgressFile::gradesPath(path);
        error = ProgressFile::keepAside(failedPath);
        if (error.isEmpty())
            m_keepGradesAside = false;
    }
    if (error.isEmpty())
        error = ProgressFile::write(path, m_book, &failedPath);
    if (!error.isEmpty()) {
        // Said once, not at every grade: the user is working in another
        // program. It is tried again at the next grade, and said again at quit.
        if (std::exchange(m_progressSaveFailed, true) && !m_quitting)
            return false;
        tellNotSaved(nullptr, tr("The progress could not be saved to \"%1\": %2"), failedPath, error);
        return false;
    }
    m_progressChanged = false;
    m_progressFound = true;
    m_progressSaveFailed = false;
    // The progress window follows at each save, not at each grade: a summary
    // goes through the whole table.
    showProgress();
    return true;
}

void App::setLearningOptions(const LearningOptions& options) {
    const bool keysChanged = options.knewKey != m_learning.knewKey || options.missedKey != m_learning.missedKey;
    m_learning = options;
    if (const QString error = writeLearningOptions(learningOptionsPath(), options); !error.isEmpty())
        tellNotSaved(nullptr, tr("The learning options could not be saved to \"%1\": %2"), learningOptionsPath(),
                     error);
    applyLearning();
    if (m_cycle)
        runStateChanged(m_cycle->state());
    // The desktop is offered the new keys (where it keeps the shortcuts).
    if (keysChanged && m_band)
        bindDesktopShortcuts();
}

void App::resetProgress() {
    takeProgress();
    m_book.reset();
    m_progressChanged = true;
    applyLearning();
    showProgress();
    saveProgressSoon();
}

void App::runStateChanged(RunState state) {
    if (m_tray)
        m_tray->showRunState(state);
    platform::GlobalShortcuts& keys = m_os.globalShortcuts();
    // The keys are Glimmora's only while a run shows phrases: paused,
    // stopped or quitting, they reach the other programs as before.
    if (state != RunState::Running || !m_learning.grading || m_quitting) {
        keys.release();
        return;
    }
    const QList<QKeySequence> wanted{QKeySequence::fromString(m_learning.knewKey, QKeySequence::PortableText),
                                     QKeySequence::fromString(m_learning.missedKey, QKeySequence::PortableText)};
    const QList<QKeySequence> refused = keys.take(wanted);
    QStringList problems;
    for (const QKeySequence& key : refused) {
        if (key.isEmpty())
            continue;
        const QString name = key.toString(QKeySequence::NativeText);
        const QString what = key == wanted.first() ? tr("I knew it") : tr("I missed it");
        problems << tr("%1 (\"%2\") is taken by another program, or this desktop lets no program take "
                       "keys.")
                        .arg(name, what);
        // Said once a session for each key, however often a run starts.
        if (!m_toldKeys.contains(name)) {
            m_toldKeys << name;
            m_os.dialogs().message(
                nullptr, tr("Glimmora cannot use the shortcut %1 (\"%2\"): another program uses it, or this "
                            "desktop does not let programs take keys. Choose another key in Flash Text > "
                            "Progress.")
                             .arg(name, what));
        }
    }
    m_keyProblem = problems.join(u' ');
    if (m_progressWindow)
        m_progressWindow->showKeyProblem(m_keyProblem);
}

void App::writeAtQuit() {
    m_quitting = true;
    // Grades given while the file was being read are saved with what it held.
    takeProgress();
    m_os.globalShortcuts().release();
    writeSettings();
    saveProgress();
}

void App::writeSettings() {
    // Settings that were never read are not written over the file.
    if (m_settingsWritten || !m_started)
        return;
    m_settingsWritten = true;
    const QString path = settingsFilePath();
    if (const QString error = writeSettingsFile(path, m_settings); !error.isEmpty())
        tellNotSaved(nullptr, tr("The settings could not be saved to \"%1\": %2"), path, error);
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

QString App::remoteCommand(const QString& command) {
    if (!m_started || !m_cycle || !m_control)
        return tr("Glimmora is still starting; try again in a moment.");
    if (m_quitting)
        return tr("Glimmora is quitting.");
    if (command == QLatin1String("start"))
        return startRun();
    if (command == QLatin1String("stop"))
        return stopRun();
    if (command == QLatin1String("pause"))
        return pauseRun();
    if (command == QLatin1String("continue"))
        return continueRun();
    if (command == QLatin1String("toggle"))
        return toggleRun();
    if (command == QLatin1String("knew"))
        return gradeLast(Grade::Knew);
    if (command == QLatin1String("missed"))
        return gradeLast(Grade::Missed);
    if (command == QLatin1String("show-table")) {
        if (!runCommand(QStringLiteral("PhrasesShow")))
            return tr("Glimmora is waiting for an answer in one of its windows; answer it first.");
        return {};
    }
    if (command == QLatin1String("quit")) {
        if (!quit())
            return tr("Glimmora did not quit: a window could not save what it holds.");
        return {};
    }
    return tr("Glimmora does not know the command \"%1\".").arg(OutsideText::visibleText(command, 40));
}

QString App::startRun() {
    if (m_cycle->state() != RunState::Stopped)
        return tr("A run is already on.");
    // As the Start button: it waits until the user has been through Setup once.
    if (!m_control->runButton()->isEnabled())
        return tr("Start is not available yet: open Setup and close it once first.");
    m_cycle->start();
    return {};
}

QString App::stopRun() {
    if (m_cycle->state() == RunState::Stopped)
        return tr("No run is on.");
    m_cycle->stop();
    return {};
}

QString App::pauseRun() {
    if (m_cycle->state() == RunState::Stopped)
        return tr("No run is on.");
    if (m_cycle->state() == RunState::Paused)
        return tr("The run is already paused.");
    m_cycle->pause();
    return {};
}

QString App::continueRun() {
    if (m_cycle->state() == RunState::Stopped)
        return tr("No run is on.");
    if (m_cycle->state() == RunState::Running)
        return tr("The run is not paused.");
    m_cycle->resume(m_editor ? m_editor->table() : m_cycle->phrases());
    return {};
}

QString App::toggleRun() {
    switch (m_cycle->state()) {
    case RunState::Running:
        return pauseRun();
    case RunState::Paused:
    case RunState::Held:
        return continueRun();
    case RunState::Stopped:
        break;
    }
    return tr("No run is on.");
}

QString App::gradeLast(Grade grade) {
    if (!m_learning.grading)
        return tr("Grading is off; it is switched on in Flash Text > Progress.");
    if (m_cycle->state() == RunState::Stopped)
        return tr("No run is on.");
    if (!m_cycle->lastShown())
        return tr("No phrase to grade: none has been shown in the last period.");
    this->grade(grade);
    return {};
}

void App::setDesktopOptions(const DesktopOptions& options) {
    m_desktopOptions = options;
    if (const QString error = writeDesktopOptions(learningOptionsPath(), options); !error.isEmpty())
        tellNotSaved(nullptr, tr("The desktop options could not be saved to \"%1\": %2"), learningOptionsPath(),
                     error);
    applyDesktopOptions();
}

bool App::setStartWithSession(bool on) {
    const QString error = m_os.autostart().setEnabled(on);
    if (m_desktopWindow)
        m_desktopWindow->showOptions(m_desktopOptions, m_os.autostart().enabled());
    if (error.isEmpty())
        return true;
    m_os.dialogs().message(m_desktopWindow, on ? tr("Glimmora could not be set to start when you log in: %1").arg(error)
                                               : tr("Glimmora could not be kept from starting when you log in: %1")
                                                     .arg(error));
    return false;
}

DesktopWindow* App::desktopWindow() {
    finishStart();
    if (!m_desktopWindow) {
        m_desktopWindow = new DesktopWindow;
        giveMainBar(m_desktopWindow);
        connect(m_desktopWindow, &DesktopWindow::optionsChanged, this, &App::setDesktopOptions);
        connect(m_desktopWindow, &DesktopWindow::startWithSessionChanged, this, &App::setStartWithSession);
    }
    m_desktopWindow->showOptions(m_desktopOptions, m_os.autostart().enabled());
    m_desktopWindow->showTrayAvailable(TrayIcon::available());
    return m_desktopWindow;
}

void App::applyDesktopOptions() {
    if (!m_cycle)
        return;
    // The watch is made only when wanted: a second connection to the display.
    if (m_desktopOptions.quietInFullScreen) {
        platform::FullScreenWatch& watch = m_os.fullScreenWatch();
        if (!m_watchingFullScreen) {
            connect(&watch, &platform::FullScreenWatch::fullScreenChanged, this, &App::fullScreenChanged);
            m_watchingFullScreen = true;
        }
        fullScreenChanged(watch.fullScreen());
    } else if (m_watchingFullScreen) {
        disconnect(&m_os.fullScreenWatch(), &platform::FullScreenWatch::fullScreenChanged, this,
                   &App::fullScreenChanged);
        m_watchingFullScreen = false;
        fullScreenChanged(false);
    }
    if (m_band)
        updateTray();
}

void App::updateTray() {
    if (!m_desktopOptions.trayIcon || !TrayIcon::available() || m_quitting) {
        delete m_tray;
        m_tray = nullptr;
        return;
    }
    if (m_tray)
        return;
    m_tray = new TrayIcon(this);
    connect(m_tray, &TrayIcon::startRequested, this, &App::startRun);
    connect(m_tray, &TrayIcon::stopRequested, this, &App::stopRun);
    connect(m_tray, &TrayIcon::pauseRequested, this, &App::pauseRun);
    connect(m_tray, &TrayIcon::resumeRequested, this, &App::continueRun);
    connect(m_tray, &TrayIcon::phraseTableRequested, this, [this] { runCommand(QStringLiteral("PhrasesShow")); });
    connect(m_tray, &TrayIcon::setupRequested, this, [this] {
        // As the control window's button: only while no run is on.
        if (m_cycle->state() == RunState::Stopped && !QApplication::activeModalWidget())
            showSetup();
    });
    connect(m_tray, &TrayIcon::quitRequested, this, &App::quit);
    connect(m_tray, &TrayIcon::controlWindowRequested, this, &App::bringForward);
    m_tray->setStartEnabled(m_control && m_control->runButton()->isEnabled());
    m_tray->showRunState(m_cycle->state());
    m_tray->setVisible(true);
}

void App::bindDesktopShortcuts() {
    platform::DesktopShortcuts* shortcuts = m_os.desktopShortcuts();
    if (!shortcuts)
        return;
    if (!m_desktopShortcutsBound) {
        m_desktopShortcutsBound = true;
        connect(shortcuts, &platform::DesktopShortcuts::activated, this, [this](const QString& id) {
            if (id == QLatin1String("pause"))
                toggleRun();
            else if (id == QLatin1String("knew"))
                gradeLast(Grade::Knew);
            else if (id == QLatin1String("missed"))
                gradeLast(Grade::Missed);
        });
    }
    shortcuts->bind({{QStringLiteral("pause"), tr("Pause or continue the run"), QString()},
                     {QStringLiteral("knew"), tr("I knew it: grade the phrase shown"), portalTrigger(m_learning.knewKey)},
                     {QStringLiteral("missed"), tr("I missed it: grade the phrase shown"),
                      portalTrigger(m_learning.missedKey)}});
}

void App::fullScreenChanged(bool fullScreen) {
    m_cycle->setQuiet(fullScreen);
    if (fullScreen)
        m_speech->silence();
}

void App::setSpeechOptions(const SpeechOptions& options) {
    m_speechOptions = options;
    if (const QString error = writeSpeechOptions(learningOptionsPath(), options); !error.isEmpty())
        tellNotSaved(m_speechWindow, tr("The speech options could not be saved to \"%1\": %2"),
                     learningOptionsPath(), error);
    m_speech->setOptions(options);
    if (options.parts != SpokenParts::None)
        m_speech->prepare();
}

void App::testSpeech(PhrasePart part) {
    const PhraseTable& phrases = m_cycle->phrases();
    QString sample;
    if (!phrases.isEmpty())
        sample = (part == PhrasePart::A ? phrases.partA(0) : phrases.partB(0)).toString();
    // Without a phrase, the language's own name for itself.
    if (sample.trimmed().isEmpty()) {
        const QString language = m_speechOptions.voiceOf(part).language;
        sample = (language.isEmpty() ? QLocale::system() : QLocale(language)).nativeLanguageName();
    }
    if (sample.trimmed().isEmpty()) // the "C" locale has no name
        sample = QStringLiteral("Glimmora");
    m_speech->sayNow(part, sample);
}

SpeechWindow* App::speechWindow() {
    finishStart();
    if (!m_speechWindow) {
        m_speechWindow = new SpeechWindow;
        giveMainBar(m_speechWindow);
        connect(m_speechWindow, &SpeechWindow::optionsChanged, this, &App::setSpeechOptions);
        connect(m_speechWindow, &SpeechWindow::testRequested, this, &App::testSpeech);
    }
    // The lists need the engine's voices: it starts now if it has not.
    if (!m_speakerFollowed) {
        m_speakerFollowed = true;
        m_speech->prepare();
        connect(&m_os.speaker(), &platform::Speaker::statusChanged, this, &App::showSpeechEngine);
    }
    m_speechWindow->showOptions(m_speechOptions);
    showSpeechEngine();
    return m_speechWindow;
}

void App::showSpeechEngine() {
    if (!m_speechWindow)
        return;
    const platform::Speaker& speaker = m_os.speaker();
    switch (speaker.status()) {
    case platform::Speaker::Status::Starting:
        m_speechWindow->showEngine({}, QLocale::system(), tr("Starting the speech engine..."), false);
        break;
    case platform::Speaker::Status::Available:
        m_speechWindow->showEngine(speaker.voices(), speaker.defaultLanguage(), QString(), true);
        break;
    case platform::Speaker::Status::Unavailable:
        m_speechWindow->showEngine({}, QLocale::system(), tr("%1 Phrases are flashed without speech.").arg(speaker.problem()),
                                   false);
        break;
    }
}

QString App::damagedLinesText(bool gradesFile, const QString& file, qsizetype lines, qsizetype first) {
    if (lines == 1)
        return (gradesFile
                    ? tr("A line of the grades file \"%1\" could not be understood and was left out (line "
                         "%2).")
                    : tr("A line of the progress file \"%1\" could not be understood and was left out (line "
                         "%2)."))
            .arg(file)
            .arg(first);
    return (gradesFile
                ? tr("%1 lines of the grades file \"%2\" could not be understood and were left out (the "
                     "first "
                     "is line %3).")
                : tr("%1 lines of the progress file \"%2\" could not be understood and were left out (the "
                     "first is line %3)."))
        .arg(lines)
        .arg(file)
        .arg(first);
}

void App::tellNotSaved(QWidget* parent, const QString& message, const QString& path, const QString& error) {
    m_os.dialogs().message(parent, message.arg(OutsideText::visibleText(QDir::toNativeSeparators(path), 500), error));
}
