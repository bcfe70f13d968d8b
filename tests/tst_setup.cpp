/*
 * Drives the setup window, and the program's start-up and quit, against fake system services. A
 * test can put a settings file or phrase table in the preferences folder, then start the whole App
 * or build a SetupWindow alone, find the controls by object name and operate them. It then
 * compares what reaches the settings, the run's timers, the overlay band and the saved file. The
 * fakes in m_os record messages and opened pages and hand out prepared dialog answers. Input files
 * must be in place before start(), which reads them, and the saved file is compared only after the
 * App has quit.
 */
#include "core/addresses.h"
#include "app/app.h"
#include "flash/flashcycle.h"
#include "gui/overlay/overlayband.h"
#include "gui/setup/setupwindow.h"
#include "core/phrasefile.h"
#include "platform/fake/fakeservices.h"
#include "platform/timer.h"
#include "core/settings.h"

#include "appfixture.h"
#include "testsupport.h"

#include <QApplication>
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include <optional>

using Mode = platform::Timer::Mode;

namespace {

// Sets the pointer to null, logs the name and returns false when the child is missing; a null
// parent counts as a miss too. It does not fail the test itself, so the caller has to check the
// result.
template <typename T> bool findChild(const QObject* parent, T*& out, const char* name) {
    out = parent ? parent->findChild<T*>(QLatin1String(name)) : nullptr;
    if (!out)
        qWarning("No child named %s", name);
    return out != nullptr;
}

// The setup window's controls, found by their object names.
struct SetupControls {
    // These stay null until find() succeeds, and labels() and sampleColor() use them unchecked, so
    // test the result of find() first. The widgets belong to the window: the pointers dangle once
    // it, or the App that owns it, is gone.
    QSlider* partA = nullptr;
    QSlider* period = nullptr;
    QSlider* partB = nullptr;
    QLabel* partALabel = nullptr;
    QLabel* periodLabel = nullptr;
    QLabel* partBLabel = nullptr;
    QPushButton* order = nullptr;
    QPushButton* color = nullptr;
    QFrame* colorSample = nullptr;
    QCheckBox* bold = nullptr;
    QComboBox* fontSize = nullptr;
    QComboBox* focusSink = nullptr;
    QRadioButton* random = nullptr;
    QRadioButton* stepThrough = nullptr;
    QPushButton* done = nullptr;

    // True when every one of them is there.
    bool find(const QWidget* w) {
        bool all = true;
        // The &= operator does not short-circuit, so the search goes on after a miss and one run
        // logs every missing name.
        all &= findChild(w, partA, "partASlider");
        all &= findChild(w, period, "periodSlider");
        all &= findChild(w, partB, "partBSlider");
        all &= findChild(w, partALabel, "partALabel");
        all &= findChild(w, periodLabel, "periodLabel");
        all &= findChild(w, partBLabel, "partBLabel");
        all &= findChild(w, order, "orderButton");
        all &= findChild(w, color, "colorButton");
        all &= findChild(w, colorSample, "colorSample");
        all &= findChild(w, bold, "boldBox");
        all &= findChild(w, fontSize, "fontSizeBox");
        all &= findChild(w, focusSink, "focusSink");
        all &= findChild(w, random, "randomButton");
        all &= findChild(w, stepThrough, "stepThroughButton");
        all &= findChild(w, done, "doneButton");
        return all;
    }

    // The order is Part A, period, Part B, the same as in the expected lists of the range test.
    QStringList labels() const { return {partALabel->text(), periodLabel->text(), partBLabel->text()}; }
    QColor sampleColor() const { return colorSample->palette().color(QPalette::Window); }
};

// The run's four timers, found by their object names.
struct CycleTimers {
    // Three of the timers follow the settings: partAEnd takes the Part A time, nextPhrase the
    // period and partBEnd the Part B time. The fourth, partB, stays at 1000 ms whatever the file
    // says.
    platform::Timer* nextPhrase = nullptr;
    platform::Timer* partAEnd = nullptr;
    platform::Timer* partB = nullptr;
    platform::Timer* partBEnd = nullptr;

    bool find(const FlashCycle* cycle) {
        bool all = true;
        all &= findChild(cycle, nextPhrase, "nextPhraseTimer");
        all &= findChild(cycle, partAEnd, "partAEndTimer");
        all &= findChild(cycle, partB, "partBTimer");
        all &= findChild(cycle, partBEnd, "partBEndTimer");
        return all;
    }
};

// The settings the setup window reported last (zero values when it reported none).
Settings lastReported(const QSignalSpy& spy) {
    // last() is the newest emission and first() its first argument. A test that must know whether
    // anything was reported at all has to look at the spy itself.
    return spy.isEmpty() ? Settings{} : spy.last().first().value<Settings>();
}

// Runs the event loop until the program quits; a quit that never comes ends
// it with 99 instead of hanging the test.
int runUntilQuit() {
    // The guard is local, so it dies with this call and cannot end a later run. An ordinary quit
    // returns 0, which tells it apart from the 99.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, qApp, [] { QCoreApplication::exit(99); });
    guard.start(30000);
    return QApplication::exec();
}

} // namespace

class TestSetup : public QObject, private AppFixture {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void roundTripThroughStartUpAndQuit();
    void settingsThatCannotBeSavedAreReported();
    void shutdownWritesTheSettingsOnce();
    void layout();
    void periodRule();
    void periodSliderCannotGoBelowTheSum();
    void loadedValuesAreBroughtIntoRange_data();
    void loadedValuesAreBroughtIntoRange();
    void labelsRoundToTheNearestSecond();
    void selectionMode_data();
    void selectionMode();
    void fontSizeShown_data();
    void fontSizeShown();
    void choosingAFontSizeMovesTheFocusAway();
    void editMenuActsOnTheFontSizeBox();
    void bold_data();
    void bold();
    void textColour();
    void fileSpellingOutlivesTheControls_data();
    void fileSpellingOutlivesTheControls();
    void doneEnablesStart();
    void escapeWorksAsDone();
    void setupButtonPlacesTheWindow();
    void emptyTableAtStartUp();
    void orderPage();
    void overlayLookFollowsTheControls_data();
    void overlayLookFollowsTheControls();

private:
    // Takes the bytes as they are, so a test can store partial, misspelt or out-of-range content.
    void writeSettings(const QByteArray& content) { writePrefs(QStringLiteral("glimmora3.txt"), content); }
    // A settings file holding `settings`, as the program writes it.
    void writeSettings(const Settings& settings) { writeSettings(serializeSettings(settings)); }
    QByteArray readSettings() const { return readPrefs(QStringLiteral("glimmora3.txt")); }
    // The settings as start-up takes them from the file (null: no file).
    Settings loaded(const QByteArray& file);
    QString settingsPath() const { return prefsPath(QStringLiteral("glimmora3.txt")); }
};

// Qt Test calls this before each test function and again for each data row. The fixture is set up
// first, since m_os and m_dir are used right after. No settings file is written, so a test that
// writes none runs on the defaults.
void TestSetup::init() {
    initFixture();
    m_os->fakeFolders.documents = m_dir->path();
    // A small phrase table, so that no message about an empty table shows.
    QCOMPARE(PhraseFile::write(prefsPath(QStringLiteral("glimmora4.txt")), {{"a", "b"}}), QString());
}

void TestSetup::cleanup() {
    cleanupFixture();
}

Settings TestSetup::loaded(const QByteArray& file) {
    // The test is for null, not for empty: an empty array that is not null writes an empty file,
    // which reads as zeros raised to the minimums, whereas a null one leaves the folder without a
    // file and gives the defaults.
    if (!file.isNull())
        writeSettings(file);
    return settle(readSettingsFile(settingsPath()));
}

void TestSetup::roundTripThroughStartUpAndQuit() {
    writeSettings("'hand made\n#MyFontSize DownOne\n#Foo bar\n#Window1Position 200,300\n#AOnscreenTime 4000\n"
                  "#BOnScreenTime 3000\n#PeriodBetweenFlashes 15000\n#RandomSeqMode StepThrough\n"
                  "#RGBcolor 1,2,3\n#MyFontBold False\n");
    // Declared outside the block because the App, and its settings, are gone by the time the file
    // is compared.
    QPoint at;
    {
        App& app = start();
        ControlWindow* control = app.controlWindow();
        // The file has the top first, "200,300", while QPoint takes x first, hence (300, 200).
        QCOMPARE(control->geometry().topLeft(), QPoint(300, 200));
        SetupControls ui;
        QVERIFY(ui.find(app.setupWindow()));
        QCOMPARE(ui.partA->value(), 4000);
        QVERIFY(ui.stepThrough->isChecked());
        QCOMPARE(ui.fontSize->currentText(), QStringLiteral("Down One"));
        // The period stays at 15000 here: the smallest one allowed for these times is 4000 + 5000
        // + 3000 = 12000.
        ui.partB->setValue(5000);
        control->move(400, 500);
        // Taken from the settings instead of assuming 400,500, since the place recorded after a
        // move may differ from the one asked for. The check after the file comparison only demands
        // that it is no smaller.
        at = QPoint(app.settings().windowLeft, app.settings().windowTop);
        QVERIFY(app.quit());
        // From here on app, control and the pointers in ui dangle, so the block ends with it.
        m_app.reset();
    }
    // Eight lines in the fixed order: the comment and "#Foo bar" from the hand-made file are not
    // carried over. The first two arguments are y, then x.
    QCOMPARE(readSettings(),
             QStringLiteral("#Window1Position %1,%2\n#AOnscreenTime 4000\n#BOnScreenTime 5000\n"
                            "#PeriodBetweenFlashes 15000\n#RandomSeqMode StepThrough\n"
                            "#RGBcolor 1,2,3\n#MyFontBold False\n#MyFontSize DownOne\n")
                 .arg(at.y())
                 .arg(at.x())
                 .toUtf8());
    QVERIFY(at.x() >= 400 && at.y() >= 500);
    // No temporary file left behind.
    QCOMPARE(QDir(m_os->fakeFolders.preferences).entryList(QDir::Files).size(), 2);
}

void TestSetup::settingsThatCannotBeSavedAreReported() {
    QDir().mkpath(settingsPath()); // a folder stands where the file should be
    {
        App& app = start();
        QCOMPARE(app.settings().partATime, 5000); // cannot be read: defaults
        // Failing to read the settings is silent; only failing to save them is reported.
        QVERIFY(m_os->fakeDialogs.messages.isEmpty());
        // Nothing called quit() here, so it is the destructor that tries to save and brings up the
        // message counted below.
        m_app.reset();
    }
    QCOMPARE(m_os->fakeDialogs.messages.size(), 1);
    QVERIFY(m_os->fakeDialogs.messages.first().contains(QDir::toNativeSeparators(settingsPath())));
}

void TestSetup::shutdownWritesTheSettingsOnce() {
    // Each attempt to write an unwritable settings file tells the user: one
    // message means one attempt, however the quit was signalled.
    App& app = start();
    // Made only after start-up, so that the reading met no obstacle and the write alone fails.
    QDir().mkpath(settingsPath());
    // Queued so that it fires inside the event loop. Closing the window before exec() would ask a
    // loop to quit that is not running yet.
    QTimer::singleShot(0, app.controlWindow(), &QWidget::close);
    QCOMPARE(runUntilQuit(), 0); // aboutToQuit writes the settings
    app.quit();
    m_app.reset(); // and so would the destructor
    QCOMPARE(m_os->fakeDialogs.messages.size(), 1);
    QVERIFY(m_os->fakeDialogs.messages.first().contains(QStringLiteral("glimmora3.txt")));
}

// Compares places, sizes and texts with a fixed table. No settings file exists, so the labels show
// the default times of 5, 10 and 2 seconds.
void TestSetup::layout() {
    SetupWindow w(loaded(QByteArray()), m_os->fakeDesktop, m_os->fakeDialogs);
    QCOMPARE(w.objectName(), QStringLiteral("setupWindow"));
    QCOMPARE(w.windowTitle(), QStringLiteral("Glimmora Setup"));
    QCOMPARE(w.size(), QSize(335, 465));
    QVERIFY(!w.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    struct Control {
        const char* name;
        QRect geometry;
        // Null where there is no fixed text to compare; the check then stops after the geometry.
        const char* text;
    };
    const Control controls[] = {
        {"partATitle", {23, 20, 179, 20}, "Part A On-Screen Time"},
        {"partALabel", {217, 20, 60, 20}, "5 sec"},
        {"partASlider", {24, 63, 291, 16}, nullptr},
        {"orderButton", {19, 94, 130, 20}, "Support Tarnwell"},
        {"periodLabel", {203, 94, 80, 20}, "10 sec"},
        {"periodTitle", {17, 129, 296, 20}, "Period Between Part A Displays"},
        {"periodTick30", {275, 149, 50, 20}, "30 sec"},
        {"periodSlider", {21, 171, 291, 16}, nullptr},
        {"partBTitle", {23, 217, 179, 20}, "Part B On-Screen Time"},
        {"partBLabel", {217, 217, 60, 20}, "2 sec"},
        {"partBSlider", {23, 256, 291, 16}, nullptr},
        {"fontSizeTitle", {224, 299, 88, 20}, "Font Size"},
        {"colorButton", {12, 319, 115, 20}, "Set Text Color"},
        {"colorSample", {140, 319, 20, 20}, nullptr},
        {"boldBox", {171, 319, 50, 20}, "Bold"},
        {"fontSizeBox", {226, 319, 88, 20}, nullptr},
        {"modeGroup", {19, 351, 196, 94}, nullptr},
        {"doneButton", {234, 399, 80, 20}, "Done"},
        {"focusSink", {389, 75, 80, 20}, nullptr},
    };
    for (const Control& c : controls) {
        QWidget* widget = w.findChild<QWidget*>(QLatin1String(c.name));
        // The message gives the name, as the failing line is the same for every row of the table.
        QVERIFY2(widget, c.name);
        QCOMPARE(widget->geometry(), c.geometry);
        if (!c.text)
            continue;
        // Buttons and labels each have a text(), but QWidget has none, so the kind has to be found
        // out first.
        if (auto* b = qobject_cast<QAbstractButton*>(widget))
            QCOMPARE(b->text(), QLatin1String(c.text));
        else if (auto* l = qobject_cast<QLabel*>(widget))
            QCOMPARE(l->text(), QLatin1String(c.text));
    }
    SetupControls ui;
    QVERIFY(ui.find(&w));
    // Mapped to the window, so the numbers hold whatever the button's parent is. Random sits 13,30
    // from the corner of the mode group, which is at 19,351.
    QCOMPARE(ui.random->mapTo(&w, QPoint(0, 0)), QPoint(32, 381));
    QCOMPARE(ui.stepThrough->mapTo(&w, QPoint(0, 0)), QPoint(30, 413));
    QCOMPARE(ui.partA->minimum(), 1000);
    QCOMPARE(ui.partA->maximum(), 10000);
    QCOMPARE(ui.period->minimum(), 5000);
    QCOMPARE(ui.period->maximum(), 30000);
    QCOMPARE(ui.period->pageStep(), 20);
    QVERIFY(ui.done->isDefault());
    // The sink starts at x 389 in a window 335 wide: it can take the focus but is never seen.
    QVERIFY(!w.rect().intersects(ui.focusSink->geometry()));
}

// The period may not be less than Part A plus Part B plus 3000 ms. With Part B at 10000, raising
// Part A from 5000 to 10000 lifts that sum from 18000 to 23000 and pushes the period up from
// 20000. Lowering Part A again does not pull it back: the rule only ever raises the period.
void TestSetup::periodRule() {
    writeSettings("#AOnscreenTime 5000\n#BOnScreenTime 10000\n#PeriodBetweenFlashes 20000\n");
    App& app = start();
    SetupControls ui;
    QVERIFY(ui.find(app.setupWindow()));
    CycleTimers timers;
    QVERIFY(timers.find(app.cycle()));
    QCOMPARE(ui.period->value(), 20000);
    ui.partA->setValue(10000);
    QCOMPARE(ui.period->value(), 23000);
    QCOMPARE(ui.periodLabel->text(), QStringLiteral("23 sec"));
    QCOMPARE(app.settings().period, 23000);
    // The push has to travel the whole way: slider, label, settings and the running timer's
    // period.
    QCOMPARE(timers.nextPhrase->period(), 23000);
    ui.partA->setValue(1000);
    QCOMPARE(ui.period->value(), 23000);
    QCOMPARE(app.settings().period, 23000);
    QCOMPARE(ui.partALabel->text(), QStringLiteral("1 sec"));
    QCOMPARE(app.settings().partATime, 1000);
    QCOMPARE(timers.partAEnd->period(), 1000);
}

void TestSetup::periodSliderCannotGoBelowTheSum() {
    SetupWindow w(loaded(QByteArray()), m_os->fakeDesktop, m_os->fakeDialogs); // 5000, 2000, 10000
    QSignalSpy changed(&w, &SetupWindow::settingsChanged);
    SetupControls ui;
    QVERIFY(ui.find(&w));
    // 8000 is within the slider's own range of 5000 to 30000 but below the sum 5000 + 2000 + 3000
    // = 10000, so it snaps back.
    ui.period->setValue(8000);
    QCOMPARE(ui.period->value(), 10000);
    QCOMPARE(lastReported(changed).period, 10000);
    // Moves away from 10000 first: a slider set to the value it already has sends no signal, and
    // the next line would then test nothing.
    ui.period->setValue(12000);
    ui.period->setValue(10000); // exactly the sum is allowed
    QCOMPARE(ui.period->value(), 10000);
    QCOMPARE(lastReported(changed).period, 10000);
    // Pressing the mouse on the slider snaps back the same way.
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Drops the earlier reports, so that a report found below must come from the mouse press.
    changed.clear();
    // At 10000 the handle stands about a fifth of the way along the 291 pixel slider. A press at x
    // 4 is far to its left and so asks for a smaller period, which the rule refuses.
    QTest::mousePress(ui.period, Qt::LeftButton, {}, QPoint(4, 8));
    QCOMPARE(ui.period->value(), 10000);
    QCOMPARE(ui.periodLabel->text(), QStringLiteral("10 sec"));
    QVERIFY(!changed.isEmpty());
    QCOMPARE(lastReported(changed).period, 10000);
    QTest::mouseRelease(ui.period, Qt::LeftButton, {}, QPoint(4, 8));
}

void TestSetup::loadedValuesAreBroughtIntoRange_data() {
    QTest::addColumn<QByteArray>("file"); // null: no file
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("p");
    QTest::addColumn<int>("b");
    QTest::addColumn<QStringList>("labels");
    QTest::newRow("no file: defaults")
        << QByteArray() << 5000 << 10000 << 2000 << QStringList{"5 sec", "10 sec", "2 sec"};
    // A zero that was read from the file is raised to the slider's minimum of 1000; it does not
    // fall back to the default of 5000.
    QTest::newRow("Part A of 0")
        << QByteArray("#AOnscreenTime 0\n#BOnScreenTime 2000\n#PeriodBetweenFlashes 10000\n") << 1000 << 10000
        << 2000 << QStringList{"1 sec", "10 sec", "2 sec"};
    // The file exists but sets nothing, so all three times are 0 and rise to their minimums, not
    // to the defaults. These just satisfy the rule: 1000 + 1000 + 3000 = 5000.
    QTest::newRow("empty file") << QByteArray("") << 1000 << 5000 << 1000
                                << QStringList{"1 sec", "5 sec", "1 sec"};
    QTest::newRow("period equal to its starting value")
        << QByteArray("#AOnscreenTime 5000\n#BOnScreenTime 5000\n#PeriodBetweenFlashes 20000\n") << 5000
        << 20000 << 5000 << QStringList{"5 sec", "20 sec", "5 sec"};
    // The sum is 23000. Filling in the Part A and Part B sliders may push the period there on the
    // way, but the saved 25000 has to be what remains.
    QTest::newRow("saved period above a sum that pushes it")
        << QByteArray("#AOnscreenTime 10000\n#BOnScreenTime 10000\n#PeriodBetweenFlashes 25000\n") << 10000
        << 25000 << 10000 << QStringList{"10 sec", "25 sec", "10 sec"};
    // Both parts at their maximum need 23000, which is below the period's maximum of 30000, so
    // clamping can never break the period rule.
    QTest::newRow("too high")
        << QByteArray("#AOnscreenTime 99999\n#BOnScreenTime 99999\n#PeriodBetweenFlashes 99999\n") << 10000
        << 30000 << 10000 << QStringList{"10 sec", "30 sec", "10 sec"};
}

void TestSetup::loadedValuesAreBroughtIntoRange() {
    QFETCH(QByteArray, file);
    QFETCH(int, a);
    QFETCH(int, p);
    QFETCH(int, b);
    QFETCH(QStringList, labels);
    if (!file.isNull())
        writeSettings(file);
    App& app = start();
    // The inner parentheses are needed: the macro would take the commas within the braces as
    // separators between its own arguments.
    QCOMPARE((QList<int>{app.settings().partATime, app.settings().period, app.settings().partBTime}),
             (QList<int>{a, p, b}));
    SetupControls ui;
    QVERIFY(ui.find(app.setupWindow()));
    // The sliders must agree with the settings after loading; otherwise the first touch of one
    // control could report other values than those in force.
    QCOMPARE((QList<int>{ui.partA->value(), ui.period->value(), ui.partB->value()}), (QList<int>{a, p, b}));
    QCOMPARE(ui.labels(), labels);
    // The run's timers take the times, and are off until the run starts.
    CycleTimers timers;
    QVERIFY(timers.find(app.cycle()));
    QCOMPARE((QList<int>{timers.partAEnd->period(), timers.nextPhrase->period(), timers.partBEnd->period()}),
             (QList<int>{a, p, b}));
    // Not taken from the file: the same 1000 ms in every row.
    QCOMPARE(timers.partB->period(), 1000);
    for (platform::Timer* t : {timers.nextPhrase, timers.partAEnd, timers.partB, timers.partBEnd})
        QCOMPARE(t->mode(), Mode::Off);
}

void TestSetup::labelsRoundToTheNearestSecond() {
    QCOMPARE(secondsLabel(7000), QStringLiteral("7 sec"));
    // Half a second is the border: 5499 falls to 5, 5500 rises to 6.
    QCOMPARE(secondsLabel(5499), QStringLiteral("5 sec"));
    QCOMPARE(secondsLabel(5500), QStringLiteral("6 sec"));
    QCOMPARE(secondsLabel(1000), QStringLiteral("1 sec"));
}

// How the file's texts read as these values is tested with the settings
// file; here, what the window shows of each value and what it reports.

void TestSetup::selectionMode_data() {
    // The mode held, and whether the Random button shows it.
    QTest::addColumn<SelectionMode>("mode");
    QTest::addColumn<bool>("random");
    QTest::newRow("Random") << SelectionMode::Random << true;
    QTest::newRow("Step Through") << SelectionMode::StepThrough << false;
}

void TestSetup::selectionMode() {
    QFETCH(SelectionMode, mode);
    QFETCH(bool, random);
    Settings given = Settings::defaults();
    given.mode = mode;
    writeSettings(given);
    App& app = start();
    SetupControls ui;
    QVERIFY(ui.find(app.setupWindow()));
    QCOMPARE(ui.random->isChecked(), random);
    QCOMPARE(ui.stepThrough->isChecked(), !random);
    QCOMPARE(app.settings().mode, mode);
    // Each button, clicked, turns the other off and gives the program its mode.
    ui.stepThrough->click();
    QVERIFY(!ui.random->isChecked());
    QCOMPARE(app.settings().mode, SelectionMode::StepThrough);
    ui.random->click();
    QVERIFY(!ui.stepThrough->isChecked());
    QCOMPARE(app.settings().mode, SelectionMode::Random);
}

void TestSetup::fontSizeShown_data() {
    // The size held, and the font size box's item that shows it.
    QTest::addColumn<FontSize>("size");
    QTest::addColumn<QString>("shown");
    QTest::newRow("Normal") << FontSize::Normal << "Normal";
    QTest::newRow("Up One") << FontSize::UpOne << "Up One";
    QTest::newRow("Down One") << FontSize::DownOne << "Down One";
}

void TestSetup::fontSizeShown() {
    QFETCH(FontSize, size);
    QFETCH(QString, shown);
    Settings given = Settings::defaults();
    given.fontSize = size;
    writeSettings(given);
    App& app = start();
    // The band draws the size the box shows, before the setup window is made and after.
    QCOMPARE(app.band()->look().size, std::optional(size));
    SetupControls ui;
    // On this start-up path the call creates the setup window. The band is checked again at the
    // end to show that creating it left the look alone.
    QVERIFY(ui.find(app.setupWindow()));
    QCOMPARE(ui.fontSize->currentText(), shown);
    QCOMPARE(app.setupWindow()->look().size, std::optional(size));
    QCOMPARE(app.settings().fontSize, size);
    QCOMPARE(app.band()->look().size, std::optional(size));
}

void TestSetup::choosingAFontSizeMovesTheFocusAway() {
    SetupWindow w(loaded(QByteArray()), m_os->fakeDesktop, m_os->fakeDialogs);
    QSignalSpy changed(&w, &SetupWindow::settingsChanged);
    SetupControls ui;
    QVERIFY(ui.find(&w));
    w.show();
    QApplication::setActiveWindow(&w);
    // Focus only moves as it would for a user once the window is active, so wait for that before
    // giving it to the box.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    ui.fontSize->setFocus();
    // The items stand in the order Normal, Up One, Down One, which gives them the indexes 0, 1 and
    // 2.
    ui.fontSize->setCurrentIndex(1);
    QCOMPARE(lastReported(changed).fontSize, FontSize::UpOne);
    // Asks the window, not the application, so the answer holds even if another window becomes
    // active meanwhile.
    QCOMPARE(w.focusWidget(), static_cast<QWidget*>(ui.focusSink));
    ui.fontSize->setCurrentIndex(2);
    QCOMPARE(lastReported(changed).fontSize, FontSize::DownOne);
    ui.fontSize->setCurrentIndex(0);
    QCOMPARE(lastReported(changed).fontSize, FontSize::Normal);
    ui.fontSize->setCurrentIndex(2);
    // A typed text that is no item leaves the size alone; the band is told
    // that it names none.
    QSignalSpy looks(&w, &SetupWindow::lookChanged);
    // The two signals part ways here: the settings still carry Down One, while the look carries an
    // empty optional. What is saved therefore always names a real size.
    ui.fontSize->setEditText(QStringLiteral("Huge"));
    QCOMPARE(lastReported(changed).fontSize, FontSize::DownOne);
    QVERIFY(!looks.isEmpty());
    QCOMPARE(looks.last().first().value<TextLook>().size, std::optional<FontSize>());
}

void TestSetup::bold_data() {
    QTest::addColumn<bool>("bold");
    QTest::newRow("bold") << true;
    QTest::newRow("not bold") << false;
}

void TestSetup::bold() {
    QFETCH(bool, bold);
    Settings given = Settings::defaults();
    given.bold = bold;
    writeSettings(given);
    App& app = start();
    // Read before the setup window is asked for, so the band must have its look from the loaded
    // settings and not from the check box.
    QCOMPARE(app.band()->look().bold, bold);
    SetupControls ui;
    QVERIFY(ui.find(app.setupWindow()));
    QCOMPARE(ui.bold->isChecked(), bold);
    QCOMPARE(app.settings().bold, bold);
    // Clicked twice, so that each row sees both directions of the change.
    ui.bold->click();
    QCOMPARE(app.settings().bold, !bold);
    QCOMPARE(app.band()->look().bold, !bold);
    ui.bold->click();
    QCOMPARE(app.settings().bold, bold);
    QCOMPARE(app.band()->look().bold, bold);
}

void TestSetup::textColour() {
    {
        SetupWindow w(loaded("#RGBcolor 0,128,255\n"), m_os->fakeDesktop, m_os->fakeDialogs);
        QSignalSpy changed(&w, &SetupWindow::settingsChanged);
        SetupControls ui;
        QVERIFY(ui.find(&w));
        QCOMPARE(w.look().color, QColor(0, 128, 255));
        QCOMPARE(ui.sampleColor(), QColor(0, 128, 255));
        // One answer is prepared and the first click uses it up. The second click finds none,
        // which the fake dialog treats as a cancel, and the colour has to stay.
        m_os->fakeDialogs.colorAnswers = {QColor(255, 0, 0)};
        ui.color->click();
        QCOMPARE(m_os->fakeDialogs.log.last(), QStringLiteral("color: Select a Color"));
        QCOMPARE(lastReported(changed).color, QColor(255, 0, 0));
        QCOMPARE(ui.sampleColor(), QColor(255, 0, 0));
        ui.color->click(); // cancelled
        QCOMPARE(w.look().color, QColor(255, 0, 0));
        QCOMPARE(lastReported(changed).color, QColor(255, 0, 0));
    }
    // Components out of range are clamped.
    SetupWindow w(loaded("#RGBcolor 300,-5,x\n"), m_os->fakeDesktop, m_os->fakeDialogs);
    SetupControls ui;
    QVERIFY(ui.find(&w));
    // 300 is cut to 255, -5 is raised to 0, and "x", being no number, reads as 0.
    QCOMPARE(w.look().color, QColor(255, 0, 0));
    QCOMPARE(ui.sampleColor(), QColor(255, 0, 0));
}

void TestSetup::fileSpellingOutlivesTheControls_data() {
    // The file's own texts for the four settings: kept while the window's
    // controls are left alone; once one is used, its setting is written in
    // the file's own spelling, even when changed back to what it was.
    QTest::addColumn<int>("changes"); // 0: untouched, 1: changed, 2: changed and changed back
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("untouched")
        << 0 << QByteArray("#RandomSeqMode random\n#RGBcolor 300,0,0\n#MyFontBold true\n#MyFontSize normal\n");
    QTest::newRow("changed")
        << 1
        << QByteArray(
               "#RandomSeqMode StepThrough\n#RGBcolor 0,0,255\n#MyFontBold False\n#MyFontSize UpOne\n");
    QTest::newRow("changed and changed back")
        << 2 << QByteArray("#RandomSeqMode Random\n#RGBcolor 255,0,0\n#MyFontBold True\n#MyFontSize Normal\n");
}

void TestSetup::fileSpellingOutlivesTheControls() {
    QFETCH(int, changes);
    QFETCH(QByteArray, written);
    // Each text is read as a valid value but is not how the program would write it: three are in
    // lower case, and a red of 300 is shown as 255. The saved file therefore reveals whether the
    // old text was kept or written anew.
    writeSettings("#RandomSeqMode random\n#RGBcolor 300,0,0\n#MyFontBold true\n#MyFontSize normal\n");
    {
        App& app = start();
        SetupControls ui;
        QVERIFY(ui.find(app.setupWindow()));
        QVERIFY(ui.random->isChecked());
        QVERIFY(ui.bold->isChecked());
        QCOMPARE(ui.fontSize->currentText(), QStringLiteral("Normal"));
        QCOMPARE(ui.sampleColor(), QColor(255, 0, 0));
        if (changes >= 1) {
            ui.stepThrough->click();
            ui.bold->click();
            ui.fontSize->setCurrentIndex(1);
            m_os->fakeDialogs.colorAnswers = {QColor(0, 0, 255)};
            ui.color->click();
        }
        // The last row runs both blocks, changing everything and then changing it back.
        if (changes >= 2) {
            ui.random->click();
            ui.bold->click();
            ui.fontSize->setCurrentIndex(0);
            // This is the colour that 300,0,0 was shown as. The value is back where it began, yet
            // the file must now say 255,0,0.
            m_os->fakeDialogs.colorAnswers = {QColor(255, 0, 0)};
            ui.color->click();
        }
        QVERIFY(app.quit());
        m_app.reset();
    }
    const QByteArray file = readSettings();
    // Only the last four lines are compared. The position and the three times come before them and
    // are not the subject here.
    QVERIFY2(file.endsWith(written), file.constData());
}

void TestSetup::editMenuActsOnTheFontSizeBox() {
    writeSettings("#MyFontSize DownOne\n");
    App& app = start();
    // Opens the window the way a user does, so that it can become active and take the focus.
    app.controlWindow()->setupButton()->click();
    SetupWindow* w = app.setupWindow();
    QApplication::setActiveWindow(w);
    QVERIFY(QTest::qWaitForWindowActive(w));
    SetupControls ui;
    QVERIFY(ui.find(w));
    // The Edit items work on the field that has the focus, so the box must have it before the
    // first one is chosen.
    ui.fontSize->setFocus();
    QCOMPARE(QApplication::focusWidget(), ui.fontSize);
    QLineEdit* field = ui.fontSize->lineEdit();
    QVERIFY(field);
    // The items of the window's own menu bar, chosen as a click does.
    const auto* bar = w->findChild<QMenuBar*>(QStringLiteral("menuBar"));
    QVERIFY(bar);
    // Looks through every menu for an action with that object name and triggers it. The result is
    // false when there is none, so a renamed item fails the test instead of being passed over.
    // Each title in the bar is taken to have a menu.
    const auto choose = [bar](const char* item) {
        for (const QAction* title : bar->actions())
            for (QAction* a : title->menu()->actions())
                if (a->objectName() == QLatin1String(item)) {
                    a->trigger();
                    return true;
                }
        return false;
    };

    QVERIFY(choose("EditSelectAll"));
    QCOMPARE(field->selectedText(), QStringLiteral("Down One"));
    // A marker: a copy that did nothing would leave "before" on the clipboard and fail the check.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    QVERIFY(choose("EditCopy"));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Down One"));
    QApplication::clipboard()->setText(QStringLiteral("Up One"));
    // The whole text is still selected, so the paste replaces "Down One" instead of adding to it.
    // The result is the text of an item and so counts as choosing it, all the way to the band.
    QVERIFY(choose("EditPaste"));
    QCOMPARE(ui.fontSize->currentText(), QStringLiteral("Up One"));
    QCOMPARE(app.settings().fontSize, FontSize::UpOne);
    QCOMPARE(app.band()->look().size, std::optional(FontSize::UpOne));
}

void TestSetup::escapeWorksAsDone() {
    SetupWindow w(loaded(QByteArray()), m_os->fakeDesktop, m_os->fakeDialogs);
    QSignalSpy done(&w, &SetupWindow::done);
    w.show();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
    SetupControls ui;
    QVERIFY(ui.find(&w));
    int expected = 0;
    // A slider and an editable box are both tried, since the box has a text field that handles
    // keys of its own. The casts give the list one common element type.
    for (QWidget* focused : {static_cast<QWidget*>(ui.partA), static_cast<QWidget*>(ui.fontSize)}) {
        focused->setFocus();
        // With Shift held the key must not count, so the number of signals stays as it was; the
        // plain key then adds exactly one.
        QTest::keyClick(focused, Qt::Key_Escape, Qt::ShiftModifier);
        QCOMPARE(done.count(), expected);
        QTest::keyClick(focused, Qt::Key_Escape);
        QCOMPARE(done.count(), ++expected);
    }
}

// The run button is off until the setup window has been finished with once. Done then enables it
// and makes it the default button in place of the setup button.
void TestSetup::doneEnablesStart() {
    App& app = start();
    ControlWindow* control = app.controlWindow();
    SetupWindow* setup = app.setupWindow();
    QVERIFY(!setup->isVisible());
    QVERIFY(!control->runButton()->isEnabled());
    control->setupButton()->click();
    QVERIFY(setup->isVisible());
    QTest::keyClick(setup, Qt::Key_Return); // "Done" is the default button
    QVERIFY(control->runButton()->isEnabled());
    QCOMPARE(control->defaultButton(), control->runButton());
    QVERIFY(!control->setupButton()->isDefault());
    QVERIFY(control->isVisible());
    QVERIFY(!setup->isVisible());
    // The window is not only hidden but also moved to a top of -1000, so the next opening has to
    // place it afresh.
    QCOMPARE(setup->geometry().top(), -1000);
    QVERIFY(!QFile::exists(settingsPath())); // nothing written here
}

void TestSetup::setupButtonPlacesTheWindow() {
    App& app = start();
    ControlWindow* control = app.controlWindow();
    SetupWindow* setup = app.setupWindow();
    CycleTimers timers;
    QVERIFY(timers.find(app.cycle()));
    // Switched on by hand as if a run were going, so that finding it off below proves the setup
    // button stopped it.
    timers.nextPhrase->setMode(Mode::Repeating);
    control->setupButton()->click();
    QCOMPARE(timers.nextPhrase->mode(), Mode::Off);
    QCOMPARE(setup->geometry().topLeft(), control->geometry().topLeft() + QPoint(20, 20));
    QVERIFY(setup->isVisible());
    // Closing it from the window manager works as "Done": it stays alive.
    QVERIFY(!control->runButton()->isEnabled());
    // close() returns false because the window refuses the close event and only hides itself. The
    // App goes on using the same object, as the next check shows.
    QVERIFY(!setup->close());
    QCOMPARE(app.setupWindow(), setup);
    QVERIFY(!setup->isVisible());
    QVERIFY(control->runButton()->isEnabled());
    // A quit with the setup window showing is not held up by it.
    control->setupButton()->click();
    QVERIFY(setup->isVisible());
    QSignalSpy quitting(qApp, &QCoreApplication::aboutToQuit);
    // The setup window refuses to close, as just seen, so a quit that waited for every window to
    // accept would hang; the guard would then turn the expected 0 into 99.
    QTimer::singleShot(0, control, &QWidget::close);
    QCOMPARE(runUntilQuit(), 0);
    QCOMPARE(quitting.count(), 1);
}

void TestSetup::emptyTableAtStartUp() {
    // Replaces the one-phrase table from init(). This must come before start(), which looks for an
    // empty table.
    QCOMPARE(PhraseFile::write(prefsPath(QStringLiteral("glimmora4.txt")), {}), QString());
    App& app = start();
    QCOMPARE(
        m_os->fakeDialogs.messages,
        QStringList{"There are no phrases loaded.  I will open the Phrase Maintenance window so that you can "
                    "add phrases."});
    PhraseEditor* editor = app.existingPhraseEditor();
    QVERIFY(editor);
    QVERIFY(editor->isVisible());
    // At its place, or just right of the control window where that would cover it.
    QCOMPARE(editor->geometry().top(), 47);
    QVERIFY(editor->x() >= 340);
    QVERIFY(!editor->geometry().intersects(app.controlWindow()->geometry()));
    CycleTimers timers;
    QVERIFY(timers.find(app.cycle()));
    // With no phrases the run must not start, even though both windows are open.
    QCOMPARE(timers.nextPhrase->mode(), Mode::Off);
    QVERIFY(app.controlWindow()->isVisible());
}

void TestSetup::orderPage() {
    SetupWindow w(loaded(QByteArray()), m_os->fakeDesktop, m_os->fakeDialogs);
    SetupControls ui;
    QVERIFY(ui.find(&w));
    // The fake desktop only notes the page and opens no browser. The whole list is compared, so
    // opening the page twice would fail as well.
    ui.order->click();
    QCOMPARE(m_os->fakeDesktop.openedUrls, QList<QUrl>{QUrl(QStringLiteral(GLIMMORA_ORDER_URL))});
}

void TestSetup::overlayLookFollowsTheControls_data() {
    QTest::addColumn<bool>("emptyTable");
    // Usually the setup window is made after the band, when first needed; for
    // the word about an empty table it is made before the control window.
    QTest::newRow("setup window made after the band") << false;
    QTest::newRow("setup window made first") << true;
}

void TestSetup::overlayLookFollowsTheControls() {
    QFETCH(bool, emptyTable);
    writeSettings("#MyFontBold True\n#MyFontSize Normal\n#RGBcolor 0,128,255\n");
    if (emptyTable)
        QCOMPARE(PhraseFile::write(prefsPath(QStringLiteral("glimmora4.txt")), {}), QString());
    App& app = start();
    const OverlayBand* band = app.band();
    // Checked before this test asks for the setup window. In the first row the look can come only
    // from the loaded settings; in the second the window already exists and must not have altered
    // it.
    QCOMPARE(band->look(), (TextLook{FontSize::Normal, true, QColor(0, 128, 255)}));
    SetupControls ui;
    QVERIFY(ui.find(app.setupWindow()));
    QCOMPARE(app.setupWindow()->look(), band->look());
    ui.fontSize->setCurrentIndex(1);
    // setChecked() sends toggled but not clicked, so the look has to follow the state of the box
    // and not just the mouse.
    ui.bold->setChecked(false);
    m_os->fakeDialogs.colorAnswers = {QColor(255, 0, 0)};
    ui.color->click();
    QCOMPARE(band->look(), (TextLook{FontSize::UpOne, false, QColor(255, 0, 0)}));
    // The box decides, not the size held: a typed text that names no size
    // is drawn as such (at step 0), while the setting keeps its size.
    ui.fontSize->setEditText(QStringLiteral("Huge"));
    QCOMPARE(app.settings().fontSize, FontSize::UpOne);
    QCOMPARE(band->look().size, std::optional<FontSize>());
    // Typed in another case, a size counts as its item.
    ui.fontSize->setEditText(QStringLiteral("dOWN oNE"));
    QCOMPARE(band->look().size, std::optional(FontSize::DownOne));
}

// Makes a QApplication, which the widgets, the clipboard and runUntilQuit() all need.
QTEST_MAIN(TestSetup)
#include "tst_setup.moc"
