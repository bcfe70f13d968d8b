// Each feature on its own, without the application: the run, the fake
// services and a shell are all it is given, and what it asks of the others
// goes out through its signals.
#include "core/runcommand.h"
#include "features/common/shell.h"
#include "features/desktop/desktopfeature.h"
#include "features/learning/learningfeature.h"
#include "features/speech/speechfeature.h"
#include "flash/flashcycle.h"
#include "gui/shell/menubars.h"
#include "platform/fake/fakeservices.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <optional>

// Drives the learning, desktop and speech features one at a time against fake services and a
// manual clock. A test builds its feature as a local on the shared run and shell, moves time or a
// fake, then checks the signals the feature sent, what the fakes recorded and what reached the
// preferences folder. Options travel through glimmora.ini there, so a test can write them before
// building a feature or read them back afterwards. The fixture has to be complete before a feature
// is built on it, and the feature goes out of scope before the fixture is taken down.
Q_DECLARE_METATYPE(RunCommand)
Q_DECLARE_METATYPE(std::optional<RunCommand>)

class TestFeatures : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and again for each data row, so no row sees the
    // files, clock or run of another.
    void init();
    void cleanup();

    void gradeRefusesOrGradesThePhraseShownLast_data();
    void gradeRefusesOrGradesThePhraseShownLast();
    void gradingKeysAskForTheGradeCommands();
    void markGoesAndProgressIsSavedAfterTheirTimes();
    void learningOffersItsKeysAtBeginAndWhenTheyChange();
    void desktopShortcutsSendRunCommands_data();
    void desktopShortcutsSendRunCommands();
    void desktopOffersTheGradingKeysOnceBegun();
    void desktopQuietFollowsTheFullScreenWatchWhileWanted();
    void speechSaysThePartsAndHushesWhenTheRunDoes();

private:
    // The run on the manual clock: A0..A2 / B0..B2, Part A for 5 s, Part B
    // a second after it for 2 s, a phrase every 10 s, in table order.
    void makeRun();
    // Start, and the first phrase on the band.
    void runFirstPhrase();
    // Follows the folder set in init(), so it gives a usable path only after that.
    QString prefs(const QString& name) const { return QDir(m_os->fakeFolders.preferences).filePath(name); }

    // Declared in order of dependence: the run takes its timers from the services, and the shell
    // refers to all three above it.
    std::unique_ptr<platform::FakeServices> m_os;
    std::unique_ptr<MenuBarActions> m_menus;
    std::unique_ptr<FlashCycle> m_run;
    std::unique_ptr<Shell> m_shell;
};

void TestFeatures::init() {
    m_os = std::make_unique<platform::FakeServices>();
    // Set before the shell is built, because the path of its options file comes from prefs().
    m_os->fakeFolders.preferences = m_os->scratch.filePath(QStringLiteral("prefs"));
    QVERIFY(QDir().mkpath(m_os->fakeFolders.preferences));
    m_menus = std::make_unique<MenuBarActions>(mainMenuBar());
    makeRun();
    // The shell gets a function, not a table: the phrases are looked up in m_run at each call, so
    // the run must exist whenever the shell asks.
    m_shell = std::make_unique<Shell>(*m_os, *m_menus, OptionsFile(prefs(QStringLiteral("glimmora.ini"))),
                                      [this]() -> const PhraseTable& { return m_run->phrases(); });
}

void TestFeatures::cleanup() {
    // Reverse of the order in init(): the shell holds references to the services and menus, and
    // the run's timers were made by the services.
    m_shell.reset();
    m_run.reset();
    m_menus.reset();
    m_os.reset();
}

void TestFeatures::makeRun() {
    platform::FakeServices& os = *m_os;
    m_run = std::make_unique<FlashCycle>([&os](QObject* parent) { return os.createTimer(parent); },
                                         QRandomGenerator(1));
    m_run->setTimes(5000, 2000, 10000);
    // Step Through makes the first phrase A0/B0 in every test, which the expected texts and boxes
    // rely on.
    m_run->setMode(SelectionMode::StepThrough);
    m_run->setPhrases(PhraseTable{{"A0", "B0"}, {"A1", "B1"}, {"A2", "B2"}});
}

// A failed check here returns from this helper only; the calling test runs on, already marked as
// failed.
void TestFeatures::runFirstPhrase() {
    m_run->start();
    m_os->clock.advance(FlashCycle::kFirstPhraseDelay);
    QVERIFY(m_run->lastShown());
}

void TestFeatures::gradeRefusesOrGradesThePhraseShownLast_data() {
    QTest::addColumn<bool>("grading");
    QTest::addColumn<int>("shownAfter"); // ms after Start; -1: no run
    // The exact text grade() returns; empty means the grade was accepted.
    QTest::addColumn<QString>("refusal");
    QTest::newRow("graded") << true << 100 << QString();
    QTest::newRow("grading off") << false << 100
                                 << "Grading is off; it is switched on in Flash Text > Progress.";
    QTest::newRow("no run") << true << -1 << "No run is on.";
    // The first phrase comes 100 ms after Start, so at 50 ms the run is on but has shown nothing.
    QTest::newRow("nothing shown yet") << true << 50
                                       << "No phrase to grade: none has been shown in the last period.";
}

void TestFeatures::gradeRefusesOrGradesThePhraseShownLast() {
    QFETCH(bool, grading);
    QFETCH(int, shownAfter);
    QFETCH(QString, refusal);
    LearningFeature learning(*m_shell, *m_run);
    LearningOptions options = learning.options();
    options.grading = grading;
    learning.setOptions(options);
    learning.firstFrameShown();
    // The progress is not there as soon as firstFrameShown() returns. This wait turns the event
    // loop in real time, while the manual clock stands still.
    QTRY_VERIFY(learning.progressRead());
    if (shownAfter >= 0) {
        m_run->start();
        m_os->clock.advance(shownAfter);
    }
    // Spied on only from here, so that the count covers the grade alone.
    QSignalSpy marks(&learning, &LearningFeature::markShown);

    QCOMPARE(learning.grade(Grade::Knew), refusal);
    // Graded: the box moves, and the mark names the phrase.
    QCOMPARE(learning.progress().box(u"A0", u"B0"), refusal.isEmpty() ? 2 : 1);
    QCOMPARE(marks.size(), refusal.isEmpty() ? 1 : 0);
    if (refusal.isEmpty())
        QCOMPARE(marks.first(), (QList<QVariant>{QStringLiteral("\u2714"), QStringLiteral("A0")}));
}

// Works on the default options, in which grading is on and both keys are set.
void TestFeatures::gradingKeysAskForTheGradeCommands() {
    LearningFeature learning(*m_shell, *m_run);
    QSignalSpy asked(&learning, &Feature::commandRequested);
    platform::FakeGlobalShortcuts& keys = m_os->fakeGlobalShortcuts;
    QVERIFY(keys.taken.isEmpty());
    runFirstPhrase();
    // Taken while the run shows phrases, and pressed: a grade is asked for,
    // not given here; the program carries it out.
    QCOMPARE(keys.taken, (QList<QKeySequence>{QKeySequence(QStringLiteral("Ctrl+Alt+K")),
                                              QKeySequence(QStringLiteral("Ctrl+Alt+M"))}));
    // The number is the place in the list of taken keys: 0 is the Knew key, 1 the Missed key.
    keys.press(0);
    keys.press(1);
    QCOMPARE(asked.size(), 2);
    QCOMPARE(asked.at(0).first().value<RunCommand>(), RunCommand::Knew);
    QCOMPARE(asked.at(1).first().value<RunCommand>(), RunCommand::Missed);
    // Still box 1 after a press of Knew: the feature only sent the request, and nothing here is
    // connected to carry it out.
    QCOMPARE(learning.progress().box(u"A0", u"B0"), 1);
    // Paused, the keys go back to the other programs.
    m_run->pause();
    QVERIFY(keys.taken.isEmpty());
}

void TestFeatures::markGoesAndProgressIsSavedAfterTheirTimes() {
    LearningFeature learning(*m_shell, *m_run);
    learning.firstFrameShown();
    QTRY_VERIFY(learning.progressRead());
    QSignalSpy cleared(&learning, &LearningFeature::markCleared);
    runFirstPhrase();
    QCOMPARE(learning.grade(Grade::Missed), QString());
    const QString file = prefs(QString(ProgressFile::kFileName));

    // Both delays count from the grade, as the clock has stood still since. One millisecond short
    // of the mark time the mark must still be up.
    m_os->clock.advance(LearningFeature::kMarkTime - 1);
    QCOMPARE(cleared.size(), 0);
    m_os->clock.advance(1);
    QCOMPARE(cleared.size(), 1);
    QVERIFY(!QFile::exists(file));
    // Only the rest of the save delay is left to pass, since the mark time has gone by already;
    // this needs the save delay to be the longer of the two.
    m_os->clock.advance(LearningFeature::kProgressSaveDelay - LearningFeature::kMarkTime);
    QVERIFY(QFile::exists(file));
    // Grading writes progress, not options: reading the options file still gives the defaults.
    QCOMPARE(OptionsFile(prefs(QStringLiteral("glimmora.ini"))).read<LearningOptions>(), LearningOptions());
    QVERIFY(m_os->fakeDialogs.messages.isEmpty());
}

void TestFeatures::learningOffersItsKeysAtBeginAndWhenTheyChange() {
    LearningFeature learning(*m_shell, *m_run);
    QSignalSpy offered(&learning, &LearningFeature::keysChanged);
    learning.firstFrameShown();
    QCOMPARE(offered.size(), 1);
    QCOMPARE(offered.first(), (QList<QVariant>{QStringLiteral("Ctrl+Alt+K"), QStringLiteral("Ctrl+Alt+M")}));

    LearningOptions options = learning.options();
    options.restLearned = true;
    learning.setOptions(options);
    // setOptions() was called with a change that leaves both keys alone, so no second offer goes
    // out.
    QCOMPARE(offered.size(), 1); // the keys are as they were
    options.knewKey = QStringLiteral("Ctrl+Alt+J");
    learning.setOptions(options);
    QCOMPARE(offered.size(), 2);
    QCOMPARE(offered.last().first().toString(), QStringLiteral("Ctrl+Alt+J"));
    // Written to its group of the options file.
    QCOMPARE(OptionsFile(prefs(QStringLiteral("glimmora.ini"))).read<LearningOptions>(), options);
}

void TestFeatures::desktopShortcutsSendRunCommands_data() {
    QTest::addColumn<QString>("id");
    // An empty optional means that pressing this id must ask for nothing.
    QTest::addColumn<std::optional<RunCommand>>("command");
    // "pause" is the id the desktop keeps the user's key under; it pauses or continues.
    QTest::newRow("pause") << "pause" << std::optional(RunCommand::Toggle);
    QTest::newRow("knew") << "knew" << std::optional(RunCommand::Knew);
    QTest::newRow("missed") << "missed" << std::optional(RunCommand::Missed);
    QTest::newRow("a command not offered to the desktop") << "start" << std::optional<RunCommand>();
    QTest::newRow("unknown") << "other" << std::optional<RunCommand>();
}

void TestFeatures::desktopShortcutsSendRunCommands() {
    QFETCH(QString, id);
    QFETCH(std::optional<RunCommand>, command);
    // Set before the feature is built, as in the other test that uses the desktop's shortcuts.
    m_os->portal = true;
    DesktopFeature desktop(*m_shell, *m_run);
    QSignalSpy asked(&desktop, &Feature::commandRequested);
    // The shortcuts are requested from the desktop at this point, so a press comes after it.
    desktop.firstFrameShown();
    m_os->fakeDesktopShortcuts.press(id);
    QCOMPARE(asked.size(), command ? 1 : 0);
    if (command)
        QCOMPARE(asked.first().first().value<RunCommand>(), *command);
}

void TestFeatures::desktopOffersTheGradingKeysOnceBegun() {
    m_os->portal = true;
    DesktopFeature desktop(*m_shell, *m_run);
    // A reference to the fake's own record, so later requests show up in it without fetching it
    // again.
    const QList<QList<platform::DesktopShortcuts::Shortcut>>& asked = m_os->fakeDesktopShortcuts.asked;
    // Keys given this early are kept and go out with the first request.
    desktop.setGradingKeys(QStringLiteral("Ctrl+Alt+K"), QStringLiteral("Ctrl+Alt+M"));
    QVERIFY(asked.isEmpty()); // the desktop is asked only once the program is on screen
    desktop.firstFrameShown();
    QCOMPARE(asked.size(), 1);
    const QList<platform::DesktopShortcuts::Shortcut> expected{
        {QStringLiteral("pause"), QStringLiteral("Pause or continue the run"), QKeySequence()},
        {QStringLiteral("knew"), QStringLiteral("I knew it: grade the phrase shown"),
         QKeySequence(QStringLiteral("Ctrl+Alt+K"))},
        {QStringLiteral("missed"), QStringLiteral("I missed it: grade the phrase shown"),
         QKeySequence(QStringLiteral("Ctrl+Alt+M"))}};
    QVERIFY(asked.first() == expected);
    // One changed key sends the whole list again, not just the difference.
    desktop.setGradingKeys(QStringLiteral("Ctrl+Alt+J"), QString());
    QCOMPARE(asked.size(), 2);
    QCOMPARE(asked.last().at(1).preferredKey, QKeySequence(QStringLiteral("Ctrl+Alt+J")));
    // An empty key text leaves the shortcut in the list, without a preferred key.
    QVERIFY(asked.last().at(2).preferredKey.isEmpty());
}

void TestFeatures::desktopQuietFollowsTheFullScreenWatchWhileWanted() {
    DesktopFeature desktop(*m_shell, *m_run);
    QSignalSpy quiet(&desktop, &DesktopFeature::quietChanged);
    platform::FakeFullScreenWatch& watch = m_os->fakeFullScreenWatch;
    QCOMPARE(m_os->fullScreenWatchAsked, 0); // not before the program is on screen
    desktop.firstFrameShown();
    watch.set(true);
    watch.set(false);
    // Ends on true on purpose: switching the option off below can only send a closing false if
    // quiet is on at that moment.
    watch.set(true);
    QCOMPARE(quiet.size(), 3);
    QCOMPARE(quiet.last().first().toBool(), true);
    // Switched off while full screen: quiet ends at once, and the watch is no longer followed.
    DesktopOptions options = desktop.options();
    options.quietInFullScreen = false;
    desktop.setOptions(options);
    QCOMPARE(quiet.size(), 4);
    QCOMPARE(quiet.last().first().toBool(), false);
    watch.set(false);
    watch.set(true);
    // Two more changes of the watch, and the count stays at 4.
    QCOMPARE(quiet.size(), 4);
    QCOMPARE(OptionsFile(prefs(QStringLiteral("glimmora.ini"))).read<DesktopOptions>(), options);
}

void TestFeatures::speechSaysThePartsAndHushesWhenTheRunDoes() {
    SpeechOptions options;
    options.parts = SpokenParts::Both;
    // Written before the feature is built, so that it starts with both parts spoken. An empty
    // result means the write succeeded.
    QCOMPARE(OptionsFile(prefs(QStringLiteral("glimmora.ini"))).write(options), QString());
    SpeechFeature speech(*m_shell, *m_run);
    speech.firstFrameShown();
    platform::FakeSpeaker& speaker = m_os->fakeSpeaker;
    runFirstPhrase();
    // Part A came at 100 ms and shows for 5 s; Part B follows a second later, at 6100 ms.
    m_os->clock.advance(5000 + 1000); // Part B
    QCOMPARE(speaker.texts(), (QStringList{QStringLiteral("A0"), QStringLiteral("B0")}));
    // Quiet (a window full screen) and Pause each stop what is being said.
    const qsizetype stops = speaker.log.filter(QStringLiteral(" stop")).size();
    m_run->setQuiet(true);
    QCOMPARE(speaker.log.filter(QStringLiteral(" stop")).size(), stops + 1);
    m_run->setQuiet(false);
    m_run->pause();
    // Two in all: the end of quiet adds no stop of its own, and Pause adds exactly one.
    QCOMPARE(speaker.log.filter(QStringLiteral(" stop")).size(), stops + 2);
}

QTEST_MAIN(TestFeatures)
#include "tst_features.moc"
