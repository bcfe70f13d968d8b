/*
 * Checks a tray icon and an options window through what they show and what they signal, using Qt
 * Test. Data functions fill tables of states and expected results, and the test of the same base
 * name runs once for each row. A test builds its own tray icon or window, puts it into the row's
 * state, attaches signal spies, acts on a menu item, box or key, then compares texts, pictures and
 * recorded signals. Spies are attached after the state is set, so that they hold only what the
 * action caused. The picture tests render icons to images and count pixels by colour and opacity.
 */
#include "appfixture.h"
#include "core/desktopoptions.h"
#include "flash/flashcycle.h"
#include "gui/desktop/desktopwindow.h"
#include "gui/tray/trayicon.h"

#include <QAction>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>

#include <map>
#include <memory>

// Qt Test's table columns and the spies' recorded arguments are both held as QVariant, which needs
// these types declared to the meta-type system before value<T>() or QFETCH can take them out
// again.
Q_DECLARE_METATYPE(RunState)
Q_DECLARE_METATYPE(RunCommand)
Q_DECLARE_METATYPE(DesktopOptions)
Q_DECLARE_METATYPE(QSystemTrayIcon::ActivationReason)

namespace {

// Every signal of the tray icon, counted by its name.
class TraySignals {
public:
    // The spies record from construction on, so this object must be made after the tray has been
    // put into its state and before the action under test. It keeps spying on the tray given,
    // which therefore has to be declared first.
    explicit TraySignals(TrayIcon& tray) : m_commands(&tray, &TrayIcon::commandRequested) {
        add(tray, "setupRequested", &TrayIcon::setupRequested);
        add(tray, "controlWindowRequested", &TrayIcon::controlWindowRequested);
    }
    // The run commands sent, by their command-line names, then the other
    // signals' names; a signal sent twice is named twice.
    QStringList sent() const {
        // The order across different signals is lost: run commands come first in the order sent,
        // then the other names in the map's alphabetical order. A start command sent after
        // setupRequested would still read "start", "setupRequested".
        QStringList names;
        // A spy entry is the argument list of one emission. The command is its first argument, so
        // this signal needs a spy of its own, while for the others the number of emissions is
        // enough.
        for (const QList<QVariant>& command : m_commands)
            names.append(QLatin1String(infoOf(command.first().value<RunCommand>()).name));
        for (const auto& [name, spy] : m_spies)
            for (qsizetype i = 0; i < spy->count(); ++i)
                names.append(name);
        return names;
    }

private:
    // Signal is a pointer to a member function, so a misspelt or removed signal fails to compile
    // rather than giving a spy that records nothing.
    template <typename Signal> void add(TrayIcon& tray, const char* name, Signal signal) {
        m_spies.emplace(QString::fromLatin1(name), std::make_unique<QSignalSpy>(&tray, signal));
    }
    QSignalSpy m_commands;
    // QSignalSpy is a QObject and can be neither copied nor moved, so the map owns each one
    // through a pointer.
    std::map<QString, std::unique_ptr<QSignalSpy>> m_spies;
};

// How many pixels of a picture are of a hue near `hue` (0-359), well saturated.
int pixelsOfHue(const QImage& image, int hue) {
    // The difference in hue is taken without wrapping round at 360, so `hue` should stay at least
    // 25 away from both ends. The callers' 130 and 35 do, and their bands, 106 to 154 and 11 to
    // 59, share no hue.
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = QColor::fromRgba(image.pixel(x, y));
            // The alpha, saturation and value limits drop blended edges, greys and dark pixels,
            // whose hue says little. For hue 130, a pure green at 120 is 10 away and counts, while
            // 155 is exactly 25 away and does not.
            if (c.alpha() > 200 && c.hsvSaturation() > 150 && c.value() > 100 && std::abs(c.hsvHue() - hue) < 25)
                ++count;
        }
    return count;
}

// Pixels that are fully transparent are passed over, as their colour is not seen. A wholly
// transparent image therefore passes too, which is why the caller checks the number of opaque
// pixels first.
bool allGrey(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qAlpha(p) > 0 && (qRed(p) != qGreen(p) || qGreen(p) != qBlue(p)))
                return false;
        }
    return true;
}

// Counts pixels that are more than half opaque: the comparison adds 1 or 0, and an alpha of
// exactly 128 adds 0.
int opaquePixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 128;
    return count;
}

// QIcon may return a smaller pixmap than asked for, so a caller that relies on the size has to
// check it. One fixed format lets two pictures be compared as whole images and their pixels be
// read without premultiplied alpha.
QImage pictureAt(const QIcon& icon, int size) {
    return icon.pixmap(QSize(size, size)).toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

// Qt Test finds the private slots through the meta-object and runs them in the order declared. A
// slot ending in _data is not a test but fills the table for its namesake, so the two names must
// change together.
class TestDesktop : public QObject {
    Q_OBJECT
private slots:
    // The tray icon.
    void trayMenuFollowsState_data();
    void trayMenuFollowsState();
    void trayItemsAsk_data();
    void trayItemsAsk();
    void trayItemsInOrder();
    void trayClick_data();
    void trayClick();
    void trayPictures_data();
    void trayPictures();
    void trayPictureFollowsState();

    // The Desktop window.
    void desktopShowsOptionsSilently_data();
    void desktopShowsOptionsSilently();
    void desktopToggleReports_data();
    void desktopToggleReports();
    void desktopChangesAddUp();
    void desktopWithoutTray();
    void desktopCloses_data();
    void desktopCloses();
};

void TestDesktop::trayMenuFollowsState_data() {
    QTest::addColumn<RunState>("state");
    QTest::addColumn<bool>("startEnabled");
    QTest::addColumn<QString>("startText");
    QTest::addColumn<bool>("startUsable");
    QTest::addColumn<QString>("pauseText");
    QTest::addColumn<bool>("pauseUsable");
    QTest::addColumn<bool>("setupUsable");
    QTest::addColumn<QString>("toolTip");

    // The values of a row follow the order of the columns above. Start is usable when stopped only
    // if it was allowed, whereas its Stop form is usable in both other states whatever was
    // allowed. Setup is the reverse of a run: usable only when stopped.
    QTest::newRow("stopped, before the setup") << RunState::Stopped << false << "Start" << false << "Pause" << false
                                               << true << "Glimmora: stopped";
    QTest::newRow("stopped") << RunState::Stopped << true << "Start" << true << "Pause" << false << true
                             << "Glimmora: stopped";
    QTest::newRow("running") << RunState::Running << true << "Stop" << true << "Pause" << true << false
                             << "Glimmora: running";
    QTest::newRow("paused") << RunState::Paused << true << "Stop" << true << "Continue" << true << false
                            << "Glimmora: paused";
    // A run begun from elsewhere (a remote command) can be stopped from the tray.
    QTest::newRow("running, Start greyed") << RunState::Running << false << "Stop" << true << "Pause" << true
                                           << false << "Glimmora: running";
}

void TestDesktop::trayMenuFollowsState() {
    QFETCH(RunState, state);
    QFETCH(bool, startEnabled);
    QFETCH(QString, startText);
    QFETCH(bool, startUsable);
    QFETCH(QString, pauseText);
    QFETCH(bool, pauseUsable);
    QFETCH(bool, setupUsable);
    QFETCH(QString, toolTip);

    TrayIcon tray;
    // Through a run and back, so that nothing of an earlier state is left over.
    tray.showStartAllowed(true);
    tray.showRunState(RunState::Running);
    tray.showRunState(RunState::Paused);
    tray.showRunState(RunState::Stopped);
    tray.showStartAllowed(startEnabled);
    // In the stopped rows this repeats the state already shown, so the texts and the greying must
    // also hold when the state does not change.
    tray.showRunState(state);

    auto* start = child<QAction>(tray.menu(), "trayStart");
    auto* pause = child<QAction>(tray.menu(), "trayPause");
    auto* setup = child<QAction>(tray.menu(), "traySetup");
    QVERIFY(start && pause && setup);
    QCOMPARE(start->text(), startText);
    QCOMPARE(start->isEnabled(), startUsable);
    QCOMPARE(pause->text(), pauseText);
    QCOMPARE(pause->isEnabled(), pauseUsable);
    QCOMPARE(setup->isEnabled(), setupUsable);
    QCOMPARE(child<QAction>(tray.menu(), "trayPhrases")->isEnabled(), true);
    QCOMPARE(child<QAction>(tray.menu(), "trayQuit")->isEnabled(), true);
    QCOMPARE(tray.icon()->toolTip(), toolTip);
    QCOMPARE(tray.runState(), state);
}

void TestDesktop::trayItemsAsk_data() {
    QTest::addColumn<RunState>("state");
    QTest::addColumn<bool>("startEnabled");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QStringList>("sent");

    // The table needs a typed value for "nothing sent"; the column is a QStringList, and a row's
    // values must match the column types.
    const QStringList none;
    QTest::newRow("Start") << RunState::Stopped << true << "trayStart" << QStringList{"start"};
    QTest::newRow("Start before the setup") << RunState::Stopped << false << "trayStart" << none;
    // The same menu item sends a different command by state: trayStart gives "start" when stopped
    // and "stop" when running or paused, just as trayPause gives "pause" or "continue".
    QTest::newRow("Stop while running") << RunState::Running << true << "trayStart" << QStringList{"stop"};
    QTest::newRow("Stop while paused") << RunState::Paused << true << "trayStart" << QStringList{"stop"};
    QTest::newRow("Pause") << RunState::Running << true << "trayPause" << QStringList{"pause"};
    QTest::newRow("Continue") << RunState::Paused << true << "trayPause" << QStringList{"continue"};
    QTest::newRow("Pause while stopped") << RunState::Stopped << true << "trayPause" << none;
    QTest::newRow("Phrase Table") << RunState::Stopped << true << "trayPhrases"
                                  << QStringList{"show-table"};
    QTest::newRow("Phrase Table during a run") << RunState::Running << true << "trayPhrases"
                                               << QStringList{"show-table"};
    QTest::newRow("Setup") << RunState::Stopped << false << "traySetup" << QStringList{"setupRequested"};
    QTest::newRow("Setup during a run") << RunState::Running << true << "traySetup" << none;
    QTest::newRow("Setup while paused") << RunState::Paused << true << "traySetup" << none;
    QTest::newRow("Quit") << RunState::Stopped << false << "trayQuit" << QStringList{"quit"};
    QTest::newRow("Quit during a run") << RunState::Running << true << "trayQuit" << QStringList{"quit"};
}

void TestDesktop::trayItemsAsk() {
    QFETCH(RunState, state);
    QFETCH(bool, startEnabled);
    QFETCH(QString, item);
    QFETCH(QStringList, sent);

    TrayIcon tray;
    tray.showStartAllowed(startEnabled);
    tray.showRunState(state);
    // Made only now, so that nothing the two calls above may send is counted as the item's doing.
    TraySignals signalsSent(tray);
    auto* action = tray.menu()->findChild<QAction*>(item);
    QVERIFY(action);
    // QAction::trigger() does nothing on an action that has been disabled, so the rows expecting
    // an empty list check the greying by its effect: Pause while stopped must send no command at
    // all.
    action->trigger();
    QCOMPARE(signalsSent.sent(), sent);
}

void TestDesktop::trayItemsInOrder() {
    TrayIcon tray;
    QStringList items;
    // Separators are actions as well, so writing them as "-" checks the grouping along with the
    // order and the texts.
    for (const QAction* action : tray.menu()->actions())
        items.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    QCOMPARE(items, (QStringList{"Start", "Pause", "-", "Phrase Table", "Setup...", "-", "Quit"}));
    QVERIFY(tray.icon()->contextMenu() == tray.menu());
}

void TestDesktop::trayClick_data() {
    QTest::addColumn<QSystemTrayIcon::ActivationReason>("reason");
    QTest::addColumn<QStringList>("sent");

    QTest::newRow("click") << QSystemTrayIcon::Trigger << QStringList{"controlWindowRequested"};
    // The menu opens by itself; a middle click means nothing here.
    QTest::newRow("menu") << QSystemTrayIcon::Context << QStringList();
    QTest::newRow("middle click") << QSystemTrayIcon::MiddleClick << QStringList();
}

void TestDesktop::trayClick() {
    QFETCH(QSystemTrayIcon::ActivationReason, reason);
    QFETCH(QStringList, sent);

    TrayIcon tray;
    TraySignals signalsSent(tray);
    // Signals are public members in Qt, so the test can emit the icon's own signal in place of a
    // real click, and no desktop with a tray is needed.
    emit tray.icon()->activated(reason);
    QCOMPARE(signalsSent.sent(), sent);
}

void TestDesktop::trayPictures_data() {
    QTest::addColumn<int>("size");
    // A panel's sizes, and twice a small one for a screen at double scale.
    for (int size : {16, 22, 24, 32, 48})
        QTest::addRow("%d pixels", size) << size;
}

void TestDesktop::trayPictures() {
    QFETCH(int, size);
    constexpr int kGreen = 130;
    constexpr int kOrange = 35;

    TrayIcon tray;
    // All three pictures come from one tray that has not been told of any state, so picture() must
    // go by its argument and not by the state shown.
    const QImage stopped = pictureAt(tray.picture(RunState::Stopped), size);
    const QImage running = pictureAt(tray.picture(RunState::Running), size);
    const QImage paused = pictureAt(tray.picture(RunState::Paused), size);
    for (const QImage* picture : {&stopped, &running, &paused}) {
        QCOMPARE(picture->size(), QSize(size, size));
        // The program's icon is there, filling a good part of the square.
        QVERIFY2(opaquePixels(*picture) > size * size / 3, qPrintable(QString::number(opaquePixels(*picture))));
    }
    QVERIFY(stopped != running);
    QVERIFY(stopped != paused);
    QVERIFY(running != paused);

    // Stopped: greys only. Running: a green badge. Paused: an orange one, and no green.
    QVERIFY(allGrey(stopped));
    QVERIFY(!allGrey(running));
    QVERIFY(!allGrey(paused));
    // The thresholds scale with the area, in whole numbers: 16 pixels give 256 / 10 = 25 green
    // pixels for running, and 12 orange ones for paused, where the white bars leave less of the
    // badge coloured.
    const int badge = size * size / 10;
    QVERIFY2(pixelsOfHue(running, kGreen) >= badge, qPrintable(QString::number(pixelsOfHue(running, kGreen))));
    QCOMPARE(pixelsOfHue(paused, kGreen), 0);
    QVERIFY2(pixelsOfHue(paused, kOrange) >= badge / 2, qPrintable(QString::number(pixelsOfHue(paused, kOrange))));

    // The paused badge's two bars stand apart: across its middle, white, orange, white.
    const int middle = size - qRound(size * 0.62) / 2 - 1;
    QString across;
    for (int x = size - qRound(size * 0.62); x < size; ++x) {
        const QColor c = QColor::fromRgba(paused.pixel(x, middle));
        // Anything not nearly white is written as "o", and runs of one kind shrink to a single
        // letter, so the bars' widths do not matter. Pixels oowwowwoo become "owowo"; bars that
        // had merged would give only "owo".
        const QChar kind = c.lightness() > 225 ? QLatin1Char('w') : QLatin1Char('o');
        if (across.isEmpty() || across.back() != kind)
            across.append(kind);
    }
    QVERIFY2(across.contains(QLatin1String("owowo")), qPrintable(across));
}

void TestDesktop::trayPictureFollowsState() {
    TrayIcon tray;
    // Running comes twice, first on a new tray and then after Stopped, so a picture must be
    // replaced on each change and also come back.
    for (RunState state : {RunState::Running, RunState::Paused, RunState::Stopped, RunState::Running}) {
        tray.showRunState(state);
        QCOMPARE(pictureAt(tray.icon()->icon(), 22), pictureAt(tray.picture(state), 22));
    }
}

void TestDesktop::desktopShowsOptionsSilently_data() {
    QTest::addColumn<bool>("quiet");
    QTest::addColumn<bool>("trayIcon");
    QTest::addColumn<bool>("autostart");

    QTest::newRow("defaults") << true << true << false;
    QTest::newRow("all off") << false << false << false;
    QTest::newRow("all on") << true << true << true;
    QTest::newRow("quiet only") << true << false << false;
    QTest::newRow("tray and autostart") << false << true << true;
}

void TestDesktop::desktopShowsOptionsSilently() {
    QFETCH(bool, quiet);
    QFETCH(bool, trayIcon);
    QFETCH(bool, autostart);

    DesktopWindow window;
    // From the opposite of each, so that every box has to change.
    window.showOptions(DesktopOptions{!quiet, !trayIcon}, !autostart);
    QSignalSpy options(&window, &DesktopWindow::optionsChanged);
    QSignalSpy session(&window, &DesktopWindow::startWithSessionChanged);
    // A check box whose value does not change sends no toggle, so silence would prove nothing had
    // the boxes already held these values. The "defaults" row, for example, goes from off, off, on
    // to on, on, off.
    window.showOptions(DesktopOptions{quiet, trayIcon}, autostart);

    QCOMPARE(child<QCheckBox>(&window, "quietBox")->isChecked(), quiet);
    QCOMPARE(child<QCheckBox>(&window, "trayBox")->isChecked(), trayIcon);
    QCOMPARE(child<QCheckBox>(&window, "autostartBox")->isChecked(), autostart);
    QCOMPARE(window.options(), (DesktopOptions{quiet, trayIcon}));
    QCOMPARE(options.count(), 0);
    QCOMPARE(session.count(), 0);
}

void TestDesktop::desktopToggleReports_data() {
    QTest::addColumn<DesktopOptions>("shown");
    QTest::addColumn<bool>("autostart");
    QTest::addColumn<QString>("box");
    // What optionsChanged reports, if it is sent.
    QTest::addColumn<bool>("optionsSent");
    QTest::addColumn<DesktopOptions>("reported");
    // What startWithSessionChanged reports, if it is sent.
    QTest::addColumn<bool>("sessionSent");
    QTest::addColumn<bool>("startWithSession");

    // The expected values rest on default options having both quiet and the tray icon on: turning
    // quiet off must report {false, true}.
    const DesktopOptions defaults;
    QTest::newRow("quiet off") << defaults << false << "quietBox" << true << DesktopOptions{false, true} << false
                               << false;
    QTest::newRow("quiet on") << DesktopOptions{false, false} << false << "quietBox" << true
                              << DesktopOptions{true, false} << false << false;
    QTest::newRow("tray off") << defaults << false << "trayBox" << true << DesktopOptions{true, false} << false
                              << false;
    QTest::newRow("tray on") << DesktopOptions{false, false} << true << "trayBox" << true
                             << DesktopOptions{false, true} << false << false;
    // The session setting is not part of DesktopOptions. Its box must leave optionsChanged unsent,
    // and `reported` then repeats the options shown, since the test compares it with the window's
    // options in every row.
    QTest::newRow("autostart on") << defaults << false << "autostartBox" << false << defaults << true << true;
    QTest::newRow("autostart off") << DesktopOptions{false, false} << true << "autostartBox" << false
                                   << DesktopOptions{false, false} << true << false;
}

void TestDesktop::desktopToggleReports() {
    QFETCH(DesktopOptions, shown);
    QFETCH(bool, autostart);
    QFETCH(QString, box);
    QFETCH(bool, optionsSent);
    QFETCH(DesktopOptions, reported);
    QFETCH(bool, sessionSent);
    QFETCH(bool, startWithSession);

    DesktopWindow window;
    window.showOptions(shown, autostart);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy options(&window, &DesktopWindow::optionsChanged);
    QSignalSpy session(&window, &DesktopWindow::startWithSessionChanged);

    // A click on the box's square, as a user gives it.
    auto* check = window.findChild<QCheckBox*>(box);
    QVERIFY(check);
    // Without a position the click would land in the middle of the widget, which can lie beyond
    // the part of a stretched check box that reacts. A point 6 pixels in, at half the height,
    // falls on the square.
    QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(6, check->height() / 2));

    QCOMPARE(options.count(), optionsSent ? 1 : 0);
    // With no signal recorded, at(0) would be out of range, so the argument is read only where one
    // is expected.
    if (optionsSent)
        QCOMPARE(options.at(0).at(0).value<DesktopOptions>(), reported);
    QCOMPARE(session.count(), sessionSent ? 1 : 0);
    if (sessionSent)
        QCOMPARE(session.at(0).at(0).toBool(), startWithSession);
    QCOMPARE(window.options(), reported);
}

void TestDesktop::desktopChangesAddUp() {
    // Each change is reported with the others made before it.
    DesktopWindow window;
    window.showOptions(DesktopOptions{}, false);
    QSignalSpy options(&window, &DesktopWindow::optionsChanged);
    child<QCheckBox>(&window, "quietBox")->click();
    child<QCheckBox>(&window, "trayBox")->click();
    // From the defaults, the first click reports {false, true} and the second {false, false}; a
    // window that reported only the box clicked would fail on the second.
    QCOMPARE(options.count(), 2);
    QCOMPARE(options.at(1).at(0).value<DesktopOptions>(), (DesktopOptions{false, false}));
    // Shown anew (as the program read them back), the next change starts from there.
    window.showOptions(DesktopOptions{true, true}, false);
    child<QCheckBox>(&window, "trayBox")->click();
    // Exactly one more than before: the showOptions call in between must not have sent a signal of
    // its own.
    QCOMPARE(options.count(), 3);
    QCOMPARE(options.at(2).at(0).value<DesktopOptions>(), (DesktopOptions{true, false}));
}

void TestDesktop::desktopWithoutTray() {
    DesktopWindow window;
    window.showOptions(DesktopOptions{}, false);
    // isVisible() is true only if the parents are visible too, so the window has to be on screen
    // before the note is looked at. In a hidden window the note would count as hidden whatever its
    // own setting.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* note = child<QLabel>(&window, "noTrayNote");
    auto* trayBox = child<QCheckBox>(&window, "trayBox");
    QVERIFY(note && trayBox);
    QVERIFY(!note->isVisible());

    window.showTrayAvailable(false);
    QVERIFY(note->isVisible());
    QVERIFY(note->text().contains(QLatin1String("no system tray")));
    // The option is still the user's to set, for a desktop with a tray.
    QVERIFY(trayBox->isEnabled());
    QSignalSpy options(&window, &DesktopWindow::optionsChanged);
    trayBox->click();
    QCOMPARE(options.count(), 1);
    // The box started checked, from the default options, so one click must report the tray icon as
    // off even while no tray is available.
    QCOMPARE(options.at(0).at(0).value<DesktopOptions>().trayIcon, false);

    window.showTrayAvailable(true);
    QVERIFY(!note->isVisible());
}

void TestDesktop::desktopCloses_data() {
    QTest::addColumn<bool>("byKey");
    QTest::newRow("Escape") << true;
    QTest::newRow("Close") << false;
}

void TestDesktop::desktopCloses() {
    QFETCH(bool, byKey);
    DesktopWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.windowTitle(), QStringLiteral("Desktop"));
    if (byKey) {
        window.activateWindow();
        QTest::keyClick(&window, Qt::Key_Escape);
    } else {
        QTest::mouseClick(child<QPushButton>(&window, "closeButton"), Qt::LeftButton);
    }
    // The window may close only after further events are handled, so this keeps running the event
    // loop and checking until the window is gone or the time limit passes.
    QTRY_VERIFY(!window.isVisible());
}

// Provides main() and creates the application object before any test runs, which widgets and
// pixmaps require. The moc output is included below because the Q_OBJECT class is defined in a
// source file and not in a header.
QTEST_MAIN(TestDesktop)
#include "tst_desktop.moc"
