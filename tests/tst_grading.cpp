// Grading as the program wires it: a grade reaches the phrase shown last,
// the band acknowledges it, the progress file follows, and a user who never
// grades gets the program as it was.
#include "app/app.h"
#include "features/learning/learningfeature.h"
#include "flash/flashcycle.h"
#include "gui/control/controlwindow.h"
#include "gui/overlay/overlayband.h"
#include "gui/progress/progresswindow.h"
#include "gui/setup/setupwindow.h"
#include "learning/progressbook.h"
#include "platform/fake/fakeservices.h"

#include "appfixture.h"

#include <QBarSet>
#include <QChartView>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>

namespace {

const QByteArray kPhrases = "alpha\tone\nbeta\ttwo\ngamma\tthree\n";

QString today() {
    return QDate::currentDate().toString(Qt::ISODate);
}

} // namespace

class TestGrading : public QObject, private AppFixture {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void gradeReachesThePhraseShownLast_data();
    void gradeReachesThePhraseShownLast();
    void gradeJustBeforeTheNextPhraseMarksOnlyItsOwn_data();
    void gradeJustBeforeTheNextPhraseMarksOnlyItsOwn();
    void nothingIsGradedOutsideARun();
    void neverGradingLeavesTheFilesAsTheyWere_data();
    void neverGradingLeavesTheFilesAsTheyWere();
    void progressIsSavedAtEveryQuit_data();
    void progressIsSavedAtEveryQuit();
    void damagedProgressFileIsToldOnceAndKept();
    void unwritableProgressIsToldAndKeptInMemory();
    void damagedGradesFileIsToldAndKept_data();
    void damagedGradesFileIsToldAndKept();
    void progressFileNotInUtf8IsToldAndKept();
    void everyPhraseRestingIsSaidInTheControlWindow();
    void resetSendsEveryPhraseBackToBoxOne();
    void keysAreTakenOnlyWhileARunShowsPhrases_data();
    void keysAreTakenOnlyWhileARunShowsPhrases();
    void aKeyHeldElsewhereIsToldOnce();
    void plainKeysFromTheOptionsFileAreRefused();
    void anOptionsFileTooLargeIsTold();
    void progressWindowShowsAndSetsTheLearning();
};

void TestGrading::init() {
    initFixture();
    writePrefs(QStringLiteral("glimmora4.txt"), kPhrases);
}

void TestGrading::cleanup() {
    cleanupFixture();
}

void TestGrading::gradeReachesThePhraseShownLast_data() {
    QTest::addColumn<bool>("knew");
    QTest::addColumn<int>("after"); // ms after the phrase began
    QTest::addColumn<QString>("mark");
    QTest::addColumn<QByteArray>("counts"); // box, shown, known, missed
    QTest::addColumn<bool>("textAfterMark"); // the band still shows the phrase when the mark goes
    // Part A shows for 5 s, Part B a second later for 2 s, the next phrase 10 s after the first.
    QTest::newRow("knew it, Part A on the band") << true << 1000 << "\u2714" << QByteArray("2\t1\t1\t0") << true;
    QTest::newRow("missed it, Part B on the band")
        << false << 6500 << "\u2718" << QByteArray("1\t1\t0\t1") << true;
    QTest::newRow("knew it, band empty before the next phrase")
        << true << 8100 << "\u2714" << QByteArray("2\t1\t1\t0") << false;
}

void TestGrading::gradeReachesThePhraseShownLast() {
    QFETCH(bool, knew);
    QFETCH(int, after);
    QFETCH(QString, mark);
    QFETCH(QByteArray, counts);
    QFETCH(bool, textAfterMark);
    startAndSettle();
    startRun();
    clock().advance(100 + after);
    const Phrase shown = *m_app->cycle()->lastShown();
    m_app->learning()->grade(knew ? Grade::Knew : Grade::Missed);

    // A mark on the band for under a second, beside the text or alone.
    QCOMPARE(m_app->band()->mark(), mark);
    QVERIFY(m_app->band()->isVisible());
    clock().advance(800);
    QCOMPARE(m_app->band()->mark(), QString());
    QCOMPARE(m_app->band()->isVisible(), textAfterMark);

    // Saved within two seconds of the grade, keyed by the pair.
    QCOMPARE(m_app->learning()->progress().box(shown.partA, shown.partB), knew ? 2 : 1);
    QVERIFY(!QFile::exists(prefsPath(QStringLiteral("glimmora-progress.tsv"))));
    clock().advance(700);
    const QByteArray file = readPrefs(QStringLiteral("glimmora-progress.tsv"));
    QVERIFY2(file.contains(QByteArray((shown.partA + u'\t' + shown.partB + u'\t').toUtf8() + counts + '\t' + today().toUtf8())),
             file.constData());
    QVERIFY(readPrefs(QStringLiteral("glimmora-grades.tsv"))
                .contains(QByteArray(today().toUtf8() + (knew ? "\t1\t0" : "\t0\t1"))));
}

void TestGrading::gradeJustBeforeTheNextPhraseMarksOnlyItsOwn_data() {
    QTest::addColumn<int>("before"); // ms before the next phrase
    QTest::newRow("300 ms before") << 300;
    QTest::newRow("100 ms before") << 100;
    QTest::newRow("1 ms before") << 1;
}

void TestGrading::gradeJustBeforeTheNextPhraseMarksOnlyItsOwn() {
    QFETCH(int, before);
    startAndSettle();
    startRun();
    clock().advance(100 + 10000 - before);
    const Phrase graded = *m_app->cycle()->lastShown();
    m_app->learning()->grade(Grade::Missed);
    // The band was empty: the mark shows with the phrase it grades.
    QCOMPARE(m_app->band()->mark(), QStringLiteral("\u2718"));
    QVERIFY(m_app->band()->isVisible());
    clock().advance(before);
    // The next phrase comes without the mark, which was not about it.
    const Phrase next = *m_app->cycle()->lastShown();
    QCOMPARE(m_app->band()->text(), next.partA);
    QVERIFY(m_app->band()->mark().isEmpty());
    clock().advance(800);
    QCOMPARE(m_app->band()->text(), next.partA);
    QVERIFY(m_app->band()->isVisible());
    // The grade went to the phrase before.
    const ProgressSummary summary = m_app->learning()->progress().summary(PhraseTable{graded}, QDate::currentDate());
    QCOMPARE(summary.mostMissed.size(), 1);
    QCOMPARE(summary.mostMissed.first().partA, graded.partA);
}

void TestGrading::nothingIsGradedOutsideARun() {
    startAndSettle();
    m_app->learning()->grade(Grade::Knew); // before any run
    startRun();
    m_app->learning()->grade(Grade::Knew); // before the first phrase
    clock().advance(200);
    m_app->cycle()->stop();
    m_app->learning()->grade(Grade::Missed); // after Stop
    QVERIFY(m_app->band()->mark().isEmpty());
    QCOMPARE(m_app->learning()->progress().box(u"alpha", u"one"), 1);
    clock().advance(5000);
    QVERIFY(!QFile::exists(prefsPath(QStringLiteral("glimmora-progress.tsv"))));
}

void TestGrading::neverGradingLeavesTheFilesAsTheyWere_data() {
    QTest::addColumn<bool>("gradingOn");
    QTest::newRow("grading on, never used") << true;
    QTest::newRow("grading off") << false;
}

void TestGrading::neverGradingLeavesTheFilesAsTheyWere() {
    QFETCH(bool, gradingOn);
    if (!gradingOn)
        writePrefs(QStringLiteral("glimmora.ini"), "[Learning]\ngrading=false\n");
    startAndSettle();
    startRun();
    clock().advance(100 + 3 * 10000);
    if (!gradingOn) {
        m_app->learning()->grade(Grade::Knew);
        QVERIFY(m_app->band()->mark().isEmpty());
    }
    m_app->quitForSystem();
    m_app.reset();
    // The settings and the phrases, and nothing new beside them.
    QStringList expected{QStringLiteral("glimmora3.txt"), QStringLiteral("glimmora4.txt")};
    if (!gradingOn)
        expected << QStringLiteral("glimmora.ini");
    expected.sort();
    QCOMPARE(QDir(m_os->fakeFolders.preferences).entryList(QDir::Files, QDir::Name), expected);
    QCOMPARE(readPrefs(QStringLiteral("glimmora3.txt")).count('\n'), 8);
}

void TestGrading::progressIsSavedAtEveryQuit_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("the system asks") << "system";
    QTest::newRow("the application ends") << "destroyed";
}

void TestGrading::progressIsSavedAtEveryQuit() {
    QFETCH(QString, how);
    startAndSettle();
    startRun();
    clock().advance(100);
    m_app->learning()->grade(Grade::Knew);
    // Before the save that follows a grade is due.
    if (how == QLatin1String("system"))
        m_app->quitForSystem();
    m_app.reset();
    QVERIFY(readPrefs(QStringLiteral("glimmora-progress.tsv")).contains("\t2\t1\t1\t0\t"));
    // Read at the next start.
    startAndSettle();
    qsizetype inBoxTwo = 0;
    for (const char* a : {"alpha", "beta", "gamma"})
        inBoxTwo += m_app->learning()->progress().box(QString::fromLatin1(a), a[0] == 'a' ? u"one" : a[0] == 'b' ? u"two" : u"three") == 2;
    QCOMPARE(inBoxTwo, 1);
    // Shows are counted from now on in the file there is.
    startRun();
    clock().advance(100);
    m_app.reset();
    QVERIFY(readPrefs(QStringLiteral("glimmora-progress.tsv")).count('\n') >= 2);
}

void TestGrading::damagedProgressFileIsToldOnceAndKept() {
    const QByteArray damaged = "# Part A\tPart B\tbox\tshown\tknown\tmissed\tlast shown\n"
                               "alpha\tone\t3\t5\t2\t0\t2026-12-01\n"
                               "beta\ttwo\tseven\t5\t2\t0\t2026-12-01\n"
                               "gamma\tthree\t9\t1\t1\t0\t\n";
    writePrefs(QStringLiteral("glimmora-progress.tsv"), damaged);
    startAndSettle();
    QCOMPARE(m_os->fakeDialogs.messages.size(), 1);
    QVERIFY2(m_os->fakeDialogs.messages.first().contains(QLatin1String("2 lines")) &&
                 m_os->fakeDialogs.messages.first().contains(QLatin1String("line 3")),
             qPrintable(m_os->fakeDialogs.messages.first()));
    QCOMPARE(m_app->learning()->progress().box(u"alpha", u"one"), 3);
    startRun();
    clock().advance(100);
    m_app->learning()->grade(Grade::Missed);
    clock().advance(1500);
    // The file as it was is kept before it is replaced; the good lines stay.
    QCOMPARE(readPrefs(QStringLiteral("glimmora-progress.tsv.bak")), damaged);
    const QByteArray saved = readPrefs(QStringLiteral("glimmora-progress.tsv"));
    const QByteArray alphaLine = m_app->cycle()->lastShown()->partA == QLatin1String("alpha")
                                     ? QByteArray("\nalpha\tone\t1\t6\t2\t1\t")
                                     : QByteArray("\nalpha\tone\t3\t5\t2\t0\t2026-12-01");
    QVERIFY2(saved.contains(alphaLine), saved.constData());
    QCOMPARE(m_os->fakeDialogs.messages.size(), 1);
}

void TestGrading::unwritableProgressIsToldAndKeptInMemory() {
    // A folder where the days' grades should be written.
    QVERIFY(QDir().mkpath(prefsPath(QStringLiteral("glimmora-grades.tsv"))));
    startAndSettle();
    QVERIFY(m_os->fakeDialogs.messages.isEmpty());
    startRun();
    clock().advance(100);
    const Phrase shown = *m_app->cycle()->lastShown();
    m_app->learning()->grade(Grade::Knew);
    clock().advance(1500);
    QCOMPARE(m_os->fakeDialogs.messages.size(), 1);
    // It names the file that could not be written.
    QVERIFY2(m_os->fakeDialogs.messages.last().contains(QLatin1String("could not be saved")) &&
                 m_os->fakeDialogs.messages.last().contains(QLatin1String("glimmora-grades.tsv")),
             qPrintable(m_os->fakeDialogs.messages.last()));
    QCOMPARE(m_app->learning()->progress().box(shown.partA, shown.partB), 2);
    // Said once while the user goes on grading; said again at quit.
    m_app->learning()->grade(Grade::Knew);
    clock().advance(1500);
    QCOMPARE(m_os->fakeDialogs.messages.size(), 1);
    QCOMPARE(m_app->learning()->progress().box(shown.partA, shown.partB), 3);
    m_app.reset();
    QCOMPARE(m_os->fakeDialogs.messages.size(), 2);
}

void TestGrading::damagedGradesFileIsToldAndKept_data() {
    QTest::addColumn<QByteArray>("grades");
    QTest::addColumn<QString>("told");
    QTest::newRow("a day before the one above it")
        << QByteArray("# day\tknown\tmissed\n2026-12-05\t1\t2\n2026-12-03\t3\t4\n") << "line 3";
    QTest::newRow("random bytes") << QByteArray("\x8f\x01\xff\n\x13\x37\t\x00\n\xfe\xfe\xfe\n", 13)
                                  << "3 lines";
}

void TestGrading::damagedGradesFileIsToldAndKept() {
    // The days' grades are saved with the progress: what could not be read
    // of them is told, and the file kept as it was.
    QFETCH(QByteArray, grades);
    QFETCH(QString, told);
    writePrefs(QStringLiteral("glimmora-grades.tsv"), grades);
    startAndSettle();
    QCOMPARE(m_os->fakeDialogs.messages.size(), 1);
    const QString& message = m_os->fakeDialogs.messages.first();
    QVERIFY2(message.contains(QLatin1String("glimmora-grades.tsv")) && message.contains(told) &&
                 message.contains(QLatin1String("glimmora-grades.tsv.bak")),
             qPrintable(message));
    startRun();
    clock().advance(100);
    m_app->learning()->grade(Grade::Knew);
    clock().advance(1500);
    QCOMPARE(readPrefs(QStringLiteral("glimmora-grades.tsv.bak")), grades);
    QVERIFY(readPrefs(QStringLiteral("glimmora-grades.tsv"))
                .contains(QByteArray(today().toLatin1() + "\t1\t0\n")));
    QVERIFY(!QFile::exists(prefsPath(QStringLiteral("glimmora-progress.tsv.bak"))));
    QCOMPARE(m_os->fakeDialogs.messages.size(), 1);
}

void TestGrading::progressFileNotInUtf8IsToldAndKept() {
    // Edited in Latin-1: its pairs still match the table's, and the bytes as
    // they were are kept when the file is saved in UTF-8.
    writePrefs(QStringLiteral("glimmora4.txt"), "Per\xc3\xba\tLima\n");
    const QByteArray latin1 = "Per\xfa\tLima\t3\t5\t2\t0\t2026-12-01\n";
    writePrefs(QStringLiteral("glimmora-progress.tsv"), latin1);
    startAndSettle();
    QCOMPARE(m_os->fakeDialogs.messages.size(), 1);
    QVERIFY2(m_os->fakeDialogs.messages.first().contains(QLatin1String("Latin-1")) &&
                 m_os->fakeDialogs.messages.first().contains(QLatin1String("glimmora-progress.tsv.bak")),
             qPrintable(m_os->fakeDialogs.messages.first()));
    QCOMPARE(m_app->learning()->progress().box(u"Perú", u"Lima"), 3);
    startRun();
    clock().advance(100);
    m_app->learning()->grade(Grade::Knew);
    clock().advance(1500);
    QCOMPARE(readPrefs(QStringLiteral("glimmora-progress.tsv.bak")), latin1);
    QVERIFY(readPrefs(QStringLiteral("glimmora-progress.tsv")).contains("\nPer\xc3\xba\tLima\t4\t6\t3\t0\t"));
    QCOMPARE(m_os->fakeDialogs.messages.size(), 1);
}

void TestGrading::everyPhraseRestingIsSaidInTheControlWindow() {
    writePrefs(QStringLiteral("glimmora.ini"), "[Learning]\nrestLearned=true\n");
    writePrefs(QStringLiteral("glimmora-progress.tsv"),
               "alpha\tone\t5\t9\t4\t0\t\nbeta\ttwo\t5\t9\t4\t0\t\ngamma\tthree\t5\t9\t4\t0\t\n");
    startAndSettle();
    const int height = control()->height();
    startRun();
    clock().advance(100 + 2 * 10000);
    QVERIFY(!m_app->cycle()->lastShown());
    QVERIFY2(control()->note().contains(QLatin1String("resting")), qPrintable(control()->note()));
    QCOMPARE(control()->height(), height + ControlWindow::kNoteHeight);
    // The buttons stay where they were.
    QCOMPARE(control()->runButton()->geometry().bottom() < height, true);
    control()->runButton()->click(); // Stop
    QCOMPARE(control()->note(), QString());
    QCOMPARE(control()->height(), height);
}

void TestGrading::resetSendsEveryPhraseBackToBoxOne() {
    writePrefs(QStringLiteral("glimmora-progress.tsv"),
               "alpha\tone\t4\t9\t4\t0\t\nbeta\ttwo\t2\t1\t1\t0\t\n");
    startAndSettle();
    QCOMPARE(m_app->learning()->progress().box(u"alpha", u"one"), 4);
    m_app->learning()->resetProgress();
    QCOMPARE(m_app->learning()->progress().box(u"alpha", u"one"), 1);
    clock().advance(1500);
    QCOMPARE(readPrefs(QStringLiteral("glimmora-progress.tsv")),
             QByteArray("# Part A\tPart B\tbox\tshown\tknown\tmissed\tlast shown\n"));
}

void TestGrading::keysAreTakenOnlyWhileARunShowsPhrases_data() {
    QTest::addColumn<QByteArray>("options");
    QTest::addColumn<QList<QKeySequence>>("keys"); // taken during a run
    const QKeySequence knew(Qt::CTRL | Qt::ALT | Qt::Key_K);
    const QKeySequence missed(Qt::CTRL | Qt::ALT | Qt::Key_M);
    QTest::newRow("the defaults") << QByteArray() << QList<QKeySequence>{knew, missed};
    QTest::newRow("keys of the user's") << QByteArray("[Learning]\nknewKey=Meta+F7\nmissedKey=Ctrl+Shift+F8\n")
                                        << QList<QKeySequence>{QKeySequence(Qt::META | Qt::Key_F7),
                                                               QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F8)};
    QTest::newRow("grading off") << QByteArray("[Learning]\ngrading=false\n") << QList<QKeySequence>{};
}

void TestGrading::keysAreTakenOnlyWhileARunShowsPhrases() {
    QFETCH(QByteArray, options);
    QFETCH(QList<QKeySequence>, keys);
    if (!options.isEmpty())
        writePrefs(QStringLiteral("glimmora.ini"), options);
    platform::FakeGlobalShortcuts& shortcuts = m_os->fakeGlobalShortcuts;
    startAndSettle();
    QVERIFY(shortcuts.taken.isEmpty());
    startRun();
    QCOMPARE(shortcuts.taken, keys);
    clock().advance(100);
    // A press grades the phrase on the band, as "I knew it" or "I missed it" by its place.
    const Phrase shown = *m_app->cycle()->lastShown();
    shortcuts.press(0);
    shortcuts.press(0);
    shortcuts.press(1);
    QCOMPARE(m_app->learning()->progress().progress(shown.partA, shown.partB).known, keys.isEmpty() ? 0 : 2);
    QCOMPARE(m_app->learning()->progress().progress(shown.partA, shown.partB).missed, keys.isEmpty() ? 0 : 1);
    // Paused, stopped and quitting, the keys go back to the other programs.
    control()->pauseButton()->click();
    QVERIFY(shortcuts.taken.isEmpty());
    clock().advance(1000); // Pause/Continue takes a press a second
    control()->pauseButton()->click();
    QCOMPARE(m_app->cycle()->state(), RunState::Running);
    QCOMPARE(shortcuts.taken, keys);
    control()->runButton()->click();
    QVERIFY(shortcuts.taken.isEmpty());
    startRun();
    QCOMPARE(shortcuts.taken, keys);
    m_app.reset();
    QVERIFY(shortcuts.taken.isEmpty());
    QVERIFY(m_os->fakeDialogs.messages.isEmpty());
}

void TestGrading::aKeyHeldElsewhereIsToldOnce() {
    platform::FakeGlobalShortcuts& shortcuts = m_os->fakeGlobalShortcuts;
    shortcuts.heldElsewhere = {QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_K)};
    startAndSettle();
    startRun();
    QCOMPARE(m_os->fakeDialogs.messages.size(), 1);
    QVERIFY2(m_os->fakeDialogs.messages.first().contains(QLatin1String("I knew it")),
             qPrintable(m_os->fakeDialogs.messages.first()));
    // The other key still grades.
    QCOMPARE(shortcuts.taken, QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_M)});
    clock().advance(100);
    const Phrase shown = *m_app->cycle()->lastShown();
    shortcuts.press(1);
    QCOMPARE(m_app->learning()->progress().progress(shown.partA, shown.partB).missed, 1);
    // Not said again at the next run.
    control()->runButton()->click();
    startRun();
    QCOMPARE(m_os->fakeDialogs.messages.size(), 1);
}

void TestGrading::plainKeysFromTheOptionsFileAreRefused() {
    // Typing E or Space in another program must never grade a phrase.
    writePrefs(QStringLiteral("glimmora.ini"), "[Learning]\nknewKey=E\nmissedKey=Space\n");
    platform::FakeGlobalShortcuts& shortcuts = m_os->fakeGlobalShortcuts;
    startAndSettle();
    QCOMPARE(m_os->fakeDialogs.messages.size(), 1);
    const QString& told = m_os->fakeDialogs.messages.first();
    QVERIFY2(told.contains(QLatin1String("glimmora.ini")) && told.contains(QLatin1String("E, Space")) &&
                 told.contains(QLatin1String("Ctrl+Alt+K")),
             qPrintable(told));
    startRun();
    QCOMPARE(shortcuts.taken, (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_K),
                                                   QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_M)}));
    // Said once, not at each run.
    control()->runButton()->click();
    startRun();
    QCOMPARE(m_os->fakeDialogs.messages.size(), 1);
}

void TestGrading::anOptionsFileTooLargeIsTold() {
    // Not read at all: the options are the defaults, and the user knows why.
    writePrefs(QStringLiteral("glimmora.ini"), "[Learning]\ngrading=false\n" + QByteArray(2 << 20, '\n'));
    startAndSettle();
    QCOMPARE(m_os->fakeDialogs.messages.size(), 1);
    QVERIFY2(m_os->fakeDialogs.messages.first().contains(QLatin1String("glimmora.ini")) &&
                 m_os->fakeDialogs.messages.first().contains(QLatin1String("larger than 1 MB")),
             qPrintable(m_os->fakeDialogs.messages.first()));
    QVERIFY(m_app->learning()->options().grading);
}

void TestGrading::progressWindowShowsAndSetsTheLearning() {
    writePrefs(QStringLiteral("glimmora-progress.tsv"),
               "alpha\tone\t5\t9\t4\t0\t\nbeta\ttwo\t2\t1\t1\t3\t\n");
    startAndSettle();
    QVERIFY(m_app->runCommand(QStringLiteral("PhrasesProgress")));
    ProgressWindow* window = m_app->learning()->progressWindow();
    QVERIFY(window->isVisible());
    const auto boxes = [&] {
        QList<qreal> values;
        const QBarSet* set = child<QChartView>(window, "boxChart")->chart()->findChild<QBarSet*>(QStringLiteral("boxSet"));
        for (int i = 0; i < set->count(); ++i)
            values << set->at(i);
        return values;
    };
    QCOMPARE(boxes(), (QList<qreal>{1, 1, 0, 0, 1}));

    // An option changed there is used at once and kept in its own file,
    // never in the settings file.
    child<QCheckBox>(window, "restLearnedBox")->click();
    QVERIFY(m_app->learning()->options().restLearned);
    QVERIFY(readPrefs(QStringLiteral("glimmora.ini")).contains("restLearned=true"));
    startRun();
    clock().advance(100 + 5 * 10000);
    QVERIFY(m_app->cycle()->lastShown());
    QVERIFY(m_app->cycle()->lastShown()->partA != QLatin1String("alpha"));

    // Reset, after the warning: every phrase in box 1, the window follows at once.
    m_os->fakeDialogs.confirmAnswers = {true};
    child<QPushButton>(window, "resetButton")->click();
    QCOMPARE(m_app->learning()->progress().box(u"alpha", u"one"), 1);
    QCOMPARE(boxes(), (QList<qreal>{3, 0, 0, 0, 0}));
    m_app.reset();
    QCOMPARE(readPrefs(QStringLiteral("glimmora3.txt")).count('\n'), 8);
}

QTEST_MAIN(TestGrading)
#include "tst_grading.moc"
