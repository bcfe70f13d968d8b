// The desktop portal's shortcuts (PortalShortcuts) against a stand-in portal,
// fake_portal, on a session bus of the test's own.

#include "platform/portalshortcuts.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QElapsedTimer>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <optional>

#include <csignal>
#include <sys/types.h>

using platform::DesktopShortcuts;
using platform::PortalShortcuts;
using Shortcut = DesktopShortcuts::Shortcut;

// The tables' QList<Shortcut> column is stored and fetched through Qt's metatype system. The macro
// specialises a Qt template, so it has to stand at global scope, outside the unnamed namespace
// below.
Q_DECLARE_METATYPE(QList<DesktopShortcuts::Shortcut>)

namespace {

// The longest a wait may last, not a delay: each wait ends as soon as its condition holds, so only
// a failing test spends the full ten seconds.
constexpr int answerTimeoutMs = 10000;

// fake_portal in a process of its own, on the bus at `address`, with what it
// prints kept line by line.
class FakePortal {
public:
    // The child gets a copy of this process's environment with only the bus address replaced, so
    // it joins the test's bus and not the user's. The start is not awaited here; startPortal()
    // waits for the line "ready".
    FakePortal(const QString& address, const QStringList& arguments = {}) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
        m_process.setProcessEnvironment(environment);
        // Standard error goes straight to the test's own output; only standard output is kept for
        // m_lines.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Runs only while an event loop spins, so m_lines grows during the waits of a test and not
        // between two plain statements.
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, &m_process, [this] {
            // A line that has arrived in part stays in the process's buffer until its newline
            // comes. chopped(1) then takes off that newline.
            while (m_process.canReadLine())
                m_lines << QString::fromUtf8(m_process.readLine()).chopped(1);
        });
        m_process.start(QStringLiteral(FAKE_PORTAL), arguments);
    }
    // The process is ended while both members still exist: m_lines is destroyed before m_process,
    // and the reader above appends to it.
    ~FakePortal() { stop(); }
    // The reader holds `this`, so the object must stay where it is. Deleting the copies also
    // leaves it without a move, which is why it is handed about in a unique_ptr.
    FakePortal(const FakePortal&) = delete;
    FakePortal& operator=(const FakePortal&) = delete;

    // Can be called again at no cost: a test may stop the portal itself and the destructor then
    // finds it not running. The wait makes sure the process is gone on return.
    void stop() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(answerTimeoutMs);
        }
    }
    // Only queues the line; it is written out as events are handled, and nothing here waits for
    // the portal to act on it.
    void tell(const QString& command) { m_process.write((command + QLatin1Char('\n')).toUtf8()); }
    qint64 pid() const { return m_process.processId(); }

    QStringList lines() const { return m_lines; }
    // Compares whole lines, unlike count(), which goes by the first word.
    bool saw(const QString& line) const { return m_lines.contains(line); }
    qsizetype count(const QString& start) const {
        // The added space keeps a longer word with the same beginning from counting:
        // "BindShortcuts" matches "BindShortcuts pause:..." by its start and "CreateSession" by
        // equality, but a line "BindShortcutsAgain" would not match.
        return std::count_if(m_lines.cbegin(), m_lines.cend(), [&](const QString& line) {
            return line == start || line.startsWith(start + QLatin1Char(' '));
        });
    }

private:
    QProcess m_process;
    QStringList m_lines;
};

// The last one has no key on purpose, so that binds with this list also cover a shortcut without a
// proposed trigger.
const QList<Shortcut> runShortcuts = {
    {QStringLiteral("pause"), QStringLiteral("Pause or continue the run"), QKeySequence(QStringLiteral("Ctrl+Alt+P"))},
    {QStringLiteral("knew"), QStringLiteral("I knew it"), QKeySequence(QStringLiteral("Ctrl+Alt+K"))},
    {QStringLiteral("missed"), QStringLiteral("I missed it"), QKeySequence()},
};

// The program's side of the portal on the bus, with spies on what it reports,
// and the portal it talks to (none where a test has none).
struct Client {
    Client(std::unique_ptr<FakePortal> fake, const QDBusConnection& bus)
        : portal(std::move(fake)), desktop(bus) {}

    // Declared first, so destroyed last: the spies and then `desktop` go while the portal is still
    // running. The spies need `desktop` built before them, so the order of these members matters.
    std::unique_ptr<FakePortal> portal;
    PortalShortcuts desktop;
    QSignalSpy bound{&desktop, &DesktopShortcuts::bound};
    QSignalSpy failed{&desktop, &DesktopShortcuts::failed};
    QSignalSpy pressed{&desktop, &DesktopShortcuts::activated};
};

} // namespace

// One bus and one connection serve the whole run, while each test that needs a portal starts its
// own, which leaves the bus when the test returns. QTest runs initTestCase first and
// cleanupTestCase last, and fills the table of a test from the slot with the same name and
// "_data".
class TestPortal : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void availableOnlyWithAPortalThatKeepsShortcuts_data();
    void availableOnlyWithAPortalThatKeepsShortcuts();
    void availableGivesUpSoonOnAPortalThatDoesNotAnswer();
    void triggersNameTheKeyAsThePortalDoes_data();
    void triggersNameTheKeyAsThePortalDoes();
    void bindTellsThePortalEveryShortcut_data();
    void bindTellsThePortalEveryShortcut();
    void laterBindsUseTheSameSession_data();
    void laterBindsUseTheSameSession();
    void pressedShortcutsReachTheProgram_data();
    void pressedShortcutsReachTheProgram();
    void anotherSessionsShortcutsAreNotOurs();
    void aRefusalFails();
    void withoutAPortalBindFails();
    void aPortalThatStopsMidwayFails();
    void requestPathsOfThePortalsOwnAreFollowed();
    void aSessionClosedByTheDesktopIsOpenedAgain();
    void theSessionIsClosedWithTheProgram();

private:
    // A portal that owns its name; none when it does not come up.
    std::unique_ptr<FakePortal> startPortal(const QStringList& arguments = {});
    // A portal started with `arguments`, then the program's side of it; none
    // when the portal does not come up.
    std::unique_ptr<Client> startClient(const QStringList& arguments = {});
    // Returns once everything the portal sent before has been handled here.
    void roundTripToThePortal();

    QProcess m_daemon;
    QString m_address;
    // QDBusConnection has no default constructor, so it is given a name here; initTestCase assigns
    // the real connection before a test uses it.
    QDBusConnection m_bus{QString()};
};

void TestPortal::initTestCase() {
    // A session bus of our own, in the foreground, its address on stdout.
    m_daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Without --nofork the daemon would leave this child process behind, and the kill in
    // cleanupTestCase would not reach it.
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    // A machine without dbus-daemon skips the tests; trouble after the daemon has started is a
    // failure.
    if (!m_daemon.waitForStarted(answerTimeoutMs))
        QSKIP(qPrintable(QStringLiteral("dbus-daemon does not start: ") + m_daemon.errorString()));
    // Reads on until a whole line is there. The wait gives false on a timeout or when the daemon
    // exits, which ends the loop and leaves an empty address for the check below.
    while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(answerTimeoutMs)) {
    }
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    QVERIFY2(!m_address.isEmpty(), "dbus-daemon gave no address");
    // A connection by address and name, so the user's own session bus is never touched.
    // cleanupTestCase closes it by the same name.
    m_bus = QDBusConnection::connectToBus(m_address, QStringLiteral("tst_portal"));
    QVERIFY2(m_bus.isConnected(), qPrintable(m_bus.lastError().message()));
}

void TestPortal::cleanupTestCase() {
    QDBusConnection::disconnectFromBus(QStringLiteral("tst_portal"));
    // Not running when the daemon never started and the tests were skipped; then there is nothing
    // to end.
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.kill();
        m_daemon.waitForFinished(answerTimeoutMs);
    }
}

// Gives null after the timeout, and the unique_ptr ends the process on the way out. Callers check
// the result before they use it.
std::unique_ptr<FakePortal> TestPortal::startPortal(const QStringList& arguments) {
    auto portal = std::make_unique<FakePortal>(m_address, arguments);
    // qWaitFor handles events while it waits, which the reader in FakePortal needs to see any line
    // at all.
    if (!QTest::qWaitFor([&] { return portal->saw(QStringLiteral("ready")); }, answerTimeoutMs))
        return nullptr;
    return portal;
}

// The portal is up before PortalShortcuts is constructed, so a test's first bind finds it on the
// bus.
std::unique_ptr<Client> TestPortal::startClient(const QStringList& arguments) {
    std::unique_ptr<FakePortal> portal = startPortal(arguments);
    if (!portal)
        return nullptr;
    return std::make_unique<Client>(std::move(portal), m_bus);
}

void TestPortal::roundTripToThePortal() {
    // The portal's answer comes after all it sent before, and is handled here
    // after them.
    const QDBusMessage ping = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping"));
    // The watcher and its spy are set up before events are handled again, so an answer cannot slip
    // by between the call and the spy.
    QDBusPendingCallWatcher watcher(m_bus.asyncCall(ping));
    QSignalSpy answered(&watcher, &QDBusPendingCallWatcher::finished);
    QVERIFY(answered.wait(answerTimeoutMs));
}

void TestPortal::availableOnlyWithAPortalThatKeepsShortcuts_data() {
    QTest::addColumn<std::optional<QStringList>>("portal"); // its arguments; none: no portal
    QTest::addColumn<bool>("available");
    QTest::newRow("no portal") << std::optional<QStringList>() << false;
    // A portal started without arguments, which is not the same as the row above: there the
    // optional holds no list and no portal is started.
    QTest::newRow("a portal") << std::optional<QStringList>(QStringList()) << true;
    QTest::newRow("a portal without shortcuts")
        << std::optional<QStringList>(QStringList{QStringLiteral("--no-shortcuts")}) << false;
}

void TestPortal::availableOnlyWithAPortalThatKeepsShortcuts() {
    QFETCH(std::optional<QStringList>, portal);
    QFETCH(bool, available);
    // Declared outside the branch so that the portal is still running when available() asks.
    std::unique_ptr<FakePortal> fake;
    if (portal) {
        fake = startPortal(*portal);
        QVERIFY(fake);
    }
    QCOMPARE(PortalShortcuts::available(m_bus), available);
}

// At start-up the program asks once; a portal that hangs must not hold it
// for D-Bus's own 25 seconds.
void TestPortal::availableGivesUpSoonOnAPortalThatDoesNotAnswer() {
    const auto portal = startPortal();
    QVERIFY(portal);
    // A stopped process keeps its connection and its name, so the question is delivered and stays
    // unanswered. A killed one would lose its name, and the bus would answer with an error at
    // once.
    QVERIFY(::kill(pid_t(portal->pid()), SIGSTOP) == 0);
    // Wakes the portal also when a check below leaves the test early. Declared after `portal`, so
    // it runs before the portal is destroyed and its pid is still good.
    const auto resume = qScopeGuard([&] { ::kill(pid_t(portal->pid()), SIGCONT); });
    QElapsedTimer asking;
    asking.start();
    QVERIFY(!PortalShortcuts::available(m_bus));
    QVERIFY2(asking.elapsed() < 5000, qPrintable(QStringLiteral("%1 ms").arg(asking.elapsed())));
}

void TestPortal::triggersNameTheKeyAsThePortalDoes_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("trigger");
    // No key gives no trigger, so bind has nothing to propose.
    QTest::newRow("no key") << QString() << QString();
    QTest::newRow("a letter, lower case") << "Ctrl+Alt+K" << "CTRL+ALT+k";
    // Meta is written LOGO and comes first, whatever its place in the key sequence; the letter is
    // in lower case even with Shift.
    QTest::newRow("every modifier") << "Ctrl+Alt+Shift+Meta+M" << "LOGO+CTRL+ALT+SHIFT+m";
    QTest::newRow("a named key keeps its name") << "Ctrl+F5" << "CTRL+F5";
    QTest::newRow("of a sequence, its first key") << "Ctrl+K, Ctrl+M" << "CTRL+k";
}

void TestPortal::triggersNameTheKeyAsThePortalDoes() {
    QFETCH(QString, key);
    QFETCH(QString, trigger);
    // triggerOf is static and needs no portal. PortableText keeps the key names the same in every
    // locale.
    QCOMPARE(PortalShortcuts::triggerOf(QKeySequence::fromString(key, QKeySequence::PortableText)), trigger);
}

void TestPortal::bindTellsThePortalEveryShortcut_data() {
    QTest::addColumn<QList<Shortcut>>("shortcuts");
    QTest::addColumn<QString>("portalSaw");
    // The portal prints a bind as id:description:trigger, with " | " between shortcuts; an absent
    // trigger leaves the part after the last colon empty.
    QTest::newRow("one") << QList<Shortcut>{runShortcuts.first()}
                         << QStringLiteral("BindShortcuts pause:Pause or continue the run:CTRL+ALT+p");
    // Where no trigger is proposed, none is sent, not an empty one.
    QTest::newRow("the run's three")
        << runShortcuts
        << QStringLiteral("BindShortcuts pause:Pause or continue the run:CTRL+ALT+p | knew:I knew it:CTRL+ALT+k"
                          " | missed:I missed it:");
    // These characters cross the bus and then come back through the portal's output, which
    // FakePortal reads as UTF-8.
    QTest::newRow("descriptions beyond ASCII")
        << QList<Shortcut>{{QStringLiteral("knew"), QStringLiteral("Je l’ai su — 知道"), QKeySequence()}}
        << QStringLiteral("BindShortcuts knew:Je l’ai su — 知道:");
}

void TestPortal::bindTellsThePortalEveryShortcut() {
    QFETCH(QList<Shortcut>, shortcuts);
    QFETCH(QString, portalSaw);
    const auto client = startClient();
    QVERIFY(client);
    client->desktop.bind(shortcuts);
    // Waiting for either outcome lets a failure end the wait at once, so that its message is shown
    // below and not just a timeout.
    QTRY_COMPARE_WITH_TIMEOUT(client->bound.size() + client->failed.size(), 1, answerTimeoutMs);
    // The message may be evaluated even when the check passes, so first() must not be reached on
    // an empty spy.
    QVERIFY2(client->failed.isEmpty(),
             client->failed.isEmpty() ? "" : qPrintable(client->failed.first().first().toString()));
    QStringList ids;
    for (const Shortcut& shortcut : shortcuts)
        ids << shortcut.id;
    QCOMPARE(client->bound.first().first().toStringList(), ids);
    // The whole list is compared, so a second session or a repeated bind would fail here as well.
    QCOMPARE(client->portal->lines(),
             (QStringList{QStringLiteral("ready"), QStringLiteral("CreateSession"), portalSaw}));
}

void TestPortal::laterBindsUseTheSameSession_data() {
    QTest::addColumn<bool>("waitForTheFirst");
    QTest::addColumn<qsizetype>("portalBinds");
    QTest::newRow("after the first is bound") << true << qsizetype(2);
    // The second replaces the first while the session is being opened.
    QTest::newRow("while the session opens") << false << qsizetype(1);
}

void TestPortal::laterBindsUseTheSameSession() {
    QFETCH(bool, waitForTheFirst);
    QFETCH(qsizetype, portalBinds);
    const auto client = startClient();
    QVERIFY(client);
    // In the row that does not wait, no events are handled between this bind and the next, so the
    // session cannot be open yet when the second list comes in.
    client->desktop.bind({runShortcuts.at(0)});
    if (waitForTheFirst)
        QTRY_COMPARE_WITH_TIMEOUT(client->bound.size(), 1, answerTimeoutMs);
    client->desktop.bind(runShortcuts);
    QTRY_COMPARE_WITH_TIMEOUT(client->portal->count(QStringLiteral("BindShortcuts")), portalBinds,
                              answerTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(client->bound.size(), int(portalBinds), answerTimeoutMs);
    // In both rows the last answer names the full list: the one bind sent is the second one, not
    // the first or a mix.
    QCOMPARE(client->bound.last().first().toStringList(),
             (QStringList{QStringLiteral("pause"), QStringLiteral("knew"), QStringLiteral("missed")}));
    QCOMPARE(client->portal->count(QStringLiteral("CreateSession")), 1);
    QVERIFY(client->failed.isEmpty());
}

void TestPortal::pressedShortcutsReachTheProgram_data() {
    // End each row with an "activate": commands are handled in order, so the arrival of the last
    // press shows that the portal has dealt with all the commands before it, a "deactivate"
    // included.
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<QStringList>("activated");
    QTest::newRow("pause") << QStringList{QStringLiteral("activate pause")} << QStringList{QStringLiteral("pause")};
    QTest::newRow("knew, then missed")
        << QStringList{QStringLiteral("activate knew"), QStringLiteral("activate missed")}
        << QStringList{QStringLiteral("knew"), QStringLiteral("missed")};
    // A key let go is not a second press.
    QTest::newRow("released") << QStringList{QStringLiteral("activate pause"), QStringLiteral("deactivate pause"),
                                             QStringLiteral("activate knew")}
                              << QStringList{QStringLiteral("pause"), QStringLiteral("knew")};
}

void TestPortal::pressedShortcutsReachTheProgram() {
    QFETCH(QStringList, commands);
    QFETCH(QStringList, activated);
    const auto client = startClient();
    QVERIFY(client);
    client->desktop.bind(runShortcuts);
    // The commands are sent only after the bind is answered, when the session and its shortcuts
    // exist.
    QTRY_COMPARE_WITH_TIMEOUT(client->bound.size(), 1, answerTimeoutMs);
    for (const QString& command : std::as_const(commands))
        client->portal->tell(command);
    QTRY_COMPARE_WITH_TIMEOUT(client->pressed.size(), activated.size(), answerTimeoutMs);
    roundTripToThePortal(); // nothing more comes after the last
    QStringList ids;
    for (const QList<QVariant>& arguments : std::as_const(client->pressed))
        ids << arguments.first().toString();
    QCOMPARE(ids, activated);
}

void TestPortal::anotherSessionsShortcutsAreNotOurs() {
    const auto portal = startPortal();
    QVERIFY(portal);
    // Both use the same connection, so the session is what has to tell their presses apart.
    PortalShortcuts first(m_bus);
    PortalShortcuts second(m_bus);
    QSignalSpy firstBound(&first, &DesktopShortcuts::bound);
    QSignalSpy secondBound(&second, &DesktopShortcuts::bound);
    QSignalSpy firstPressed(&first, &DesktopShortcuts::activated);
    QSignalSpy secondPressed(&second, &DesktopShortcuts::activated);
    first.bind(runShortcuts);
    // The first is bound before the second begins, which makes the second's session the newest
    // one.
    QTRY_COMPARE_WITH_TIMEOUT(firstBound.size(), 1, answerTimeoutMs);
    second.bind(runShortcuts);
    QTRY_COMPARE_WITH_TIMEOUT(secondBound.size(), 1, answerTimeoutMs);
    // The portal presses in its newest session: the second's.
    portal->tell(QStringLiteral("activate pause"));
    QTRY_COMPARE_WITH_TIMEOUT(secondPressed.size(), 1, answerTimeoutMs);
    // Gives a press wrongly passed to `first` time to arrive before its spy is found empty.
    roundTripToThePortal();
    QCOMPARE(firstPressed.size(), 0);
}

void TestPortal::aRefusalFails() {
    const auto client = startClient({QStringLiteral("--refuse")});
    QVERIFY(client);
    client->desktop.bind(runShortcuts);
    QTRY_COMPARE_WITH_TIMEOUT(client->failed.size(), 1, answerTimeoutMs);
    QVERIFY(!client->failed.first().first().toString().isEmpty());
    roundTripToThePortal();
    QCOMPARE(client->bound.size(), 0);
    // The refusal meets the bind itself, and it is not tried a second time.
    QCOMPARE(client->portal->count(QStringLiteral("BindShortcuts")), 1);
}

void TestPortal::withoutAPortalBindFails() {
    // With no portal the failure still has to come through the signal, as bind returns nothing the
    // test could look at.
    Client client(nullptr, m_bus);
    client.desktop.bind(runShortcuts);
    QTRY_COMPARE_WITH_TIMEOUT(client.failed.size(), 1, answerTimeoutMs);
    QCOMPARE(client.bound.size(), 0);
}

// The portal stops while its dialog is open; a portal started again later
// gets a session of its own.
void TestPortal::aPortalThatStopsMidwayFails() {
    const auto client = startClient({QStringLiteral("--no-answer")});
    QVERIFY(client);
    client->desktop.bind(runShortcuts);
    // Wait until the portal has the request, so that it is stopped with an answer owing.
    QTRY_COMPARE_WITH_TIMEOUT(client->portal->count(QStringLiteral("BindShortcuts")), 1, answerTimeoutMs);
    // No answer can come any more; the failure has to follow from the portal leaving the bus.
    client->portal->stop();
    QTRY_COMPARE_WITH_TIMEOUT(client->failed.size(), 1, answerTimeoutMs);
    QCOMPARE(client->bound.size(), 0);

    // The old FakePortal and its lines go with this assignment, so the counts below are of the new
    // portal alone.
    client->portal = startPortal();
    QVERIFY(client->portal);
    client->desktop.bind(runShortcuts);
    QTRY_COMPARE_WITH_TIMEOUT(client->bound.size(), 1, answerTimeoutMs);
    QCOMPARE(client->portal->count(QStringLiteral("CreateSession")), 1);
    // Still the one failure from before; the second bind added none.
    QCOMPARE(client->failed.size(), 1);
}

// Portals before xdg-desktop-portal 0.9 answer on a path of their own choosing.
void TestPortal::requestPathsOfThePortalsOwnAreFollowed() {
    const auto client = startClient({QStringLiteral("--old-request-paths")});
    QVERIFY(client);
    client->desktop.bind(runShortcuts);
    // A client that listened only on the path it expected would miss the answer and run into the
    // timeout here.
    QTRY_COMPARE_WITH_TIMEOUT(client->bound.size(), 1, answerTimeoutMs);
    QCOMPARE(client->failed.size(), 0);
}

void TestPortal::aSessionClosedByTheDesktopIsOpenedAgain() {
    const auto client = startClient();
    QVERIFY(client);
    client->desktop.bind(runShortcuts);
    QTRY_COMPARE_WITH_TIMEOUT(client->bound.size(), 1, answerTimeoutMs);
    client->portal->tell(QStringLiteral("close"));
    QTRY_VERIFY_WITH_TIMEOUT(client->portal->saw(QStringLiteral("Closed")), answerTimeoutMs);
    // Lets what the portal sent before be handled, so the next bind meets a client that knows its
    // session is gone.
    roundTripToThePortal();
    client->desktop.bind(runShortcuts);
    // One bound from before, plus the outcome of the second bind, whichever it is.
    QTRY_COMPARE_WITH_TIMEOUT(client->bound.size() + client->failed.size(), 2, answerTimeoutMs);
    QCOMPARE(client->failed.size(), 0);
    QCOMPARE(client->portal->count(QStringLiteral("CreateSession")), 2);
    // A press shows that the client listens to the new session and not still to the closed one.
    client->portal->tell(QStringLiteral("activate knew"));
    QTRY_COMPARE_WITH_TIMEOUT(client->pressed.size(), 1, answerTimeoutMs);
}

void TestPortal::theSessionIsClosedWithTheProgram() {
    const auto portal = startPortal();
    QVERIFY(portal);
    // Held by pointer so that the test decides when it ends, while the portal still runs and can
    // report it.
    auto desktop = std::make_unique<PortalShortcuts>(m_bus);
    QSignalSpy bound(desktop.get(), &DesktopShortcuts::bound);
    desktop->bind(runShortcuts);
    QTRY_COMPARE_WITH_TIMEOUT(bound.size(), 1, answerTimeoutMs);
    desktop.reset();
    QTRY_VERIFY_WITH_TIMEOUT(portal->saw(QStringLiteral("CloseSession")), answerTimeoutMs);
}

// Runs on QCoreApplication, so no display is needed. The .moc include below is there because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestPortal)
#include "tst_portal.moc"
