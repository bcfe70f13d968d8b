#include "app/app.h"
#include "app/module1.h"
#include "app/windows.h"
#include "flash/window1.h"
#include "overlay/myoverlaywindowmbs.h"
#include "phrases/maintenance.h"
#include "phrases/phrasetablemodel.h"
#include "platform/fake/fakeservices.h"
#include "settings/prefmodule.h"
#include "settings/window2.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using Mode = platform::Timer::Mode;

class TestApp : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void startUpFillsTheFlashState_data();
    void startUpFillsTheFlashState();
    void startUpShowsOnlyTheControlWindowAtItsPlace();
    void controlWindowLayout();
    void controlWindowInitialStates();
    void controlWindowTimers();
    void movingTheWindowRecordsItsPosition();
    void controlWindowOpensWhereItCanBeReached_data();
    void controlWindowOpensWhereItCanBeReached();
    void bandSitsOnTheMainScreen_data();
    void bandSitsOnTheMainScreen();
    void returnPressesTheDefaultButtonOnly();
    void downArrowIsReadOnlyDuringARun();
    void closingTheControlWindowQuitsOnce();
    void quittingSavesAChangedTable();
    void windowAccessorMakesOneInstance();

private:
    void startUp(QSize usable = QSize(1280, 778));
    void writeSettings(const QByteArray& content);
    Window1* window1() { return SingleInstance<Window1>::existing(); }

    std::unique_ptr<QTemporaryDir> m_config;
    std::unique_ptr<platform::FakeServices> m_os;
    std::unique_ptr<App> m_app;
};

void TestApp::init() {
    m_config = std::make_unique<QTemporaryDir>();
    m_os = std::make_unique<platform::FakeServices>();
    m_os->fakeFolders.preferences = m_config->filePath(QStringLiteral("prefs"));
    Module1 = FlashState{};
    prefModule = SettingsRecord{};
    Window1::Phrases.clear();
}

void TestApp::cleanup() {
    delete window1();
    delete SingleInstance<Window2>::existing();
    delete SingleInstance<Maintenance>::existing();
    m_app.reset();
    m_os.reset();
    m_config.reset();
}

void TestApp::startUp(QSize usable) {
    m_os->fakeScreen.size = usable;
    m_app = std::make_unique<App>();
    m_app->Event_Open();
}

void TestApp::writeSettings(const QByteArray& content) {
    QDir().mkpath(m_os->fakeFolders.preferences);
    QFile f(m_os->fakeFolders.preferences + QStringLiteral("/glimmora3.txt"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

void TestApp::startUpFillsTheFlashState_data() {
    QTest::addColumn<QSize>("usable");
    QTest::addColumn<int>("scale");
    QTest::newRow("1280") << QSize(1280, 778) << 3;
    QTest::newRow("1440") << QSize(1440, 877) << 4;
    QTest::newRow("1920") << QSize(1920, 1050) << 5;
    QTest::newRow("below 340") << QSize(320, 460) << 0;
}

void TestApp::startUpFillsTheFlashState() {
    QFETCH(QSize, usable);
    QFETCH(int, scale);
    startUp(usable);
    QCOMPARE(Module1.UserScreenWidth, usable.width());
    QCOMPARE(Module1.UserScreenHeight, usable.height());
    QCOMPARE(Module1.Scale, scale);
    QVERIFY(Module1.R.has_value());
    QVERIFY(Module1.w);
    QVERIFY(!Module1.w->isVisible());
    // No settings file: the defaults.
    QCOMPARE(Module1.RandomSeqMode, QStringLiteral("Random"));
    QCOMPARE(Module1.AOnscreenTime, 5000);
    QCOMPARE(Module1.BOnScreenTime, 2000);
    QCOMPARE(Module1.PeriodBetweenFlashes, 10000);
    // The built-in phrases reach the flash cycle.
    QCOMPARE(Window1::Phrases.size(), 193);
    QCOMPARE(Module1.LastN, 192);
    // The run fields stay as the program started.
    QCOMPARE(Module1.TheText, QString());
    QCOMPARE(Module1.MyIndex, 0);
    QVERIFY(m_os->fakeDialogs.messages.isEmpty());
}

void TestApp::startUpShowsOnlyTheControlWindowAtItsPlace() {
    startUp();
    QVERIFY(window1());
    QVERIFY(window1()->isVisible());
    QCOMPARE(window1()->geometry(), QRect(10, 70, 331, 64));
    QCOMPARE(window1()->windowTitle(), QStringLiteral("Glimmora"));
    QList<QWidget*> visible;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            visible << w;
    QCOMPARE(visible, QList<QWidget*>{window1()});
}

void TestApp::controlWindowLayout() {
    startUp();
    Window1* w = window1();
    QCOMPARE(w->size(), QSize(331, 64));
    QCOMPARE(w->minimumSize(), w->maximumSize()); // not resizable
    QVERIFY(w->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(w->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!w->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    struct Expected {
        const char* name;
        QRect geometry;
        const char* caption;
    };
    const Expected buttons[] = {{"MyRun", QRect(20, 20, 80, 20), "Start"},
                                {"PauseContinue", QRect(125, 20, 80, 20), "Pause"},
                                {"Setup", QRect(231, 20, 80, 20), "Setup"}};
    for (const Expected& e : buttons) {
        auto* b = w->findChild<QPushButton*>(QLatin1String(e.name));
        QVERIFY2(b, e.name);
        QCOMPARE(b->geometry(), e.geometry);
        QCOMPARE(b->text(), QLatin1String(e.caption));
        QVERIFY(b->font().bold());
    }
    // Tab order: Start, Setup, Pause.
    QCOMPARE(w->MyRun->nextInFocusChain(), static_cast<QWidget*>(w->Setup));
    QCOMPARE(w->Setup->nextInFocusChain(), static_cast<QWidget*>(w->PauseContinue));
}

void TestApp::controlWindowInitialStates() {
    startUp();
    Window1* w = window1();
    QVERIFY(!w->MyRun->isEnabled());
    QVERIFY(!w->PauseContinue->isEnabled());
    QVERIFY(w->Setup->isEnabled());
    QCOMPARE(w->defaultButton(), w->Setup);
    QVERIFY(!w->MyRun->isDefault());
    QVERIFY(!w->PauseContinue->isDefault());
}

void TestApp::controlWindowTimers() {
    startUp();
    Window1* w = window1();
    QCOMPARE(w->Timer2->mode(), Mode::Multiple);
    QCOMPARE(w->Timer2->period(), 50);
    QCOMPARE(w->Timer1->mode(), Mode::Off);
    QCOMPARE(w->Timer1->period(), 1000);
    // Timer1 enables Pause/Continue again when it fires.
    w->Timer1->setMode(Mode::Single);
    m_os->clock.advance(999);
    QVERIFY(!w->PauseContinue->isEnabled());
    m_os->clock.advance(1);
    QVERIFY(w->PauseContinue->isEnabled());
}

void TestApp::movingTheWindowRecordsItsPosition() {
    startUp();
    window1()->move(200, 300); // where the user drags the frame
    const QPoint content = window1()->geometry().topLeft();
    QVERIFY(content.x() >= 200 && content.y() >= 300);
    QCOMPARE(QPoint(prefModule.Window1Left, prefModule.Window1Top), content);
    // The window opens where it was left.
    delete window1();
    QCOMPARE(SingleInstance<Window1>::get()->geometry().topLeft(), content);
}

void TestApp::controlWindowOpensWhereItCanBeReached_data() {
    QTest::addColumn<QByteArray>("position"); // the settings file's position line
    QTest::addColumn<QList<QRect>>("otherScreens");
    QTest::addColumn<QPoint>("placed");
    // The main screen's usable area is 1280 x 778 at the origin. Before it is
    // shown the window has no frame: a typical one, 30 pixels of title bar and
    // 4 of border, is assumed.
    const QList<QRect> none;
    const QList<QRect> left{QRect(-1280, -200, 1280, 1024)};
    QTest::newRow("saved place on screen")
        << QByteArray("#Window1Position 200,300\n") << none << QPoint(300, 200);
    QTest::newRow("on a screen to the left")
        << QByteArray("#Window1Position -100,-900\n") << left << QPoint(-900, -100);
    QTest::newRow("that screen unplugged")
        << QByteArray("#Window1Position -100,-900\n") << none << QPoint(4, 30);
    QTest::newRow("far below right") << QByteArray("#Window1Position 99999999,99999999\n") << none
                                     << QPoint(945, 710);
    QTest::newRow("far above left") << QByteArray("#Window1Position -5000,-5000\n") << none << QPoint(4, 30);
    QTest::newRow("no position line: 0,0") << QByteArray() << none << QPoint(4, 30);
}

void TestApp::controlWindowOpensWhereItCanBeReached() {
    QFETCH(QByteArray, position);
    QFETCH(QList<QRect>, otherScreens);
    QFETCH(QPoint, placed);
    writeSettings(position +
                  "#AOnscreenTime 5000\n#BOnScreenTime 2000\n#PeriodBetweenFlashes 10000\n"
                  "#RandomSeqMode Random\n#RGBcolor 0,0,0\n#MyFontBold True\n#MyFontSize Normal\n");
    m_os->fakeScreen.otherScreens = otherScreens;
    startUp();
    QCOMPARE(window1()->geometry(), QRect(placed, QSize(331, 64)));
    // The setup window opens beside it, and the place it took is what is saved at quit.
    QCOMPARE(SingleInstance<Window2>::existing()->x(), placed.x() + 20);
    m_app->Event_Close();
    QFile saved(m_os->fakeFolders.preferences + QStringLiteral("/glimmora3.txt"));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readLine(),
             QStringLiteral("#Window1Position %1,%2\n").arg(placed.y()).arg(placed.x()).toUtf8());
}

void TestApp::bandSitsOnTheMainScreen_data() {
    QTest::addColumn<QPoint>("origin"); // the main screen's usable area's top-left corner
    QTest::addColumn<QList<QRect>>("otherScreens");
    QTest::newRow("at the origin") << QPoint(0, 0) << QList<QRect>{};
    QTest::newRow("right of another monitor") << QPoint(1920, 0) << QList<QRect>{QRect(0, 0, 1920, 1080)};
    QTest::newRow("left of and below another monitor")
        << QPoint(-1280, 200) << QList<QRect>{QRect(0, 0, 1920, 1080)};
}

void TestApp::bandSitsOnTheMainScreen() {
    QFETCH(QPoint, origin);
    QFETCH(QList<QRect>, otherScreens);
    m_os->fakeScreen.origin = origin;
    m_os->fakeScreen.otherScreens = otherScreens;
    startUp();
    // Left 10, top 0.4 x 778, 1270 x 379, from the usable area's corner.
    QCOMPARE(Module1.w->geometry(), QRect(origin + QPoint(10, 311), QSize(1270, 379)));
}

void TestApp::returnPressesTheDefaultButtonOnly() {
    startUp();
    Window1* w = window1();
    QSignalSpy setup(w->Setup, &QPushButton::clicked);
    QSignalSpy run(w->MyRun, &QPushButton::clicked);
    QTest::keyClick(w, Qt::Key_Return);
    QCOMPARE(setup.count(), 1);
    // A disabled default button is not pressed.
    w->setDefaultButton(w->MyRun);
    QTest::keyClick(w, Qt::Key_Return);
    QCOMPARE(run.count(), 0);
    QCOMPARE(setup.count(), 1);
}

void TestApp::downArrowIsReadOnlyDuringARun() {
    startUp();
    Window1* w = window1();
    QSignalSpy pushed(w->PauseContinue, &QPushButton::clicked);
    m_os->fakeKeyState.held = true;
    m_os->clock.advance(500);
    QCOMPARE(m_os->fakeKeyState.queries, 0);
    QCOMPARE(pushed.count(), 0);
    // A run is on while the Start/Stop button reads "Stop".
    w->MyRun->setText(QStringLiteral("Stop"));
    w->PauseContinue->setEnabled(true);
    m_os->clock.advance(50);
    QCOMPARE(m_os->fakeKeyState.queries, 1);
    QCOMPARE(pushed.count(), 1);
    m_os->fakeKeyState.held = false;
    m_os->clock.advance(50);
    QCOMPARE(pushed.count(), 1);
}

void TestApp::closingTheControlWindowQuitsOnce() {
    startUp();
    QSignalSpy quitting(qApp, &QCoreApplication::aboutToQuit);
    QTimer::singleShot(0, window1(), &QWidget::close);
    QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(99); }); // a guard, never reached
    QCOMPARE(QApplication::exec(), 0);
    QCOMPARE(quitting.count(), 1);
    QVERIFY(!window1()); // closed and deleted
    // The maintenance window was closed too; an unchanged table is not written
    // again, so the file keeps the built-in order of the first start.
    QVERIFY(!SingleInstance<Maintenance>::existing());
    QFile store(m_os->fakeFolders.preferences + QStringLiteral("/glimmora4.txt"));
    QVERIFY(store.open(QIODevice::ReadOnly));
    QCOMPARE(store.readAll().split('\n').at(11), QByteArray("The Bahamas\tNassau"));
}

void TestApp::quittingSavesAChangedTable() {
    startUp();
    // An edit made in the maintenance window, which stays open out of sight.
    Maintenance* m = SingleInstance<Maintenance>::existing();
    QVERIFY(m->model()->setData(m->model()->index(0, 1), QStringLiteral("changed"), Qt::EditRole));
    QTimer::singleShot(0, window1(), &QWidget::close);
    QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(99); }); // a guard, never reached
    QCOMPARE(QApplication::exec(), 0);
    QFile store(m_os->fakeFolders.preferences + QStringLiteral("/glimmora4.txt"));
    QVERIFY(store.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = store.readAll().split('\n');
    QCOMPARE(lines.at(0), QByteArray("Afghanistan\tchanged"));
    QCOMPARE(lines.at(11), QByteArray("Bahrain\tManama")); // saved as shown: sorted
}

void TestApp::windowAccessorMakesOneInstance() {
    Window1* first = SingleInstance<Window1>::get();
    QCOMPARE(SingleInstance<Window1>::get(), first);
    first->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!SingleInstance<Window1>::existing());
    Window1* second = SingleInstance<Window1>::get();
    QVERIFY(second);
    delete second;
}

QTEST_MAIN(TestApp)
#include "tst_app.moc"
