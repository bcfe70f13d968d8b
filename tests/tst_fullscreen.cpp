// The full-screen watch on a real X server: tests/on_xserver.sh starts a
// private Xvfb for this test. First with no window manager, the test itself
// setting the properties a window manager sets (the active window on the
// root window, the state on the window); then under openbox, started here,
// with xlogo windows made active and full screen from outside (wmctrl), as
// a user would.
#include "platform/fullscreenwatch.h"
#include "platform/native.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

using platform::FullScreenWatch;

namespace {

constexpr int kTimeout = 20000;

// Runs a program to its end; says why when it failed, unless asked not to
// (a question asked again until the answer is yes).
enum class Failure { Said, Quiet };
bool run(const QString& program, const QStringList& arguments, QByteArray* output = nullptr,
         Failure failure = Failure::Said) {
    QProcess process;
    process.start(program, arguments);
    const bool ran = process.waitForFinished(kTimeout);
    if (output)
        *output = process.readAllStandardOutput();
    if (ran && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return true;
    if (failure == Failure::Quiet)
        return false;
    qWarning("%s %s failed: %s %s", qPrintable(program), qPrintable(arguments.join(u' ')),
             qPrintable(process.errorString()), process.readAllStandardError().constData());
    return false;
}

// What a window manager would do, from a connection of the test's own: the
// root window's _NET_ACTIVE_WINDOW and the windows' _NET_WM_STATE.
class StandIn {
public:
    StandIn() : m_connection(xcb_connect(nullptr, nullptr)) {
        if (xcb_connection_has_error(m_connection))
            return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        m_activeWindow = atom("_NET_ACTIVE_WINDOW");
        m_state = atom("_NET_WM_STATE");
        m_fullScreen = atom("_NET_WM_STATE_FULLSCREEN");
        m_above = atom("_NET_WM_STATE_ABOVE");
    }
    ~StandIn() {
        xcb_delete_property(m_connection, m_root, m_activeWindow);
        xcb_flush(m_connection);
        xcb_disconnect(m_connection);
    }
    StandIn(const StandIn&) = delete;
    StandIn& operator=(const StandIn&) = delete;

    bool connected() const { return m_root != XCB_NONE; }
    xcb_atom_t fullScreenState() const { return m_fullScreen; }
    xcb_atom_t aboveState() const { return m_above; }

    xcb_window_t createWindow() {
        const xcb_window_t window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, m_root, 0, 0, 100, 100, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        sync();
        return window;
    }
    void destroyWindow(xcb_window_t window) {
        xcb_destroy_window(m_connection, window);
        sync();
    }
    void setActive(xcb_window_t window) {
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_root, m_activeWindow, XCB_ATOM_WINDOW, 32, 1,
                            &window);
        sync();
    }
    void removeActive() {
        xcb_delete_property(m_connection, m_root, m_activeWindow);
        sync();
    }
    void setState(xcb_window_t window, const QList<xcb_atom_t>& states) {
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, m_state, XCB_ATOM_ATOM, 32,
                            uint32_t(states.size()), states.constData());
        sync();
    }

private:
    xcb_atom_t atom(const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : XCB_NONE;
        std::free(reply);
        return atom;
    }
    // Every request so far has reached the server.
    void sync() { std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr)); }

    xcb_connection_t* m_connection;
    xcb_window_t m_root = XCB_NONE;
    xcb_atom_t m_activeWindow = XCB_NONE;
    xcb_atom_t m_state = XCB_NONE;
    xcb_atom_t m_fullScreen = XCB_NONE;
    xcb_atom_t m_above = XCB_NONE;
};

// Each value the watch told, in order, as "1 0".
QString told(const QSignalSpy& spy) {
    QStringList values;
    for (const QList<QVariant>& arguments : spy)
        values << QString::number(arguments.at(0).toBool());
    return values.join(u' ');
}

} // namespace

class TestFullScreen : public QObject {
    Q_OBJECT
private slots:
    void withoutADisplay_data();
    void withoutADisplay();
    void noWindowManagerIsNeverFullScreen();
    void followsTheActiveWindowAndItsState();
    void underAWindowManager();
    void cleanup();

private:
    bool startProgram(QProcess& process, const QString& program, const QStringList& arguments);
    // The id of the visible window titled exactly `title`, once it is mapped; 0 when none came.
    xcb_window_t waitForWindow(const QString& title);
    // Whether the window manager lists every one of `windows` among the windows it manages.
    bool managed(const QList<xcb_window_t>& windows);
    // What is on the server, told when a window did not come as awaited.
    void tellWindows();
    bool activeWindowIs(xcb_window_t window);

    // Every program started here, ended by its own process at cleanup.
    std::vector<std::unique_ptr<QProcess>> m_programs;
};

void TestFullScreen::cleanup() {
    for (auto it = m_programs.rbegin(); it != m_programs.rend(); ++it) {
        (*it)->terminate();
        if (!(*it)->waitForFinished(10000)) {
            (*it)->kill();
            (*it)->waitForFinished(10000);
        }
    }
    m_programs.clear();
}

bool TestFullScreen::startProgram(QProcess& process, const QString& program, const QStringList& arguments) {
    if (QStandardPaths::findExecutable(program).isEmpty())
        return false;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    return process.waitForStarted(kTimeout);
}

xcb_window_t TestFullScreen::waitForWindow(const QString& title) {
    QDeadlineTimer deadline(kTimeout);
    for (;;) {
        QByteArray output;
        QProcess process;
        process.start(QStringLiteral("xdotool"),
                      {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                       QLatin1Char('^') + title + QLatin1Char('$')});
        if (process.waitForFinished(kTimeout) && process.exitCode() == 0)
            if (const uint window = process.readAllStandardOutput().split('\n').value(0).trimmed().toUInt())
                return window;
        if (deadline.hasExpired()) {
            qWarning("No visible window is titled \"%s\".", qPrintable(title));
            tellWindows();
            return 0;
        }
        QTest::qWait(50);
    }
}

bool TestFullScreen::managed(const QList<xcb_window_t>& windows) {
    // wmctrl -l: one line for each managed window, its id first, in hexadecimal.
    QByteArray output;
    if (!run(QStringLiteral("wmctrl"), {QStringLiteral("-l")}, &output, Failure::Quiet))
        return false;
    QList<xcb_window_t> listed;
    for (const QByteArray& line : output.split('\n'))
        listed << line.split(' ').value(0).toUInt(nullptr, 16);
    return std::all_of(windows.begin(), windows.end(), [&](xcb_window_t w) { return listed.contains(w); });
}

void TestFullScreen::tellWindows() {
    QByteArray tree, listed;
    run(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")}, &tree, Failure::Quiet);
    run(QStringLiteral("wmctrl"), {QStringLiteral("-l")}, &listed, Failure::Quiet);
    qWarning("The server's windows:\n%s\nThe window manager's:\n%s", tree.constData(), listed.constData());
    for (const auto& program : m_programs)
        qWarning("%s is %s", qPrintable(program->program()),
                 program->state() == QProcess::Running ? "running" : "not running");
}

bool TestFullScreen::activeWindowIs(xcb_window_t window) {
    QByteArray output;
    return run(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}, &output, Failure::Quiet)
        && output.trimmed().toUInt() == window;
}

void TestFullScreen::withoutADisplay_data() {
    QTest::addColumn<QByteArray>("display");
    QTest::newRow("DISPLAY unset") << QByteArray();
    QTest::newRow("no X server there") << QByteArrayLiteral(":9999");
}

void TestFullScreen::withoutADisplay() {
    // Where no X server answers, the watch knows nothing and says so: never full screen.
    QFETCH(QByteArray, display);
    const QByteArray kept = qgetenv("DISPLAY");
    const auto restore = qScopeGuard([&] { qputenv("DISPLAY", kept); });
    if (display.isEmpty())
        qunsetenv("DISPLAY");
    else
        qputenv("DISPLAY", display);
    std::unique_ptr<FullScreenWatch> watch = platform::createFullScreenWatch();
    QVERIFY(watch);
    QVERIFY(!watch->fullScreen());
}

void TestFullScreen::noWindowManagerIsNeverFullScreen() {
    // A window that says it is full screen, but no window manager to make
    // any window the active one: not full screen, until a window is named
    // active (here by the test).
    StandIn x;
    QVERIFY(x.connected());
    const xcb_window_t window = x.createWindow();
    x.setState(window, {x.fullScreenState()});
    std::unique_ptr<FullScreenWatch> watch = platform::createFullScreenWatch();
    QVERIFY(!watch->fullScreen());
    QSignalSpy changes(watch.get(), &FullScreenWatch::fullScreenChanged);
    x.setState(window, {x.aboveState(), x.fullScreenState()});
    x.setActive(XCB_NONE);
    // Had either change above been taken for full screen, this one would
    // change nothing and bring no signal.
    x.setActive(window);
    QVERIFY(changes.wait(kTimeout));
    QCOMPARE(told(changes), QStringLiteral("1"));
    x.destroyWindow(window);
    QVERIFY(changes.wait(kTimeout));
    QCOMPARE(told(changes), QStringLiteral("1 0"));
}

void TestFullScreen::followsTheActiveWindowAndItsState() {
    // The test plays the window manager; each step is waited for through
    // the signal it must bring.
    StandIn x;
    QVERIFY(x.connected());
    const xcb_window_t first = x.createWindow();
    const xcb_window_t second = x.createWindow();
    x.setState(first, {x.aboveState(), x.fullScreenState()});
    x.setActive(first);

    // Made when the active window is full screen already: it says so, with no signal.
    std::unique_ptr<FullScreenWatch> watch = platform::createFullScreenWatch();
    QVERIFY(watch->fullScreen());
    QSignalSpy changes(watch.get(), &FullScreenWatch::fullScreenChanged);

    // The active window leaves full screen and comes back.
    x.setState(first, {x.aboveState()});
    QVERIFY(changes.wait(kTimeout));
    x.setState(first, {x.fullScreenState()});
    QVERIFY(changes.wait(kTimeout));
    QCOMPARE(told(changes), QStringLiteral("0 1"));
    QVERIFY(watch->fullScreen());

    // Another window, not full screen, becomes the active one.
    x.setActive(second);
    QVERIFY(changes.wait(kTimeout));
    QCOMPARE(told(changes), QStringLiteral("0 1 0"));
    // The window that is no longer active is no longer followed: its state
    // changing to "not full screen" and back tells nothing; the active one's tells.
    x.setState(first, {});
    x.setState(first, {x.fullScreenState()});
    x.setState(second, {x.fullScreenState()});
    QVERIFY(changes.wait(kTimeout));
    QCOMPARE(told(changes), QStringLiteral("0 1 0 1"));
    // A change that is no change (another state added) tells nothing.
    x.setState(second, {x.fullScreenState(), x.aboveState()});
    x.setActive(XCB_NONE);
    QVERIFY(changes.wait(kTimeout));
    QCOMPARE(told(changes), QStringLiteral("0 1 0 1 0"));

    // The active window is destroyed while full screen: not full screen
    // any more, even before the window manager names another.
    x.setActive(second);
    QVERIFY(changes.wait(kTimeout));
    x.destroyWindow(second);
    QVERIFY(changes.wait(kTimeout));
    QCOMPARE(told(changes), QStringLiteral("0 1 0 1 0 1 0"));
    // A window manager slow to notice names the destroyed window as active:
    // the errors from the server are passed over, and the watch goes on.
    x.setActive(second);
    x.setActive(first);
    QVERIFY(changes.wait(kTimeout));
    QCOMPARE(told(changes), QStringLiteral("0 1 0 1 0 1 0 1"));
    QVERIFY(watch->fullScreen());
    // The window manager gone, its property with it.
    x.removeActive();
    QVERIFY(changes.wait(kTimeout));
    QCOMPARE(told(changes), QStringLiteral("0 1 0 1 0 1 0 1 0"));
    QVERIFY(!watch->fullScreen());
    x.destroyWindow(first);
}

void TestFullScreen::underAWindowManager() {
    // openbox honours the desktop's full-screen requests; wmctrl makes them
    // as a task bar or a video player would.
    for (const char* program : {"openbox", "wmctrl", "xdotool", "xlogo", "xwininfo"})
        if (QStandardPaths::findExecutable(QLatin1String(program)).isEmpty())
            QSKIP(qPrintable(QStringLiteral("%1 is not installed (scripts/install-deps installs it)").arg(program)));
    // The two windows come first and the window manager takes them over as
    // it starts. The other way round, a window mapped while openbox was still
    // starting was at times never managed, though openbox already answered
    // wmctrl -m.
    xcb_window_t windows[2] = {};
    const QString titles[2] = {QStringLiteral("first xlogo"), QStringLiteral("second xlogo")};
    for (int i = 0; i < 2; ++i) {
        auto& xlogo = m_programs.emplace_back(std::make_unique<QProcess>());
        QVERIFY(startProgram(*xlogo, QStringLiteral("xlogo"),
                             {QStringLiteral("-title"), titles[i], QStringLiteral("-geometry"),
                              QStringLiteral("200x200+%1+100").arg(100 + 300 * i)}));
        windows[i] = waitForWindow(titles[i]);
        QVERIFY(windows[i]);
    }
    auto& wm = m_programs.emplace_back(std::make_unique<QProcess>());
    QVERIFY(startProgram(*wm, QStringLiteral("openbox"), {QStringLiteral("--sm-disable")}));
    QDeadlineTimer deadline(kTimeout);
    while (!managed({windows[0], windows[1]})) {
        if (deadline.hasExpired()) {
            tellWindows();
            QFAIL("openbox did not take over the two windows");
        }
        QTest::qWait(50);
    }

    std::unique_ptr<FullScreenWatch> watch = platform::createFullScreenWatch();
    QSignalSpy changes(watch.get(), &FullScreenWatch::fullScreenChanged);
    const auto wmctrl = [](xcb_window_t window, const QStringList& what) {
        return run(QStringLiteral("wmctrl"),
                   QStringList{QStringLiteral("-i"), what.first(), QString::number(window)} + what.mid(1));
    };
    const auto activate = [&](xcb_window_t window) {
        if (!wmctrl(window, {QStringLiteral("-a")}))
            return false;
        QDeadlineTimer deadline(kTimeout);
        while (!activeWindowIs(window)) {
            if (deadline.hasExpired())
                return false;
            QTest::qWait(50);
        }
        return true;
    };
    QVERIFY(activate(windows[0]));
    QVERIFY(!watch->fullScreen());

    // Full screen and back, while active.
    QVERIFY(wmctrl(windows[0], {QStringLiteral("-r"), QStringLiteral("-b"), QStringLiteral("add,fullscreen")}));
    QVERIFY(changes.wait(kTimeout));
    QCOMPARE(told(changes), QStringLiteral("1"));
    QVERIFY(watch->fullScreen());
    QVERIFY(wmctrl(windows[0], {QStringLiteral("-r"), QStringLiteral("-b"), QStringLiteral("remove,fullscreen")}));
    QVERIFY(changes.wait(kTimeout));
    QCOMPARE(told(changes), QStringLiteral("1 0"));

    // Full screen again; another window, not full screen, made active; and back.
    QVERIFY(wmctrl(windows[0], {QStringLiteral("-r"), QStringLiteral("-b"), QStringLiteral("add,fullscreen")}));
    QVERIFY(changes.wait(kTimeout));
    QVERIFY(activate(windows[1]));
    QTRY_COMPARE_WITH_TIMEOUT(told(changes), QStringLiteral("1 0 1 0"), kTimeout);
    QVERIFY(!watch->fullScreen());
    QVERIFY(activate(windows[0]));
    QTRY_COMPARE_WITH_TIMEOUT(told(changes), QStringLiteral("1 0 1 0 1"), kTimeout);

    // The full-screen window closes: the window manager makes the other active.
    QVERIFY(run(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"), QString::number(windows[0])}));
    QTRY_COMPARE_WITH_TIMEOUT(told(changes), QStringLiteral("1 0 1 0 1 0"), kTimeout);
    QVERIFY(!watch->fullScreen());
}

QTEST_MAIN(TestFullScreen)
#include "tst_fullscreen.moc"
