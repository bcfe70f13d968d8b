#include "app/app.h"
#include "features/speech/speechfeature.h"
#include "features/learning/learningfeature.h"
#include "flash/flashcycle.h"
#include "gui/control/controlwindow.h"
#include "gui/overlay/overlayband.h"
#include "gui/phrases/phraseeditor.h"
#include "gui/phrases/phrasetablemodel.h"
#include "gui/setup/setupwindow.h"
#include "core/phrasefile.h"
#include "learning/progressbook.h"
#include "platform/fake/fakeservices.h"

#include "appfixture.h"

#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

#include <memory>

using Mode = platform::Timer::Mode;

Q_DECLARE_METATYPE(SelectionMode)
Q_DECLARE_METATYPE(RunState)

namespace {

PhraseTable lettered(int n) {
    PhraseTable out;
    for (int i = 0; i < n; ++i)
        out.append(Phrase{QStringLiteral("A%1").arg(i), QStringLiteral("B%1").arg(i)});
    return out;
}

platform::Timer* timer(const QObject* owner, const char* name) {
    return owner->findChild<platform::Timer*>(QLatin1String(name));
}

} // namespace

// The run alone, on the manual clock: no window at all. Every show and hide
// it asks for is recorded with the clock's time.
class TestFlash : public QObject, private AppFixture {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void timeline_data();
    void timeline();
    void timelineAfterContinue_data();
    void timelineAfterContinue();
    void stepThroughFollowsAHandedOverList_data();
    void stepThroughFollowsAHandedOverList();
    void continueAfterTheListWasCutShowsItsTop();
    void continueTakesTheRowAfterTheLastShown_data();
    void continueTakesTheRowAfterTheLastShown();
    void stepThroughAfterRandomGoesOnWithTheOrder_data();
    void stepThroughAfterRandomGoesOnWithTheOrder();
    void randomRunKeepsItsDraws();
    void randomOverOneRow();
    void randomDrawsEveryRow();
    void sameSeedSameRun();
    void stopDuringPartALetsPartBFollow();
    void pauseDuringPartALetsThePhraseFinish();
    void resumeShowsTheNextRowAtOnce_data();
    void resumeShowsTheNextRowAtOnce();
    void resumeDuringPartBIsNotCutShort();
    void startRightAfterStopIsNotCutShort();
    void runOverAnEmptyListShowsNothing();
    void resumeAfterTheEditedTableWasCutDown();
    void holdingTheRun_data();
    void holdingTheRun();
    void statesAndSignals();

    // Quiet while the active window is full screen.
    void quietKeepsTheTimeline_data();
    void quietKeepsTheTimeline();
    void quietLosesNoPhrase_data();
    void quietLosesNoPhrase();
    void quietLeavesTheLastShown();

    // The draw as grading shapes it.
    void ungradedRunDrawsAsBefore_data();
    void ungradedRunDrawsAsBefore();
    void restingPhrasesAreLeftOut_data();
    void restingPhrasesAreLeftOut();
    void everyPhraseRestingIsSaid();
    void lastShownIsThePhraseUnderWay();

    // The run through the real windows, as the program wires them.
    void startClickFlashesFirstPhrase();
    void buttonStatesThroughEveryTransition();
    void pauseThenStopWithinASecond();
    void pauseContinueIsLockedForASecond();
    void downArrowKey();
    void settingsReachTheRun();
    void continueTakesItsPhraseFromTheOpenEditor();

    // Speech, as the program wires it to the run.
    void speechKeepsTheTimeline_data();
    void speechKeepsTheTimeline();
    void speechUsesTheOptions();

private:
    // Starts the program on lettered(3) in Step Through at the default times,
    // with `options` as glimmora.ini, then carries out `script` ("<ms> <what>":
    // start, stop, pause, continue, quiet, loud; of the speech engine: finish,
    // stale (the end of the utterance before the last), starting, started;
    // test: the Speech window's Test of Part A, with speech options only) and runs the clock to
    // `until`. Returns what the band showed.
    QStringList runScript(const QByteArray& options, const QStringList& script, int until);
    void makeCycle(const PhraseTable& phrases, SelectionMode mode, int a = 5000, int b = 2000, int p = 10000,
                   quint32 seed = 1);
    void startApp(const PhraseTable& table, const QByteArray& settings = QByteArray());
    void ready(); // "Done" in the setup window
    void click(QPushButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
    QString at(qint64 t) const { return QString::number(m_t0 + t); }
    QStringList shownTexts() const;
    QStringList shownPartsA() const;

    std::unique_ptr<FlashCycle> m_cycle;
    QStringList m_events; // "<time> show <text>" or "<time> hide"
    qint64 m_t0 = 0;
};

void TestFlash::init() {
    initFixture();
    m_events.clear();
}

void TestFlash::cleanup() {
    m_cycle.reset();
    cleanupFixture();
}

void TestFlash::makeCycle(const PhraseTable& phrases, SelectionMode mode, int a, int b, int p, quint32 seed) {
    m_cycle = std::make_unique<FlashCycle>([this](QObject* parent) { return m_os->createTimer(parent); },
                                           QRandomGenerator(seed));
    m_cycle->setPhrases(phrases);
    m_cycle->setMode(mode);
    m_cycle->setTimes(a, b, p);
    connect(m_cycle.get(), &FlashCycle::showText, this, [this](const QString& text) {
        m_events << QStringLiteral("%1 show %2").arg(clock().now()).arg(text);
    });
    connect(m_cycle.get(), &FlashCycle::hideText, this,
            [this] { m_events << QStringLiteral("%1 hide").arg(clock().now()); });
    m_t0 = clock().now();
}

QStringList TestFlash::shownTexts() const {
    QStringList texts;
    for (const QString& e : m_events)
        if (e.contains(QLatin1String(" show ")))
            texts << e.section(u' ', 2);
    return texts;
}

// The Part A texts shown: those of lettered() rows and of the tables the tests
// show at Continue ("X0" with "Y0").
QStringList TestFlash::shownPartsA() const {
    QStringList parts;
    for (const QString& t : shownTexts())
        if (t.startsWith(u'A') || t.startsWith(u'X'))
            parts << t;
    return parts;
}

void TestFlash::timeline_data() {
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<int>("p");
    QTest::addColumn<int>("late"); // ms each firing is handled after it was due
    QTest::newRow("defaults") << 5000 << 2000 << 10000 << 0;
    QTest::newRow("shortest") << 1000 << 1000 << 5000 << 0;
    QTest::newRow("longest times") << 10000 << 10000 << 23000 << 0;
    QTest::newRow("long period") << 3000 << 4000 << 30000 << 0;
    // Handled late, every part keeps to the schedule: each one comes that
    // little late, none counts from the lateness of the one before.
    QTest::newRow("defaults, handled 7 ms late") << 5000 << 2000 << 10000 << 7;
    QTest::newRow("shortest, handled 150 ms late") << 1000 << 1000 << 5000 << 150;
}

void TestFlash::timeline() {
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(int, p);
    QFETCH(int, late);
    clock().setLateness(late);
    makeCycle(lettered(3), SelectionMode::StepThrough, a, b, p);
    m_cycle->start();
    clock().advance(2 * p + 100);
    QCOMPARE(m_events, (QStringList{
                           at(100 + late) + " show A0",
                           at(100 + a + late) + " hide",
                           at(100 + a + 1000 + late) + " show B0",
                           at(100 + a + 1000 + b + late) + " hide",
                           at(100 + p + late) + " show A1",
                           at(100 + p + a + late) + " hide",
                           at(100 + p + a + 1000 + late) + " show B1",
                           at(100 + p + a + 1000 + b + late) + " hide",
                           at(100 + 2 * p + late) + " show A2",
                       }));
}

void TestFlash::timelineAfterContinue_data() {
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<int>("p");
    QTest::addColumn<int>("pauseAt");
    QTest::addColumn<int>("continueAt");
    QTest::addColumn<int>("late");           // ms each firing is handled after it was due
    QTest::addColumn<QStringList>("before"); // what shows before Continue, when due
    QTest::newRow("after a long pause")
        << 5000 << 2000 << 10000 << 9100 << 40000 << 0
        << QStringList{"100 show A0", "5100 hide", "6100 show B0", "8100 hide"};
    QTest::newRow("shortest times") << 1000 << 1000 << 5000 << 3200 << 3300 << 0
                                    << QStringList{"100 show A0", "1100 hide", "2100 show B0", "3100 hide"};
    // Continue moments after the phrase before was due: its times count from
    // Continue, not from when that phrase was due.
    QTest::newRow("during Part A, soon after it was due")
        << 5000 << 2000 << 10000 << 150 << 250 << 0 << QStringList{"100 show A0"};
    QTest::newRow("during Part B") << 3000 << 4000 << 15000 << 4500 << 5500 << 0
                                   << QStringList{"100 show A0", "3100 hide", "4100 show B0"};
    QTest::newRow("during Part A, handled 7 ms late")
        << 5000 << 2000 << 10000 << 150 << 250 << 7 << QStringList{"100 show A0"};
    QTest::newRow("after a phrase, handled 150 ms late")
        << 1000 << 1000 << 5000 << 3500 << 3600 << 150
        << QStringList{"100 show A0", "1100 hide", "2100 show B0", "3100 hide"};
}

void TestFlash::timelineAfterContinue() {
    // Continue shows a phrase at once, its Part A, Part B and the next phrase
    // counted from that moment.
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(int, p);
    QFETCH(int, pauseAt);
    QFETCH(int, continueAt);
    QFETCH(int, late);
    QFETCH(QStringList, before);
    clock().setLateness(late);
    makeCycle(lettered(4), SelectionMode::StepThrough, a, b, p);
    m_cycle->start();
    clock().advance(pauseAt);
    m_cycle->pause();
    clock().advance(continueAt - pauseAt);
    m_cycle->resume();
    clock().advance(p + 100);
    const int c = continueAt;
    QStringList expected;
    for (const QString& e : before)
        expected << at(e.section(u' ', 0, 0).toInt() + late) + u' ' + e.section(u' ', 1);
    expected << at(c) + " show A1" << at(c + a + late) + " hide" << at(c + a + 1000 + late) + " show B1"
             << at(c + a + 1000 + b + late) + " hide" << at(c + p + late) + " show A2";
    QCOMPARE(m_events, expected);
}

void TestFlash::stepThroughFollowsAHandedOverList_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("shownBefore");
    QTest::addColumn<int>("handedOver");
    QTest::addColumn<QStringList>("shownAfter");
    // A list that grows is used from the next row on, not only after the wrap.
    QTest::newRow("grows") << 3 << 2 << 4 << QStringList{"A2", "A3", "A0", "A1"};
    // A list cut below the row shown last starts again at its top at once:
    // no blank phrases while the run counts up to the old length.
    QTest::newRow("shrinks below the position") << 193 << 5 << 2 << QStringList{"A0", "A1", "A0", "A1"};
    QTest::newRow("shrinks above the position") << 10 << 2 << 3 << QStringList{"A2", "A0", "A1", "A2"};
    // Cut to the rows shown so far: the top comes next.
    QTest::newRow("shrinks to the position") << 5 << 3 << 3 << QStringList{"A0", "A1", "A2", "A0"};
    // A list that grows after the run came round is used to its new end.
    QTest::newRow("grows after a wrap") << 2 << 3 << 4 << QStringList{"A1", "A2", "A3", "A0"};
}

void TestFlash::stepThroughFollowsAHandedOverList() {
    QFETCH(int, rows);
    QFETCH(int, shownBefore);
    QFETCH(int, handedOver);
    QFETCH(QStringList, shownAfter);
    makeCycle(lettered(rows), SelectionMode::StepThrough);
    m_cycle->start();
    clock().advance(100 + (shownBefore - 1) * 10000 + 9000); // the last of them is over
    m_events.clear();
    m_cycle->setPhrases(lettered(handedOver));
    clock().advance(qint64(shownAfter.size()) * 10000);
    QStringList parts;
    for (const QString& t : shownTexts())
        if (t.startsWith(u'A'))
            parts << t;
    QCOMPARE(parts, shownAfter);
}

void TestFlash::continueAfterTheListWasCutShowsItsTop() {
    // Pause, a shorter table handed over by the editor, Continue: a phrase at once.
    makeCycle(lettered(193), SelectionMode::StepThrough, 1000, 1000, 5000);
    m_cycle->start();
    clock().advance(100 + 4 * 5000 + 3000); // rows 0..4 shown
    m_cycle->pause();
    m_cycle->setPhrases(lettered(2));
    m_events.clear();
    m_cycle->resume();
    QCOMPARE(m_events.value(0), QStringLiteral("%1 show A0").arg(clock().now()));
    clock().advance(5000);
    QCOMPARE(shownTexts().filter(QRegularExpression("^A")), (QStringList{"A0", "A1"}));
}

void TestFlash::continueTakesTheRowAfterTheLastShown_data() {
    QTest::addColumn<int>("rows");          // in the run's list
    QTest::addColumn<int>("shownBefore");   // phrases shown before Pause
    QTest::addColumn<int>("shownRows");     // in the table the user sees at Continue
    QTest::addColumn<QStringList>("after"); // Part A at Continue (none: nothing), then the next three
    QTest::newRow("the same table") << 5 << 2 << 5 << QStringList{"X2", "A3", "A4", "A0"};
    // Step Through comes round to the top after the last row of the shorter
    // of the two; the run's list is measured again as it does.
    QTest::newRow("a shorter table seen") << 5 << 2 << 2 << QStringList{"X0", "A1", "A2", "A3"};
    QTest::newRow("a longer table seen") << 3 << 3 << 5 << QStringList{"X0", "A1", "A2", "A0"};
    QTest::newRow("a table seen as long as the rows shown")
        << 5 << 3 << 3 << QStringList{"X0", "A1", "A2", "A3"};
    QTest::newRow("an empty table seen") << 5 << 2 << 0 << QStringList{"none", "A3", "A4", "A0"};
}

void TestFlash::continueTakesTheRowAfterTheLastShown() {
    QFETCH(int, rows);
    QFETCH(int, shownBefore);
    QFETCH(int, shownRows);
    QFETCH(QStringList, after);
    makeCycle(lettered(rows), SelectionMode::StepThrough);
    PhraseTable shown;
    for (int i = 0; i < shownRows; ++i)
        shown.append(Phrase{QStringLiteral("X%1").arg(i), QStringLiteral("Y%1").arg(i)});
    m_cycle->start();
    clock().advance(100 + (shownBefore - 1) * 10000 + 9000); // the last of them is over
    m_cycle->pause();
    m_events.clear();
    m_cycle->resume(&shown);
    QStringList seen{shownPartsA().value(0, QStringLiteral("none"))};
    m_events.clear();
    clock().advance(3 * 10000);
    seen << shownPartsA();
    QCOMPARE(seen, after);
}

void TestFlash::stepThroughAfterRandomGoesOnWithTheOrder_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("stepped");  // phrases in Step Through first
    QTest::addColumn<int>("drawn");    // then at random
    QTest::addColumn<QString>("next"); // Part A once Step Through is chosen again
    // Random phrases move the order on as stepping would: a switch back goes
    // on where stepping would have come to, coming round at the end.
    QTest::newRow("within the list") << 10 << 2 << 2 << QStringLiteral("A4");
    QTest::newRow("round the end") << 3 << 1 << 4 << QStringLiteral("A2");
    QTest::newRow("no random phrase") << 10 << 2 << 0 << QStringLiteral("A2");
}

void TestFlash::stepThroughAfterRandomGoesOnWithTheOrder() {
    // The setup window may stay open during a run: the mode can change under it.
    QFETCH(int, rows);
    QFETCH(int, stepped);
    QFETCH(int, drawn);
    QFETCH(QString, next);
    makeCycle(lettered(rows), SelectionMode::StepThrough);
    m_cycle->start();
    clock().advance(100 + (stepped - 1) * 10000 + 9000);
    m_cycle->setMode(SelectionMode::Random);
    clock().advance(drawn * 10000);
    m_cycle->setMode(SelectionMode::StepThrough);
    m_events.clear();
    clock().advance(10000);
    QCOMPARE(shownPartsA(), QStringList{next});
}

void TestFlash::randomRunKeepsItsDraws() {
    // The phrases a seed gives, through a shorter list handed over, Continue
    // from a table of its own, a list emptied and filled again: the same as
    // the run has always drawn them.
    makeCycle(lettered(12), SelectionMode::Random, 1000, 1000, 5000, 7);
    m_cycle->start();
    clock().advance(100 + 5 * 5000); // six phrases
    m_cycle->setPhrases(lettered(4));
    clock().advance(4 * 5000);
    m_cycle->pause();
    const PhraseTable edited{{"X0", "Y0"}, {"X1", "Y1"}, {"X2", "Y2"}};
    m_cycle->resume(&edited);
    clock().advance(3 * 5000);
    m_cycle->setPhrases(PhraseTable{});
    clock().advance(2 * 5000);
    m_cycle->setPhrases(lettered(7));
    clock().advance(5 * 5000);
    QCOMPARE(shownPartsA().join(u' '),
             QStringLiteral("A2 A8 A9 A11 A5 A11 A0 A1 A0 A0 X1 A0 A0 A3 A6 A3 A0 A1 A6"));
}

void TestFlash::randomOverOneRow() {
    makeCycle(lettered(1), SelectionMode::Random);
    m_cycle->start();
    clock().advance(100 + 4 * 10000);
    QCOMPARE(shownTexts(), (QStringList{"A0", "B0", "A0", "B0", "A0", "B0", "A0", "B0", "A0"}));
}

void TestFlash::randomDrawsEveryRow() {
    makeCycle(lettered(3), SelectionMode::Random, 1000, 1000, 5000);
    m_cycle->start();
    clock().advance(100 + 199 * 5000);
    QMap<QString, int> counts;
    bool repeated = false;
    QString last;
    for (const QString& t : shownTexts()) {
        if (!t.startsWith(u'A'))
            continue;
        ++counts[t];
        repeated = repeated || t == last;
        last = t;
    }
    QCOMPARE(counts.size(), 3);
    for (int c : counts)
        QVERIFY2(c > 40, "each of three rows about a third of 200 draws");
    QVERIFY(repeated); // the same row twice in a row happens
}

void TestFlash::sameSeedSameRun() {
    QList<QStringList> runs;
    for (quint32 seed : {7u, 7u, 8u}) {
        m_events.clear();
        makeCycle(lettered(20), SelectionMode::Random, 1000, 1000, 5000, seed);
        m_cycle->start();
        clock().advance(100 + 20 * 5000);
        runs << shownTexts();
        m_cycle.reset();
    }
    QCOMPARE(runs[0], runs[1]);
    QVERIFY(runs[0] != runs[2]);
}

void TestFlash::quietKeepsTheTimeline_data() {
    // What the run is told and when ("<ms> <command>": start, stop, pause,
    // continue, quiet, loud), the band's events until `until`, and the state then.
    // Times: Part A 5 s, Part B 2 s, period 10 s; the phrases come at 100,
    // 10100, 20100 ... while nothing stops the run.
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<int>("until");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<RunState>("state");
    // Quiet clears the band at once and the phrase under way shows nothing
    // more; ticks during quiet pass without a phrase; the first tick after
    // it shows the row after the last one shown.
    QTest::newRow("during Part A")
        << QStringList{"0 start", "2100 quiet", "25000 loud"} << 39000
        << QStringList{"100 show A0", "2100 hide", "30100 show A1", "35100 hide", "36100 show B1", "38100 hide"}
        << RunState::Running;
    QTest::newRow("between Part A and Part B")
        << QStringList{"0 start", "5500 quiet", "9000 loud"} << 16000
        << QStringList{"100 show A0", "5100 hide", "5500 hide", "10100 show A1", "15100 hide"}
        << RunState::Running;
    QTest::newRow("during Part B")
        << QStringList{"0 start", "7000 quiet", "12000 loud"} << 21000
        << QStringList{"100 show A0", "5100 hide", "6100 show B0", "7000 hide", "20100 show A1"}
        << RunState::Running;
    QTest::newRow("with the band empty, ending just before a tick")
        << QStringList{"0 start", "9000 quiet", "10099 loud"} << 11000
        << QStringList{"100 show A0", "5100 hide", "6100 show B0", "8100 hide", "9000 hide", "10100 show A1"}
        << RunState::Running;
    QTest::newRow("ending just after a tick")
        << QStringList{"0 start", "2100 quiet", "10101 loud"} << 20200
        << QStringList{"100 show A0", "2100 hide", "20100 show A1"} << RunState::Running;
    // The first tick of a run passes quietly too; the period still takes over from it.
    QTest::newRow("before the first phrase")
        << QStringList{"0 start", "50 quiet", "3000 loud"} << 10200
        << QStringList{"50 hide", "10100 show A0"} << RunState::Running;
    QTest::newRow("started while quiet")
        << QStringList{"0 quiet", "1000 start", "4000 loud"} << 11200
        << QStringList{"0 hide", "11100 show A0"} << RunState::Running;
    QTest::newRow("said twice")
        << QStringList{"0 start", "2100 quiet", "3000 quiet", "4000 loud", "4500 loud"} << 11000
        << QStringList{"100 show A0", "2100 hide", "10100 show A1"} << RunState::Running;
    // Pause, Stop and Continue work as ever; the run keeps its state.
    QTest::newRow("paused in Part A, then quiet")
        << QStringList{"0 start", "2100 pause", "3000 quiet", "4000 loud"} << 40000
        << QStringList{"100 show A0", "3000 hide"} << RunState::Paused;
    QTest::newRow("quiet, then paused")
        << QStringList{"0 start", "2100 quiet", "3000 pause", "15000 loud"} << 40000
        << QStringList{"100 show A0", "2100 hide"} << RunState::Paused;
    QTest::newRow("stopped in Part A, then quiet: no Part B")
        << QStringList{"0 start", "2100 stop", "3000 quiet", "4000 loud"} << 40000
        << QStringList{"100 show A0", "2100 hide", "3000 hide"} << RunState::Stopped;
    QTest::newRow("stopped while quiet")
        << QStringList{"0 start", "2100 quiet", "3000 stop", "4000 loud"} << 40000
        << QStringList{"100 show A0", "2100 hide", "3000 hide"} << RunState::Stopped;
    // Continue while quiet shows nothing at once; the next phrase a period
    // after Continue, once quiet has ended.
    QTest::newRow("continued while quiet")
        << QStringList{"0 start", "2100 pause", "3000 quiet", "4000 continue", "20000 loud"} << 24100
        << QStringList{"100 show A0", "3000 hide", "24000 show A1"} << RunState::Running;
    QTest::newRow("continued after quiet")
        << QStringList{"0 start", "2100 pause", "3000 quiet", "4000 loud", "5000 continue"} << 5100
        << QStringList{"100 show A0", "3000 hide", "5000 show A1"} << RunState::Running;
}

void TestFlash::quietKeepsTheTimeline() {
    QFETCH(QStringList, script);
    QFETCH(int, until);
    QFETCH(QStringList, events);
    QFETCH(RunState, state);
    makeCycle(lettered(4), SelectionMode::StepThrough);
    QSignalSpy shown(m_cycle.get(), &FlashCycle::phraseShown);
    bool quiet = false;
    for (const QString& line : script) {
        clock().advanceTo(m_t0 + line.section(u' ', 0, 0).toInt());
        const QString command = line.section(u' ', 1);
        if (command == "start")
            m_cycle->start();
        else if (command == "stop")
            m_cycle->stop();
        else if (command == "pause")
            m_cycle->pause();
        else if (command == "continue")
            m_cycle->resume();
        else if (command == "quiet" || command == "loud")
            m_cycle->setQuiet(quiet = command == "quiet");
        else
            QFAIL(qPrintable("unknown command " + line));
        QCOMPARE(m_cycle->quiet(), quiet);
    }
    clock().advanceTo(m_t0 + until);
    QStringList expected;
    for (const QString& e : events)
        expected << at(e.section(u' ', 0, 0).toInt()) + u' ' + e.section(u' ', 1);
    QCOMPARE(m_events, expected);
    QCOMPARE(m_cycle->state(), state);
    // Every phrase shown is said, and only those.
    QCOMPARE(shown.count(), shownPartsA().size());
}

void TestFlash::quietLosesNoPhrase_data() {
    QTest::addColumn<SelectionMode>("mode");
    QTest::newRow("step through") << SelectionMode::StepThrough;
    QTest::newRow("random") << SelectionMode::Random;
}

void TestFlash::quietLosesNoPhrase() {
    // Quiet over several ticks, the run goes on with the very phrases it
    // would have shown: none is drawn or stepped over unseen.
    QFETCH(SelectionMode, mode);
    makeCycle(lettered(7), mode, 1000, 1000, 5000, 5);
    m_cycle->start();
    clock().advance(100 + 12 * 5000);
    const QStringList unbroken = shownPartsA();
    QCOMPARE(unbroken.size(), 13);
    m_cycle.reset();
    m_events.clear();

    makeCycle(lettered(7), mode, 1000, 1000, 5000, 5);
    m_cycle->start();
    clock().advance(100 + 3 * 5000 + 500); // four phrases, the last in its Part A
    m_cycle->setQuiet(true);
    clock().advance(4 * 5000); // four ticks
    m_cycle->setQuiet(false);
    clock().advance(9 * 5000 - 500 + 100);
    QCOMPARE(shownPartsA(), unbroken);
}

void TestFlash::quietLeavesTheLastShown() {
    makeCycle(lettered(3), SelectionMode::StepThrough, 1000, 1000, 5000);
    m_cycle->start();
    clock().advance(100);
    m_cycle->setQuiet(true);
    clock().advance(3 * 5000);
    QCOMPARE(m_cycle->lastShown(), Phrase({"A0", "B0"}));
    QCOMPARE(m_cycle->state(), RunState::Running);
    QCOMPARE(timer(m_cycle.get(), "nextPhraseTimer")->mode(), Mode::Repeating);
    m_cycle->setQuiet(false);
    QCOMPARE(m_cycle->lastShown(), Phrase({"A0", "B0"}));
    clock().advance(5000);
    QCOMPARE(m_cycle->lastShown(), Phrase({"A1", "B1"}));
}

void TestFlash::ungradedRunDrawsAsBefore_data() {
    QTest::addColumn<SelectionMode>("mode");
    QTest::addColumn<bool>("restLearned");
    QTest::newRow("random") << SelectionMode::Random << false;
    QTest::newRow("random, resting learned phrases") << SelectionMode::Random << true;
    QTest::newRow("step through, resting learned phrases") << SelectionMode::StepThrough << true;
}

void TestFlash::ungradedRunDrawsAsBefore() {
    // A user who never grades sees the very phrases a run without grading
    // shows: phrases seen (but not graded) and phrases missed stay in box 1.
    QFETCH(SelectionMode, mode);
    QFETCH(bool, restLearned);
    ProgressBook book;
    book.noteShown({QStringLiteral("A3"), QStringLiteral("B3")}, QDate(2026, 12, 1));
    book.grade({QStringLiteral("A5"), QStringLiteral("B5")}, Grade::Missed, QDate(2026, 12, 1));
    QList<QStringList> runs;
    for (const ProgressBook* progress : {static_cast<const ProgressBook*>(nullptr), static_cast<const ProgressBook*>(&book)}) {
        m_events.clear();
        makeCycle(lettered(20), mode, 1000, 1000, 5000, 11);
        m_cycle->setProgress(progress, restLearned);
        m_cycle->start();
        clock().advance(100 + 30 * 5000);
        runs << shownPartsA();
        m_cycle.reset();
    }
    QCOMPARE(runs[0].size(), 31);
    QCOMPARE(runs[1], runs[0]);
}

void TestFlash::restingPhrasesAreLeftOut_data() {
    QTest::addColumn<SelectionMode>("mode");
    QTest::newRow("random") << SelectionMode::Random;
    QTest::newRow("step through") << SelectionMode::StepThrough;
}

void TestFlash::restingPhrasesAreLeftOut() {
    QFETCH(SelectionMode, mode);
    // A1, A2 and A4 learned; A3 one box up; the last row learned too, so that
    // stepping comes round to the top past it.
    ProgressBook book;
    for (const char* learned : {"1", "2", "4", "5"})
        for (int k = 0; k < 4; ++k)
            book.grade({QStringLiteral("A") + QLatin1String(learned), QStringLiteral("B") + QLatin1String(learned)},
                       Grade::Knew, QDate(2026, 12, 1));
    book.grade({QStringLiteral("A3"), QStringLiteral("B3")}, Grade::Knew, QDate(2026, 12, 1));
    makeCycle(lettered(6), mode, 1000, 1000, 5000);
    m_cycle->setProgress(&book, true);
    m_cycle->start();
    clock().advance(100 + 39 * 5000);
    const QStringList shown = shownPartsA();
    QCOMPARE(shown.size(), 40);
    for (const char* resting : {"A1", "A2", "A4", "A5"})
        QVERIFY2(!shown.contains(resting), qPrintable(shown.join(u' ')));
    if (mode == SelectionMode::StepThrough)
        QCOMPARE(shown.mid(0, 7), (QStringList{"A0", "A3", "A0", "A3", "A0", "A3", "A0"}));
    else
        for (const char* shows : {"A0", "A3"})
            QVERIFY2(shown.contains(shows), qPrintable(shown.join(u' ')));

    // Not resting them, the learned ones come round again, after the last shown (A3).
    m_events.clear();
    m_cycle->setProgress(&book, false);
    clock().advance(6 * 5000);
    if (mode == SelectionMode::StepThrough)
        QCOMPARE(shownPartsA(), (QStringList{"A4", "A5", "A0", "A1", "A2", "A3"}));
}

void TestFlash::everyPhraseRestingIsSaid() {
    ProgressBook book;
    for (int row = 0; row < 3; ++row)
        for (int k = 0; k < 4; ++k)
            book.grade({QStringLiteral("A%1").arg(row), QStringLiteral("B%1").arg(row)}, Grade::Knew,
                       QDate(2026, 12, 1));
    makeCycle(lettered(3), SelectionMode::Random, 1000, 1000, 5000);
    m_cycle->setProgress(&book, true);
    QSignalSpy resting(m_cycle.get(), &FlashCycle::restingAll);
    m_cycle->start();
    clock().advance(100 + 3 * 5000);
    // Said once, while the run goes on showing nothing.
    QCOMPARE(resting.count(), 1);
    QCOMPARE(resting.first().first().toBool(), true);
    QVERIFY(shownTexts().isEmpty());
    QCOMPARE(m_cycle->state(), RunState::Running);
    // Progress reset: the phrases come back at the next period, and the word goes.
    book.reset();
    m_cycle->setProgress(&book, true);
    clock().advance(5000);
    QCOMPARE(shownPartsA().size(), 1);
    QCOMPARE(resting.count(), 2);
    QCOMPARE(resting.last().first().toBool(), false);
}

void TestFlash::lastShownIsThePhraseUnderWay() {
    makeCycle(lettered(3), SelectionMode::StepThrough, 1000, 1000, 5000);
    QSignalSpy shown(m_cycle.get(), &FlashCycle::phraseShown);
    m_cycle->start();
    QVERIFY(!m_cycle->lastShown());
    clock().advance(100);
    QCOMPARE(m_cycle->lastShown(), Phrase({"A0", "B0"}));
    // Through Part B and the quiet time after it, until the next phrase starts.
    clock().advance(4999);
    QCOMPARE(m_cycle->lastShown(), Phrase({"A0", "B0"}));
    clock().advance(1);
    QCOMPARE(m_cycle->lastShown(), Phrase({"A1", "B1"}));
    QCOMPARE(shown.count(), 2);
    // Paused, no phrase follows: the one shown last stays until a period after its Part A.
    m_cycle->pause();
    clock().advance(4999);
    QCOMPARE(m_cycle->lastShown(), Phrase({"A1", "B1"}));
    clock().advance(1);
    QVERIFY(!m_cycle->lastShown());
    // A new run has shown nothing yet.
    m_cycle->stop();
    m_cycle->start();
    QVERIFY(!m_cycle->lastShown());
}

void TestFlash::stopDuringPartALetsPartBFollow() {
    makeCycle(lettered(3), SelectionMode::StepThrough);
    m_cycle->start();
    clock().advance(2100); // Part A on screen
    m_cycle->stop();
    clock().advance(20000);
    QCOMPARE(m_events, (QStringList{at(100) + " show A0", at(2100) + " hide", at(5100) + " hide",
                                    at(6100) + " show B0", at(8100) + " hide"}));
}

void TestFlash::pauseDuringPartALetsThePhraseFinish() {
    makeCycle(lettered(3), SelectionMode::StepThrough);
    m_cycle->start();
    clock().advance(2100);
    m_cycle->pause();
    clock().advance(60000);
    QCOMPARE(m_events, (QStringList{at(100) + " show A0", at(5100) + " hide", at(6100) + " show B0",
                                    at(8100) + " hide"}));
}

void TestFlash::resumeShowsTheNextRowAtOnce_data() {
    QTest::addColumn<SelectionMode>("mode");
    QTest::newRow("StepThrough") << SelectionMode::StepThrough;
    QTest::newRow("Random") << SelectionMode::Random;
}

void TestFlash::resumeShowsTheNextRowAtOnce() {
    QFETCH(SelectionMode, mode);
    makeCycle(PhraseTable{{"A0", "B0"}, {"A0", "B0"}}, mode); // two equal rows in the run's list
    // Continue takes its phrase from the table being edited: make it differ from the run's list.
    const PhraseTable edited{{"X0", "Y0"}, {"X1", "Y1"}};
    m_cycle->start();
    clock().advance(100 + 9000); // first phrase over
    m_cycle->pause();
    clock().advance(30000);
    m_events.clear();
    const qint64 t = clock().now();
    m_cycle->resume(&edited);
    QCOMPARE(m_events.size(), 1);
    const QString first = m_events.first();
    if (mode == SelectionMode::StepThrough)
        QCOMPARE(first, QStringLiteral("%1 show X1").arg(t)); // the row after the one shown last
    else
        QVERIFY(first == QStringLiteral("%1 show X0").arg(t) || first == QStringLiteral("%1 show X1").arg(t));
    clock().advance(10000);
    QCOMPARE(m_events.last(),
             QStringLiteral("%1 show A0").arg(t + 10000)); // one period later, from the run's list
}

void TestFlash::resumeDuringPartBIsNotCutShort() {
    makeCycle(lettered(3), SelectionMode::StepThrough);
    m_cycle->start();
    clock().advance(6600); // Part B of the first phrase on screen
    m_cycle->pause();
    clock().advance(1000);
    m_events.clear();
    m_cycle->resume(); // at 7600, while B0 would still show until 8100
    QCOMPARE(m_events, QStringList{at(7600) + " show A1"});
    clock().advance(600); // not hidden by the first phrase's end of Part B
    QCOMPARE(m_events.size(), 1);
    clock().advance(9400);
    QCOMPARE(m_events.mid(1, 2), (QStringList{at(12600) + " hide", at(13600) + " show B1"}));
}

void TestFlash::startRightAfterStopIsNotCutShort() {
    makeCycle(lettered(3), SelectionMode::StepThrough);
    m_cycle->start();
    clock().advance(5500); // Part A over, its Part B due at 6100
    m_cycle->stop();
    clock().advance(100);
    m_events.clear();
    m_cycle->start(); // again at 5600
    clock().advance(8200);
    QCOMPARE(m_events, (QStringList{at(5700) + " show A0", at(10700) + " hide", at(11700) + " show B0",
                                    at(13700) + " hide"}));
}

void TestFlash::runOverAnEmptyListShowsNothing() {
    makeCycle(PhraseTable{}, SelectionMode::StepThrough);
    m_cycle->start();
    clock().advance(60000);
    QVERIFY(m_events.isEmpty());
    QCOMPARE(m_cycle->state(), RunState::Running);
    // Random too.
    m_cycle->stop();
    m_cycle->setMode(SelectionMode::Random);
    m_events.clear();
    m_cycle->start();
    clock().advance(60000);
    QVERIFY(m_events.isEmpty());
    // Rows handed over later are found when the run next comes round.
    m_cycle->setPhrases(lettered(1));
    clock().advance(10000);
    QCOMPARE(shownTexts().value(0), QStringLiteral("A0"));
}

void TestFlash::resumeAfterTheEditedTableWasCutDown() {
    makeCycle(lettered(5), SelectionMode::StepThrough);
    PhraseTable edited = lettered(5);
    m_cycle->start();
    clock().advance(100 + 3 * 10000); // rows 0..3 shown
    m_cycle->pause();
    clock().advance(10000);
    m_events.clear();
    // While paused, the user clears the table in the phrase editor.
    edited.clear();
    m_cycle->resume(&edited); // would read row 4 of an empty table
    QVERIFY(m_events.isEmpty());
    QCOMPARE(m_cycle->state(), RunState::Running);
    clock().advance(10000); // the run goes on from its own list
    QCOMPARE(shownTexts().value(0), QStringLiteral("A0"));
    // Random over an empty table shows nothing either.
    m_cycle->pause();
    m_cycle->setMode(SelectionMode::Random);
    m_events.clear();
    m_cycle->resume(&edited);
    QVERIFY(m_events.isEmpty());
}

void TestFlash::holdingTheRun_data() {
    QTest::addColumn<QString>("then"); // what ends the hold, 30 s after it began
    QTest::addColumn<RunState>("stateAfter");
    QTest::addColumn<QStringList>("shownAfter"); // "<ms after the end of the hold> <Part A>"
    // Released (the phrase table closed): the next phrase a whole period later, then on the period.
    QTest::newRow("released") << "release" << RunState::Running << QStringList{"10000 A1", "20000 A2"};
    // Continue: a phrase at once, the next one a period later.
    QTest::newRow("continued") << "continue" << RunState::Running << QStringList{"0 A1", "10000 A2", "20000 A0"};
    // Paused while held: closing the table does not end the pause.
    QTest::newRow("paused, then released") << "pause release" << RunState::Paused << QStringList{};
    QTest::newRow("stopped") << "stop release" << RunState::Stopped << QStringList{};
}

void TestFlash::holdingTheRun() {
    QFETCH(QString, then);
    QFETCH(RunState, stateAfter);
    QFETCH(QStringList, shownAfter);
    makeCycle(lettered(3), SelectionMode::StepThrough);
    QSignalSpy states(m_cycle.get(), &FlashCycle::stateChanged);
    QSignalSpy phrases(m_cycle.get(), &FlashCycle::phraseShown);
    m_cycle->start();
    clock().advance(100 + 2000); // A0 on the band
    m_cycle->hold();
    QCOMPARE(m_cycle->state(), RunState::Held);
    QCOMPARE(states.last().first().value<RunState>(), RunState::Held);
    clock().advance(30000);
    // The phrase under way ended as it would; no other came.
    QCOMPARE(shownTexts(), (QStringList{"A0", "B0"}));
    // Long after it, the phrase shown last is no longer one to grade.
    QVERIFY(!m_cycle->lastShown());

    m_events.clear();
    const qint64 released = clock().now();
    for (const QString& step : then.split(u' ')) {
        if (step == QLatin1String("release"))
            m_cycle->release();
        else if (step == QLatin1String("continue"))
            m_cycle->resume();
        else if (step == QLatin1String("pause"))
            m_cycle->pause();
        else if (step == QLatin1String("stop"))
            m_cycle->stop();
    }
    QCOMPARE(m_cycle->state(), stateAfter);
    phrases.clear();
    clock().advance(25000);
    QStringList shown;
    for (const QString& event : std::as_const(m_events)) {
        const QStringList words = event.split(u' ');
        if (words.value(1) == QLatin1String("show") && words.value(2).startsWith(u'A'))
            shown << QString::number(words.value(0).toLongLong() - released) + u' ' + words.value(2);
    }
    QCOMPARE(shown, shownAfter);
}

void TestFlash::statesAndSignals() {
    makeCycle(lettered(3), SelectionMode::StepThrough);
    QSignalSpy states(m_cycle.get(), &FlashCycle::stateChanged);
    platform::Timer* next = timer(m_cycle.get(), "nextPhraseTimer");
    QCOMPARE(m_cycle->state(), RunState::Stopped);
    m_cycle->pause();  // nothing to pause
    m_cycle->resume(); // nothing to continue
    QCOMPARE(states.count(), 0);
    QCOMPARE(next->mode(), Mode::Off);
    m_cycle->start();
    QCOMPARE(next->mode(), Mode::Repeating);
    QCOMPARE(next->period(), FlashCycle::kFirstPhraseDelay);
    clock().advance(100);
    QCOMPARE(next->period(), 10000);
    m_cycle->pause();
    QCOMPARE(next->mode(), Mode::Off);
    m_cycle->resume();
    QCOMPARE(next->mode(), Mode::Repeating);
    m_cycle->stop();
    QCOMPARE(next->mode(), Mode::Off);
    QCOMPARE(m_events.last(), QStringLiteral("%1 hide").arg(clock().now())); // Stop clears the band
    QList<RunState> seen;
    for (const QList<QVariant>& s : states)
        seen << s.at(0).value<RunState>();
    QCOMPARE(seen,
             (QList<RunState>{RunState::Running, RunState::Paused, RunState::Running, RunState::Stopped}));
}

void TestFlash::startApp(const PhraseTable& table, const QByteArray& settings) {
    QCOMPARE(PhraseFile::write(prefsPath(QStringLiteral("glimmora4.txt")), table), QString());
    if (!settings.isNull())
        writePrefs(QStringLiteral("glimmora3.txt"), settings);
    start();
    OverlayBand* band = m_app->band();
    connect(m_app->cycle(), &FlashCycle::showText, this,
            [this, band] { m_events << QStringLiteral("%1 show %2").arg(clock().now()).arg(band->text()); });
    connect(m_app->cycle(), &FlashCycle::hideText, this,
            [this] { m_events << QStringLiteral("%1 hide").arg(clock().now()); });
}

void TestFlash::ready() {
    click(control()->setupButton());
    click(m_app->setupWindow()->findChild<QPushButton*>(QStringLiteral("doneButton")));
}

void TestFlash::startClickFlashesFirstPhrase() {
    startApp(lettered(3), "#AOnscreenTime 5000\n#BOnScreenTime 2000\n#PeriodBetweenFlashes 10000\n"
                          "#RandomSeqMode StepThrough\n");
    ready();
    m_t0 = clock().now();
    click(control()->runButton());
    clock().advance(10100);
    QCOMPARE(m_events, (QStringList{at(100) + " show A0", at(5100) + " hide", at(6100) + " show B0",
                                    at(8100) + " hide", at(10100) + " show A1"}));
    QVERIFY(m_app->band()->isVisible());
    click(control()->runButton()); // Stop
    QVERIFY(!m_app->band()->isVisible());
}

void TestFlash::buttonStatesThroughEveryTransition() {
    startApp(lettered(3));
    ControlWindow* w = control();
    platform::Timer* next = timer(m_app->cycle(), "nextPhraseTimer");
    struct State {
        const char* run;
        bool runEnabled;
        const char* pause;
        bool pauseEnabled;
        bool setupEnabled;
        QPushButton* defaultButton;
        Mode nextPhrase;
    };
    const auto check = [&](const char* name, const State& s) {
        QVERIFY2(w->runButton()->text() == QLatin1String(s.run), name);
        QVERIFY2(w->runButton()->isEnabled() == s.runEnabled, name);
        QVERIFY2(w->pauseButton()->text() == QLatin1String(s.pause), name);
        QVERIFY2(w->pauseButton()->isEnabled() == s.pauseEnabled, name);
        QVERIFY2(w->setupButton()->isEnabled() == s.setupEnabled, name);
        QVERIFY2(w->defaultButton() == s.defaultButton, name);
        QVERIFY2(next->mode() == s.nextPhrase, name);
    };
    QPushButton* run = w->runButton();
    QPushButton* pause = w->pauseButton();
    check("after start-up", {"Start", false, "Pause", false, true, w->setupButton(), Mode::Off});
    ready();
    check("ready", {"Start", true, "Pause", false, true, run, Mode::Off});
    click(run);
    check("running", {"Stop", true, "Pause", true, false, pause, Mode::Repeating});
    click(pause);
    check("paused, locked", {"Stop", true, "Continue", false, false, pause, Mode::Off});
    clock().advance(1000);
    check("paused", {"Stop", true, "Continue", true, false, pause, Mode::Off});
    click(pause);
    clock().advance(1000);
    check("running again", {"Stop", true, "Pause", true, false, pause, Mode::Repeating});
    click(run);
    check("stopped", {"Start", true, "Pause", false, true, run, Mode::Off});
    click(run);
    check("started again", {"Stop", true, "Pause", true, false, pause, Mode::Repeating});
    click(pause);
    click(run);
    check("stopped while paused", {"Start", true, "Continue", false, true, run, Mode::Off});
}

void TestFlash::pauseThenStopWithinASecond() {
    startApp(lettered(3));
    ready();
    click(control()->runButton());
    clock().advance(3000);
    click(control()->pauseButton());
    clock().advance(300);
    click(control()->runButton());
    QVERIFY(!control()->pauseButton()->isEnabled());
    clock().advance(700);
    // A second after the Pause the button comes back, though no run is on.
    QVERIFY(control()->pauseButton()->isEnabled());
    QCOMPARE(control()->pauseButton()->text(), QStringLiteral("Continue"));
    QCOMPARE(control()->runButton()->text(), QStringLiteral("Start"));
    // With no run to continue, pressing it starts nothing behind Start's back.
    clock().advance(10000); // the phrase under way ends first
    m_events.clear();
    click(control()->pauseButton());
    clock().advance(30000);
    QVERIFY(m_events.isEmpty());
    QCOMPARE(m_app->cycle()->state(), RunState::Stopped);
    QCOMPARE(control()->runButton()->text(), QStringLiteral("Start"));
}

void TestFlash::pauseContinueIsLockedForASecond() {
    startApp(lettered(3));
    ready();
    click(control()->runButton());
    click(control()->pauseButton());
    click(control()->pauseButton()); // disabled: no effect
    QCOMPARE(control()->pauseButton()->text(), QStringLiteral("Continue"));
    clock().advance(999);
    QVERIFY(!control()->pauseButton()->isEnabled());
    clock().advance(1);
    click(control()->pauseButton());
    QCOMPARE(control()->pauseButton()->text(), QStringLiteral("Pause"));
}

void TestFlash::downArrowKey() {
    startApp(lettered(3));
    ready();
    platform::FakeKeyState& key = m_os->fakeKeyState;
    platform::Timer* poll = timer(control(), "keyPollTimer");
    QVERIFY(poll);
    key.held = true;
    clock().advance(2000);
    QCOMPARE(control()->pauseButton()->text(), QStringLiteral("Pause")); // no run: nothing
    QCOMPARE(key.queries, 0);
    QCOMPARE(poll->mode(), Mode::Off); // nor any poll
    key.held = false;
    click(control()->runButton());
    QCOMPARE(poll->mode(), Mode::Repeating);
    QCOMPARE(poll->period(), 50);
    clock().advance(3000);
    // Held during a run: pause at the next poll, then continue about a second later.
    key.held = true;
    QList<qint64> toggles;
    QString caption = control()->pauseButton()->text();
    const qint64 pressedAt = clock().now();
    for (int ms = 0; ms < 2600; ++ms) {
        clock().advance(1);
        if (control()->pauseButton()->text() != caption) {
            caption = control()->pauseButton()->text();
            toggles << clock().now() - pressedAt;
        }
    }
    QCOMPARE(toggles.size(), 3);
    QVERIFY(toggles[0] <= 50);
    QVERIFY(toggles[1] - toggles[0] >= 1000 && toggles[1] - toggles[0] <= 1050);
    QVERIFY(toggles[2] - toggles[1] >= 1000 && toggles[2] - toggles[1] <= 1050);
    // Paused or running, the poll went on; a key that is up changes nothing.
    QCOMPARE(poll->mode(), Mode::Repeating);
    key.held = false;
    clock().advance(3000);
    QCOMPARE(control()->pauseButton()->text(), caption);
    // Stop: the poll is off again, and a held key is not even read.
    click(control()->runButton());
    QCOMPARE(m_app->cycle()->state(), RunState::Stopped);
    QCOMPARE(poll->mode(), Mode::Off);
    const int queries = key.queries;
    key.held = true;
    clock().advance(2000);
    QCOMPARE(key.queries, queries);
}

void TestFlash::settingsReachTheRun() {
    // A setting goes from the file through the setup window to the run's timers.
    startApp(lettered(3), "#AOnscreenTime 3000\n#BOnScreenTime 4000\n#PeriodBetweenFlashes 15000\n"
                          "#RandomSeqMode StepThrough\n");
    FlashCycle* cycle = m_app->cycle();
    QCOMPARE(timer(cycle, "partAEndTimer")->period(), 3000);
    QCOMPARE(timer(cycle, "partBEndTimer")->period(), 4000);
    QCOMPARE(timer(cycle, "nextPhraseTimer")->period(), 15000);
    SetupWindow* setup = m_app->setupWindow();
    setup->findChild<QSlider*>(QStringLiteral("partASlider"))->setValue(10000); // pushes the period to 17000
    QCOMPARE(timer(cycle, "partAEndTimer")->period(), 10000);
    QCOMPARE(timer(cycle, "nextPhraseTimer")->period(), 17000);
    // And the mode: Random from here on.
    setup->findChild<QAbstractButton*>(QStringLiteral("randomButton"))->click();
    ready();
    m_t0 = clock().now();
    click(control()->runButton());
    clock().advance(100 + 17000 * 30);
    const QStringList shown = shownTexts();
    QCOMPARE(shown.size(), 61); // 31 Part A, 30 Part B
    QVERIFY(shown.mid(0, 6) != (QStringList{"A0", "B0", "A1", "B1", "A2", "B2"}) ||
            shown.mid(6, 6) != (QStringList{"A0", "B0", "A1", "B1", "A2", "B2"}));
}

void TestFlash::continueTakesItsPhraseFromTheOpenEditor() {
    // The phrase editor open, its table not yet handed over: Continue shows
    // what the user sees there; the run goes on from its own list.
    startApp(lettered(3), "#AOnscreenTime 5000\n#BOnScreenTime 2000\n#PeriodBetweenFlashes 10000\n"
                          "#RandomSeqMode StepThrough\n");
    ready();
    m_t0 = clock().now();
    click(control()->runButton());
    clock().advance(10000); // A0 shown and over
    QVERIFY(m_app->runCommand(QStringLiteral("PhrasesShow")));
    PhraseEditor* editor = m_app->existingPhraseEditor();
    QVERIFY(editor);
    QVERIFY(editor->model()->setData(editor->model()->index(1, 0), QStringLiteral("Edited"), Qt::EditRole));
    // The open table holds the run: the button offers to continue it.
    QCOMPARE(control()->pauseButton()->text(), QStringLiteral("Continue"));
    clock().advance(1000);
    m_events.clear();
    click(control()->pauseButton()); // Continue
    QCOMPARE(m_events, QStringList{at(11000) + " show Edited"});
    clock().advance(10000);
    QCOMPARE(m_events.last(), at(21000) + " show A2");
}

QStringList TestFlash::runScript(const QByteArray& options, const QStringList& script, int until) {
    m_events.clear();
    writePrefs(QStringLiteral("glimmora.ini"), options);
    if (QTest::currentTestFailed())
        return {QStringLiteral("glimmora.ini not written")};
    startApp(lettered(3), "#AOnscreenTime 5000\n#BOnScreenTime 2000\n#PeriodBetweenFlashes 10000\n"
                          "#RandomSeqMode StepThrough\n");
    ready();
    m_t0 = clock().now();
    for (const QString& line : script) {
        clock().advanceTo(m_t0 + line.section(u' ', 0, 0).toInt());
        const QString command = line.section(u' ', 1);
        QString refused;
        if (const std::optional<RunCommand> run = runCommandNamed(command))
            refused = m_app->carryOut(*run);
        else if (command == "quiet" || command == "loud")
            m_os->fakeFullScreenWatch.set(command == "quiet");
        else if (command == "finish")
            m_os->fakeSpeaker.finish();
        else if (command == "stale")
            m_os->fakeSpeaker.finish(int(m_os->fakeSpeaker.said.size()) - 1);
        else if (command == "starting")
            m_os->fakeSpeaker.setStarting();
        else if (command == "started")
            m_os->fakeSpeaker.start(m_os->fakeSpeaker.voices());
        else if (command == "test" && !options.isEmpty())
            m_app->speech()->testSpeech(PhrasePart::A);
        else if (command == "test")
            ; // without speech there is no Test
        else
            refused = "unknown command " + line;
        if (!refused.isEmpty())
            return {refused};
    }
    clock().advanceTo(m_t0 + until);
    return m_events;
}

void TestFlash::speechKeepsTheTimeline_data() {
    QTest::addColumn<QByteArray>("options"); // the [Speech] group
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<int>("until");
    QTest::addColumn<QStringList>("said"); // "<ms> say <text> in <language>", "<ms> stop"
    const QByteArray both("speak=both\npartALanguage=de_DE\npartBLanguage=en_GB\n");
    QTest::newRow("nothing: no engine") << QByteArray("speak=nothing\n") << QStringList{"0 start"} << 20100
                                        << QStringList{};
    QTest::newRow("Part A only") << QByteArray("speak=partA\npartALanguage=de_DE\n") << QStringList{"0 start"}
                                 << 20100
                                 << QStringList{"100 say A0 in de_DE", "10100 say A1 in de_DE",
                                                "20100 say A2 in de_DE"};
    QTest::newRow("Part B only, the system's language")
        << QByteArray("speak=partB\n") << QStringList{"0 start"} << 16100
        << QStringList{"6100 say B0 in default", "16100 say B1 in default"};
    // Cut off: each part said as it appears, whatever is still being said.
    QTest::newRow("both, each part in its language") << both << QStringList{"0 start"} << 10100
                                                     << QStringList{"100 say A0 in de_DE", "6100 say B0 in en_GB",
                                                                    "10100 say A1 in de_DE"};
    // Pause and Stop silence it at once; the rest of the phrase under way
    // (its Part B, which still shows) is not said; Continue speaks again.
    QTest::newRow("paused in Part A, continued later")
        << both << QStringList{"0 start", "2000 pause", "30000 continue"} << 36000
        << QStringList{"100 say A0 in de_DE", "2000 stop", "30000 say A1 in de_DE", "36000 say B1 in en_GB"};
    QTest::newRow("stopped in Part A") << both << QStringList{"0 start", "2000 stop"} << 30000
                                       << QStringList{"100 say A0 in de_DE", "2000 stop"};
    QTest::newRow("started again after a stop")
        << both << QStringList{"0 start", "2000 stop", "3000 start"} << 3100
        << QStringList{"100 say A0 in de_DE", "2000 stop", "3100 say A0 in de_DE"};
    // A full-screen window silences it as it clears the band.
    QTest::newRow("full screen in Part A") << both << QStringList{"0 start", "2000 quiet", "9000 loud"} << 10100
                                           << QStringList{"100 say A0 in de_DE", "2000 stop",
                                                          "10100 say A1 in de_DE"};
    // Let finish: the next part waits for the end of the one being said;
    // only the newest waits.
    QTest::newRow("let finish")
        << both + "letFinish=true\n" << QStringList{"0 start", "7000 finish", "17000 finish"} << 20000
        << QStringList{"100 say A0 in de_DE", "7000 say B0 in en_GB", "17000 say B1 in en_GB"};
    // The end of an utterance cut off since (by Test) is not the end of the
    // one said after it.
    QTest::newRow("let finish, a stale end")
        << both + "letFinish=true\n" << QStringList{"0 start", "3000 test", "3100 stale", "7000 finish"} << 8000
        << QStringList{"100 say A0 in de_DE", "3000 say A0 in de_DE", "7000 say B0 in en_GB"};
    // While the engine starts, what shows is not said (it would come late).
    QTest::newRow("engine still starting") << both << QStringList{"0 starting", "0 start", "5000 started"} << 10100
                                           << QStringList{"6100 say B0 in en_GB", "10100 say A1 in de_DE"};
    QTest::newRow("let finish, stopped while a part waits")
        << both + "letFinish=true\n" << QStringList{"0 start", "6500 stop", "7000 finish"} << 30000
        << QStringList{"100 say A0 in de_DE", "6500 stop"};
}

void TestFlash::speechKeepsTheTimeline() {
    QFETCH(QByteArray, options);
    QFETCH(QStringList, script);
    QFETCH(int, until);
    QFETCH(QStringList, said);
    // The same script without speech and with it: the band shows the same
    // texts at the same times; speech never moves the run's timeline.
    const QStringList silent = runScript(QByteArray(), script, until);
    QCOMPARE(m_os->speakerAsked, 0);
    QVERIFY(m_os->fakeSpeaker.log.isEmpty());
    cleanup();
    init();
    const QStringList spoken = runScript("[Speech]\n" + options, script, until);
    QCOMPARE(spoken, silent);
    QStringList expected;
    for (const QString& e : said)
        expected << at(e.section(u' ', 0, 0).toInt()) + u' ' + e.section(u' ', 1);
    QCOMPARE(m_os->fakeSpeaker.log, expected);
    // Nothing to say: no engine is started.
    QCOMPARE(m_os->speakerAsked > 0, !said.isEmpty());
    QVERIFY(m_os->fakeDialogs.log.isEmpty());
}

void TestFlash::speechUsesTheOptions() {
    // The voice, rate and volume of each part; the engine started before the
    // first phrase (it takes a while), and none asked again at each part.
    const QStringList shown =
        runScript("[Speech]\nspeak=both\npartALanguage=de_DE\npartAVoice=German+Anna\nrate=-5\nvolume=40\n",
                  {"0 start"}, 6100);
    QCOMPARE(shown.size(), 3);
    platform::FakeSpeaker& speaker = m_os->fakeSpeaker;
    QCOMPARE(speaker.said.size(), 2);
    const platform::Utterance& a = speaker.said[0].utterance;
    QCOMPARE(a.voice, (VoiceChoice{"de_DE", "German+Anna"}));
    QCOMPARE(a.rate, -0.5);
    QCOMPARE(a.volume, 0.4);
    const platform::Utterance& b = speaker.said[1].utterance;
    QCOMPARE(b.voice, VoiceChoice());
    QCOMPARE(b.rate, -0.5);
    QVERIFY(m_os->speakerAsked >= 1);

    // An engine that could not start: the run goes on, silent, and nobody is told at each phrase.
    speaker.fail(QStringLiteral("No speech engine is installed."));
    speaker.log.clear();
    clock().advance(20000);
    QVERIFY(speaker.log.isEmpty());
    QVERIFY(m_os->fakeDialogs.log.isEmpty());
    QCOMPARE(m_app->cycle()->state(), RunState::Running);
}

QTEST_MAIN(TestFlash)
#include "tst_flash.moc"
