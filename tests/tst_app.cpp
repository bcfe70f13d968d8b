#include "app/app.h"
#include "features/help/helpfeature.h"
#include "flash/flashcycle.h"
#include "gui/common/deferrediconstyle.h"
#include "gui/control/controlwindow.h"
#include "gui/overlay/overlayband.h"
#include "gui/phrases/phraseeditor.h"
#include "gui/phrases/phrasetablemodel.h"
#include "gui/setup/setupwindow.h"
#include "gui/shell/menubars.h"
#include "core/overlaylayout.h"
#include "platform/fake/fakeservices.h"
#include "platform/timer.h"
#include "core/settings.h"

#include "appfixture.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>

using Mode = platform::Timer::Mode;

namespace {

// The box around the pixels of an image that are at least half opaque.
QRect inkBox(const QImage& image) {
    QRect box;
    const QImage img = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(line[x]) >= 128)
                box |= QRect(x, y, 1, 1);
    }
    return box;
}

} // namespace

class TestApp : public QObject, private AppFixture {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void startUpFollowsTheScreenWithDefaultsAndBuiltInPhrases_data();
    void startUpFollowsTheScreenWithDefaultsAndBuiltInPhrases();
    void startUpShowsOnlyTheControlWindowAtItsPlace();
    void bandComesAfterTheFirstFrameAndSetupWhenNeeded();
    void quittingBeforeTheFirstFrameMakesNothingMore();
    void bandIsMadeHalfASecondAfterStartAtTheLatest();
    void controlWindowLayout();
    void everyWindowShowsItsControlsWhole_data();
    void everyWindowShowsItsControlsWhole();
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
    void phraseEditorIsOneWhileItExists();
    void commandsWaitWhileAModalWindowIsUp();
    void systemQuitClosesAnOpenDialogFirst();
    void systemQuitWithAFailingSaveAsksNothing();
    void systemQuitDuringTheTablesSaveMessageSavesOnceMore_data();
    void systemQuitDuringTheTablesSaveMessageSavesOnceMore();
    void menuBarsLookTheSameWithTheDeferredIcon_data();
    void menuBarsLookTheSameWithTheDeferredIcon();

private:
    // Starts the program on a main screen with this usable size.
    void startUp(QSize usable = QSize(1280, 778));
    // Runs the event loop until the program quits: its exit code, or 99
    // when it has not quit within 5 s.
    int execUntilQuit();
    // Closes the control window as a user does and runs the event loop until the program quits.
    void closeControlWindowAndQuit();
    QByteArray storeFile() const;
};

void TestApp::init() {
    initFixture();
}

void TestApp::cleanup() {
    cleanupFixture();
}

void TestApp::startUp(QSize usable) {
    m_os->fakeScreen.size = usable;
    start();
}

void TestApp::closeControlWindowAndQuit() {
    QTimer::singleShot(0, control(), &QWidget::close);
    QCOMPARE(execUntilQuit(), 0);
}

QByteArray TestApp::storeFile() const {
    QFile store(prefsPath(QStringLiteral("glimmora4.txt")));
    return store.open(QIODevice::ReadOnly) ? store.readAll() : QByteArray();
}

void TestApp::startUpFollowsTheScreenWithDefaultsAndBuiltInPhrases_data() {
    QTest::addColumn<QSize>("usable");
    QTest::addColumn<int>("textPixels"); // of "Normal" text: 16 per 340 pixels of usable width
    QTest::newRow("1280") << QSize(1280, 778) << 48;
    QTest::newRow("1440") << QSize(1440, 877) << 64;
    QTest::newRow("1920") << QSize(1920, 1050) << 80;
    QTest::newRow("below 340") << QSize(320, 460) << 0;
}

void TestApp::startUpFollowsTheScreenWithDefaultsAndBuiltInPhrases() {
    QFETCH(QSize, usable);
    QFETCH(int, textPixels);
    startUp(usable);
    OverlayBand* band = m_app->band();
    QVERIFY(band);
    QVERIFY(!band->isVisible());
    QCOMPARE(band->geometry(), OverlayLayout::bandGeometry(QRect(QPoint(0, 0), usable)));
    // No settings file: the defaults.
    const Settings& s = m_app->settings();
    QCOMPARE(s.mode, SelectionMode::Random);
    QCOMPARE(s.partATime, 5000);
    QCOMPARE(s.partBTime, 2000);
    QCOMPARE(s.period, 10000);
    // The built-in phrases reach the run, which has not begun, sorted as the
    // editor shows them; the file written at this first start keeps their order.
    QCOMPARE(m_app->cycle()->phrases().size(), 193);
    QCOMPARE(m_app->cycle()->phrases().at(11).partA, QStringLiteral("Bahrain"));
    QCOMPARE(storeFile().split('\n').at(11), QByteArray("The Bahamas\tNassau"));
    QCOMPARE(m_app->cycle()->state(), RunState::Stopped);
    QCOMPARE(band->text(), QString());
    QVERIFY(m_os->fakeDialogs.messages.isEmpty());

    // The text size follows the usable screen width (default look: "Normal", bold).
    band->showText(QStringLiteral("HHHH"));
    const QRect drawn = inkBox(band->frame());
    if (textPixels == 0) {
        QVERIFY(drawn.isEmpty());
        return;
    }
    QFont font;
    font.setPixelSize(textPixels);
    font.setBold(true);
    const QRectF expected = QFontMetricsF(font).tightBoundingRect(QStringLiteral("HHHH"));
    QVERIFY2(qAbs(drawn.height() - expected.height()) <= 2,
             qPrintable(QStringLiteral("%1 vs %2").arg(drawn.height()).arg(expected.height())));
}

void TestApp::startUpShowsOnlyTheControlWindowAtItsPlace() {
    startUp();
    QVERIFY(control());
    QVERIFY(control()->isVisible());
    QCOMPARE(control()->geometry().topLeft(), QPoint(10, 70));
    QCOMPARE(control()->windowTitle(), QStringLiteral("Glimmora"));
    QList<QWidget*> visible;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            visible << w;
    QCOMPARE(visible, QList<QWidget*>{control()});
    // The phrase editor is made when it is first opened.
    QVERIFY(!m_app->existingPhraseEditor());
}

namespace {
// Which of the windows made after the control window exist: the band, the setup window.
std::pair<bool, bool> madeAfterFirstFrame() {
    std::pair<bool, bool> made{false, false};
    for (QWidget* w : QApplication::topLevelWidgets()) {
        made.first |= qobject_cast<OverlayBand*>(w) != nullptr;
        made.second |= qobject_cast<SetupWindow*>(w) != nullptr;
    }
    return made;
}
} // namespace

void TestApp::bandComesAfterTheFirstFrameAndSetupWhenNeeded() {
    Settings saved = Settings::defaults();
    saved.color = QColor(200, 30, 40);
    saved.bold = false;
    saved.fontSize = FontSize::UpOne;
    writePrefs(QStringLiteral("glimmora3.txt"), serializeSettings(saved));
    startUp();
    QSignalSpy painting(control(), &ControlWindow::firstPainting);
    QCOMPARE(madeAfterFirstFrame(), std::pair(false, false));
    QTRY_COMPARE(madeAfterFirstFrame(), std::pair(true, false));
    QCOMPARE(painting.count(), 1);
    // Made then, the band is as it would have been made at once: hidden, in the saved look.
    QVERIFY(!m_app->band()->isVisible());
    const TextLook look = m_app->band()->look();
    QCOMPARE(look.color, QColor(200, 30, 40));
    QVERIFY(!look.bold);
    QCOMPARE(look.size, FontSize::UpOne);
    // The setup window only when asked for: out of sight, showing that look.
    m_os->clock.advance(600); // past the latest moment of the rest of start-up
    QCOMPARE(madeAfterFirstFrame(), std::pair(true, false));
    QVERIFY(!m_app->setupWindow()->isVisible());
    QCOMPARE(m_app->setupWindow()->look(), look);
    QCOMPARE(madeAfterFirstFrame(), std::pair(true, true));
    QVERIFY(m_os->fakeDialogs.messages.isEmpty());
}

void TestApp::quittingBeforeTheFirstFrameMakesNothingMore() {
    startUp();
    QVERIFY(m_app->quit());
    m_os->clock.advance(600); // past the latest moment they would have been made
    QCoreApplication::processEvents();
    QCOMPARE(madeAfterFirstFrame(), std::pair(false, false));
}

void TestApp::bandIsMadeHalfASecondAfterStartAtTheLatest() {
    // A start whose control window is not drawn (hidden, minimised): no
    // event is handled here, so no first frame comes.
    startUp();
    m_os->clock.advance(499);
    QCOMPARE(madeAfterFirstFrame(), std::pair(false, false));
    m_os->clock.advance(1);
    QCOMPARE(madeAfterFirstFrame(), std::pair(true, false));
}

void TestApp::controlWindowLayout() {
    startUp();
    ControlWindow* w = control();
    // The content keeps its size below the menu bar; the window is as wide as the bar.
    const int bar = menuBarHeight(w);
    QVERIFY(bar > 0);
    QCOMPARE(w->height(), 64 + bar);
    QVERIFY(w->width() >= 331);
    const auto* menus = w->findChild<QMenuBar*>(QStringLiteral("menuBar"));
    QCOMPARE(menus->geometry(), QRect(0, 0, w->width(), bar));
    for (QAction* title : menus->actions())
        QVERIFY2(w->rect().contains(menus->actionGeometry(title)), qPrintable(title->text())); // none hidden
    QCOMPARE(w->minimumSize(), w->maximumSize()); // not resizable
    QVERIFY(w->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(w->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!w->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    struct Expected {
        QPushButton* button;
        QRect geometry;
        const char* caption;
    };
    const Expected buttons[] = {{w->runButton(), QRect(20, 20, 80, 20), "Start"},
                                {w->pauseButton(), QRect(125, 20, 80, 20), "Pause"},
                                {w->setupButton(), QRect(231, 20, 80, 20), "Setup"}};
    for (const Expected& e : buttons) {
        QVERIFY2(e.button, e.caption);
        QCOMPARE(e.button->parentWidget(), static_cast<QWidget*>(w));
        QCOMPARE(e.button->geometry(), e.geometry.translated(0, bar));
        QCOMPARE(e.button->text(), QLatin1String(e.caption));
        QVERIFY(e.button->font().bold());
    }
    // Tab order: Start, Setup, Pause.
    QCOMPARE(w->runButton()->nextInFocusChain(), static_cast<QWidget*>(w->setupButton()));
    QCOMPARE(w->setupButton()->nextInFocusChain(), static_cast<QWidget*>(w->pauseButton()));
}

void TestApp::everyWindowShowsItsControlsWhole_data() {
    QTest::addColumn<QString>("command"); // the menu command that opens it, or the window's name
    QTest::newRow("control") << "control";
    QTest::newRow("setup") << "setup";
    QTest::newRow("phrase editor") << "PhrasesShow";
    QTest::newRow("about") << "HelpAbout";
    QTest::newRow("self test") << "CheckforUpdateCheckNow";
    QTest::newRow("help") << "HelpShow";
    QTest::newRow("progress") << "PhrasesProgress";
    QTest::newRow("desktop") << "PhrasesDesktop";
    QTest::newRow("speech") << "PhrasesSpeech";
}

// What a user sees of each window: every control within it, none over
// another, every caption whole in the font the window uses.
void TestApp::everyWindowShowsItsControlsWhole() {
    QFETCH(QString, command);
    startUp();
    QWidget* w = nullptr;
    if (command == QLatin1String("control")) {
        w = control();
    } else if (command == QLatin1String("setup")) {
        w = m_app->setupWindow();
        w->show();
    } else {
        QVERIFY(m_app->runCommand(command));
        // The window it opened: the one shown besides the control window.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top != control() && !qobject_cast<OverlayBand*>(top) && !qobject_cast<QMenu*>(top))
                w = top;
    }
    QVERIFY(w);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // The controls the window placed, not the pieces Qt builds them of
    // (a combo box's line edit, a scroll area's viewport, the menu bar's buttons).
    const auto placed = [w](QWidget* c) {
        for (QWidget* p = c->parentWidget(); p && p != w; p = p->parentWidget())
            if (!qobject_cast<QGroupBox*>(p))
                return false;
        return !c->objectName().startsWith(QLatin1String("qt_")) && !qobject_cast<QMenuBar*>(c);
    };
    QList<QWidget*> controls;
    for (QWidget* c : w->findChildren<QWidget*>()) {
        const bool isControl = qobject_cast<QAbstractButton*>(c) || qobject_cast<QLabel*>(c) ||
                               qobject_cast<QLineEdit*>(c) || qobject_cast<QComboBox*>(c) ||
                               qobject_cast<QAbstractSlider*>(c) || qobject_cast<QGroupBox*>(c) ||
                               c->inherits("QAbstractScrollArea");
        // Beyond the setup window's right edge on purpose: it only takes the focus.
        if (isControl && placed(c) && c->isVisibleTo(w) && c->objectName() != QLatin1String("focusSink"))
            controls.append(c);
    }
    QVERIFY(!controls.isEmpty());
    for (QWidget* c : std::as_const(controls)) {
        const QRect inWindow(c->mapTo(w, QPoint(0, 0)), c->size());
        QVERIFY2(w->rect().contains(inWindow),
                 qPrintable(QStringLiteral("%1 lies outside its window").arg(c->objectName())));
        QString text;
        if (auto* b = qobject_cast<QAbstractButton*>(c))
            text = b->text();
        else if (auto* l = qobject_cast<QLabel*>(c); l && !l->wordWrap() && !l->text().contains(u'\n'))
            text = l->text();
        text.remove(u'&');
        const qreal room = qobject_cast<QPushButton*>(c) ? c->width() : c->width() + 1;
        QVERIFY2(QFontMetricsF(c->font()).horizontalAdvance(text) <= room,
                 qPrintable(QStringLiteral("\"%1\" does not fit in %2 (%3 pixels wide)")
                                .arg(text, c->objectName())
                                .arg(c->width())));
        // Two captions may share a strip of their boxes (the fixed layout has
        // a title's box reach into the line below); nothing may lie over a
        // control the user works.
        for (QWidget* other : std::as_const(controls))
            if (other != c && other->parentWidget() == c->parentWidget() && !qobject_cast<QGroupBox*>(c) &&
                !qobject_cast<QGroupBox*>(other) && !(qobject_cast<QLabel*>(c) && qobject_cast<QLabel*>(other)))
                QVERIFY2(!c->geometry().intersects(other->geometry()),
                         qPrintable(QStringLiteral("%1 lies over %2").arg(c->objectName(), other->objectName())));
    }
}

void TestApp::controlWindowInitialStates() {
    startUp();
    ControlWindow* w = control();
    QVERIFY(!w->runButton()->isEnabled());
    QVERIFY(!w->pauseButton()->isEnabled());
    QVERIFY(w->setupButton()->isEnabled());
    QCOMPARE(w->defaultButton(), w->setupButton());
    QVERIFY(!w->runButton()->isDefault());
    QVERIFY(!w->pauseButton()->isDefault());
}

void TestApp::controlWindowTimers() {
    startUp();
    // At rest neither timer runs: nothing wakes the program.
    auto* keyPoll = child<platform::Timer>(control(), "keyPollTimer");
    auto* pauseLock = child<platform::Timer>(control(), "pauseLockTimer");
    QVERIFY(keyPoll && pauseLock);
    QCOMPARE(keyPoll->mode(), Mode::Off);
    QCOMPARE(pauseLock->mode(), Mode::Off);
    // Pause/Continue takes one press a second at most.
    startRun();
    QTest::mouseClick(control()->pauseButton(), Qt::LeftButton);
    QCOMPARE(m_app->cycle()->state(), RunState::Paused);
    QVERIFY(!control()->pauseButton()->isEnabled());
    m_os->clock.advance(999);
    QVERIFY(!control()->pauseButton()->isEnabled());
    m_os->clock.advance(1);
    QVERIFY(control()->pauseButton()->isEnabled());
}

void TestApp::movingTheWindowRecordsItsPosition() {
    startUp();
    control()->move(200, 300); // where the user drags the frame
    const QPoint content = control()->geometry().topLeft();
    QVERIFY(content.x() >= 200 && content.y() >= 300);
    QCOMPARE(QPoint(m_app->settings().windowLeft, m_app->settings().windowTop), content);
    // The window opens where it was left the next time the program starts.
    m_app.reset();
    startUp();
    QCOMPARE(control()->geometry().topLeft(), content);
}

void TestApp::controlWindowOpensWhereItCanBeReached_data() {
    QTest::addColumn<bool>("hasPosition"); // whether the settings file has its position line
    QTest::addColumn<QPoint>("saved");     // left, top of the content area, as saved
    QTest::addColumn<QList<QRect>>("otherScreens");
    QTest::addColumn<QPoint>("placed");
    // The main screen's usable area is 1280 x 778 at the origin. Before it is
    // shown the window has no frame: a typical one, 30 pixels of title bar and
    // 4 of border, is assumed.
    const QList<QRect> none;
    const QList<QRect> left{QRect(-1280, -200, 1280, 1024)};
    QTest::newRow("saved place on screen") << true << QPoint(300, 200) << none << QPoint(300, 200);
    QTest::newRow("on a screen to the left") << true << QPoint(-900, -100) << left << QPoint(-900, -100);
    QTest::newRow("that screen unplugged") << true << QPoint(-900, -100) << none << QPoint(4, 30);
    // (The window's bottom right corner then lies 4 pixels inside the screen's.)
    QTest::newRow("far below right") << true << QPoint(99999999, 99999999) << none << QPoint(1276, 774);
    QTest::newRow("far above left") << true << QPoint(-5000, -5000) << none << QPoint(4, 30);
    QTest::newRow("no position line: 0,0") << false << QPoint() << none << QPoint(4, 30);
}

void TestApp::controlWindowOpensWhereItCanBeReached() {
    QFETCH(bool, hasPosition);
    QFETCH(QPoint, saved);
    QFETCH(QList<QRect>, otherScreens);
    QFETCH(QPoint, placed);
    Settings s = Settings::defaults();
    s.windowLeft = saved.x();
    s.windowTop = saved.y();
    QByteArray file = serializeSettings(s);
    if (!hasPosition)
        file.remove(0, file.indexOf('\n') + 1); // the position is the first of the eight lines
    writePrefs(QStringLiteral("glimmora3.txt"), file);
    m_os->fakeScreen.otherScreens = otherScreens;
    startUp();
    const QRect at = control()->geometry();
    if (saved.x() > 1280)
        QCOMPARE(at.bottomRight() + QPoint(1, 1), placed);
    else
        QCOMPARE(at.topLeft(), placed);
    placed = at.topLeft();
    // The setup window opens beside it, and the place it took is what is saved at quit.
    QCOMPARE(m_app->setupWindow()->x(), placed.x() + 20);
    const QString settingsFile = prefsPath(QStringLiteral("glimmora3.txt"));
    m_app.reset();
    const Settings written = readSettingsFile(settingsFile);
    QCOMPARE(QPoint(written.windowLeft, written.windowTop), placed);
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
    QCOMPARE(m_app->band()->geometry(), QRect(origin + QPoint(10, 311), QSize(1270, 379)));
}

void TestApp::returnPressesTheDefaultButtonOnly() {
    startUp();
    ControlWindow* w = control();
    QSignalSpy setup(w->setupButton(), &QPushButton::clicked);
    QSignalSpy run(w->runButton(), &QPushButton::clicked);
    QSignalSpy pause(w->pauseButton(), &QPushButton::clicked);
    QTest::keyClick(w, Qt::Key_Return);
    QCOMPARE(setup.count(), 1);
    QCOMPARE(run.count(), 0);
    QCOMPARE(pause.count(), 0);
    // A disabled default button is not pressed: Pause, resting for a second after a press.
    startRun(); // Setup, Done, Start
    w->pauseButton()->click();
    QCOMPARE(w->defaultButton(), w->pauseButton());
    QVERIFY(!w->pauseButton()->isEnabled());
    QTest::keyClick(w, Qt::Key_Return);
    QCOMPARE(pause.count(), 1);
    QCOMPARE(run.count(), 1);
    QCOMPARE(setup.count(), 2);
}

void TestApp::downArrowIsReadOnlyDuringARun() {
    startUp();
    ControlWindow* w = control();
    auto* keyPoll = child<platform::Timer>(w, "keyPollTimer");
    QVERIFY(keyPoll);
    QSignalSpy pushed(w->pauseButton(), &QPushButton::clicked);
    // At rest the poll is off: nothing wakes the program for the key.
    m_os->fakeKeyState.held = true;
    m_os->clock.advance(500);
    QCOMPARE(keyPoll->mode(), Mode::Off);
    QCOMPARE(m_os->fakeKeyState.queries, 0);
    QCOMPARE(pushed.count(), 0);
    // During a run it repeats every 50 ms; a held key pauses at the first poll.
    startRun();
    QCOMPARE(keyPoll->mode(), Mode::Repeating);
    QCOMPARE(keyPoll->period(), 50);
    m_os->clock.advance(50);
    QCOMPARE(m_os->fakeKeyState.queries, 1);
    QCOMPARE(pushed.count(), 1);
    QCOMPARE(m_app->cycle()->state(), RunState::Paused);
    // Paused, it goes on polling, so that the key can continue the run.
    QCOMPARE(keyPoll->mode(), Mode::Repeating);
    m_os->fakeKeyState.held = false;
    m_os->clock.advance(50);
    QCOMPARE(m_os->fakeKeyState.queries, 2);
    QCOMPARE(pushed.count(), 1);
    QCOMPARE(m_os->fakeKeyState.rests, 0);
    // Stop: off again, and the key is no longer read; the key state is told.
    w->runButton()->click();
    QCOMPARE(m_app->cycle()->state(), RunState::Stopped);
    QCOMPARE(keyPoll->mode(), Mode::Off);
    QCOMPARE(m_os->fakeKeyState.rests, 1);
    m_os->fakeKeyState.held = true;
    m_os->clock.advance(500);
    QCOMPARE(m_os->fakeKeyState.queries, 2);
    QCOMPARE(pushed.count(), 1);
}

void TestApp::closingTheControlWindowQuitsOnce() {
    startUp();
    QSignalSpy quitting(qApp, &QCoreApplication::aboutToQuit);
    closeControlWindowAndQuit();
    QCOMPARE(quitting.count(), 1);
    QVERIFY(!control()); // closed and deleted
    // The phrase editor was closed too; an unchanged table is not written
    // again, so the file keeps the built-in order of the first start.
    QVERIFY(!m_app->existingPhraseEditor());
    QCOMPARE(storeFile().split('\n').at(11), QByteArray("The Bahamas\tNassau"));
}

void TestApp::quittingSavesAChangedTable() {
    startUp();
    // An edit made in the phrase editor, still open when the program quits.
    PhraseEditor* editor = m_app->phraseEditor();
    QVERIFY(editor);
    QVERIFY(editor->model()->setData(editor->model()->index(0, 1), QStringLiteral("changed"), Qt::EditRole));
    closeControlWindowAndQuit();
    const QList<QByteArray> lines = storeFile().split('\n');
    QCOMPARE(lines.at(0), QByteArray("Afghanistan\tchanged"));
    QCOMPARE(lines.at(11), QByteArray("Bahrain\tManama")); // saved as shown: sorted
}

void TestApp::phraseEditorIsOneWhileItExists() {
    startUp();
    PhraseEditor* first = m_app->phraseEditor();
    QVERIFY(first);
    QCOMPARE(m_app->phraseEditor(), first);
    QCOMPARE(m_app->existingPhraseEditor(), first);
    first->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!m_app->existingPhraseEditor());
    // A fresh one reads the store file as it is now, and hands its table to the run.
    writePrefs(QStringLiteral("glimmora4.txt"), "Oslo\tNorway\nRome\tItaly\n");
    PhraseEditor* second = m_app->phraseEditor();
    QVERIFY(second);
    QCOMPARE(m_app->existingPhraseEditor(), second);
    QCOMPARE(second->rowCount(), 2);
    second->close();
    QCOMPARE(m_app->cycle()->phrases().size(), 2);
}

void TestApp::commandsWaitWhileAModalWindowIsUp() {
    // A modal window waiting for the network, as the update window does: no
    // command opens another window or dialog over it or behind it.
    startUp();
    QWidget waiting;
    waiting.setWindowModality(Qt::ApplicationModal);
    waiting.show();
    QCOMPARE(QApplication::activeModalWidget(), &waiting);
    // Opening a menu shows those items greyed.
    QMenu* file = m_app->mainMenus()->menus().first();
    emit file->aboutToShow();
    QVERIFY(!m_app->mainMenus()->action(QStringLiteral("FilePrintHelp"))->isEnabled());
    QVERIFY(m_app->mainMenus()->action(QStringLiteral("EditCopy"))->isEnabled());
    for (const char* command : {"FilePrintHelp", "PhrasesShow", "HelpShow", "HelpAbout", "CheckforUpdateCheckNow"})
        QVERIFY2(!m_app->runCommand(QLatin1String(command)), command);
    QVERIFY(!m_os->fakeDialogs.log.contains(QStringLiteral("print")));
    QVERIFY(!m_app->existingPhraseEditor());
    QVERIFY(!m_app->help()->helpWindow());
    QVERIFY(!m_app->help()->aboutBox());
    QVERIFY(!m_app->help()->selfTestWindow());
    // Once it is gone, they work again.
    waiting.close();
    emit file->aboutToShow();
    QVERIFY(m_app->mainMenus()->action(QStringLiteral("FilePrintHelp"))->isEnabled());
    QVERIFY(m_app->runCommand(QStringLiteral("HelpAbout")));
    QVERIFY(m_app->help()->aboutBox());
}

int TestApp::execUntilQuit() {
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, qApp, [] { QCoreApplication::exit(99); });
    guard.start(5000);
    return QApplication::exec();
}

void TestApp::systemQuitClosesAnOpenDialogFirst() {
    // The system asks the program to end while a dialog of the phrase editor
    // waits for an answer (a file dialog, say): the dialog is closed with the
    // windows, and the editor goes only once the dialog's own loop has ended.
    startUp();
    PhraseEditor* editor = m_app->phraseEditor();
    editor->show();
    QSignalSpy quitting(qApp, &QCoreApplication::aboutToQuit);
    int answer = -1;
    bool editorOutlivedTheDialog = false;
    QTimer::singleShot(0, editor, [this, editor, &answer, &editorOutlivedTheDialog] {
        const QPointer<PhraseEditor> parent(editor);
        QDialog dialog(editor); // on the stack, as the platform's dialogs were
        QTimer::singleShot(0, m_app.get(), &App::quitForSystem);
        answer = dialog.exec();
        editorOutlivedTheDialog = !parent.isNull();
    });
    QCOMPARE(execUntilQuit(), 0);
    QCOMPARE(answer, int(QDialog::Rejected));
    QVERIFY(editorOutlivedTheDialog);
    QCOMPARE(quitting.count(), 1);
    QVERIFY(!m_app->existingPhraseEditor());
    QVERIFY(m_os->fakeDialogs.unattended());
}

void TestApp::systemQuitWithAFailingSaveAsksNothing() {
    startUp();
    PhraseEditor* editor = m_app->phraseEditor();
    QVERIFY(editor->model()->setData(editor->model()->index(0, 1), QStringLiteral("changed"), Qt::EditRole));
    // The store file cannot be written: a folder has taken its name.
    const QString store = prefsPath(QStringLiteral("glimmora4.txt"));
    QVERIFY(QFile::remove(store));
    QVERIFY(QDir().mkpath(store));
    QTimer::singleShot(0, m_app.get(), &App::quitForSystem);
    QCOMPARE(execUntilQuit(), 0);
    QVERIFY(!m_app->existingPhraseEditor());
    // Said once, where nobody is asked to answer: the changes are lost, and
    // no window stays open for Save File.
    const QStringList said = m_os->fakeDialogs.messages.filter(QStringLiteral("could not be saved"));
    QCOMPARE(said.size(), 1);
    QVERIFY2(said.first().contains(QStringLiteral("are lost")), qPrintable(said.first()));
}

void TestApp::systemQuitDuringTheTablesSaveMessageSavesOnceMore_data() {
    QTest::addColumn<bool>("roomAgain"); // the store can be written by the time the system asks
    QTest::newRow("room again: saved") << true;
    QTest::newRow("still no room: the loss told") << false;
}

void TestApp::systemQuitDuringTheTablesSaveMessageSavesOnceMore() {
    // The user closes the phrase table; its save fails and the message that
    // keeps the window open is up when the system asks the program to end.
    QFETCH(bool, roomAgain);
    startUp();
    PhraseEditor* editor = m_app->phraseEditor();
    editor->show();
    QVERIFY(editor->model()->setData(editor->model()->index(0, 1), QStringLiteral("changed"), Qt::EditRole));
    const QString store = prefsPath(QStringLiteral("glimmora4.txt"));
    QVERIFY(QFile::remove(store));
    QVERIFY(QDir().mkpath(store)); // a folder has taken the file's name
    m_os->fakeDialogs.onMessage = [this, store, roomAgain](const QString& text) {
        if (!text.contains(QStringLiteral("stays open")))
            return;
        if (roomAgain)
            QVERIFY(QDir().rmdir(store));
        m_app->quitForSystem();
    };
    QTimer::singleShot(0, editor, &QWidget::close);
    QCOMPARE(execUntilQuit(), 0);
    QVERIFY(!m_app->existingPhraseEditor());
    const QStringList lost = m_os->fakeDialogs.messages.filter(QStringLiteral("are lost"));
    if (roomAgain) {
        QFile saved(store);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QVERIFY(saved.readAll().contains("changed"));
        QVERIFY(lost.isEmpty());
    } else {
        QCOMPARE(lost.size(), 1);
    }
}

void TestApp::menuBarsLookTheSameWithTheDeferredIcon_data() {
    QTest::addColumn<int>("width");
    QTest::newRow("as wide as its titles") << 0;
    QTest::newRow("too narrow: the overflow button shows") << 80;
}

// The program's style reads the menu bar's overflow icon only when it is
// drawn; drawn, every bar looks as it does with the style it stands on.
void TestApp::menuBarsLookTheSameWithTheDeferredIcon() {
    QFETCH(int, width);
    const QString key = QApplication::style()->name();
    const auto restore = qScopeGuard([key] { QApplication::setStyle(key); });
    MenuBarActions menus(mainMenuBar());
    // A menu bar made and drawn under the application's style `style`, which
    // the menu bar takes its overflow icon from when it is made.
    const auto draw = [&](QStyle* style) {
        QApplication::setStyle(style);
        QWidget window;
        QMenuBar* bar = menus.createBar(&window);
        bar->setNativeMenuBar(false);
        window.resize(width ? width : bar->sizeHint().width(), bar->sizeHint().height());
        bar->setGeometry(window.rect());
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            return QImage();
        const auto* overflow = bar->findChild<QToolButton*>(QStringLiteral("qt_menubar_ext_button"));
        if (!overflow || overflow->isVisible() != (width != 0))
            return QImage();
        return window.grab().toImage();
    };
    const QImage expected = draw(QStyleFactory::create(key));
    QVERIFY(!expected.isNull());
    auto* deferred = new DeferredIconStyle(key);
    QCOMPARE(draw(deferred), expected);
    // Every other icon is the style's own.
    std::unique_ptr<QStyle> base(QStyleFactory::create(key));
    QCOMPARE(deferred->standardIcon(QStyle::SP_DialogOkButton).pixmap(16).toImage(),
             base->standardIcon(QStyle::SP_DialogOkButton).pixmap(16).toImage());
}

QTEST_MAIN(TestApp)
#include "tst_app.moc"
