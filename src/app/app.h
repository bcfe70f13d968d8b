#pragma once

#include "gui/control/controlwindow.h"
#include "gui/phrases/phraseeditor.h"
#include "gui/shell/aboutbox.h"
#include "gui/shell/helpwindow.h"
#include "gui/shell/selftestwindow.h"
#include "gui/update/updatewindow.h"
#include "core/desktopoptions.h"
#include "core/phrasestore.h"
#include "core/settings.h"
#include "core/speechoptions.h"
#include "learning/learningoptions.h"
#include "learning/progressbook.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class DesktopWindow;
class FlashCycle;
class PhraseSpeech;
class MenuBarActions;
class OverlayBand;
class QMenuBar;
class QThread;
class ProgressWindow;
class SetupWindow;
class SpeechWindow;
class TrayIcon;
namespace platform {
class Services;
class Timer;
}

// The application: creates the run and the windows and connects them, owns
// the settings between start-up and quit, and the order of both. The
// platform's application object (QApplication) is created before it, by
// runProgram() (program.h). Everything it and its windows ask of the
// operating system goes through `os`.
class App final : public QObject {
    Q_OBJECT
public:
    // `manifestUrl`: where the update check asks for the manifest (the
    // program gives the build's address). Without one, a check fails at once,
    // asking nobody.
    explicit App(platform::Services& os, QUrl manifestUrl = QUrl());
    ~App() override;

    // Start-up, in order: the menus and their commands, the settings, the
    // run, the phrases read for it (when there are none, a word and the phrase
    // editor), the control window at its saved place. Then, once the control
    // window has drawn its first frame, the band on the main screen; asking
    // for it makes it at once. The setup window is made when first needed.
    void start();

    // Quits: closes the other windows (so that they save what they hold),
    // then leaves the event loop. False, without quitting, when a window
    // refused to close. Closing the control window does the same.
    bool quit();
    // Quits even past a window that refused once (the phrase table's second
    // close discards what could not be saved, after saying so): for when the
    // system asks the program to end.
    void quitAnyway();
    // The same, when the system asks the program to end (a signal, the end of
    // the session): no message waits for an answer, and a failure to save is
    // told on standard error.
    void quitForSystem();

    // Brings the control window to the front, as another start of the program asks.
    void bringForward();

    // Carries out a command from the command line of another start
    // ("start", "stop", "pause", "continue", "toggle", "knew", "missed",
    // "show-table", "quit"), as the control window's buttons and the menus
    // would. Returns an empty text when it was done, else why not, for the
    // user, in one line.
    QString remoteCommand(const QString& command);

    // The run as the control window's buttons, the tray's menu, the command
    // line and the desktop's shortcuts steer it. Each returns an empty text
    // when done, else why not.
    QString startRun();
    QString stopRun();
    QString pauseRun();
    QString continueRun();
    QString toggleRun();
    QString gradeLast(Grade grade);

    // The phrase editor, created on the table read from the store when there is none.
    PhraseEditor* phraseEditor();
    PhraseEditor* existingPhraseEditor() const { return m_editor; }

    // Runs a menu command by its item's name: the frontmost window's own
    // handler first, then the application's. False when nothing handled it.
    bool runCommand(const QString& name);

    // The shell's windows: each exists at most once; showing one that
    // exists brings it to the front.
    HelpWindow* helpWindow() const { return m_help; }
    AboutBox* aboutBox() const { return m_about; }
    SelfTestWindow* selfTestWindow() const { return m_selfTest; }
    UpdateWindow* updateWindow() const { return m_update; }
    MenuBarActions* mainMenus() const { return m_mainMenus; }
    MenuBarActions* helpMenus() const { return m_helpMenus; }

    ControlWindow* controlWindow() const { return m_control; }
    // The setup window, made (out of sight beside the control window) when there is none.
    SetupWindow* setupWindow();
    OverlayBand* band();
    FlashCycle* cycle() const { return m_cycle; }
    const Settings& settings() const { return m_settings; }

    // The settings file in the Preferences folder.
    QString settingsFilePath() const;
    const PhraseStore& phraseStore() const { return m_store; }

    // Learning. A grade goes to the phrase shown last in a run, until the
    // next one starts: its box changes, the run's draw follows, the band
    // shows a mark beside it for a moment and the progress file is saved
    // soon after. Nothing happens when grading is off or nothing has shown.
    void grade(Grade grade);
    const ProgressBook& progress() const { return m_book; }
    // Whether the progress file has been read (it is read after start-up, on a thread of its own).
    bool progressRead() const { return m_progressRead; }
    const LearningOptions& learningOptions() const { return m_learning; }
    // Applies options, as the progress window sets them, and writes them.
    void setLearningOptions(const LearningOptions& options);
    // Every phrase back to box 1 with nothing counted.
    void resetProgress();
    // The progress window, made when there is none, showing the progress now.
    ProgressWindow* progressWindow();
    // The progress file and the options' file (learning and desktop), in the Preferences folder.
    QString progressFilePath() const;
    QString learningOptionsPath() const;

    // Desktop integration: quiet while a window is full screen, the tray
    // icon (where the desktop has a tray), starting with the session.
    const DesktopOptions& desktopOptions() const { return m_desktopOptions; }
    // Applies options, as the Desktop window sets them, and writes them.
    void setDesktopOptions(const DesktopOptions& options);
    // Makes the program start with the session, or no longer; false when that failed (and was told).
    bool setStartWithSession(bool on);
    // The Desktop window, made when there is none.
    DesktopWindow* desktopWindow();
    // The tray icon; null where there is none (no tray, or the option is off).
    TrayIcon* trayIcon() const { return m_tray; }

    // Speech: the parts of the phrases said as they are flashed.
    const SpeechOptions& speechOptions() const { return m_speechOptions; }
    // Applies options, as the Speech window sets them, and writes them.
    void setSpeechOptions(const SpeechOptions& options);
    // Says a sample in the voice of `part`: that part of the run's first phrase.
    void testSpeech(PhrasePart part);
    // The Speech window, made when there is none; opening it starts the speech engine.
    SpeechWindow* speechWindow();

private:
    void installMenus();
    // Greys the menu items that open a window or dialog while a modal window
    // is up, and gives them back once it is gone.
    void greyCommandsUnderModalWindow();
    void addCommand(const QString& name, std::function<bool()> handler);
    void giveMainBar(QWidget* window);
    HelpWindow* createHelpWindow();
    void showPhraseEditor();
    void printHelp();
    void checkForUpdates();
    void finishStart();
    void createBand();
    // Out of sight, beside the control window's left edge `besideLeft`.
    void createSetupWindow(int besideLeft);
    // Where the control window's content starts, or is to start.
    int controlLeft() const;
    void showSetup();
    void leaveSetup();
    void settingsEdited(Settings settings);
    // Tells the user that a file could not be written: `message` says which,
    // with %1 for its path and %2 for why.
    void tellNotSaved(QWidget* parent, const QString& message, const QString& path, const QString& error);
    // "A line of the progress file ... could not be understood", or of the grades file.
    static QString damagedLinesText(bool gradesFile, const QString& file, qsizetype lines, qsizetype first);
    // Writes the settings file; once, however the program quits.
    void writeSettings();
    // What is written at quit, however the program quits: the settings and the progress.
    void writeAtQuit();
    // Reads the progress file, after the control window's first frame, on a thread of its own.
    void readProgress();
    // Takes the progress read, waiting for the reading when it is not done.
    void takeProgress();
    // Saves the progress file now, when anything changed; false when that failed (and was told).
    bool saveProgress();
    // Saves the progress file shortly, with whatever comes in meanwhile.
    void saveProgressSoon();
    // The draw follows the boxes while grading is on.
    void applyLearning();
    void runStateChanged(RunState state);
    // The progress window shows the progress as it is now.
    void showProgress();
    // The full-screen watch, the tray icon and the desktop's shortcuts, as the options say.
    void applyDesktopOptions();
    void updateTray();
    void bindDesktopShortcuts();
    // The active window became full screen, or is no longer: the run keeps quiet meanwhile.
    void fullScreenChanged(bool fullScreen);
    // The Speech window shows the engine as it is now.
    void showSpeechEngine();

    platform::Services& m_os;
    QUrl m_manifestUrl;
    PhraseStore m_store; // in the Preferences folder
    Settings m_settings;
    platform::Timer* m_finishStartTimer = nullptr;
    bool m_started = false;
    bool m_settingsWritten = false;
    FlashCycle* m_cycle = nullptr;
    OverlayBand* m_band = nullptr;
    SetupWindow* m_setup = nullptr;
    QPointer<ControlWindow> m_control;
    QPointer<PhraseEditor> m_editor;
    QPointer<HelpWindow> m_help;
    QPointer<AboutBox> m_about;
    QPointer<SelfTestWindow> m_selfTest;
    QPointer<UpdateWindow> m_update;
    MenuBarActions* m_mainMenus = nullptr;
    MenuBarActions* m_helpMenus = nullptr;
    QMenuBar* m_systemBar = nullptr; // the one bar for all windows, where the system has one
    // The application's command handlers, in the order they were registered.
    QList<std::pair<QString, std::function<bool()>>> m_commands;
    bool m_quitting = false;

    ProgressBook m_book;
    LearningOptions m_learning;
    bool m_progressRead = false;
    QThread* m_progressReader = nullptr;
    std::shared_ptr<ProgressFile::Read> m_progressReading;
    // Shows and grades that came before the file was read, to go into the book read.
    struct NotedBeforeRead {
        Phrase phrase;
        std::optional<Grade> grade; // none: shown
        QDate day;
    };
    QList<NotedBeforeRead> m_notedBeforeRead;
    bool m_progressFound = false;     // there was a progress file at start
    bool m_progressChanged = false;   // since the last save
    bool m_keepProgressAside = false; // the file read was damaged: kept before it is replaced
    bool m_keepGradesAside = false;   // the same of the grades file
    bool m_progressSaveFailed = false;  // and was told
    platform::Timer* m_progressSaveTimer = nullptr;
    platform::Timer* m_markTimer = nullptr;
    QStringList m_toldKeys;  // the keys said to be taken elsewhere, this session
    QString m_keyProblem;    // what the progress window says about the keys
    QPointer<ProgressWindow> m_progressWindow;

    DesktopOptions m_desktopOptions;
    bool m_watchingFullScreen = false;
    TrayIcon* m_tray = nullptr;
    QPointer<DesktopWindow> m_desktopWindow;
    bool m_desktopShortcutsBound = false;

    SpeechOptions m_speechOptions;
    PhraseSpeech* m_speech = nullptr;
    QPointer<SpeechWindow> m_speechWindow;
    bool m_speakerFollowed = false; // the Speech window follows the engine's start
};
