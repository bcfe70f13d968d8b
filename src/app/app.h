#pragma once

#include "core/phrasestore.h"
#include "core/runcommand.h"
#include "core/settings.h"
#include "gui/control/controlwindow.h"
#include "gui/phrases/phraseeditor.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <memory>

class DesktopFeature;
class Feature;
class FlashCycle;
class HelpFeature;
class LearningFeature;
class MenuBarActions;
class OverlayBand;
class PhraseTable;
class QMenuBar;
class SetupWindow;
class Shell;
class SpeechFeature;
namespace platform {
class Services;
class Timer;
}

// The application: creates the run, the specified windows and each feature
// and connects them, owns the settings between start-up and quit, the order
// of both, the menus and the run commands. The platform's application object
// (QApplication) is created before it, by runProgram() (program.h).
// Everything it, its windows and its features ask of the operating system
// goes through `os`.
class App final : public QObject {
    Q_OBJECT
public:
    // `manifestUrl`: where the update check asks for the manifest (the
    // program gives the build's address). Without one, a check fails at once,
    // asking nobody.
    explicit App(platform::Services& os, QUrl manifestUrl = QUrl());
    ~App() override;

    // Start-up, in order: the menus and their commands, the settings, the
    // run, the features, the phrases read for it (when there are none, a word
    // and the phrase editor), the control window at its saved place. Then,
    // once the control window has drawn its first frame, the band on the main
    // screen, and each feature begins; asking for the band makes it at once.
    // The setup window is made when first needed.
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

    // Carries out a run command, from whichever surface it came. Returns an
    // empty text when it was done, else why not, for the user, in one line.
    QString carryOut(RunCommand command);
    // The same for a command named on another start's command line
    // ("start", "show-table"; see runCommands()).
    QString remoteCommand(const QString& name);

    // The phrase editor, created on the table read from the store when there is none.
    PhraseEditor* phraseEditor();
    PhraseEditor* existingPhraseEditor() const { return m_editor; }

    // Runs a menu command by its item's name: the frontmost window's own
    // handler first, then the application's. False when nothing handled it.
    bool runCommand(const QString& name);

    MenuBarActions* mainMenus() const { return m_mainMenus; }
    MenuBarActions* helpMenus() const { return m_helpMenus; }

    ControlWindow* controlWindow() const { return m_control; }
    // The setup window, made (out of sight beside the control window) when there is none.
    SetupWindow* setupWindow();
    OverlayBand* band();
    FlashCycle* cycle() const { return m_cycle; }
    const Settings& settings() const { return m_settings; }

    // The features, made at start().
    LearningFeature* learning() const { return m_learning; }
    DesktopFeature* desktop() const { return m_desktop; }
    SpeechFeature* speech() const { return m_speech; }
    HelpFeature* help() const { return m_help; }

private:
    void installMenus();
    // Greys the menu items that open a window or dialog while a modal window
    // is up, and gives them back once it is gone.
    void greyCommandsUnderModalWindow();
    void createFeatures();
    template <typename F> F* addFeature(F* feature);
    void showPhraseEditor();
    void finishStart();
    void createBand();
    // Out of sight, beside the control window's left edge `besideLeft`.
    void createSetupWindow(int besideLeft);
    // Where the control window's content starts, or is to start.
    int controlLeft() const;
    void showSetup();
    void leaveSetup();
    void settingsEdited(Settings settings);
    // The phrase table the user sees: the one being edited while the phrase
    // table is open (tableEdited(), null while it is not), else the run's own.
    const PhraseTable* tableEdited() const;
    const PhraseTable& tableShown() const;
    QString settingsFilePath() const;
    QString optionsFilePath() const;
    // What is written at quit, however the program quits: the settings, and
    // what each feature holds. Once.
    void writeAtQuit();

    platform::Services& m_os;
    QUrl m_manifestUrl;
    PhraseStore m_store; // in the Preferences folder
    Settings m_settings;
    platform::Timer* m_finishStartTimer = nullptr;
    bool m_started = false;
    bool m_written = false;
    bool m_quitting = false;
    // Start waits until the user has been through the setup window once.
    bool m_startAllowed = false;
    FlashCycle* m_cycle = nullptr;
    OverlayBand* m_band = nullptr;
    SetupWindow* m_setup = nullptr;
    QPointer<ControlWindow> m_control;
    QPointer<PhraseEditor> m_editor;
    MenuBarActions* m_mainMenus = nullptr;
    MenuBarActions* m_helpMenus = nullptr;
    QMenuBar* m_systemBar = nullptr; // the one bar for all windows, where the system has one

    std::unique_ptr<Shell> m_shell;
    QList<Feature*> m_features; // in the order they begin
    LearningFeature* m_learning = nullptr;
    DesktopFeature* m_desktop = nullptr;
    SpeechFeature* m_speech = nullptr;
    HelpFeature* m_help = nullptr;
};
