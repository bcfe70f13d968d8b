// Keys taken from the whole desktop, on a real X server: tests/on_xserver.sh
// starts a private Xvfb for this test. Keys are pressed from outside through
// the XTEST extension (xdotool), as the keyboard would; a second X connection
// of the test plays another program, and xlogo the application with the focus.
#include "platform/globalshortcuts.h"
#include "platform/native.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <X11/keysym.h>

#include <cstdlib>
#include <memory>
#include <optional>

// xkb.h names a member "explicit", a keyword of C++; it comes last, renamed.
#define explicit xkb_explicit
#include <xcb/xkb.h>
#undef explicit

using platform::GlobalShortcuts;

namespace {

// Xvfb's keymap: Alt is on Mod1 and Num Lock on Mod2; Scroll Lock is on no
// modifier.
constexpr uint16_t kCtrlAlt = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;
constexpr uint16_t kCapsLock = XCB_MOD_MASK_LOCK;
constexpr uint16_t kNumLock = XCB_MOD_MASK_2;

// `modifiers` with every set of the locks added.
QList<uint16_t> withLocks(uint16_t modifiers) {
    return {modifiers, uint16_t(modifiers | kCapsLock), uint16_t(modifiers | kNumLock),
            uint16_t(modifiers | kCapsLock | kNumLock)};
}

QKeySequence knewIt() {
    return QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_K);
}

QKeySequence missedIt() {
    return QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_M);
}

QString names(const QList<QKeySequence>& keys) {
    QStringList texts;
    for (const QKeySequence& key : keys)
        texts.append(key.toString(QKeySequence::PortableText));
    return texts.join(QStringLiteral(", "));
}

// The indices the spy saw pressed, in order, as "2 0".
QString pressedIndices(const QSignalSpy& spy) {
    QStringList indices;
    for (const QList<QVariant>& arguments : spy)
        indices.append(QString::number(arguments.at(0).toInt()));
    return indices.join(u' ');
}

// xdotool's output, or nothing when it failed.
std::optional<QByteArray> xdotoolOutput(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    if (!process.waitForFinished(20000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput();
}

// Runs xdotool; when it fails, says so with its own words.
bool xdotool(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    const bool ran = process.waitForFinished(20000);
    if (ran && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return true;
    qWarning("xdotool %s failed: %s %s", qPrintable(arguments.join(u' ')), qPrintable(process.errorString()),
             process.readAllStandardError().constData());
    return false;
}

// Another program on the same X server, with a connection of its own.
class OtherClient {
public:
    OtherClient() : m_connection(xcb_connect(nullptr, nullptr)) {
        if (xcb_connection_has_error(m_connection) == 0) {
            m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
            m_symbols = xcb_key_symbols_alloc(m_connection);
        }
    }
    ~OtherClient() {
        if (m_symbols)
            xcb_key_symbols_free(m_symbols);
        xcb_disconnect(m_connection);
    }
    OtherClient(const OtherClient&) = delete;
    OtherClient& operator=(const OtherClient&) = delete;

    bool connected() const { return m_symbols != nullptr; }

    xcb_keycode_t keycode(xcb_keysym_t keysym) {
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(m_symbols, keysym);
        const xcb_keycode_t first = codes ? codes[0] : 0;
        std::free(codes);
        return first;
    }

    // Grabs the key with each of the modifier sets; gives back the sets the
    // server refused (another client holds them).
    QList<uint16_t> grab(xcb_keysym_t keysym, const QList<uint16_t>& modifierSets) {
        QList<uint16_t> refused;
        for (const uint16_t modifiers : modifierSets) {
            const xcb_void_cookie_t cookie = xcb_grab_key_checked(
                m_connection, 0, m_root, modifiers, keycode(keysym), XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
            if (xcb_generic_error_t* error = xcb_request_check(m_connection, cookie)) {
                refused.append(modifiers);
                std::free(error);
            }
        }
        return refused;
    }

    void ungrab(xcb_keysym_t keysym) {
        xcb_ungrab_key(m_connection, keycode(keysym), m_root, XCB_MOD_MASK_ANY);
        sync();
    }

    xcb_window_t focus() {
        xcb_get_input_focus_reply_t* reply =
            xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr);
        const xcb_window_t window = reply ? reply->focus : 0;
        std::free(reply);
        return window;
    }

    bool setFocus(xcb_window_t window) {
        xcb_generic_error_t* error = xcb_request_check(
            m_connection,
            xcb_set_input_focus_checked(m_connection, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME));
        const bool done = error == nullptr;
        std::free(error);
        return done;
    }

    // The modifiers and locks that are on now.
    uint16_t modifierState() {
        xcb_query_pointer_reply_t* reply =
            xcb_query_pointer_reply(m_connection, xcb_query_pointer(m_connection, m_root), nullptr);
        const uint16_t state = reply ? reply->mask & 0xff : 0xffff;
        std::free(reply);
        return state;
    }

private:
    void sync() { std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr)); }

    xcb_connection_t* m_connection;
    xcb_window_t m_root = 0;
    xcb_key_symbols_t* m_symbols = nullptr;
};

// Counts the presses and releases of one key that reach the program, before
// the shortcuts see them (a filter installed later is asked first).
class KeyCounter final : public QAbstractNativeEventFilter {
public:
    explicit KeyCounter(xcb_keycode_t keycode) : m_keycode(keycode) {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_KEY_PRESS && reinterpret_cast<const xcb_key_press_event_t*>(event)->detail == m_keycode)
            ++presses;
        if (type == XCB_KEY_RELEASE && reinterpret_cast<const xcb_key_release_event_t*>(event)->detail == m_keycode)
            ++releases;
        return false;
    }
    int presses = 0;
    int releases = 0;

private:
    xcb_keycode_t m_keycode;
};

// Qt's own connection: Qt asks the server to report a held key as presses
// alone; with `on` false, it is reported as a release and a press each time.
bool setDetectableAutoRepeat(bool on) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11->connection();
    const uint32_t flag = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
    xcb_xkb_per_client_flags_reply_t* reply = xcb_xkb_per_client_flags_reply(
        connection,
        xcb_xkb_per_client_flags(connection, XCB_XKB_ID_USE_CORE_KBD, flag, on ? flag : 0, 0, 0, 0), nullptr);
    const bool done = reply && ((reply->value & flag) != 0) == on;
    std::free(reply);
    return done;
}

} // namespace

class TestShortcuts : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void takenKeysArePressedWhateverTheLocks_data();
    void takenKeysArePressedWhateverTheLocks();
    void keysThatCannotBeTakenAreReturned_data();
    void keysThatCannotBeTakenAreReturned();
    void givenBackKeysGoToOtherPrograms_data();
    void givenBackKeysGoToOtherPrograms();
    void theFocusStaysWithTheApplicationThatHasIt();
    void aHeldKeyIsOnePress_data();
    void aHeldKeyIsOnePress();

private:
    std::unique_ptr<GlobalShortcuts> m_shortcuts;
};

void TestShortcuts::initTestCase() {
    QVERIFY2(QGuiApplication::platformName() == QStringLiteral("xcb"),
             "run on an X server of its own: tests/on_xserver.sh tst_shortcuts");
}

void TestShortcuts::init() {
    m_shortcuts = platform::createGlobalShortcuts();
}

void TestShortcuts::cleanup() {
    m_shortcuts.reset();
    // No key left down, no lock left on, for the next test.
    QVERIFY(xdotool({QStringLiteral("keyup"), QStringLiteral("ctrl"), QStringLiteral("alt"), QStringLiteral("k"),
                     QStringLiteral("m")}));
    OtherClient other;
    QVERIFY(other.connected());
    const uint16_t state = other.modifierState();
    if (state & kCapsLock)
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("Caps_Lock")}));
    if (state & kNumLock)
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("Num_Lock")}));
    QTRY_COMPARE(other.modifierState(), uint16_t(0));
}

void TestShortcuts::takenKeysArePressedWhateverTheLocks_data() {
    QTest::addColumn<QStringList>("lockKeys");
    QTest::addColumn<uint16_t>("locks");
    QTest::newRow("no lock") << QStringList() << uint16_t(0);
    QTest::newRow("Num Lock") << QStringList{QStringLiteral("Num_Lock")} << kNumLock;
    QTest::newRow("Caps Lock") << QStringList{QStringLiteral("Caps_Lock")} << kCapsLock;
    QTest::newRow("Num Lock and Caps Lock") << QStringList{QStringLiteral("Num_Lock"), QStringLiteral("Caps_Lock")}
                                            << uint16_t(kNumLock | kCapsLock);
}

void TestShortcuts::takenKeysArePressedWhateverTheLocks() {
    QFETCH(QStringList, lockKeys);
    QFETCH(uint16_t, locks);
    OtherClient other;
    QVERIFY(other.connected());
    for (const QString& lock : lockKeys)
        QVERIFY(xdotool({QStringLiteral("key"), lock}));
    QTRY_COMPARE(other.modifierState(), locks);

    QSignalSpy pressed(m_shortcuts.get(), &GlobalShortcuts::pressed);
    // The empty key keeps its place: the indices are those of the list.
    QCOMPARE(names(m_shortcuts->take({knewIt(), QKeySequence(), missedIt()})), QString());
    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+m"), QStringLiteral("ctrl+alt+k")}));
    QTRY_COMPARE(pressed.count(), 2);
    QCOMPARE(pressedIndices(pressed), QStringLiteral("2 0"));
}

void TestShortcuts::keysThatCannotBeTakenAreReturned_data() {
    QTest::addColumn<QKeySequence>("key");
    QTest::addColumn<QList<uint16_t>>("heldElsewhere"); // what another program holds of Ctrl+Alt+K

    QTest::newRow("held by another program") << knewIt() << QList<uint16_t>{kCtrlAlt};
    // The key can be taken without the lock but not with it: all or nothing.
    QTest::newRow("held by another program with Num Lock") << knewIt() << QList<uint16_t>{kCtrlAlt | kNumLock};
    QTest::newRow("a key without a known symbol")
        << QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_VolumeUp) << QList<uint16_t>();
    QTest::newRow("two combinations in a row")
        << QKeySequence(Qt::CTRL | Qt::Key_K, Qt::CTRL | Qt::Key_M) << QList<uint16_t>();
}

void TestShortcuts::keysThatCannotBeTakenAreReturned() {
    QFETCH(QKeySequence, key);
    QFETCH(QList<uint16_t>, heldElsewhere);
    OtherClient other;
    QVERIFY(other.connected());
    QCOMPARE(other.grab(XK_k, heldElsewhere), QList<uint16_t>());

    QSignalSpy pressed(m_shortcuts.get(), &GlobalShortcuts::pressed);
    QCOMPARE(names(m_shortcuts->take({key, missedIt()})), names({key}));
    // The other key works. Ctrl+Alt+K goes first: had it been taken after
    // all, its press would be seen first.
    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+k"), QStringLiteral("ctrl+alt+m")}));
    QTRY_COMPARE(pressed.count(), 1);
    QCOMPARE(pressedIndices(pressed), QStringLiteral("1"));

    // Nothing of a refused key is kept: once the other program lets go,
    // every lock set of it is free.
    other.ungrab(XK_k);
    QCOMPARE(other.grab(XK_k, withLocks(kCtrlAlt)), QList<uint16_t>());
}

void TestShortcuts::givenBackKeysGoToOtherPrograms_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("release") << QStringLiteral("release");
    QTest::newRow("other keys taken") << QStringLiteral("take");
    QTest::newRow("destroyed") << QStringLiteral("destroy");
}

void TestShortcuts::givenBackKeysGoToOtherPrograms() {
    QFETCH(QString, how);
    OtherClient other;
    QVERIFY(other.connected());
    QCOMPARE(names(m_shortcuts->take({knewIt(), missedIt()})), QString());
    // Taken with every lock set: another program is refused each.
    QCOMPARE(other.grab(XK_k, withLocks(kCtrlAlt)), withLocks(kCtrlAlt));
    QCOMPARE(other.grab(XK_m, withLocks(kCtrlAlt)), withLocks(kCtrlAlt));

    if (how == QStringLiteral("release"))
        m_shortcuts->release();
    else if (how == QStringLiteral("take"))
        QCOMPARE(names(m_shortcuts->take({QKeySequence(Qt::Key_F5)})), QString());
    else
        m_shortcuts.reset();

    QCOMPARE(other.grab(XK_k, withLocks(kCtrlAlt)), QList<uint16_t>());
    QCOMPARE(other.grab(XK_m, withLocks(kCtrlAlt)), QList<uint16_t>());
}

void TestShortcuts::theFocusStaysWithTheApplicationThatHasIt() {
    OtherClient other;
    QVERIFY(other.connected());
    QProcess xlogo;
    xlogo.start(QStringLiteral("xlogo"), QStringList());
    QVERIFY2(xlogo.waitForStarted(), qPrintable(xlogo.errorString()));
    const auto stopXlogo = qScopeGuard([&xlogo] {
        xlogo.kill();
        xlogo.waitForFinished();
    });
    std::optional<QByteArray> found;
    QTRY_VERIFY2((found = xdotoolOutput({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                         QStringLiteral("--class"), QStringLiteral("xlogo")}))
                     .has_value(),
                 "xlogo's window was not mapped");
    const xcb_window_t window = found->trimmed().split('\n').first().toUInt();
    QVERIFY(other.setFocus(window));
    QTRY_COMPARE(other.focus(), window);

    QSignalSpy pressed(m_shortcuts.get(), &GlobalShortcuts::pressed);
    QCOMPARE(names(m_shortcuts->take({knewIt(), missedIt()})), QString());
    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+k")}));
    QTRY_COMPARE(pressed.count(), 1);
    QCOMPARE(pressedIndices(pressed), QStringLiteral("0"));
    QCOMPARE(other.focus(), window);
    QCOMPARE(QGuiApplication::focusWindow(), nullptr);
}

void TestShortcuts::aHeldKeyIsOnePress_data() {
    QTest::addColumn<bool>("detectable");
    QTest::newRow("repeats as presses alone") << true;
    QTest::newRow("repeats as a release and a press") << false;
}

void TestShortcuts::aHeldKeyIsOnePress() {
    QFETCH(bool, detectable);
    OtherClient other;
    QVERIFY(other.connected());
    QVERIFY(setDetectableAutoRepeat(detectable));
    const auto restore = qScopeGuard([] { setDetectableAutoRepeat(true); });

    QSignalSpy pressed(m_shortcuts.get(), &GlobalShortcuts::pressed);
    QCOMPARE(names(m_shortcuts->take({knewIt(), missedIt()})), QString());
    KeyCounter k(other.keycode(XK_k));
    QVERIFY(xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl+alt+k")}));
    // The first press and three repeats.
    QTRY_VERIFY2(k.presses >= 4, qPrintable(QStringLiteral("%1 presses of K seen").arg(k.presses)));
    QCOMPARE(k.releases > 0, !detectable);
    QVERIFY(xdotool({QStringLiteral("keyup"), QStringLiteral("ctrl+alt+k")}));
    // Seen after everything that came before it.
    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+m")}));
    QTRY_COMPARE(pressed.count(), 2);
    QCOMPARE(pressedIndices(pressed), QStringLiteral("0 1"));
}

QTEST_MAIN(TestShortcuts)
#include "tst_shortcuts.moc"
