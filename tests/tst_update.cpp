/*
 * Tests the update check from the text of a published manifest up to the window that reports the
 * outcome. TestServer plays the website on a local port, and UpdateCheck or UpdateWindow sends it
 * real HTTP requests, so most outcomes arrive through the event loop and are waited for with a
 * time limit. Dialogs, desktop, screen and clock are fakes reached through m_os, which record what
 * the user would have seen. Each test prepares the server's answer first, then opens the window or
 * starts the check, then compares the records. The parsing and text-cleaning tests call their
 * functions directly and need no server.
 */
#include "core/addresses.h"
#include "app/app.h"
#include "features/help/helpfeature.h"
#include "flash/flashcycle.h"
#include "gui/setup/setupwindow.h"
#include "gui/shell/selftestwindow.h"
#include "gui/update/updatewindow.h"
#include "core/outsidetext.h"
#include "core/windowplacement.h"
#include "core/manifest.h"
#include "platform/fake/fakeservices.h"
#include "update/updatecheck.h"
#include "core/version.h"

#include "appfixture.h"

#include <QElapsedTimer>
#include <QMap>
#include <QLabel>
#include <QNetworkReply>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <functional>

#include <memory>
#include <optional>

using Button = platform::Dialogs::AlertButton;

namespace {

// A web server on 127.0.0.1 that answers every request with one prepared
// reply, or closes the connection, or never answers.
class TestServer : public QObject {
public:
    // Close and Silent still read the whole request first. Close then hangs up without sending a
    // byte, Silent keeps the connection open, and Custom leaves the connection to a callback.
    enum class Behaviour { Reply, Close, Silent, Custom };

    // listen() is given no port, so the system picks a free one and two servers can run side by
    // side, as redirects() needs.
    TestServer() {
        QVERIFY(m_server.listen(QHostAddress::LocalHost));
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so the queue is emptied each
            // time.
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                // The socket would otherwise belong to m_server. Here it lives as long as the
                // TestServer, which keeps an unanswered connection open.
                socket->setParent(this);
                // readyRead may fire several times for one request, as its bytes arrive in pieces;
                // answer() collects them until the header is complete.
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
            }
        });
    }

    // The port is known only once the server listens, so tests ask for the address at run time. A
    // path must begin with a slash.
    QUrl url(const QString& path = QStringLiteral("/Updates/glimmora.xml")) const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }

    // A reply with this status line and body (and any extra header lines).
    void reply(const QByteArray& body, const QByteArray& status = "200 OK", const QByteArray& headers = {}) {
        // This also resets the behaviour. A test that wants a prepared reply together with Silent
        // or Close has to call behave() after reply(), not before.
        m_behaviour = Behaviour::Reply;
        // Each extra header line must bring its own line break, because the blank line that ends
        // the header follows directly. Content-Length is counted from the body, so an empty body
        // announces 0.
        m_reply = "HTTP/1.1 " + status +
                  "\r\nContent-Type: text/xml\r\nContent-Length: " + QByteArray::number(body.size()) +
                  "\r\nConnection: close\r\n" + headers + "\r\n" + body;
    }
    // The prepared reply is left alone, so a Silent server still has one to send in answerNow().
    void behave(Behaviour b) { m_behaviour = b; }
    // Answers each request by running `answer` on the connection.
    void custom(std::function<void(QTcpSocket*)> answer) {
        // The callback has the connection to itself: answer() neither writes nor closes after
        // calling it, so the callback must hang up if the reply is to end there.
        m_behaviour = Behaviour::Custom;
        m_custom = std::move(answer);
    }
    // Sends the prepared reply to every request left unanswered so far.
    void answerNow() {
        // A socket may have been deleted, which leaves a null pointer, or closed by a client that
        // cancelled; both are passed over.
        for (QTcpSocket* socket : std::as_const(m_waiting))
            if (socket && socket->state() == QAbstractSocket::ConnectedState)
                socket->write(m_reply);
    }
    // Counts complete requests, not connections, and includes those left unanswered, so a test can
    // wait for 1 to know that a request is really under way.
    int requests = 0;
    QMap<QByteArray, int> asked; // how often each path was asked for
    // The path of the request answered last.
    QByteArray lastPath() const { return m_lastPath; }

private:
    void answer(QTcpSocket* socket) {
        // All connections share one buffer, so requests are expected one after another. They carry
        // no body, which makes the blank line after the header the end of the request.
        m_request += socket->readAll();
        if (!m_request.contains("\r\n\r\n"))
            return;
        // The request line "GET /hop/2 HTTP/1.1" gives "/hop/2". value() returns an empty path if
        // there is no second word.
        const QByteArray path = m_request.split(' ').value(1);
        ++asked[path];
        // Set before the callback runs, since the one in redirectChains() reads lastPath() to
        // choose its answer.
        m_lastPath = path;
        m_request.clear();
        ++requests;
        if (m_behaviour == Behaviour::Silent) {
            m_waiting.append(socket);
            return;
        }
        if (m_behaviour == Behaviour::Custom) {
            m_custom(socket);
            return;
        }
        // Close reaches this point too, writes nothing and goes straight on to the hang-up.
        if (m_behaviour == Behaviour::Reply)
            socket->write(m_reply);
        // The connection closes after the bytes already written have gone out, so the reply is not
        // cut off. abort() would drop them.
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QByteArray m_request;
    QByteArray m_lastPath;
    QByteArray m_reply;
    QList<QPointer<QTcpSocket>> m_waiting;
    std::function<void(QTcpSocket*)> m_custom;
    Behaviour m_behaviour = Behaviour::Reply;
};

// The values go in unescaped, so a test can place entities, markup or raw UTF-8 bytes in the
// manifest exactly as a website might send them.
QByteArray manifest(const QByteArray& version, const QByteArray& description = "Larger fonts.",
                    const QByteArray& free = "Yes") {
    return "<?xml version=\"1.0\"?>\n<Update>\n  <CurrentVersion>" + version +
           "</CurrentVersion>\n  <Description>" + description + "</Description>\n  <Free>" + free +
           "</Free>\n</Update>\n";
}

QByteArray runningVersion() {
    const AppVersion& v = appVersion();
    return QByteArray::number(v.majorNumber) + '.' + QByteArray::number(v.minorNumber) + '.' +
           QByteArray::number(v.patchNumber);
}

// A version above the running one, or below it.
QByteArray otherVersion(int step) {
    // If the program runs as 2.2.0, step 1 gives 2.2.1 and any negative step gives 1.99.99.
    // Lowering the major number avoids a negative patch number when the running patch is 0.
    const AppVersion& v = appVersion();
    if (step < 0)
        return QByteArray::number(v.majorNumber - 1) + ".99.99";
    return QByteArray::number(v.majorNumber) + '.' + QByteArray::number(v.minorNumber) + '.' +
           QByteArray::number(v.patchNumber + step);
}

// %1 takes the failure code: a QNetworkReply error number, or one of UpdateCheck's own such as
// kReplyTooLarge or kNoManifest.
const QString kCommunicationError =
    QStringLiteral("There was a communication error with the website. Please try again later. (Code: %1)");

// An address on 127.0.0.1 where nobody listens.
QUrl refusedUrl() {
    // Listening for a moment makes the system hand out a free port. Once the probe is closed, a
    // connection to that port is refused at once instead of timing out.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost))
        return {};
    const quint16 port = probe.serverPort();
    probe.close();
    return QUrl(QStringLiteral("http://127.0.0.1:%1/Updates/glimmora.xml").arg(port));
}

// 20 MB of zeros, compressed to some 20 KB: as "deflate" (a zlib stream), and
// as "gzip". The gzip trailer (checksum and length) is left zero: reading
// stops long before it.
QByteArray deflateBomb() {
    // qCompress() puts four bytes with the uncompressed length before the zlib stream; mid(4)
    // drops them, as HTTP's "deflate" does not have them. The result is static, so the 20 MB are
    // compressed once for both bombs.
    static const QByteArray bomb = qCompress(QByteArray(20 << 20, '\0'), 9).mid(4);
    return bomb;
}

QByteArray gzipBomb() {
    const QByteArray zlib = deflateBomb();
    // The zlib header is 2 bytes and the checksum 4, hence 6 bytes less than the whole.
    const QByteArray rawDeflate = zlib.mid(2, zlib.size() - 6); // without the zlib header and checksum
    // The length 10 must be given, because the header contains zero bytes and would otherwise end
    // at the first of them.
    return QByteArray("\x1f\x8b\x08\0\0\0\0\0\0\x03", 10) + rawDeflate + QByteArray(8, '\0');
}


// Starts the check and waits for its one ending: failure code `failure`, or,
// when that is 0, `body` received. Nothing more may come after it.
void runToItsEnd(UpdateCheck& check, int failure, const QByteArray& body) {
    // Both spies are in place before start(), so an ending that comes at once is counted as well.
    // The comparisons here return from this helper alone: after a failure the calling test still
    // runs its remaining lines.
    QSignalSpy received(&check, &UpdateCheck::received);
    QSignalSpy failed(&check, &UpdateCheck::failed);
    check.start();
    // The counts are added up, so the wait ends with whichever signal comes first, and a wrong
    // kind of ending is reported below instead of running into the time limit.
    QTRY_COMPARE_WITH_TIMEOUT(received.count() + failed.count(), 1, 10000);
    if (failure) {
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.first().first().toInt(), failure);
    } else {
        QCOMPARE(received.count(), 1);
        QCOMPARE(received.first().first().toString(), QString::fromUtf8(body));
    }
    // Gives a second signal time to arrive, for example a failure reported after the body was
    // already delivered.
    QTest::qWait(100);
    QCOMPARE(received.count() + failed.count(), 1);
}

} // namespace

// Lets the test tables hold the answer as a Button instead of a plain number.
Q_DECLARE_METATYPE(Button)

class TestUpdate : public QObject, private AppFixture {
    Q_OBJECT
private slots:
    // Qt Test runs init() before and cleanup() after each test function and each row of its table,
    // so every row gets a new server with its counts at zero.
    void init();
    void cleanup();

    // Qt Test pairs the functions by name: the one ending in _data fills the table, and the other
    // runs once for each row.
    void value_data();
    void value();
    void read_data();
    void read();
    void isRunningVersion_data();
    void isRunningVersion();
    void upgradeMessages();

    void requestOutcomes_data();
    void requestOutcomes();
    void redirects_data();
    void redirects();
    void redirectChains_data();
    void redirectChains();
    void hostileServers_data();
    void hostileServers();
    void endlessHeaderIsCutShort();
    void runGoesOnWhileTheRequestHangs();

    void currentVersion_data();
    void currentVersion();
    void otherVersionIsOffered_data();
    void otherVersionIsOffered();
    void manifestTextIsShownAsWritten();
    void manifestTextIsShownVisibly_data();
    void manifestTextIsShownVisibly();
    void visibleText_data();
    void visibleText();
    void emptyReplyIsNoManifest();
    void failuresBeepAndTell_data();
    void failuresBeepAndTell();
    void cancelEndsTheRequest_data();
    void cancelEndsTheRequest();
    void windowLayout();
    void opensCentredOverItsWindow_data();
    void opensCentredOverItsWindow();
    void contentIsCentredBelowTheMenuBar();
    void checkForUpdatesClosesTheSelfTestWindow();

private:
    // Opens an update window asking the test server; it runs until it closes.
    void openWindow(bool automatic = false);
    // True only if the window has been deleted, not merely hidden, within the time allowed.
    bool waitUntilClosed(int ms = 10000);

    std::unique_ptr<TestServer> m_server;
    // Turns null when the window deletes itself after closing. waitUntilClosed() and several tests
    // rely on this to tell a closed window from one still open.
    QPointer<UpdateWindow> m_window;
};

void TestUpdate::init() {
    initFixture();
    m_server = std::make_unique<TestServer>();
}

void TestUpdate::cleanup() {
    m_app.reset(); // the program and its windows before the window and the server of the test
    // Does nothing if the window is already gone. Tests such as windowLayout() leave theirs open,
    // and it is removed here while the server still exists.
    delete m_window;
    m_server.reset();
    cleanupFixture();
}

void TestUpdate::value_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected"); // "<none>" when there is none
    QTest::newRow("plain") << "<A>1.2</A>"
                           << "A"
                           << "1.2";
    QTest::newRow("tags in any case") << "<currentversion>2</CURRENTVERSION>"
                                      << "CurrentVersion"
                                      << "2";
    // Nothing is trimmed here, which is why " Yes " further down counts as something other than
    // "Yes".
    QTest::newRow("spaces and line breaks kept") << "<A>\n  x y \n</A>"
                                                 << "A"
                                                 << "\n  x y \n";
    // The search for the closing tag starts behind the opening one. The stray closing tag at the
    // front is skipped, and the value is the 1 between the first pair.
    QTest::newRow("first opening tag, first closing after it") << "</A><A>1</A><A>2</A>"
                                                               << "A"
                                                               << "1";
    QTest::newRow("empty value") << "<A></A>"
                                 << "A"
                                 << "";
    // The value is cut out of the text as it stands and not parsed as XML, so entities remain as
    // they were written.
    QTest::newRow("entity not decoded") << "<A>Fish &amp; Chips</A>"
                                        << "A"
                                        << "Fish &amp; Chips";
    QTest::newRow("inside a root element") << "<R><B>b</B><A>a</A></R>"
                                           << "A"
                                           << "a";
    QTest::newRow("no opening tag") << "1.2</A>"
                                    << "A"
                                    << "<none>";
    QTest::newRow("no closing tag") << "<A>1.2"
                                    << "A"
                                    << "<none>";
    // An opening tag is found, but what follows it holds no closing tag. The earlier one must not
    // be used, as the value would then end before it began.
    QTest::newRow("closing tag only before") << "</A><A>1.2"
                                             << "A"
                                             << "<none>";
    // The tag has to match up to its closing bracket, so neither an attribute nor a longer name
    // such as AB will do.
    QTest::newRow("an attribute is no opening tag") << "<A x=\"1\">1.2</A>"
                                                    << "A"
                                                    << "<none>";
    QTest::newRow("a longer name is another element") << "<AB>1</AB>"
                                                      << "A"
                                                      << "<none>";
}

void TestUpdate::value() {
    QFETCH(QString, source);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(Manifest::value(source, name).value_or(QStringLiteral("<none>")), expected);
}

void TestUpdate::read_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("isManifest");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("description");
    QTest::addColumn<bool>("free");
    QTest::newRow("whole manifest") << QString::fromUtf8(manifest("3.1.0")) << true << "3.1.0"
                                    << "Larger fonts." << true;
    QTest::newRow("lower-case tag and value")
        << "<CurrentVersion>3</CurrentVersion><free>yes</free>" << true << "3"
        << "" << true;
    // Free means exactly "yes" in any case. Spaces around it, any other word or a missing element
    // all lead to the paid wording.
    QTest::newRow("Yes with spaces is paid")
        << "<CurrentVersion>3</CurrentVersion><Free> Yes </Free>" << true << "3"
        << "" << false;
    QTest::newRow("no Free element is paid") << "<CurrentVersion>3</CurrentVersion>" << true << "3"
                                             << "" << false;
    QTest::newRow("another order")
        << "<Free>No</Free><Description>d</Description><CurrentVersion>4.0</CurrentVersion>" << true << "4.0"
        << "d" << false;
    // The version element decides whether a text is a manifest: present but empty is enough, while
    // without it, or without its closing tag, the text is rejected.
    QTest::newRow("empty version") << "<CurrentVersion></CurrentVersion>" << true << ""
                                   << "" << false;
    QTest::newRow("an error page") << "<html><body>404 Not Found</body></html>" << false << ""
                                   << "" << false;
    QTest::newRow("no closing version tag") << "<CurrentVersion>3.0" << false << ""
                                            << "" << false;
}

void TestUpdate::read() {
    QFETCH(QString, source);
    QFETCH(bool, isManifest);
    QFETCH(QString, version);
    QFETCH(QString, description);
    QFETCH(bool, free);
    const std::optional<Manifest::Contents> got = Manifest::read(source);
    QCOMPARE(got.has_value(), isManifest);
    // Rows without a manifest fill the other columns with placeholders, and there is nothing in
    // `got` to compare them with.
    if (!got)
        return;
    QCOMPARE(got->version, version);
    QCOMPARE(got->description, description);
    QCOMPARE(got->free, free);
}

void TestUpdate::isRunningVersion_data() {
    QTest::addColumn<QString>("published");
    QTest::addColumn<bool>("same"); // as 2.2.0
    QTest::newRow("equal") << "2.2.0" << true;
    // A missing field counts as 0, so 2.2 is read as 2.2.0.
    QTest::newRow("third field missing") << "2.2" << true;
    // Both missing fields become 0. That makes 2.0.0, which differs from 2.2.0 in the second
    // field.
    QTest::newRow("only the major") << "2" << false;
    // A field is read up to its first character that is no digit: "0 beta" gives 0.
    QTest::newRow("beta after the patch") << "2.2.0 beta" << true;
    QTest::newRow("fourth field ignored") << "2.2.0.7" << true;
    QTest::newRow("leading zeros") << "02.002.0" << true;
    // The question is equality, not order. A lower version is "not the running one" just as a
    // higher one is, and so it is offered too.
    QTest::newRow("lower") << "2.1.9" << false;
    QTest::newRow("higher patch") << "2.2.1" << false;
    QTest::newRow("higher major") << "3.0.0" << false;
    QTest::newRow("empty is 0.0.0") << "" << false;
    QTest::newRow("not numbers") << "two.two" << false;
    // The second field is " 2". With the space in front it holds no number and counts as 0, so the
    // whole is read as 2.0.0.
    QTest::newRow("a space before a field is no number") << "2. 2.0" << false;
    // The row asks only that a number too large for an int is not mistaken for the running major,
    // whatever value it is given.
    QTest::newRow("beyond the int range") << "99999999999999.2.0" << false;
}

void TestUpdate::isRunningVersion() {
    QFETCH(QString, published);
    QFETCH(bool, same);
    QCOMPARE(Manifest::isRunningVersion(published, 2, 2, 0), same);
    // These two do not depend on the row. Text without any number reads as 0.0.0, and so equals a
    // running version of 0.0.0.
    QVERIFY(Manifest::isRunningVersion(u"", 0, 0, 0));
    QVERIFY(Manifest::isRunningVersion(u"x", 0, 0, 0));
}

void TestUpdate::upgradeMessages() {
    // The published version comes first, the running one second. The flag changes two places in
    // the text: free or paid, and the update itself or its trial version.
    QCOMPARE(Manifest::upgradeMessage(QStringLiteral("2.3.1"), QStringLiteral("2.2.0"), true),
             QStringLiteral(
                 "Version 2.3.1 is now available. (You are using version 2.2.0.) This is a free upgrade. "
                 "Would you like to automatically download this update (using your web browser)?"));
    QCOMPARE(Manifest::upgradeMessage(QStringLiteral("2.1.9"), QStringLiteral("2.2.0"), false),
             QStringLiteral(
                 "Version 2.1.9 is now available. (You are using version 2.2.0.) This is a paid upgrade. "
                 "Would you like to automatically download the trial version (using your web browser)?"));
}

void TestUpdate::requestOutcomes_data() {
    QTest::addColumn<int>("behaviour");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<int>("failure"); // 0: the body is received
    QTest::newRow("manifest") << int(TestServer::Behaviour::Reply) << manifest("9.9") << QByteArray("200 OK")
                              << 0;
    // UpdateCheck does not judge the HTTP status; it hands over the page's body. That the page is
    // no manifest is found out later, as failuresBeepAndTell() shows.
    QTest::newRow("a 404 page is a reply too")
        << int(TestServer::Behaviour::Reply) << QByteArray("<html>Not Found</html>")
        << QByteArray("404 Not Found") << 0;
    QTest::newRow("empty body") << int(TestServer::Behaviour::Reply) << QByteArray() << QByteArray("200 OK")
                                << 0;
    // The cap is inclusive: with the cap of 1000 set in the test, 1000 bytes are received and 1001
    // are refused.
    QTest::newRow("body at the cap") << int(TestServer::Behaviour::Reply) << QByteArray(1000, 'x')
                                     << QByteArray("200 OK") << 0;
    QTest::newRow("body past the cap") << int(TestServer::Behaviour::Reply) << QByteArray(1001, 'x')
                                       << QByteArray("200 OK") << UpdateCheck::kReplyTooLarge;
    QTest::newRow("connection closed") << int(TestServer::Behaviour::Close) << QByteArray() << QByteArray()
                                       << int(QNetworkReply::RemoteHostClosedError);
    QTest::newRow("never answers") << int(TestServer::Behaviour::Silent) << QByteArray() << QByteArray()
                                   << int(QNetworkReply::TimeoutError);
}

void TestUpdate::requestOutcomes() {
    QFETCH(int, behaviour);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, status);
    QFETCH(int, failure);
    m_server->reply(body, status);
    // Must follow reply(), which sets the behaviour back to Reply.
    m_server->behave(TestServer::Behaviour(behaviour));
    UpdateCheck check(m_server->url());
    check.setBodyCap(1000);
    check.setTimeout(500); // a short time-out for the server that never answers
    runToItsEnd(check, failure, body);
}

void TestUpdate::redirects_data() {
    QTest::addColumn<QString>("location");
    QTest::addColumn<int>("failure");
    QTest::newRow("same host over http: followed") << "SAME" << 0;
    // The expected code is that of a refused redirect, not of a host that could not be found: the
    // redirect is turned down before the name matters.
    QTest::newRow("another host over http")
        << "http://example.invalid/Updates/glimmora.xml" << int(QNetworkReply::InsecureRedirectError);
    QTest::newRow("another scheme") << "ftp://127.0.0.1/glimmora.xml"
                                    << int(QNetworkReply::InsecureRedirectError);
}

void TestUpdate::redirects() {
    QFETCH(QString, location);
    QFETCH(int, failure);
    // The first request is sent on, the second answered.
    TestServer target;
    target.reply(manifest("9.9"));
    const QString to = location == QLatin1String("SAME") ? target.url().toString() : location;
    m_server->reply(QByteArray(), "301 Moved Permanently", "Location: " + to.toUtf8() + "\r\n");
    UpdateCheck check(m_server->url());
    runToItsEnd(check, failure, manifest("9.9"));
    if (failure)
        QCOMPARE(target.requests, 0);
}

void TestUpdate::redirectChains_data() {
    QTest::addColumn<int>("hops");      // redirects before the manifest
    QTest::addColumn<bool>("loop");     // the last hop leads back to the first address
    QTest::addColumn<bool>("relative"); // each Location a path alone
    QTest::addColumn<int>("failure");   // 0: the manifest is read
    const int tooMany = int(QNetworkReply::TooManyRedirectsError);
    QTest::newRow("two hops") << 2 << false << false << 0;
    QTest::newRow("two hops, each a path alone") << 2 << false << true << 0;
    // Five redirects make six requests, /hop/0 to /hop/5. With six hops the answer of /hop/5 is
    // one redirect more than allowed.
    QTest::newRow("five hops, the most followed") << 5 << false << false << 0;
    QTest::newRow("six hops") << 6 << false << false << tooMany;
    // With one hop the next address is (0 + 1) % 1 = 0, so /hop/0 sends the check back to /hop/0.
    QTest::newRow("back to itself") << 1 << true << true << tooMany;
    QTest::newRow("a loop of two") << 2 << true << false << tooMany;
    QTest::newRow("a loop of three") << 3 << true << false << tooMany;
}

void TestUpdate::redirectChains() {
    QFETCH(int, hops);
    QFETCH(bool, loop);
    QFETCH(bool, relative);
    QFETCH(int, failure);
    // /hop/N sends on to /hop/N+1; the last one answers, or leads back to /hop/0.
    TestServer* server = m_server.get();
    // The callback runs after this statement, during the check, so it holds its own copies of the
    // row's values and a plain pointer to the server that owns it.
    m_server->custom([=](QTcpSocket* socket) {
        // "/hop/" is five characters long, so mid(5) of "/hop/3" leaves "3".
        const int n = server->lastPath().mid(5).toInt();
        if (n < hops) {
            // In a loop of three the addresses go 0, 1, 2 and back to 0. n then stays below hops
            // and the manifest is never sent; only the check itself can end the chain.
            const QByteArray path = "/hop/" + QByteArray::number(loop ? (n + 1) % hops : n + 1);
            // A path alone has to be completed by the check from the address it has just asked.
            const QByteArray to = relative ? path : server->url(QString::fromLatin1(path)).toEncoded();
            socket->write("HTTP/1.1 302 Found\r\nLocation: " + to +
                          "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        } else {
            const QByteArray body = manifest("9.9");
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) +
                          "\r\nConnection: close\r\n\r\n" + body);
        }
        socket->disconnectFromHost();
    });
    UpdateCheck check(m_server->url(QStringLiteral("/hop/0")));
    runToItsEnd(check, failure, manifest("9.9"));
    // Each address is asked once, and no more of them than the first and five redirects.
    QMap<QByteArray, int> expected;
    // A loop of three is asked three times and ends when it would return to /hop/0. Without a
    // loop, 2 hops give 3 requests, 5 give 6, and 6 give min(6, 5) + 1 = 6.
    const int asked = loop ? hops : std::min(hops, UpdateCheck::kMaxRedirects) + 1;
    for (int n = 0; n < asked; ++n)
        expected.insert("/hop/" + QByteArray::number(n), 1);
    // Comparing the whole map catches an address asked twice as well as one that should not have
    // been asked.
    QCOMPARE(m_server->asked, expected);
}

// Ways a server can misbehave, each answering a connection.
using Answer = std::function<void(QTcpSocket*)>;
// Lets a table column hold a function, so each row of hostileServers() can bring its own server
// behaviour.
Q_DECLARE_METATYPE(Answer)

namespace {

// Sends `bytes` on the connection every `ms` milliseconds for as long as it is open.
void keepSending(QTcpSocket* socket, const QByteArray& bytes, int ms) {
    // The timer is a child of the socket and goes when the socket goes. The lambda keeps its own
    // copy of the bytes, since it runs long after this function has returned.
    auto* timer = new QTimer(socket);
    QObject::connect(timer, &QTimer::timeout, socket, [socket, bytes] {
        if (socket->state() == QAbstractSocket::ConnectedState)
            socket->write(bytes);
    });
    timer->start(ms);
}

} // namespace

void TestUpdate::hostileServers_data() {
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<int>("code");
    const QByteArray header = "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\n";
    // The remaining 99 bytes would take 99 * 200 ms, nearly 20 seconds. The time-out of 1.5
    // seconds must cover the request as a whole: if each byte started it anew, the window would
    // still be open after the 15 seconds the test waits.
    QTest::newRow("drips a byte at a time") << Answer([header](QTcpSocket* s) {
        s->write(header + "Content-Length: 100\r\n\r\n<");
        keepSending(s, "x", 200);
    }) << int(QNetworkReply::TimeoutError);
    // Without a Content-Length the body lasts until the connection closes, so its size cannot be
    // known beforehand and the cap has to work on the bytes as they arrive.
    QTest::newRow("never ends") << Answer([header](QTcpSocket* s) {
        s->write(header + "\r\n");
        keepSending(s, QByteArray(64 * 1024, 'x'), 5);
    }) << UpdateCheck::kReplyTooLarge;
    QTest::newRow("far past the cap") << Answer([header](QTcpSocket* s) {
        s->write(header + "Content-Length: 20000000\r\n\r\n");
        s->write(QByteArray(20000000, 'x'));
    }) << UpdateCheck::kReplyTooLarge;
    QTest::newRow("not HTTP") << Answer([](QTcpSocket* s) {
        s->write("SSH-2.0-OpenSSH\r\n\r\n\r\n");
        s->disconnectFromHost();
    }) << int(QNetworkReply::RemoteHostClosedError);
    // flush() passes the header and the first 100 bytes on before abort() breaks the connection.
    // 100 of the 1000 bytes announced must end as a failure, not as a short body.
    QTest::newRow("reset in the middle of the body") << Answer([header](QTcpSocket* s) {
        s->write(header + "Content-Length: 1000\r\n\r\n" + QByteArray(100, 'x'));
        s->flush();
        s->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        s->abort();
    }) << int(QNetworkReply::RemoteHostClosedError);
    QTest::newRow("redirects to itself") << Answer([](QTcpSocket* s) {
        s->write("HTTP/1.1 302 Found\r\nLocation: /Updates/glimmora.xml\r\nContent-Length: 0\r\n\r\n");
        s->disconnectFromHost();
    }) << int(QNetworkReply::TooManyRedirectsError);
    // Encoded bodies: one that cannot be decoded is a broken reply; one that
    // grows past the cap as it is decoded is too large, however small it came.
    const auto encoded = [header](const QByteArray& encoding, const QByteArray& body) {
        return Answer([=](QTcpSocket* s) {
            s->write(header + "Content-Encoding: " + encoding + "\r\nContent-Length: " +
                     QByteArray::number(body.size()) + "\r\n\r\n" + body);
            s->disconnectFromHost();
        });
    };
    QTest::newRow("gzip that is not") << encoded("gzip", QByteArray("\x1f\x8b\x08\0\0\0\0\0\0\x03", 10) +
                                                          QByteArray(200, 'x'))
                                      << int(QNetworkReply::RemoteHostClosedError);
    QTest::newRow("deflate that is not") << encoded("deflate", QByteArray(200, 'x'))
                                         << int(QNetworkReply::RemoteHostClosedError);
    // Some 20 KB arrive, which passes the cap; the 20 MB they unfold to do not. The cap must
    // therefore be applied to the decoded body.
    QTest::newRow("gzip bomb") << encoded("gzip", gzipBomb()) << UpdateCheck::kReplyTooLarge;
    QTest::newRow("deflate bomb") << encoded("deflate", deflateBomb()) << UpdateCheck::kReplyTooLarge;
    // Qt takes a chunk size that is no number for the last chunk: an empty body.
    QTest::newRow("a chunk size that is no number") << Answer([header](QTcpSocket* s) {
        s->write(header + "Transfer-Encoding: chunked\r\n\r\nzz\r\n" + manifest("9.9") + "\r\n0\r\n\r\n");
        s->disconnectFromHost();
    }) << UpdateCheck::kNoManifest;
}

void TestUpdate::hostileServers() {
    QFETCH(Answer, answer);
    QFETCH(int, code);
    m_server->custom(answer);
    // The real cap, and a short time-out standing in for the real one.
    auto check = std::make_unique<UpdateCheck>(m_server->url());
    check->setTimeout(1500);
    m_window = new UpdateWindow(std::move(check), {}, m_os->fakeDialogs, m_os->fakeDesktop, m_os->fakeScreen);
    m_window->open();
    QVERIFY(waitUntilClosed(15000));
    // However the server misbehaves, the user gets one beep and one message with the code, and the
    // window closes by itself.
    QCOMPARE(m_os->fakeDesktop.beeps, 1);
    QCOMPARE(m_os->fakeDialogs.messages, QStringList{kCommunicationError.arg(code)});
}

void TestUpdate::endlessHeaderIsCutShort() {
    // Qt holds a reply's header in memory, however long, until it ends: a
    // header that goes on is cut short by its own time-out, long before the
    // check's.
    m_server->custom([](QTcpSocket* s) {
        // The padding has no line break, so neither this header line nor the header as a whole
        // ever ends.
        s->write("HTTP/1.1 200 OK\r\nX-Padding: ");
        keepSending(s, QByteArray(16 * 1024, 'x'), 5);
    });
    UpdateCheck check(m_server->url());
    // Ten minutes here against half a second for the header: only the header's time-out can end
    // the check within the 20 seconds waited below.
    check.setTimeout(10 * 60 * 1000);
    check.setHeaderTimeout(500);
    QSignalSpy received(&check, &UpdateCheck::received);
    QSignalSpy failed(&check, &UpdateCheck::failed);
    check.start();
    QVERIFY2(failed.wait(20000), "the check went on past the header's time-out");
    QCOMPARE(failed.first().first().toInt(), int(QNetworkReply::TimeoutError));
    QCOMPARE(received.count(), 0);
}

void TestUpdate::runGoesOnWhileTheRequestHangs() {
    // The run's timers keep firing and the control window's buttons keep
    // working while an answer is awaited.
    App& app = start();
    QTest::mouseClick(app.controlWindow()->setupButton(), Qt::LeftButton);
    QTest::mouseClick(app.setupWindow()->findChild<QPushButton*>(QStringLiteral("doneButton")),
                      Qt::LeftButton);
    QTest::mouseClick(app.controlWindow()->runButton(), Qt::LeftButton);
    m_server->behave(TestServer::Behaviour::Silent);
    openWindow();
    // The request must have reached the silent server before the run is tested; otherwise nothing
    // would be hanging yet.
    QTRY_COMPARE_WITH_TIMEOUT(m_server->requests, 1, 10000);
    QSignalSpy shown(app.cycle(), &FlashCycle::showText);
    // Moves the fake clock on by 30,100 ms. The count is read straight afterwards without running
    // the event loop, so the texts have to be shown within this call.
    m_os->clock.advance(100 + 3 * 10000);
    QCOMPARE(shown.count(), 7);                // four Part A, three Part B
    app.controlWindow()->runButton()->click(); // Stop
    QCOMPARE(app.cycle()->state(), RunState::Stopped);
    QTest::keyClick(m_window, Qt::Key_Escape); // and the check can still be cancelled
    QVERIFY(waitUntilClosed());
}

void TestUpdate::openWindow(bool automatic) {
    // The window takes over the check and has no parent. It deletes itself on closing, and
    // m_window follows through its QPointer.
    m_window = new UpdateWindow(
        std::make_unique<UpdateCheck>(m_server->url()),
        {QUrl(QStringLiteral(GLIMMORA_DOWNLOAD_URL)), QUrl(QStringLiteral(GLIMMORA_WEBSITE_URL))}, m_os->fakeDialogs,
        m_os->fakeDesktop, m_os->fakeScreen);
    // Set before open(), so the flag is in place whenever the answer comes.
    m_window->setAutomaticCheck(automatic);
    m_window->open();
}

bool TestUpdate::waitUntilClosed(int ms) {
    QElapsedTimer t;
    t.start();
    // Stops when the window is deleted, hidden or out of time. The pointer is tested first,
    // because the window may vanish during any round.
    while (m_window && m_window->isVisible() && t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Processing events by hand like this does not carry out deferred deletions, so they are
        // asked for by name. Without this a closed window would linger and m_window would not turn
        // null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Once the window is hidden the loop may end with its deletion still pending; this carries it
    // out before the result is read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return !m_window;
}

void TestUpdate::currentVersion_data() {
    QTest::addColumn<QByteArray>("version");
    QTest::addColumn<bool>("automatic");
    QTest::newRow("the running version") << runningVersion() << false;
    QTest::newRow("with beta after it") << runningVersion() + " beta" << false;
    QTest::newRow("automatic check: no message box") << runningVersion() << true;
    // chopped(2) takes off ".0", turning 2.2.0 into 2.2, which reads as the same version. With any
    // other patch number the shortened text would name a different version.
    if (appVersion().patchNumber == 0)
        QTest::newRow("third field missing") << runningVersion().chopped(2) << false;
}

void TestUpdate::currentVersion() {
    QFETCH(QByteArray, version);
    QFETCH(bool, automatic);
    m_server->reply(manifest(version));
    QString labelWhenTold;
    // The label is read while the message is being shown, because the window and its label are
    // gone once waitUntilClosed() returns.
    m_os->fakeDialogs.onMessage = [this, &labelWhenTold](const QString&) {
        labelWhenTold = m_window->findChild<QLabel*>(QStringLiteral("status"))->text();
    };
    openWindow(automatic);
    QVERIFY(waitUntilClosed());
    if (automatic) {
        // An automatic check that finds nothing new closes without a word, so the label was not
        // recorded in this row.
        QVERIFY(m_os->fakeDialogs.messages.isEmpty());
    } else {
        QCOMPARE(m_os->fakeDialogs.messages,
                 QStringList{"You are using the current version. No update is available."});
        QCOMPARE(labelWhenTold, QStringLiteral("This version is current."));
    }
    QCOMPARE(m_os->fakeDesktop.beeps, 0);
    QVERIFY(m_os->fakeDesktop.openedUrls.isEmpty());
}

void TestUpdate::otherVersionIsOffered_data() {
    QTest::addColumn<QByteArray>("version");
    QTest::addColumn<QByteArray>("free");
    QTest::addColumn<Button>("answer");
    QTest::addColumn<QString>("opened"); // "" for none
    QTest::addColumn<bool>("closes");
    const QString download = QStringLiteral(GLIMMORA_DOWNLOAD_URL);
    const QString website = QStringLiteral(GLIMMORA_WEBSITE_URL);
    QTest::newRow("higher, free, OK")
        << otherVersion(1) << QByteArray("Yes") << Button::Action << download << true;
    // An older version is offered in the same way: any difference from the running version counts
    // as an update.
    QTest::newRow("lower, paid, OK") << otherVersion(-1) << QByteArray("No") << Button::Action << download
                                     << true;
    QTest::newRow("free in lower case")
        << otherVersion(1) << QByteArray("yes") << Button::Cancel << "" << true;
    QTest::newRow("Yes with spaces: paid")
        << otherVersion(1) << QByteArray(" Yes ") << Button::Cancel << "" << true;
    // Opening the website does not finish the window, whereas OK and Cancel both close it.
    QTest::newRow("Go to Website: stays open")
        << otherVersion(1) << QByteArray("Yes") << Button::Alternate << website << false;
}

void TestUpdate::otherVersionIsOffered() {
    QFETCH(QByteArray, version);
    QFETCH(QByteArray, free);
    QFETCH(Button, answer);
    QFETCH(QString, opened);
    QFETCH(bool, closes);
    m_server->reply(manifest(version, "Larger fonts.", free));
    // The answer is laid ready before the window opens, since the alert comes up while the test is
    // waiting in the event loop.
    m_os->fakeDialogs.alertAnswers = {answer};
    openWindow();
    QTRY_COMPARE_WITH_TIMEOUT(m_os->fakeDialogs.log.size(), 1, 10000);
    // Works out the rule for a free upgrade separately: "yes" passes, while " Yes " differs from
    // its trimmed form and is paid.
    const bool isFree = free.trimmed() == free && free.toLower() == "yes";
    QCOMPARE(m_os->fakeDialogs.log.first(),
             QStringLiteral("alert: New version available! | ") +
                 Manifest::upgradeMessage(QString::fromUtf8(version), appVersion().shortText, isFree));
    QCOMPARE(m_os->fakeDesktop.openedUrls,
             opened.isEmpty() ? QList<QUrl>{}
                              : QList<QUrl>{QUrl(opened)}); // never an address from the manifest
    // A window that has closed still exists until this runs, and the next line tells the two cases
    // apart by the null pointer.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(!m_window, closes);
    if (!closes) {
        QVERIFY(m_window->isVisible());
        // The check is over although the window remains, so nothing may look as if it were still
        // going on. Cancel still has to close it.
        QVERIFY(!m_window->findChild<QProgressBar*>()->isVisible());
        QTest::mouseClick(m_window->cancelButton(), Qt::LeftButton);
        QVERIFY(waitUntilClosed());
    }
    QVERIFY(m_os->fakeDialogs.messages.isEmpty());
}

void TestUpdate::manifestTextIsShownAsWritten() {
    m_server->reply(manifest(otherVersion(1), "Fish &amp; <b>Chips</b>"));
    openWindow();
    QTRY_COMPARE_WITH_TIMEOUT(m_os->fakeDialogs.log.size(), 1, 10000);
    QCOMPARE(m_os->fakeDialogs.alerts.size(), 1);
    // Neither the entity nor the tags are interpreted: the user sees the same characters the
    // website sent.
    QCOMPARE(m_os->fakeDialogs.alerts.first().explanation, QStringLiteral("Fish &amp; <b>Chips</b>"));
}

void TestUpdate::manifestTextIsShownVisibly_data() {
    QTest::addColumn<QByteArray>("version");
    QTest::addColumn<QByteArray>("description");
    QTest::addColumn<QString>("shownVersion");
    QTest::addColumn<QString>("shownDescription");
    const QByteArray other = otherVersion(1);
    const QString otherText = QString::fromUtf8(other);
    // The three bytes are U+202E in UTF-8. Left in, it would make "gnp.exe" appear reversed; the
    // alert has to show its code instead.
    QTest::newRow("a right-to-left override in the description")
        << other << QByteArray("Fixes for \xE2\x80\xAEgnp.exe") << otherText << "Fixes for <U+202E>gnp.exe";
    QTest::newRow("a right-to-left override in the version")
        << other + "\xE2\x80\xAE" << QByteArray("x") << otherText + "<U+202E>"
        << "x";
    // 500 * 1024 is 512,000 bytes, which the check's own cap lets through. The shortening to 2,000
    // characters and an ellipsis happens later, for display.
    QTest::newRow("a description of 500 KB: its first 2,000 characters")
        << other << QByteArray(500 * 1024, 'd') << otherText << QString(2000, u'd') + u'\u2026';
    // Forty sevens are added before cutting, so the expected text has 40 characters however long
    // the version is: for 2.2.1 that is the version and 35 sevens, then the ellipsis.
    QTest::newRow("a version of 1,000 characters: its first 40")
        << other + QByteArray(1000, '7') << QByteArray("x") << QString(otherText + QString(40, u'7')).left(40) + u'\u2026'
        << "x";
}

void TestUpdate::manifestTextIsShownVisibly() {
    QFETCH(QByteArray, version);
    QFETCH(QByteArray, description);
    QFETCH(QString, shownVersion);
    QFETCH(QString, shownDescription);
    m_server->reply(manifest(version, description));
    openWindow();
    QTRY_COMPARE_WITH_TIMEOUT(m_os->fakeDialogs.alerts.size(), 1, 10000);
    // The message is expected to carry the cleaned version text. The last argument is true because
    // manifest() says Yes unless told otherwise.
    QCOMPARE(m_os->fakeDialogs.alerts.first().message,
             Manifest::upgradeMessage(shownVersion, appVersion().shortText, true));
    QCOMPARE(m_os->fakeDialogs.alerts.first().explanation, shownDescription);
}

void TestUpdate::visibleText_data() {
    QTest::addColumn<QString>("text");
    // -1 sets no limit. The ellipsis is not counted: a limit of 3 may give three characters and
    // the ellipsis.
    QTest::addColumn<int>("maxChars");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain text") << "Larger fonts, 3.1" << -1 << "Larger fonts, 3.1";
    QTest::newRow("other scripts") << u"שלום, عربي, 中文, Ελληνικά"_qs << -1 << u"שלום, عربي, 中文, Ελληνικά"_qs;
    QTest::newRow("a right-to-left override") << u"\u202Egnp.exe"_qs << -1 << "<U+202E>gnp.exe";
    QTest::newRow("embeddings, overrides, pop") << u"\u202A\u202B\u202C\u202D"_qs << -1
                                                << "<U+202A><U+202B><U+202C><U+202D>";
    QTest::newRow("isolates") << u"a\u2066b\u2067c\u2068d\u2069"_qs << -1
                              << "a<U+2066>b<U+2067>c<U+2068>d<U+2069>";
    QTest::newRow("marks") << u"\u200E\u200F\u061C"_qs << -1 << "<U+200E><U+200F><U+061C>";
    QTest::newRow("zero-width space, byte-order mark, word joiner") << u"a\u200Bb\uFEFFc\u2060"_qs << -1
                                                                    << "a<U+200B>b<U+FEFF>c<U+2060>";
    // Tab, line feed and carriage return lay out ordinary text and stay. Other control characters
    // become codes, including U+007F and U+0085 above the ASCII letters.
    QTest::newRow("controls; tab and line breaks stay") << u"a\tb\nc\r\n\u0001\u001B\u007F\u0085"_qs << -1
                                                        << u"a\tb\nc\r\n<U+0001><U+001B><U+007F><U+0085>"_qs;
    // These two invisible characters are kept because text needs them: one joins emoji into a
    // single picture, the other shapes words in Persian.
    QTest::newRow("joiners stay") << u"\U0001F469\u200D\U0001F4BB \u0645\u06CC\u200C\u062E"_qs << -1
                                  << u"\U0001F469\u200D\U0001F4BB \u0645\u06CC\u200C\u062E"_qs;
    // A QString stores this character as two units. They must be read as a pair, or two surrogate
    // codes would appear instead of one.
    QTest::newRow("a tag character beyond 16 bits") << u"a\U000E0041"_qs << -1 << "a<U+E0041>";
    QTest::newRow("a surrogate without its pair") << QString(QChar(0xD800)) + u'x' << -1 << "<U+D800>x";
    QTest::newRow("cut") << "abcdef" << 3 << u"abc\u2026"_qs;
    // The ellipsis appears only if something was left out; text of exactly the allowed length
    // stays whole.
    QTest::newRow("as long as allowed: whole") << "abc" << 3 << "abc";
    // "ab" leaves room for 3 characters and the code <U+202E> needs 8, so it is dropped entirely
    // instead of being shown in part.
    QTest::newRow("a code is not cut in two") << u"ab\u202Ecd"_qs << 5 << u"ab\u2026"_qs;
    // 2 + 8 fills the limit of 10 exactly, so the code fits. The "cd" after it no longer does and
    // becomes the ellipsis.
    QTest::newRow("a code counts as its length") << u"ab\u202Ecd"_qs << 10 << u"ab<U+202E>\u2026"_qs;
    // The emoji takes two units and only one is left after "a". Cutting between them would leave
    // half a pair.
    QTest::newRow("a surrogate pair is not cut in two") << u"a\U0001F600b"_qs << 2 << u"a\u2026"_qs;
    QTest::newRow("nothing allowed") << "abc" << 0 << u"\u2026"_qs;
    QTest::newRow("empty") << "" << 5 << "";
}

void TestUpdate::visibleText() {
    QFETCH(QString, text);
    QFETCH(int, maxChars);
    QFETCH(QString, shown);
    QCOMPARE(OutsideText::visibleText(text, maxChars), shown);
}

void TestUpdate::emptyReplyIsNoManifest() {
    // The window never closes without a word.
    m_server->reply(QByteArray());
    openWindow();
    QVERIFY(waitUntilClosed());
    QCOMPARE(m_os->fakeDesktop.beeps, 1);
    // To UpdateCheck an empty body is a success, as requestOutcomes() shows. The failure arises
    // one step later, when no manifest is found in it.
    QCOMPARE(m_os->fakeDialogs.messages, QStringList{kCommunicationError.arg(UpdateCheck::kNoManifest)});
}

void TestUpdate::failuresBeepAndTell_data() {
    QTest::addColumn<QByteArray>("reply"); // "" with "refuse": no server listening
    QTest::addColumn<bool>("refuse");
    QTest::addColumn<int>("code");
    QTest::newRow("a 404 page, no manifest")
        << QByteArray("<html>Not Found</html>") << false << UpdateCheck::kNoManifest;
    QTest::newRow("connection refused") << QByteArray() << true << int(QNetworkReply::ConnectionRefusedError);
}

void TestUpdate::failuresBeepAndTell() {
    QFETCH(QByteArray, reply);
    QFETCH(bool, refuse);
    QFETCH(int, code);
    m_server->reply(reply, "404 Not Found");
    if (refuse) {
        // Built by hand because openWindow() asks m_server, which does answer. The reply prepared
        // above goes unused in this row.
        m_window = new UpdateWindow(std::make_unique<UpdateCheck>(refusedUrl()), {}, m_os->fakeDialogs, m_os->fakeDesktop,
                                    m_os->fakeScreen);
        m_window->open();
    } else {
        openWindow();
    }
    QVERIFY(waitUntilClosed());
    QCOMPARE(m_os->fakeDesktop.beeps, 1);
    QCOMPARE(m_os->fakeDialogs.messages, QStringList{kCommunicationError.arg(code)});
}

void TestUpdate::cancelEndsTheRequest_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel") << "cancel";
    QTest::newRow("Escape") << "escape";
    // Return works because Cancel is the default button, which windowLayout() checks.
    QTest::newRow("Return") << "return";
    QTest::newRow("close box") << "close";
}

void TestUpdate::cancelEndsTheRequest() {
    QFETCH(QString, how);
    // A newer version is prepared on purpose: if the late answer were read, an alert would appear
    // in the log. behave() has to come second, as reply() resets the behaviour.
    m_server->reply(manifest(otherVersion(1)));
    m_server->behave(TestServer::Behaviour::Silent);
    openWindow();
    // Cancelling sooner could end the check before anything was sent, and answerNow() would then
    // have no connection to try.
    QTRY_COMPARE_WITH_TIMEOUT(m_server->requests, 1, 10000);
    if (how == QLatin1String("cancel"))
        QTest::mouseClick(m_window->cancelButton(), Qt::LeftButton);
    else if (how == QLatin1String("escape"))
        QTest::keyClick(m_window, Qt::Key_Escape);
    else if (how == QLatin1String("return"))
        QTest::keyClick(m_window, Qt::Key_Return);
    else
        m_window->close();
    QVERIFY(waitUntilClosed());
    // An answer that comes after all the same is not looked at.
    m_server->answerNow();
    // Leaves time for a late answer to travel and be handled before the log is found empty.
    QTest::qWait(200);
    QVERIFY(m_os->fakeDialogs.log.isEmpty());
    QCOMPARE(m_os->fakeDesktop.beeps, 0);
}

void TestUpdate::windowLayout() {
    // With no answer coming, the window stays in its checking state while it is measured.
    m_server->behave(TestServer::Behaviour::Silent);
    openWindow();
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Update"));
    QCOMPARE(m_window->size(), QSize(300, 120));
    QCOMPARE(m_window->windowModality(), Qt::ApplicationModal);
    QVERIFY(m_window->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(m_window->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!m_window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!m_window->automaticCheck());
    auto* label = m_window->findChild<QLabel*>(QStringLiteral("status"));
    QCOMPARE(label->geometry(), QRect(20, 19, 266, 20));
    QCOMPARE(label->text(), QStringLiteral("Checking for updates..."));
    auto* progress = m_window->findChild<QProgressBar*>();
    // The bar ends at 20 + 260 = 280 and so does the button at 208 + 72, which leaves a margin of
    // 20 in a window 300 wide.
    QCOMPARE(progress->geometry(), QRect(20, 46, 260, 12));
    QCOMPARE(progress->maximum(), 0); // moving, without an end
    QCOMPARE(m_window->cancelButton()->geometry(), QRect(208, 80, 72, 20));
    QCOMPARE(m_window->cancelButton()->text(), QStringLiteral("Cancel"));
    QVERIFY(m_window->cancelButton()->isDefault());
}

void TestUpdate::opensCentredOverItsWindow_data() {
    QTest::addColumn<QString>("from"); // "given", "active" or "none"
    QTest::addColumn<QRect>("fromGeometry");
    QTest::newRow("over the window given") << "given" << QRect(600, 300, 400, 300);
    QTest::newRow("over the active window") << "active" << QRect(100, 400, 500, 200);
    QTest::newRow("with no window: on the main screen") << "none" << QRect();
    QTest::newRow("over a window partly off the screen: in reach")
        << "given" << QRect(1100, 650, 400, 300);
}

void TestUpdate::opensCentredOverItsWindow() {
    QFETCH(QString, from);
    QFETCH(QRect, fromGeometry);
    QWidget origin;
    if (from != QLatin1String("none")) {
        origin.setGeometry(fromGeometry);
        origin.show();
    }
    if (from == QLatin1String("active")) {
        origin.activateWindow();
        // Activation is up to the window system and takes a moment; without the wait there might
        // be no active window to find.
        QVERIFY(QTest::qWaitForWindowActive(&origin));
    }
    m_server->behave(TestServer::Behaviour::Silent);
    m_window = new UpdateWindow(std::make_unique<UpdateCheck>(m_server->url()), {}, m_os->fakeDialogs, m_os->fakeDesktop,
                                m_os->fakeScreen);
    // In the "active" row no window is passed either, so the update window has to find the active
    // one by itself.
    m_window->open(from == QLatin1String("given") ? &origin : nullptr);
    const QRect main = m_os->fakeScreen.mainUsableGeometry();
    const QRect placed = m_window->geometry();
    const QString seen = QStringLiteral("placed at %1,%2 %3x%4")
                             .arg(placed.x())
                             .arg(placed.y())
                             .arg(placed.width())
                             .arg(placed.height());
    // Frame and all on the screen...
    QVERIFY2(main.contains(placed.marginsAdded(WindowPlacement::kTypicalFrame)), qPrintable(seen));
    // ...and in the middle of the window it comes from, as far as the screen allows.
    const QPoint centre = from == QLatin1String("none") ? main.center() : fromGeometry.center();
    // For the origin at 600,300 with size 400x300 the centre is 799,449, which puts a window of
    // 300x120 at 650,390. An origin that reaches past the lower right has its centre too far out,
    // so the window must be moved up and to the left of it.
    if (from == QLatin1String("none") || main.contains(fromGeometry))
        QCOMPARE(placed.center(), centre);
    else
        QVERIFY2(placed.center().x() < centre.x() && placed.center().y() < centre.y(), qPrintable(seen));
}

void TestUpdate::contentIsCentredBelowTheMenuBar() {
    // The window is widened for its menu bar's titles; its content keeps its
    // layout, in the middle.
    m_server->behave(TestServer::Behaviour::Silent);
    App& app = start(m_server->url());
    QVERIFY(app.runCommand(QStringLiteral("CheckforUpdateCheckNow")));
    QTest::mouseClick(app.help()->selfTestWindow()->checkButton(), Qt::LeftButton);
    QPointer<UpdateWindow> update = app.help()->updateWindow();
    QVERIFY(update && update->isVisible());
    // Without a wider window the offset below would be 0, and the test would pass without testing
    // the centring.
    QVERIFY2(update->width() > UpdateWindow::kWidth, "the menu bar needs no more than the content's width");
    // In a window 360 wide with content 300 wide, left is 30 and the label starts at 50. top is
    // the height the menu bar adds, so the offsets from windowLayout() apply again below it.
    const int left = (update->width() - UpdateWindow::kWidth) / 2;
    const int top = update->height() - UpdateWindow::kHeight;
    QCOMPARE(update->findChild<QLabel*>(QStringLiteral("status"))->geometry(), QRect(left + 20, top + 19, 266, 20));
    QCOMPARE(update->findChild<QProgressBar*>()->geometry(), QRect(left + 20, top + 46, 260, 12));
    QCOMPARE(update->cancelButton()->geometry(), QRect(left + 208, top + 80, 72, 20));
    update->close();
}

void TestUpdate::checkForUpdatesClosesTheSelfTestWindow() {
    // The refused address makes the check fail quickly, yet the failure is delivered through the
    // event loop, so the update window can still be seen open first.
    App& app = start(refusedUrl());
    QVERIFY(app.runCommand(QStringLiteral("CheckforUpdateCheckNow")));
    QPointer<SelfTestWindow> selfTest = app.help()->selfTestWindow();
    QTest::mouseClick(selfTest->checkButton(), Qt::LeftButton);
    QPointer<UpdateWindow> update = app.help()->updateWindow();
    QVERIFY(update && update->isVisible());
    // The self-test window has been closed but is deleted later; this carries that out so the
    // pointer can show it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!selfTest); // closed as the check began
    // 1 is the value of QNetworkReply::ConnectionRefusedError.
    QTRY_COMPARE_WITH_TIMEOUT(m_os->fakeDialogs.messages, QStringList{kCommunicationError.arg(1)}, 10000);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!update);
    QVERIFY(!app.help()->selfTestWindow()); // and it is not made again
}

// Supplies main() with an application object and runs the tests. The include after it is required
// because a class with Q_OBJECT is defined in this source and not in a header.
QTEST_MAIN(TestUpdate)
#include "tst_update.moc"
