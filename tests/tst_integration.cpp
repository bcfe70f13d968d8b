// The program among the desktop's parts, as it is wired: commands from the
// command line of another start (through the single-instance channel), the
// full-screen watch, the Desktop window's options, starting with the
// session, and the shortcuts a desktop keeps for the program.
#include "app/app.h"
#include "features/learning/learningfeature.h"
#include "features/desktop/desktopfeature.h"
#include "core/desktopoptions.h"
#include "flash/flashcycle.h"
#include "gui/control/controlwindow.h"
#include "gui/desktop/desktopwindow.h"
#include "gui/overlay/overlayband.h"
#include "gui/setup/setupwindow.h"
#include "platform/fake/fakeservices.h"
#include "platform/singleinstance.h"

#include "appfixture.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <future>

namespace {

// One phrase a line, with a tab between Part A and Part B. The first line, alpha and one, is
// repeated by hand in the grading test, so the two have to change together.
const QByteArray kPhrases = "alpha\tone\nbeta\ttwo\ngamma\tthree\n";

// Where the run is when a command comes.
// HeldLong: running, then the phrase table opened, and a minute later.
enum class Before { Fresh, Stopped, FirstPhraseDue, Running, Paused, HeldLong };

// Part A shows for 5 s, Part B a second later for 2 s, a phrase every 10 s.
constexpr int kPeriod = 10000;

} // namespace

// Lets Before be a column type in the data tables and be fetched again. It has to stand at global
// scope, after the enum and ahead of the first use.
Q_DECLARE_METATYPE(Before)

class TestIntegration : public QObject, private AppFixture {
    Q_OBJECT
private slots:
    // QtTest runs the private slots as tests, in the order declared, except for names it keeps for
    // itself: init and cleanup go around each test, and a slot ending in _data fills the table for
    // the test it is named after.
    void init();
    void cleanup();

    void commandsSteerTheRun_data();
    void commandsSteerTheRun();
    void gradingCommandsGradeThePhraseShownLast_data();
    void gradingCommandsGradeThePhraseShownLast();
    void showTableAndQuitCommands();
    void commandsTravelTheChannel();
    void twoCommandsAtOnceAreBothAnswered();

    void fullScreenKeepsTheBandQuiet();
    void fullScreenOptionOffLeavesTheRunAlone();
    void desktopWindowSetsTheOptions();
    void startWithSessionIsSetAndAFailureTold();
    void desktopShortcutsAreBoundAndSteerTheRun();
    void withoutAPortalNothingIsBound();

private:
    // Not a slot, so QtTest does not take it for a test.
    void bringTo(Before before);
};

// Runs ahead of each test and again for each row of a data table, so no row sees the progress of
// another. The program is not started here: a test can still write settings or change the fake
// services before it calls bringTo.
void TestIntegration::init() {
    initFixture();
    writePrefs(QStringLiteral("glimmora4.txt"), kPhrases);
}

// QtTest calls this after a failed test too, so the fixture is taken down even when a check left
// the test early.
void TestIntegration::cleanup() {
    cleanupFixture();
}

// The states lie along one path, and each early return is a stop on it: start, pass Setup, press
// Start, let the first phrase come. From there Paused and HeldLong take one step more, while
// Running is the path with nothing added. Whatever the program reads at its start has to be in
// place before this is called.
void TestIntegration::bringTo(Before before) {
    startAndSettle();
    if (before == Before::Fresh)
        return;
    // Start waits until the user has been through Setup once.
    passSetup();
    // Setup is done but nothing runs yet. This is what sets Stopped apart from Fresh: the start
    // command works from here and is refused there.
    if (before == Before::Stopped)
        return;
    // The button starts the run, not the start command, so the rows that test that command do not
    // lean on it for their own beginning.
    control()->runButton()->click();
    if (before == Before::FirstPhraseDue)
        return;
    // The first phrase is due 100 ms into the run. Without this step the cycle has no last phrase,
    // which is the very state FirstPhraseDue stands for.
    clock().advance(100);
    QVERIFY(m_app->cycle()->lastShown());
    if (before == Before::Paused)
        control()->pauseButton()->click();
    if (before == Before::HeldLong) {
        QVERIFY(m_app->runCommand(QStringLiteral("PhrasesShow")));
        // A minute is six periods, far beyond the 5 s of Part A, so the phrase shown before the
        // table opened is long gone from the band.
        clock().advance(60000);
    }
}

// Each row gives its values in the order of the columns, and the test fetches them by column name.
// The refusal is only a piece of the expected answer, so the wording around it may change without
// touching the table.
void TestIntegration::commandsSteerTheRun_data() {
    QTest::addColumn<Before>("before");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("refusal"); // empty: done
    QTest::addColumn<RunState>("after");
    QTest::addColumn<QString>("runCaption");
    QTest::addColumn<QString>("pauseCaption");

    QTest::newRow("start") << Before::Stopped << "start" << "" << RunState::Running << "Stop" << "Pause";
    // Same command as the row above, but Setup was never passed: the answer sends the user there
    // and the run stays stopped.
    QTest::newRow("start before Setup was used") << Before::Fresh << "start" << "open Setup" << RunState::Stopped
                                                 << "Start" << "Pause";
    QTest::newRow("start during a run") << Before::Running << "start" << "already on" << RunState::Running << "Stop"
                                        << "Pause";
    // Start is no second way to continue: a paused run is on already, so it is refused and stays
    // paused.
    QTest::newRow("start while paused") << Before::Paused << "start" << "already on" << RunState::Paused << "Stop"
                                        << "Continue";
    QTest::newRow("stop") << Before::Running << "stop" << "" << RunState::Stopped << "Start" << "Pause";
    // The pause button keeps its Continue caption after this stop, while a stop from a running
    // state leaves it at Pause.
    QTest::newRow("stop while paused") << Before::Paused << "stop" << "" << RunState::Stopped << "Start"
                                       << "Continue";
    QTest::newRow("stop without a run") << Before::Stopped << "stop" << "No run" << RunState::Stopped << "Start"
                                        << "Pause";
    QTest::newRow("pause") << Before::Running << "pause" << "" << RunState::Paused << "Stop" << "Continue";
    // Pausing needs a run, not a phrase: it is accepted although nothing has been shown yet.
    QTest::newRow("pause before the first phrase") << Before::FirstPhraseDue << "pause" << "" << RunState::Paused
                                                   << "Stop" << "Continue";
    QTest::newRow("pause while paused") << Before::Paused << "pause" << "already paused" << RunState::Paused
                                        << "Stop" << "Continue";
    QTest::newRow("pause without a run") << Before::Stopped << "pause" << "No run" << RunState::Stopped << "Start"
                                         << "Pause";
    QTest::newRow("continue") << Before::Paused << "continue" << "" << RunState::Running << "Stop" << "Pause";
    QTest::newRow("continue a run not paused") << Before::Running << "continue" << "not paused"
                                               << RunState::Running << "Stop" << "Pause";
    QTest::newRow("continue without a run") << Before::Stopped << "continue" << "No run" << RunState::Stopped
                                            << "Start" << "Pause";
    // Toggle picks its direction from the state: Running becomes Paused, Paused and Held become
    // Running, and without a run it is refused just as pause and continue are.
    QTest::newRow("toggle pauses") << Before::Running << "toggle" << "" << RunState::Paused << "Stop"
                                   << "Continue";
    QTest::newRow("toggle continues") << Before::Paused << "toggle" << "" << RunState::Running << "Stop" << "Pause";
    QTest::newRow("toggle without a run") << Before::Stopped << "toggle" << "No run" << RunState::Stopped
                                          << "Start" << "Pause";
    // The phrase table open: the run is held, and says so; Continue goes on at once.
    QTest::newRow("continue a held run") << Before::HeldLong << "continue" << "" << RunState::Running << "Stop"
                                         << "Pause";
    QTest::newRow("toggle a held run") << Before::HeldLong << "toggle" << "" << RunState::Running << "Stop"
                                       << "Pause";
    // Held and Paused are different states: pausing a held run is carried out, not refused as
    // already paused.
    QTest::newRow("pause a held run") << Before::HeldLong << "pause" << "" << RunState::Paused << "Stop"
                                      << "Continue";
    // The refusal leaves the run held. The pause button reads Continue here, as it does for a
    // paused run.
    QTest::newRow("start while held") << Before::HeldLong << "start" << "already on" << RunState::Held << "Stop"
                                      << "Continue";
    QTest::newRow("a command not known") << Before::Running << "dance" << "does not know" << RunState::Running
                                         << "Stop" << "Pause";
    // An empty command gets the same refusal as an unknown word. It must not pass for done, as
    // done is itself told by an empty answer.
    QTest::newRow("an empty command") << Before::Running << "" << "does not know" << RunState::Running << "Stop"
                                      << "Pause";
}

void TestIntegration::commandsSteerTheRun() {
    QFETCH(Before, before);
    QFETCH(QString, command);
    QFETCH(QString, refusal);
    QFETCH(RunState, after);
    QFETCH(QString, runCaption);
    QFETCH(QString, pauseCaption);
    bringTo(before);
    // An empty answer means the command was carried out; otherwise the answer is the reason it was
    // refused.
    const QString answer = m_app->remoteCommand(command);
    if (refusal.isEmpty())
        QCOMPARE(answer, QString());
    else
        QVERIFY2(answer.contains(refusal), qPrintable(answer));
    // Checked here on the program's own answer, before the channel has had a chance to fold lines
    // together.
    QVERIFY(!answer.contains(QLatin1Char('\n')));
    // Compared for refused commands as well: there the expected state is the one bringTo left, so
    // a refusal that still changed the run would fail.
    QCOMPARE(m_app->cycle()->state(), after);
    // The control window shows what the command did, as if its buttons were used.
    QCOMPARE(control()->runButton()->text(), runCaption);
    QCOMPARE(control()->pauseButton()->text(), pauseCaption);
    // The refusal goes back to the one who sent the command; no message box may open on the
    // desktop for it.
    QVERIFY(m_os->fakeDialogs.messages.isEmpty());
    if (command == QLatin1String("continue") && refusal.isEmpty()) {
        // A phrase at once, as Continue shows one.
        QVERIFY(m_app->band()->isVisible());
        QVERIFY(!m_app->band()->text().isEmpty());
    }
}

// A phrase starts in box 1. Knew moves it to box 2, while missed leaves it at 1, the same number a
// refused command leaves. For missed it is therefore the empty answer and the mark on the band
// that prove the command was carried out.
void TestIntegration::gradingCommandsGradeThePhraseShownLast_data() {
    QTest::addColumn<Before>("before");
    QTest::addColumn<bool>("grading");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<int>("box"); // of the phrase shown, after the command

    QTest::newRow("knew") << Before::Running << true << "knew" << "" << 2;
    QTest::newRow("missed") << Before::Running << true << "missed" << "" << 1;
    // A pause does not take the phrase away from grading: it can still be graded while the run
    // stands still.
    QTest::newRow("knew while paused") << Before::Paused << true << "knew" << "" << 2;
    QTest::newRow("before the first phrase") << Before::FirstPhraseDue << true << "knew" << "No phrase" << 1;
    // Nothing on the band for a minute: no phrase the user has in mind.
    QTest::newRow("held long after the phrase") << Before::HeldLong << true << "knew" << "No phrase" << 1;
    QTest::newRow("without a run") << Before::Stopped << true << "knew" << "No run" << 1;
    QTest::newRow("grading off") << Before::Running << false << "knew" << "Grading is off" << 1;
}

void TestIntegration::gradingCommandsGradeThePhraseShownLast() {
    QFETCH(Before, before);
    QFETCH(bool, grading);
    QFETCH(QString, command);
    QFETCH(QString, refusal);
    QFETCH(int, box);
    {
        // The inner block ends the life of the settings object, which writes the value to the
        // file. That has to happen before bringTo starts the program.
        QSettings ini(prefsPath(QStringLiteral("glimmora.ini")), QSettings::IniFormat);
        ini.setValue(QStringLiteral("Learning/grading"), grading);
    }
    bringTo(before);
    const QString answer = m_app->remoteCommand(command);
    if (refusal.isEmpty()) {
        QCOMPARE(answer, QString());
        // A check mark for knew, a cross for missed. A refused command must leave no mark at all,
        // or the user would believe the grade had counted.
        QCOMPARE(m_app->band()->mark(), command == QLatin1String("knew") ? QStringLiteral("\u2714")
                                                                         : QStringLiteral("\u2718"));
    } else {
        QVERIFY2(answer.contains(refusal), qPrintable(answer));
        QVERIFY(m_app->band()->mark().isEmpty());
    }
    // Rows that never reach a phrase, such as those from Stopped and FirstPhraseDue, have nothing
    // shown last. For them the box of the first phrase in the file is read instead, and it must
    // still be 1.
    const std::optional<Phrase> shown = m_app->cycle()->lastShown();
    const Phrase graded = shown ? *shown : Phrase{QStringLiteral("alpha"), QStringLiteral("one")};
    QCOMPARE(m_app->learning()->progress().box(graded.partA, graded.partB), box);
}

void TestIntegration::showTableAndQuitCommands() {
    bringTo(Before::Running);
    // This command holds the run as well, since an open phrase table does; here only the window is
    // checked.
    QCOMPARE(m_app->remoteCommand(QStringLiteral("show-table")), QString());
    QVERIFY(m_app->existingPhraseEditor());
    QVERIFY(m_app->existingPhraseEditor()->isVisible());

    // The program object is still there after quit and still answers, so a command that arrives
    // late gets a refusal with a reason.
    QCOMPARE(m_app->remoteCommand(QStringLiteral("quit")), QString());
    // Quitting: nothing more is carried out.
    QVERIFY(m_app->remoteCommand(QStringLiteral("stop")).contains(QLatin1String("quitting")));
}

// A later start's command, sent from a thread of its own while this one's
// event loop answers, as the real program does from another process.
void TestIntegration::commandsTravelTheChannel() {
    // The path of a fresh folder is the key of the channel, so the test cannot meet a program
    // really running on the same desktop, nor another test.
    QTemporaryDir key;
    platform::SingleInstance running(key.path());
    QCOMPARE(running.claim(), platform::SingleInstance::Claim::Ours);
    QStringList heard;
    // Stands in for the program: pause is done, anything else is refused with two lines, so that
    // the folding into one line can be seen below.
    running.setCommandHandler([&heard](const QString& command) {
        heard << command;
        return command == QLatin1String("pause") ? QString() : QStringLiteral("No run is on.\nSecond line");
    });
    // The async policy is needed: a deferred call would never report ready, and the waits below
    // would time out. The path is copied into the thread, and the sending object is made, used and
    // destroyed there.
    const auto send = [&key](const QString& command) {
        return std::async(std::launch::async, [path = key.path(), command] {
            return platform::SingleInstance(path).send(command);
        });
    };
    using Outcome = platform::SingleInstance::Answer::Outcome;

    auto done = send(QStringLiteral("pause"));
    // This wait keeps the event loop turning while it polls. Calling get() straight away would
    // block the thread that has to answer, and the sender would be left waiting for it.
    QTRY_VERIFY(done.wait_for(std::chrono::seconds(0)) == std::future_status::ready);
    QCOMPARE(done.get().outcome, Outcome::Done);

    auto refused = send(QStringLiteral("continue"));
    QTRY_VERIFY(refused.wait_for(std::chrono::seconds(0)) == std::future_status::ready);
    // A future gives its result only once, so the answer is kept for the two checks that follow.
    const platform::SingleInstance::Answer answer = refused.get();
    QCOMPARE(answer.outcome, Outcome::Refused);
    // One line, whatever the handler said.
    QCOMPARE(answer.message, QStringLiteral("No run is on. Second line"));
    // Each command reached the handler once, in the order sent, the refused one included.
    QCOMPARE(heard, (QStringList{QStringLiteral("pause"), QStringLiteral("continue")}));

    // Coming to the front is still answered by the channel itself.
    QSignalSpy activated(&running, &platform::SingleInstance::activationRequested);
    auto activate = send(QStringLiteral("activate"));
    QTRY_VERIFY(activate.wait_for(std::chrono::seconds(0)) == std::future_status::ready);
    QCOMPARE(activate.get().outcome, Outcome::Done);
    QCOMPARE(activated.count(), 1);
    // Still the two from before: activate was answered and signalled without going through the
    // handler.
    QCOMPARE(heard.size(), 2);

    // Nobody listening: not running.
    QTemporaryDir elsewhere;
    // Sent from this thread, since nobody has claimed this key and there is no event loop to keep
    // free for an answer.
    QCOMPARE(platform::SingleInstance(elsewhere.path()).send(QStringLiteral("start")).outcome, Outcome::NotRunning);
}

// Two toggles show whether one was lost: Running goes to Paused and back to Running. Had only one
// been carried out, the run would end up paused.
void TestIntegration::twoCommandsAtOnceAreBothAnswered() {
    bringTo(Before::Running);
    QTemporaryDir key;
    platform::SingleInstance running(key.path());
    QCOMPARE(running.claim(), platform::SingleInstance::Claim::Ours);
    // Joins the channel to the program: the empty answer of remoteCommand becomes Done for the
    // sender, any other text becomes Refused.
    running.setCommandHandler([this](const QString& command) { return m_app->remoteCommand(command); });
    // Only the pointer goes into the thread, so this takes string literals, which outlive it.
    auto send = [&key](const char* command) {
        return std::async(std::launch::async, [path = key.path(), command] {
            return platform::SingleInstance(path).send(QString::fromLatin1(command));
        });
    };
    auto first = send("toggle");
    auto second = send("toggle");
    // Both are waited for in one condition, so the event loop turns until the slower one is
    // answered, whichever that is.
    QTRY_VERIFY(first.wait_for(std::chrono::seconds(0)) == std::future_status::ready &&
                second.wait_for(std::chrono::seconds(0)) == std::future_status::ready);
    using Outcome = platform::SingleInstance::Answer::Outcome;
    QCOMPARE(first.get().outcome, Outcome::Done);
    QCOMPARE(second.get().outcome, Outcome::Done);
    // Paused, then continued: one after the other, never both at once.
    QCOMPARE(m_app->cycle()->state(), RunState::Running);
}

void TestIntegration::fullScreenKeepsTheBandQuiet() {
    bringTo(Before::Running);
    QVERIFY(m_app->band()->isVisible());

    // A presentation goes full screen during Part A: the band is cleared at once.
    clock().advance(1000);
    m_os->fakeFullScreenWatch.set(true);
    // No time passes between the change and this check: the band has to be cleared by the change
    // itself, not by the next step of the cycle.
    QVERIFY(!m_app->band()->isVisible());
    // Nothing through Part B and the next periods; the run is on all along.
    QSignalSpy shown(m_app->cycle(), &FlashCycle::phraseShown);
    // Three whole periods, so the run stays at the same point of its beat, 1 s after a phrase was
    // due.
    clock().advance(3 * kPeriod);
    QVERIFY(!m_app->band()->isVisible());
    QCOMPARE(shown.count(), 0);
    QCOMPARE(m_app->cycle()->state(), RunState::Running);
    QCOMPARE(control()->runButton()->text(), QStringLiteral("Stop"));

    // It ends: the next phrase comes on time, on the run's own beat.
    m_os->fakeFullScreenWatch.set(false);
    // The end of full screen does not bring back the phrase that was cut off; the band waits for
    // the next one.
    QVERIFY(!m_app->band()->isVisible());
    // Counted from the first phrase: 1 s before full screen, 30 s during it and 9 s now make 40 s,
    // the fourth beat of 10 s. One millisecond short of that nothing may show yet, which proves
    // that the beat was not started anew when full screen ended.
    clock().advance(kPeriod - 1000 - 1);
    QCOMPARE(shown.count(), 0);
    clock().advance(1);
    QCOMPARE(shown.count(), 1);
    QVERIFY(m_app->band()->isVisible());
}

void TestIntegration::fullScreenOptionOffLeavesTheRunAlone() {
    {
        QSettings ini(prefsPath(QStringLiteral("glimmora.ini")), QSettings::IniFormat);
        ini.setValue(QStringLiteral("Desktop/quietInFullScreen"), false);
    }
    bringTo(Before::Running);
    // Makes sure the setting was really read; otherwise the checks below would not be testing the
    // option.
    QVERIFY(!m_app->desktop()->options().quietInFullScreen);
    // Not even looked at.
    QCOMPARE(m_os->fullScreenWatchAsked, 0);
    m_os->fakeFullScreenWatch.set(true);
    QVERIFY(m_app->band()->isVisible());
    QSignalSpy shown(m_app->cycle(), &FlashCycle::phraseShown);
    // The spy was made after the first phrase, so one period brings a count of exactly one.
    clock().advance(kPeriod);
    QCOMPARE(shown.count(), 1);
}

void TestIntegration::desktopWindowSetsTheOptions() {
    bringTo(Before::Running);
    QVERIFY(m_app->runCommand(QStringLiteral("PhrasesDesktop")));
    DesktopWindow* window = m_app->desktop()->desktopWindow();
    QVERIFY(window->isVisible());
    auto* quiet = child<QCheckBox>(window, "quietBox");
    QVERIFY(quiet);
    // No setting was written beforehand, so this is the default: quiet in full screen is on.
    QVERIFY(quiet->isChecked());

    // Off: full screen no longer quiets the run, and the file says so.
    quiet->click();
    QVERIFY(!m_app->desktop()->options().quietInFullScreen);
    m_os->fakeFullScreenWatch.set(true);
    QVERIFY(m_app->band()->isVisible());
    {
        // Read while the program still runs: the option is stored at the click, not put off until
        // quit.
        QSettings ini(prefsPath(QStringLiteral("glimmora.ini")), QSettings::IniFormat);
        QCOMPARE(ini.value(QStringLiteral("Desktop/quietInFullScreen")).toString(), QStringLiteral("false"));
    }
    // On again, while a window is full screen: quiet at once.
    quiet->click();
    // The fake watch has reported full screen since the step above and does not report again, so
    // turning the option on has to take the present state into account.
    QVERIFY(!m_app->band()->isVisible());

    // The settings file keeps its eight lines.
    QVERIFY(m_app->quit());
    // The program is destroyed before the file is read, so whatever it writes on its way out is
    // included.
    m_app.reset();
    QCOMPARE(readPrefs(QStringLiteral("glimmora3.txt")).count('\n'), 8);
    // Offscreen, there is no tray, and nobody was told about one.
    QVERIFY(m_os->fakeDialogs.messages.isEmpty());
}

// The fake service keeps the setting in a flag, so each click can be checked on both sides: what
// the service holds and what the box shows.
void TestIntegration::startWithSessionIsSetAndAFailureTold() {
    bringTo(Before::Stopped);
    DesktopWindow* window = m_app->desktop()->desktopWindow();
    auto* autostart = child<QCheckBox>(window, "autostartBox");
    QVERIFY(autostart);
    QVERIFY(!autostart->isChecked());
    autostart->click();
    QVERIFY(m_os->fakeAutostart.on);
    QVERIFY(autostart->isChecked());
    autostart->click();
    QVERIFY(!m_os->fakeAutostart.on);

    // From here on the fake turns down the change and gives this text as its reason.
    m_os->fakeAutostart.refusal = QStringLiteral("the folder is read-only");
    autostart->click();
    // Exactly one message in the whole test, so the two clicks that worked said nothing.
    QCOMPARE(m_os->fakeDialogs.messages.size(), 1);
    QVERIFY(m_os->fakeDialogs.messages.first().contains(QLatin1String("the folder is read-only")));
    // The box shows what is so, not what was asked for.
    QVERIFY(!autostart->isChecked());
}

void TestIntegration::desktopShortcutsAreBoundAndSteerTheRun() {
    // Has to be set before bringTo, because the shortcuts are asked for while the program comes
    // up.
    m_os->portal = true;
    bringTo(Before::Running);
    // One request carries all three shortcuts. The checks below go by position, so the order is
    // part of what is tested.
    QCOMPARE(m_os->fakeDesktopShortcuts.asked.size(), 1);
    const QList<platform::DesktopShortcuts::Shortcut> asked = m_os->fakeDesktopShortcuts.asked.first();
    QCOMPARE(asked.size(), 3);
    QCOMPARE(asked[0].id, QStringLiteral("pause"));
    QCOMPARE(asked[1].id, QStringLiteral("knew"));
    QCOMPARE(asked[1].preferredKey, QKeySequence(QStringLiteral("Ctrl+Alt+K")));
    QCOMPARE(asked[2].id, QStringLiteral("missed"));
    QCOMPARE(asked[2].preferredKey, QKeySequence(QStringLiteral("Ctrl+Alt+M")));

    // The pause shortcut works as a toggle: this press pauses, and the same press further down
    // continues the run.
    m_os->fakeDesktopShortcuts.press(QStringLiteral("pause"));
    QCOMPARE(m_app->cycle()->state(), RunState::Paused);
    QCOMPARE(control()->pauseButton()->text(), QStringLiteral("Continue"));
    m_os->fakeDesktopShortcuts.press(QStringLiteral("knew"));
    // There is a phrase to read here, because bringTo lets the first one come before it returns.
    // Grading it moved it from box 1 to box 2, although the run is paused.
    const Phrase shown = *m_app->cycle()->lastShown();
    QCOMPARE(m_app->learning()->progress().box(shown.partA, shown.partB), 2);
    m_os->fakeDesktopShortcuts.press(QStringLiteral("pause"));
    QCOMPARE(m_app->cycle()->state(), RunState::Running);
    // A shortcut the program does not know does nothing.
    m_os->fakeDesktopShortcuts.press(QStringLiteral("other"));
    QCOMPARE(m_app->cycle()->state(), RunState::Running);
}

// The counterpart of the test above, with the portal flag left alone: no shortcuts are asked for,
// and the user is not bothered with a message about it.
void TestIntegration::withoutAPortalNothingIsBound() {
    bringTo(Before::Running);
    QVERIFY(m_os->fakeDesktopShortcuts.asked.isEmpty());
    QVERIFY(m_os->fakeDialogs.messages.isEmpty());
}

// Supplies main with an application object, which the windows need. The moc file is included below
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestIntegration)
#include "tst_integration.moc"
