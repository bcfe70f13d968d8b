#include "app/app.h"
#include "app/module1.h"
#include "app/windows.h"
#include "flash/window1.h"
#include "overlay/myoverlaywindowmbs.h"
#include "phrases/maintenance.h"
#include "platform/fake/fakeservices.h"
#include "settings/prefmodule.h"
#include "settings/window2.h"

#include <QApplication>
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
    void returnPressesTheDefaultButtonOnly();
    void downArrowIsReadOnlyDuringARun();
    void closingTheControlWindowQuitsOnce();
    void windowAccessorMakesOneInstance();

private:
    void startUp(QSize usable = QSize(1280, 778));
    Window1* window1() { return SingleInstance<Window1>::existing(); }

    std::unique_ptr<QTemporaryDir> m_config;
    std::unique_ptr<platform::FakeServices> m_os;
    std::unique_ptr<App> m_app;
};

void TestApp::init()
{
    m_config = std::make_unique<QTemporaryDir>();
    m_os = std::make_unique<platform::FakeServices>();
    m_os->fakeFolders.preferences = m_config->filePath(QStringLiteral("prefs"));
    Module1 = FlashState{};
    prefModule = SettingsRecord{};
    Window1::Phrases.clear();
}

void TestApp::cleanup()
{
    delete window1();
    delete SingleInstance<Window2>::existing();
    delete SingleInstance<Maintenance>::existing();
    m_app.reset();
    m_os.reset();
    m_config.reset();
}

void TestApp::startUp(QSize usable)
{
    m_os->fakeScreen.size = usable;
    m_app = std::make_unique<App>();
    m_app->Event_Open();
}

void TestApp::startUpFillsTheFlashState_data()
{
    QTest::addColumn<QSize>("usable");
    QTest::addColumn<int>("scale");
    QTest::newRow("1280") << QSize(1280, 778) << 3;
    QTest::newRow("1440") << QSize(1440, 877) << 4;
    QTest::newRow("1920") << QSize(1920, 1050) << 5;
    QTest::newRow("below 340") << QSize(320, 460) << 0;
}

void TestApp::startUpFillsTheFlashState()
{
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

void TestApp::startUpShowsOnlyTheControlWindowAtItsPlace()
{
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

void TestApp::controlWindowLayout()
{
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

void TestApp::controlWindowInitialStates()
{
    startUp();
    Window1* w = window1();
    QVERIFY(!w->MyRun->isEnabled());
    QVERIFY(!w->PauseContinue->isEnabled());
    QVERIFY(w->Setup->isEnabled());
    QCOMPARE(w->defaultButton(), w->Setup);
    QVERIFY(!w->MyRun->isDefault());
    QVERIFY(!w->PauseContinue->isDefault());
}

void TestApp::controlWindowTimers()
{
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

void TestApp::movingTheWindowRecordsItsPosition()
{
    startUp();
    window1()->move(200, 300); // where the user drags the frame
    const QPoint content = window1()->geometry().topLeft();
    QVERIFY(content.x() >= 200 && content.y() >= 300);
    QCOMPARE(QPoint(prefModule.Window1Left, prefModule.Window1Top), content);
    // The window opens where it was left.
    delete window1();
    QCOMPARE(SingleInstance<Window1>::get()->geometry().topLeft(), content);
}

void TestApp::returnPressesTheDefaultButtonOnly()
{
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

void TestApp::downArrowIsReadOnlyDuringARun()
{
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

void TestApp::closingTheControlWindowQuitsOnce()
{
    startUp();
    QSignalSpy quitting(qApp, &QCoreApplication::aboutToQuit);
    QTimer::singleShot(0, window1(), &QWidget::close);
    QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(99); }); // a guard, never reached
    QCOMPARE(QApplication::exec(), 0);
    QCOMPARE(quitting.count(), 1);
    QVERIFY(!window1()); // closed and deleted
    // The maintenance window was closed too, and saved the table (now sorted).
    QVERIFY(!SingleInstance<Maintenance>::existing());
    QFile store(m_os->fakeFolders.preferences + QStringLiteral("/glimmora4.txt"));
    QVERIFY(store.open(QIODevice::ReadOnly));
    QCOMPARE(store.readAll().split('\n').at(11), QByteArray("Bahrain\tManama")); // not "The Bahamas"
}

void TestApp::windowAccessorMakesOneInstance()
{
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
