#include "app/app.h"
#include "app/module1.h"
#include "app/windows.h"
#include "flash/window1.h"
#include "overlay/myoverlaywindowmbs.h"
#include "phrasefile.h"
#include "phrases/maintenance.h"
#include "phrases/phrasetablemodel.h"
#include "platform/fake/fakeservices.h"
#include "settings/prefmodule.h"
#include "settings/window2.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using Mode = platform::Timer::Mode;

namespace {

// Records every show and hide of the band with the clock's time and the text.
class BandRecorder : public QObject {
public:
    BandRecorder(QWidget* band, platform::ManualClock& clock) : m_clock(clock) {
        band->installEventFilter(this);
    }
    QStringList events;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Show)
            events << QStringLiteral("%1 show %2").arg(m_clock.now()).arg(Module1.TheText);
        else if (e->type() == QEvent::Hide)
            events << QStringLiteral("%1 hide").arg(m_clock.now());
        return false;
    }

private:
    platform::ManualClock& m_clock;
};

// A whole settings file with the default times and the given mode.
QByteArray settingsWithMode(const QByteArray& mode) {
    return "#AOnscreenTime 5000\n#BOnScreenTime 2000\n#PeriodBetweenFlashes 10000\n#RandomSeqMode " + mode +
           "\n";
}

PhraseList lettered(int n) {
    PhraseList out;
    for (int i = 0; i < n; ++i)
        out.append(Phrase{QStringLiteral("A%1").arg(i), QStringLiteral("B%1").arg(i)});
    return out;
}

} // namespace

class TestFlash : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void timeline_data();
    void timeline();
    void buttonStatesThroughEveryTransition();
    void stepThroughWrapsAndRemeasuresTheList();
    void randomOverOneRow();
    void randomDrawsEveryRow();
    void stopDuringPartALetsPartBFollow();
    void pauseDuringPartALetsThePhraseFinish();
    void continueShowsTheNextRowAtOnce_data();
    void continueShowsTheNextRowAtOnce();
    void pauseThenStopWithinASecond();
    void continueDuringPartBIsNotCutShort();
    void startRightAfterStopIsNotCutShort();
    void unknownModeIsRandomButContinueStaysHalted();
    void runOverAnEmptyListShowsNothing();
    void continueAfterTheTableWasCutDown();
    void pauseContinueIsLockedForASecond();
    void downArrowKey();

private:
    void startApp(const PhraseList& table, const QByteArray& settings = QByteArray());
    void ready(); // "Done" in the setup window
    void click(QPushButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
    Window1* control() { return SingleInstance<Window1>::existing(); }
    Window2* setup() { return SingleInstance<Window2>::existing(); }
    platform::ManualClock& clock() { return m_os->clock; }
    QStringList shownTexts() const;

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<platform::FakeServices> m_os;
    std::unique_ptr<App> m_app;
    std::unique_ptr<BandRecorder> m_band;
};

void TestFlash::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    m_os = std::make_unique<platform::FakeServices>();
    m_os->fakeFolders.preferences = m_dir->filePath(QStringLiteral("prefs"));
    Module1 = FlashState{};
    prefModule = SettingsRecord{};
    Window1::Phrases.clear();
}

void TestFlash::cleanup() {
    m_band.reset();
    delete SingleInstance<Window1>::existing();
    delete SingleInstance<Window2>::existing();
    delete SingleInstance<Maintenance>::existing();
    m_app.reset();
    m_os.reset();
    m_dir.reset();
}

void TestFlash::startApp(const PhraseList& table, const QByteArray& settings) {
    const QString prefs = m_os->fakeFolders.preferencesFolder();
    QCOMPARE(PhraseFile::write(prefs + QStringLiteral("/glimmora4.txt"), table), QString());
    if (!settings.isNull()) {
        QFile f(prefs + QStringLiteral("/glimmora3.txt"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(settings);
    }
    m_app = std::make_unique<App>();
    m_app->Event_Open();
    m_band = std::make_unique<BandRecorder>(Module1.w, clock());
}

void TestFlash::ready() {
    click(control()->Setup);
    click(setup()->Win2Close);
}

QStringList TestFlash::shownTexts() const {
    QStringList texts;
    for (const QString& e : m_band->events)
        if (e.contains(QLatin1String(" show ")))
            texts << e.section(u' ', 2);
    return texts;
}

void TestFlash::timeline_data() {
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<int>("p");
    QTest::newRow("defaults") << 5000 << 2000 << 10000;
    QTest::newRow("shortest") << 1000 << 1000 << 5000;
    QTest::newRow("longest times") << 10000 << 10000 << 23000;
    QTest::newRow("long period") << 3000 << 4000 << 30000;
}

void TestFlash::timeline() {
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(int, p);
    startApp(lettered(3), QStringLiteral("#AOnscreenTime %1\n#BOnScreenTime %2\n#PeriodBetweenFlashes %3\n"
                                         "#RandomSeqMode StepThrough\n")
                              .arg(a)
                              .arg(b)
                              .arg(p)
                              .toUtf8());
    ready();
    const qint64 t0 = clock().now();
    click(control()->MyRun);
    clock().advance(2 * p + 100);
    const auto at = [&](qint64 t) { return QString::number(t0 + t); };
    QCOMPARE(m_band->events, (QStringList{
                                 at(100) + " show A0",
                                 at(100 + a) + " hide",
                                 at(100 + a + 1000) + " show B0",
                                 at(100 + a + 1000 + b) + " hide",
                                 at(100 + p) + " show A1",
                                 at(100 + p + a) + " hide",
                                 at(100 + p + a + 1000) + " show B1",
                                 at(100 + p + a + 1000 + b) + " hide",
                                 at(100 + 2 * p) + " show A2",
                             }));
}

void TestFlash::buttonStatesThroughEveryTransition() {
    startApp(lettered(3));
    Window1* w = control();
    struct State {
        const char* run;
        bool runEnabled;
        const char* pause;
        bool pauseEnabled;
        bool setupEnabled;
        QPushButton* defaultButton;
        Mode flashTimer;
    };
    const auto check = [&](const char* name, const State& s) {
        QVERIFY2(w->MyRun->text() == QLatin1String(s.run), name);
        QVERIFY2(w->MyRun->isEnabled() == s.runEnabled, name);
        QVERIFY2(w->PauseContinue->text() == QLatin1String(s.pause), name);
        QVERIFY2(w->PauseContinue->isEnabled() == s.pauseEnabled, name);
        QVERIFY2(w->Setup->isEnabled() == s.setupEnabled, name);
        QVERIFY2(w->defaultButton() == s.defaultButton, name);
        QVERIFY2(setup()->FlashTimer->mode() == s.flashTimer, name);
    };
    check("after start-up", {"Start", false, "Pause", false, true, w->Setup, Mode::Off});
    ready();
    check("ready", {"Start", true, "Pause", false, true, w->MyRun, Mode::Off});
    click(w->MyRun);
    check("running", {"Stop", true, "Pause", true, false, w->PauseContinue, Mode::Multiple});
    click(w->PauseContinue);
    check("paused, locked", {"Stop", true, "Continue", false, false, w->PauseContinue, Mode::Off});
    clock().advance(1000);
    check("paused", {"Stop", true, "Continue", true, false, w->PauseContinue, Mode::Off});
    click(w->PauseContinue);
    clock().advance(1000);
    check("running again", {"Stop", true, "Pause", true, false, w->PauseContinue, Mode::Multiple});
    click(w->MyRun);
    check("stopped", {"Start", true, "Pause", false, true, w->MyRun, Mode::Off});
    click(w->MyRun);
    check("started again", {"Stop", true, "Pause", true, false, w->PauseContinue, Mode::Multiple});
    click(w->PauseContinue);
    click(w->MyRun);
    check("stopped while paused", {"Start", true, "Continue", false, true, w->MyRun, Mode::Off});
}

void TestFlash::stepThroughWrapsAndRemeasuresTheList() {
    startApp(lettered(3), settingsWithMode("StepThrough"));
    ready();
    click(control()->MyRun);
    clock().advance(100 + 10000);                // rows 0 and 1
    Window1::Phrases.append(Phrase{"A3", "B3"}); // the list grows before the wrap
    clock().advance(5 * 10000);
    QStringList parts;
    for (const QString& t : shownTexts())
        if (t.startsWith(u'A'))
            parts << t;
    QCOMPARE(parts, (QStringList{"A0", "A1", "A2", "A0", "A1", "A2", "A3"}));
}

void TestFlash::randomOverOneRow() {
    startApp(lettered(1), settingsWithMode("Random"));
    ready();
    click(control()->MyRun);
    clock().advance(100 + 4 * 10000);
    QCOMPARE(shownTexts(), (QStringList{"A0", "B0", "A0", "B0", "A0", "B0", "A0", "B0", "A0"}));
}

void TestFlash::randomDrawsEveryRow() {
    startApp(lettered(3), "#RandomSeqMode Random\n#AOnscreenTime 1000\n#BOnScreenTime 1000\n"
                          "#PeriodBetweenFlashes 5000\n");
    ready();
    click(control()->MyRun);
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

void TestFlash::stopDuringPartALetsPartBFollow() {
    startApp(lettered(3), settingsWithMode("StepThrough"));
    ready();
    const qint64 t0 = clock().now();
    click(control()->MyRun);
    clock().advance(2100);   // Part A on screen
    click(control()->MyRun); // Stop
    QVERIFY(!Module1.w->isVisible());
    clock().advance(20000);
    const auto at = [&](qint64 t) { return QString::number(t0 + t); };
    QCOMPARE(m_band->events, (QStringList{at(100) + " show A0", at(2100) + " hide", at(6100) + " show B0",
                                          at(8100) + " hide"}));
}

void TestFlash::pauseDuringPartALetsThePhraseFinish() {
    startApp(lettered(3), settingsWithMode("StepThrough"));
    ready();
    const qint64 t0 = clock().now();
    click(control()->MyRun);
    clock().advance(2100);
    click(control()->PauseContinue);
    clock().advance(60000);
    const auto at = [&](qint64 t) { return QString::number(t0 + t); };
    QCOMPARE(m_band->events, (QStringList{at(100) + " show A0", at(5100) + " hide", at(6100) + " show B0",
                                          at(8100) + " hide"}));
}

void TestFlash::continueShowsTheNextRowAtOnce_data() {
    QTest::addColumn<QByteArray>("mode");
    QTest::newRow("StepThrough") << QByteArray("StepThrough");
    QTest::newRow("Random") << QByteArray("Random");
}

void TestFlash::continueShowsTheNextRowAtOnce() {
    QFETCH(QByteArray, mode);
    startApp(lettered(1) + lettered(1), settingsWithMode(mode)); // two equal rows: A0, A0
    // Continue reads the maintenance window's table: make it differ from the run's list.
    Maintenance* m = SingleInstance<Maintenance>::existing();
    m->model()->setRows({{"X0", "Y0"}, {"X1", "Y1"}});
    ready();
    click(control()->MyRun);
    clock().advance(100 + 9000); // first phrase over
    click(control()->PauseContinue);
    clock().advance(30000);
    m_band->events.clear();
    const qint64 t = clock().now();
    click(control()->PauseContinue); // Continue
    QCOMPARE(m_band->events.size(), 1);
    const QString first = m_band->events.first();
    if (mode == "StepThrough")
        QCOMPARE(first, QStringLiteral("%1 show X1").arg(t)); // the row after the one shown last
    else
        QVERIFY(first == QStringLiteral("%1 show X0").arg(t) || first == QStringLiteral("%1 show X1").arg(t));
    clock().advance(10000);
    QCOMPARE(m_band->events.last(), QStringLiteral("%1 show A0").arg(t + 10000)); // one period later
}

void TestFlash::pauseThenStopWithinASecond() {
    startApp(lettered(3));
    ready();
    click(control()->MyRun);
    clock().advance(3000);
    click(control()->PauseContinue);
    clock().advance(300);
    click(control()->MyRun);
    QVERIFY(!control()->PauseContinue->isEnabled());
    clock().advance(700);
    QVERIFY(control()->PauseContinue->isEnabled());
    QCOMPARE(control()->PauseContinue->text(), QStringLiteral("Continue"));
    QCOMPARE(control()->MyRun->text(), QStringLiteral("Start"));
}

void TestFlash::continueDuringPartBIsNotCutShort() {
    startApp(lettered(3), settingsWithMode("StepThrough"));
    ready();
    const qint64 t0 = clock().now();
    click(control()->MyRun);
    clock().advance(6600); // Part B of the first phrase on screen
    click(control()->PauseContinue);
    clock().advance(1000);
    m_band->events.clear();
    click(control()->PauseContinue); // Continue at 7600, while B0 would still show until 8100
    QCOMPARE(Module1.TheText, QStringLiteral("A1"));
    clock().advance(600);
    QVERIFY(Module1.w->isVisible()); // not hidden by the first phrase's end of Part B
    QCOMPARE(Module1.TheText, QStringLiteral("A1"));
    clock().advance(9400);
    const auto at = [&](qint64 t) { return QString::number(t0 + t); };
    QCOMPARE(m_band->events.mid(0, 2), (QStringList{at(12600) + " hide", at(13600) + " show B1"}));
}

void TestFlash::startRightAfterStopIsNotCutShort() {
    startApp(lettered(3), settingsWithMode("StepThrough"));
    ready();
    const qint64 t0 = clock().now();
    click(control()->MyRun);
    clock().advance(5500);   // Part A over, its Part B due at 6100
    click(control()->MyRun); // Stop
    clock().advance(100);
    m_band->events.clear();
    click(control()->MyRun); // Start again at 5600
    clock().advance(8200);
    const auto at = [&](qint64 t) { return QString::number(t0 + t); };
    QCOMPARE(m_band->events, (QStringList{at(5700) + " show A0", at(10700) + " hide", at(11700) + " show B0",
                                          at(13700) + " hide"}));
}

void TestFlash::unknownModeIsRandomButContinueStaysHalted() {
    startApp(lettered(1), settingsWithMode("Shuffle"));
    // The setup window would turn it into "StepThrough"; set it after start-up,
    // as a hand-edited file read later would.
    Module1.RandomSeqMode = QStringLiteral("Shuffle");
    ready();
    click(control()->MyRun);
    clock().advance(100);
    QCOMPARE(shownTexts(), QStringList{"A0"});
    clock().advance(9000);
    click(control()->PauseContinue);
    clock().advance(1000);
    m_band->events.clear();
    click(control()->PauseContinue);
    QCOMPARE(control()->PauseContinue->text(), QStringLiteral("Pause"));
    clock().advance(60000);
    QVERIFY(m_band->events.isEmpty());
    QCOMPARE(setup()->FlashTimer->mode(), Mode::Off);
}

void TestFlash::runOverAnEmptyListShowsNothing() {
    startApp(lettered(2), settingsWithMode("StepThrough"));
    Window1::Phrases.clear(); // the run-time list as an empty table gives it
    ready();
    click(control()->MyRun);
    clock().advance(60000);
    QVERIFY(m_band->events.isEmpty());
    QCOMPARE(control()->MyRun->text(), QStringLiteral("Stop"));
    QVERIFY(control()->PauseContinue->isEnabled());
    // Random too.
    click(control()->MyRun);
    Module1.RandomSeqMode = QStringLiteral("Random");
    click(control()->MyRun);
    clock().advance(60000);
    QVERIFY(m_band->events.isEmpty());
    // Rows that come back are found at the next wrap.
    Window1::Phrases = lettered(1);
    clock().advance(10000);
    QCOMPARE(shownTexts().value(0), QStringLiteral("A0"));
}

void TestFlash::continueAfterTheTableWasCutDown() {
    startApp(lettered(5), settingsWithMode("StepThrough"));
    ready();
    click(control()->MyRun);
    clock().advance(100 + 3 * 10000); // rows 0..3 shown
    click(control()->PauseContinue);
    clock().advance(10000);
    m_band->events.clear();
    // While paused, the user clears the table in the maintenance window.
    SingleInstance<Maintenance>::existing()->model()->clear();
    click(control()->PauseContinue); // would read row 4 of an empty table
    QVERIFY(m_band->events.isEmpty());
    QCOMPARE(control()->PauseContinue->text(), QStringLiteral("Pause"));
    clock().advance(10000); // the run goes on from its own list
    QCOMPARE(shownTexts().value(0), QStringLiteral("A0"));
    // Random over an empty table shows nothing either.
    clock().advance(1000);
    click(control()->PauseContinue);
    Module1.RandomSeqMode = QStringLiteral("Random");
    clock().advance(1000);
    m_band->events.clear();
    click(control()->PauseContinue);
    QVERIFY(m_band->events.isEmpty());
}

void TestFlash::pauseContinueIsLockedForASecond() {
    startApp(lettered(3));
    ready();
    click(control()->MyRun);
    click(control()->PauseContinue);
    click(control()->PauseContinue); // disabled: no effect
    QCOMPARE(control()->PauseContinue->text(), QStringLiteral("Continue"));
    clock().advance(999);
    QVERIFY(!control()->PauseContinue->isEnabled());
    clock().advance(1);
    click(control()->PauseContinue);
    QCOMPARE(control()->PauseContinue->text(), QStringLiteral("Pause"));
}

void TestFlash::downArrowKey() {
    startApp(lettered(3));
    ready();
    platform::FakeKeyState& key = m_os->fakeKeyState;
    key.held = true;
    clock().advance(2000);
    QCOMPARE(control()->PauseContinue->text(), QStringLiteral("Pause")); // no run: nothing
    QCOMPARE(key.queries, 0);
    key.held = false;
    click(control()->MyRun);
    clock().advance(3000);
    // Held during a run: pause at the next poll, then continue about a second later.
    key.held = true;
    QList<qint64> toggles;
    QString caption = control()->PauseContinue->text();
    const qint64 pressedAt = clock().now();
    for (int ms = 0; ms < 2600; ++ms) {
        clock().advance(1);
        if (control()->PauseContinue->text() != caption) {
            caption = control()->PauseContinue->text();
            toggles << clock().now() - pressedAt;
        }
    }
    QCOMPARE(toggles.size(), 3);
    QVERIFY(toggles[0] <= 50);
    QVERIFY(toggles[1] - toggles[0] >= 1000 && toggles[1] - toggles[0] <= 1050);
    QVERIFY(toggles[2] - toggles[1] >= 1000 && toggles[2] - toggles[1] <= 1050);
    key.held = false;
    clock().advance(3000);
    QCOMPARE(control()->PauseContinue->text(), caption);
}

QTEST_MAIN(TestFlash)
#include "tst_flash.moc"
