/*
 * Runs the platform classes against temporary folders, real sockets, child processes and real
 * dialogs, and checks which copy of the program may run, how dialogs size and end themselves, and
 * what is written to start with the session. A slot with the suffix _data fills a table, and the
 * slot of the same name then runs once per row. The single-instance tests redirect environment
 * variables first, since the lock and socket paths follow from them, and child processes inherit
 * them. The helpers in the unnamed namespaces hold what must be undone, so a check that fails and
 * returns early still cleans up. Dialog calls block, so a timer armed before the call acts from
 * inside it.
 */
#include "platform/fake/fakeservices.h"
#include "platform/qtservices.h"
#include "platform/sessionautostart.h"
#include "platform/singleinstance.h"

#include "testsupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocalSocket>
#include <QMap>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>
#include <optional>
#include <vector>

#ifdef Q_OS_UNIX
#include <cstring>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif


// Qt Test calls the private slots in the order declared here, so a new test needs its declaration
// in this section as well as its body. Q_OBJECT in a .cpp file is why the generated .moc file is
// included at the very end.
class TestPlatform : public QObject {
    Q_OBJECT
private slots:
    void preferencesFolderIsCreated();
    void aSecondStartForTheSameFilesGivesWay_data();
    void aSecondStartForTheSameFilesGivesWay();
    void aStartTakesOverWhatNobodyHolds_data();
    void aStartTakesOverWhatNobodyHolds();
    void laterStartsNeverRunBesideALiveCopy_data();
    void laterStartsNeverRunBesideALiveCopy();
    void aCopyThatIsQuittingIsWaitedFor_data();
    void aCopyThatIsQuittingIsWaitedFor();
    void withoutARuntimeFolderTheLockIsInAPrivateFolder_data();
    void withoutARuntimeFolderTheLockIsInAPrivateFolder();
    void idleCallersAreDropped_data();
    void idleCallersAreDropped();
    void callersBeyondTheCapAreClosedAtOnce();
    void listeningGoesOnAfterAcceptingFails();
    void messageBoxesKeepWithinTheScreen_data();
    void messageBoxesKeepWithinTheScreen();
    void dialogsEndWithTheirParent_data();
    void dialogsEndWithTheirParent();
    void openDialogStartsInAFolder_data();
    void openDialogStartsInAFolder();
    void messageIsTitledWithTheAction();
    void withoutAnXServerNoKeyIsTaken();
    void autostartOnAndOff();
    void autostartEntryIsValid();
    void autostartExecArgument_data();
    void autostartExecArgument();
    void autostartStartsTheProgram_data();
    void autostartStartsTheProgram();
    void autostartEntryOfTheUser_data();
    void autostartEntryOfTheUser();
    void autostartNotWritten_data();
    void autostartNotWritten();
};

void TestPlatform::preferencesFolderIsCreated() {
    QTemporaryDir home;
    const QByteArray old = qgetenv("XDG_CONFIG_HOME");
    const QString config = home.filePath(QStringLiteral("not/yet/there"));
    qputenv("XDG_CONFIG_HOME", config.toLocal8Bit());
    platform::QtFolders folders;
    const QString prefs = folders.preferencesFolder();
    // The variable is written back before the checks, because a failing QCOMPARE returns from the
    // function at once and would leave later tests with a temporary folder that no longer exists.
    // The folder asked for lies three levels below anything that exists, so all of them have to be
    // made.
    qputenv("XDG_CONFIG_HOME", old);
    QCOMPARE(QDir(prefs).absolutePath(), QDir(config).absolutePath());
    QVERIFY(QDir(prefs).exists());
}

// This becomes main(). It needs only the class declaration above: the tests defined further down
// still run, because the slots are found through the generated meta-object.
QTEST_MAIN(TestPlatform)
namespace {

using Claim = platform::SingleInstance::Claim;

// Environment variables set for one test and put back after it.
class Environment {
public:
    ~Environment() {
        // Undone newest first, so that the oldest value of a variable is written last. With X
        // unset at first, set("X", "1") and set("X", "2") remember "unset" and then "1"; going
        // backwards writes "1" and then unsets X, which is how it began.
        for (auto it = m_old.crbegin(); it != m_old.crend(); ++it) {
            if (it->second)
                qputenv(it->first.constData(), *it->second);
            else
                qunsetenv(it->first.constData());
        }
    }
    void set(const char* name, const QString& value) {
        // Remembered before it is changed, or the new value would be the one put back.
        remember(name);
        qputenv(name, value.toLocal8Bit());
    }
    void unset(const char* name) {
        remember(name);
        qunsetenv(name);
    }

private:
    void remember(const char* name) {
        // An empty variable and an absent one both read as an empty array from qgetenv, so absence
        // is kept apart as nullopt and the destructor knows when to unset rather than write.
        m_old.append({name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt});
    }
    QList<std::pair<QByteArray, std::optional<QByteArray>>> m_old;
};

// A running copy in a process of its own (tests/instance_holder).
class Holder {
public:
    // The child takes over this process's environment at the moment it starts, so an Environment
    // has to be filled before a Holder is made. Its error output goes straight to the test's log,
    // while its standard output is kept for nextLine().
    explicit Holder(const QString& key) {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(INSTANCE_HOLDER), {key});
    }
    ~Holder() {
        if (m_process.state() == QProcess::NotRunning)
            return;
        // The end of its standard input is the sign to leave; after 5 seconds without an exit it
        // is killed. Either way no copy goes on holding a lock into the next test, where it could
        // change what claim() finds.
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    // The next line it prints; "<nothing>" when none comes.
    QByteArray nextLine() {
        const QDeadlineTimer deadline(20000);
        // Waited for in slices of 100 ms, since data may arrive that is not yet a whole line. The
        // loop also ends when the process does, and a line it printed before exiting is still
        // returned. These waits do not run this process's event loop, so a SingleInstance living
        // here answers nobody meanwhile.
        while (!m_process.canReadLine() && !deadline.hasExpired() && m_process.state() != QProcess::NotRunning)
            m_process.waitForReadyRead(100);
        return m_process.canReadLine() ? m_process.readLine().trimmed() : QByteArray("<nothing>");
    }
    void tell(const QByteArray& line) { m_process.write(line + '\n'); }
    QProcess& process() { return m_process; }

private:
    QProcess m_process;
};

// What the running copy in this process answers a caller that sends `line`,
// "<closed>" when it closes the connection without an answer.
QByteArray askHere(const QString& serverName, const QByteArray& line) {
    // The server that answers lives in this same thread. The waits therefore go through
    // QTest::qWaitFor, which runs the event loop; a blocking wait on the socket would keep the
    // server from ever reading the line. Each way of failing has a text of its own, so a failed
    // comparison shows how far the call came.
    QLocalSocket socket;
    socket.connectToServer(serverName);
    if (!QTest::qWaitFor([&] { return socket.state() == QLocalSocket::ConnectedState; }, 5000))
        return "<not connected>";
    socket.write(line + '\n');
    // Either event ends the wait, and the answer may come together with the close. The line is
    // therefore looked for first below, and "<closed>" means that no whole line had arrived.
    if (!QTest::qWaitFor([&] { return socket.canReadLine() || socket.state() == QLocalSocket::UnconnectedState; },
                         10000))
        return "<no answer, still connected>";
    return socket.canReadLine() ? socket.readLine().trimmed() : QByteArray("<closed>");
}

// Permission bits do not hold root back, so the tests ask this to choose another kind of obstacle
// or to skip a row.
bool runAsRoot() {
#ifdef Q_OS_UNIX
    return ::geteuid() == 0;
#else
    return false;
#endif
}

#ifdef Q_OS_UNIX
// A socket file that nobody listens on, as a copy that was killed leaves it.
bool makeStaleSocket(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The name has to be shorter than the field, not merely fit it: the address was zeroed, so the
    // byte left over ends the string. With the 108 bytes of Linux, the longest name taken is 107.
    if (name.size() >= qsizetype(sizeof address.sun_path))
        return false;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // Binding creates the socket file. Since listen() is not called and closing the descriptor
    // does not remove the file, what stays behind is a path that refuses every connection.
    const bool bound =
        fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0)
        ::close(fd);
    return bound;
}
#endif

// Used both ways: added to the owner's bits to open a folder to others, and as a mask to check
// that none of these bits is left.
QFile::Permissions othersBits() {
    return QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther |
           QFile::ExeOther;
}

} // namespace

void TestPlatform::aSecondStartForTheSameFilesGivesWay_data() {
    // The first start uses "prefs" in each row, so the rows differ only in how the second one
    // spells its folder. In the last row the folder does not exist, so its path cannot be looked
    // up as a whole, and it still has to count as a different one.
    QTest::addColumn<QString>("second"); // the second start's preferences folder, in the test's folder
    QTest::addColumn<bool>("sameFiles");
    QTest::newRow("the same path") << "prefs" << true;
    QTest::newRow("with a trailing slash") << "prefs/" << true;
    QTest::newRow("through ..") << "other/../prefs" << true;
    QTest::newRow("through a symbolic link") << "link" << true;
    QTest::newRow("through a linked parent") << "linkedParent/prefs" << true;
    QTest::newRow("another folder") << "other" << false;
    QTest::newRow("another folder, not made yet") << "missing/prefs" << false;
}

void TestPlatform::aSecondStartForTheSameFilesGivesWay() {
    QFETCH(QString, second);
    QFETCH(bool, sameFiles);
    QTemporaryDir runtime;
    QTemporaryDir base;
    Environment environment;
    environment.set("XDG_RUNTIME_DIR", runtime.path());
    const QDir dir(base.path());
    QVERIFY(dir.mkpath(QStringLiteral("prefs")) && dir.mkpath(QStringLiteral("other")));
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("prefs")), dir.filePath(QStringLiteral("link"))));
    // The link leads to the base folder itself, so "linkedParent/prefs" reaches the same "prefs"
    // through a link in the middle of the path instead of at its end.
    QVERIFY(QFile::link(base.path(), dir.filePath(QStringLiteral("linkedParent"))));

    Holder first(dir.filePath(QStringLiteral("prefs")));
    // Waiting for this line makes sure the lock is held before the second start tries for it.
    // Without it the two would race, and the second could win.
    QCOMPARE(first.nextLine(), QByteArray("ours"));
    platform::SingleInstance instance(dir.filePath(second));
    if (sameFiles) {
        QCOMPARE(instance.claim(), Claim::OtherAnswered);
        // ...once the first was asked to come forward.
        QCOMPARE(first.nextLine(), QByteArray("activated"));
    } else {
        // With other files there is no copy to give way to, and an empty problem() shows that the
        // lock was really taken rather than done without.
        QCOMPARE(instance.claim(), Claim::Ours);
        QCOMPARE(instance.problem(), QString());
    }
}

void TestPlatform::aStartTakesOverWhatNobodyHolds_data() {
    QTest::addColumn<QString>("leftover"); // what lies where the lock and socket go
    QTest::addColumn<Claim>("expected");
    QTest::newRow("an empty lock file") << "empty" << Claim::Ours;
    QTest::newRow("a lock file of garbage") << "garbage" << Claim::Ours;
    QTest::newRow("a folder where the lock goes") << "folder" << Claim::Ours;
    QTest::newRow("a link to nothing where the lock goes") << "dangling link" << Claim::Ours;
    QTest::newRow("the lock of a process that is gone, and its socket") << "dead process" << Claim::Ours;
    QTest::newRow("a socket file that nobody listens on") << "socket" << Claim::Ours;
    // Nothing can be locked there, and nobody answers: it starts all the same.
    QTest::newRow("a read-only folder") << "read-only" << Claim::Unguarded;
    QTest::newRow("a full disk") << "full" << Claim::Unguarded;
}

void TestPlatform::aStartTakesOverWhatNobodyHolds() {
    QFETCH(QString, leftover);
    QFETCH(Claim, expected);
    QTemporaryDir base;
    const QString runtime = base.filePath(QStringLiteral("runtime"));
    // Only the owner may enter, because a runtime folder open to others is passed over in favour
    // of the cache folder (see withoutARuntimeFolderTheLockIsInAPrivateFolder).
    QVERIFY(QDir().mkdir(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    Environment environment;
    environment.set("XDG_RUNTIME_DIR", runtime);
    const QString key = base.filePath(QStringLiteral("prefs"));
    QString lock;
    QString socket;
    {
        // Asked only for its paths and gone before anything is put there. The paths depend on the
        // key and the environment, so the instance made later with the same key uses the same
        // ones.
        const platform::SingleInstance probe(key);
        lock = probe.lockFilePath();
        socket = probe.serverName();
    }
    // If the lock lay elsewhere, the leftovers would be put where they disturb nothing, and the
    // rows would pass without having tested anything.
    QVERIFY(lock.startsWith(runtime));
    const auto write = [](const QString& path, const QByteArray& bytes) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
    // Declared after the temporary folder and before the instance: destruction runs backwards, so
    // the instance lets go first, then the mount goes, and only then is the folder underneath
    // removed.
    std::unique_ptr<TmpfsMount> mount;
    if (leftover == QLatin1String("empty")) {
        QVERIFY(write(lock, {}));
    } else if (leftover == QLatin1String("garbage")) {
        // No line of this can be read as a process number, and the first one is far longer than a
        // number would be.
        QVERIFY(write(lock, QByteArray(300, '\x7f') + "\n\n"));
    } else if (leftover == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(lock));
    } else if (leftover == QLatin1String("dangling link")) {
        QVERIFY(QFile::link(base.filePath(QStringLiteral("nothing")), lock));
    } else if (leftover == QLatin1String("dead process")) {
        // A lock file holds the process number, the program's name and the host, one to a line.
        // The number lies far above those Linux hands out (at most 4194304), so no such process
        // runs, and the host is this machine, so that can be found out here.
        QVERIFY(write(lock, "2147483000\nglimmora\n" + QSysInfo::machineHostName().toUtf8() + "\n"));
#ifdef Q_OS_UNIX
        QVERIFY(makeStaleSocket(socket));
#endif
    } else if (leftover == QLatin1String("socket")) {
#ifdef Q_OS_UNIX
        QVERIFY(makeStaleSocket(socket));
#endif
    } else if (leftover == QLatin1String("read-only") && !runAsRoot()) {
        // Reading and entering stay allowed, so what fails is creating the lock and the socket.
        // Root is not stopped by this and takes the last branch, as the full disk does for every
        // user.
        QVERIFY(QFile::setPermissions(runtime, QFile::ReadOwner | QFile::ExeOwner));
    } else {
        // Root may write anywhere: the folder is a file system of its own.
        mount = std::make_unique<TmpfsMount>(runtime, leftover == QLatin1String("full") ? QStringLiteral("size=64k,mode=0700")
                                                                                    : QStringLiteral("ro,mode=0700"));
        if (!mount->mounted())
            QSKIP(qPrintable(QStringLiteral("no file system can be mounted here: %1").arg(mount->whyNot())));
        if (leftover == QLatin1String("full")) {
            // Filled to the last byte.
            QVERIFY(mount->fill());
        }
    }

    platform::SingleInstance instance(key);
    // Connected before claim(), so that no request can come in uncounted.
    QSignalSpy asked(&instance, &platform::SingleInstance::activationRequested);
    QCOMPARE(instance.claim(), expected);
    if (expected == Claim::Unguarded) {
        // A start without a lock has to say which file it could not lock, in the form the user
        // sees paths.
        QVERIFY2(instance.problem().contains(QDir::toNativeSeparators(lock)), qPrintable(instance.problem()));
        // The owner may write again before the temporary folder and its contents are removed.
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return;
    }
    QCOMPARE(instance.problem(), QString());
    // The lock is this one's now...
    QFile held(lock);
    QVERIFY(held.open(QIODevice::ReadOnly));
    // The first line of the lock names its holder, so this process's number there shows that the
    // leftover was replaced and not merely tolerated.
    QCOMPARE(held.readLine().trimmed(), QByteArray::number(QCoreApplication::applicationPid()));
    // ...and later starts reach it.
    QCOMPARE(askHere(socket, "activate"), QByteArray("ok"));
    // Exactly one: the request reached this instance and was passed on once.
    QCOMPARE(asked.count(), 1);
}

void TestPlatform::laterStartsNeverRunBesideALiveCopy_data() {
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QByteArray>("later"); // what a later start does
    // No runtime folder, and a home folder so deep that a socket beside the
    // lock in its cache folder would pass the length of a socket's address.
    QTest::newRow("a deep home folder") << "deep home" << QByteArray("other");
    // Later starts cannot reach the first: they give way all the same.
    QTest::newRow("a folder where the socket goes") << "folder" << QByteArray("busy other");
    QTest::newRow("a file where the socket goes") << "file" << QByteArray("busy other");
    // Read as a lock, a pipe would keep the start waiting for a writer.
    QTest::newRow("a pipe where the lock goes") << "pipe" << QByteArray("other");
    QTest::newRow("a link to a pipe where the lock goes") << "link to a pipe" << QByteArray("other");
}

void TestPlatform::laterStartsNeverRunBesideALiveCopy() {
    // The lock alone decides who runs: each start is a process of its own
    // (instance_holder), and none of them waits long.
    QFETCH(QString, setting);
    QFETCH(QByteArray, later);
#ifndef Q_OS_UNIX
    QSKIP("socket addresses and their length are those of Unix");
#endif
    QTemporaryDir base;
    QTemporaryDir temporary;
    Environment environment;
    // Whatever ends up in the temporary folder stays in one that belongs to this row alone, where
    // no other run can have left a socket. Without XDG_CACHE_HOME the cache folder follows from
    // HOME, which the first row sets.
    environment.set("TMPDIR", temporary.path());
    environment.unset("XDG_CACHE_HOME");
    const QString key = base.filePath(QStringLiteral("prefs"));
    QString obstacle;
    if (setting == QLatin1String("deep home")) {
        // Long enough to pass the limit by itself: with a base path of 25 characters, the home
        // folder has 25 + 1 + 80 = 106, and "/.cache/" makes it 114, more than the 108 bytes of a
        // Linux socket address, before any file name is added.
        const QString home = base.filePath(QString(80, u'h'));
        QVERIFY(QDir().mkpath(home));
        environment.set("HOME", home);
        environment.unset("XDG_RUNTIME_DIR");
    } else {
        const QString runtime = base.filePath(QStringLiteral("runtime"));
        QVERIFY(QDir().mkdir(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        environment.set("XDG_RUNTIME_DIR", runtime);
        // Made after the environment is set and before the obstacle is, since it is what tells
        // where the obstacle belongs.
        const platform::SingleInstance probe(key);
        if (setting == QLatin1String("folder")) {
            obstacle = probe.serverName();
            QVERIFY(QDir().mkdir(obstacle));
        } else if (setting == QLatin1String("file")) {
            obstacle = probe.serverName();
            QFile file(obstacle);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write("mine") == 4);
        } else {
#ifdef Q_OS_UNIX
            // In the first case the pipe itself has the lock's name. In the second it lies beside
            // it and the lock's name is a link to it, so a look at the link alone would not show
            // that opening it leads to a pipe.
            const QString pipe =
                setting == QLatin1String("pipe") ? probe.lockFilePath() : runtime + QStringLiteral("/pipe");
            QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
            if (pipe != probe.lockFilePath())
                QVERIFY(QFile::link(pipe, probe.lockFilePath()));
#endif
        }
    }
    Holder first(key);
    QCOMPARE(first.nextLine(), QByteArray("ours"));
    // Twice, because the first of the later starts could do harm that shows only afterwards, such
    // as removing the socket or the lock of the running copy. The second round has to end exactly
    // as the first did.
    for (int start = 0; start < 2; ++start) {
        Holder second(key);
        QCOMPARE(second.nextLine(), later);
        // A start that gives way ends by itself. Waiting for that keeps the rounds apart, so no
        // two later starts run at once.
        QVERIFY(second.process().waitForFinished(10000));
        // Read in every round where the first copy can be reached, to keep its output in step: a
        // line left over from round one would otherwise be taken for the answer to round two. With
        // "busy other" no request gets through, so there is no line to wait for.
        if (later == QByteArray("other"))
            QCOMPARE(first.nextLine(), QByteArray("activated"));
    }
    if (!obstacle.isEmpty()) {
        // What was put there is nobody's socket: it stays.
        QCOMPARE(QFileInfo(obstacle).isDir(), setting == QLatin1String("folder"));
        QVERIFY(QFileInfo::exists(obstacle));
    } else {
        const QString socket = platform::SingleInstance(key).serverName();
        // The address field has 104 bytes on macOS and the BSDs and 108 on Linux, so a name below
        // 104 with its end mark fits all of them. The encoded bytes are counted, not the
        // characters, since a letter outside ASCII takes more than one.
        QVERIFY2(QFile::encodeName(socket).size() < 104, qPrintable(socket));
    }
}

void TestPlatform::aCopyThatIsQuittingIsWaitedFor_data() {
    QTest::addColumn<int>("busyMs"); // how long it goes without answering before it goes
    QTest::addColumn<Claim>("expected");
    // Far within the wait, on a loaded machine too.
    QTest::newRow("it goes within the wait") << 300 << Claim::Ours;
    // Still there, it runs: this start gives way rather than run beside it.
    QTest::newRow("it never goes") << 60000 << Claim::OtherBusy;
}

void TestPlatform::aCopyThatIsQuittingIsWaitedFor() {
    // The running copy was asked to quit and is saving a large table: it
    // holds the lock but answers nobody. A start meanwhile does not give way
    // to it, which would leave nothing running.
    QFETCH(int, busyMs);
    QFETCH(Claim, expected);
#ifndef Q_OS_UNIX
    QSKIP("the running copy is told to be busy on its standard input, read on Unix only");
#endif
    QTemporaryDir runtime;
    QTemporaryDir base;
    Environment environment;
    environment.set("XDG_RUNTIME_DIR", runtime.path());
    Holder quitting(base.path());
    QCOMPARE(quitting.nextLine(), QByteArray("ours"));
    quitting.tell("busy " + QByteArray::number(busyMs));
    // The copy confirms that it is busy before this start begins. Otherwise it might still answer
    // the request, and the result would be OtherAnswered.
    QCOMPARE(quitting.nextLine(), QByteArray("busy"));
    platform::SingleInstance instance(base.path());
    QCOMPARE(instance.claim(), expected);
    if (expected == Claim::Ours) {
        // It had gone: it ended the usual way.
        QVERIFY(quitting.process().waitForFinished(10000));
        QCOMPARE(quitting.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(quitting.process().exitCode(), 0);
        // Asked only after the process has finished, so nextLine() returns at once instead of
        // waiting its 20 seconds. An "activated" here would mean that the request had been
        // answered after all.
        QCOMPARE(quitting.nextLine(), QByteArray("<nothing>")); // it never answered
    } else {
        // The other copy is still busy when this row ends, so cleaning up may take the 5 seconds
        // that ~Holder allows before it kills the process.
        QVERIFY2(instance.problem().contains(QStringLiteral("did not answer")), qPrintable(instance.problem()));
    }
}

void TestPlatform::withoutARuntimeFolderTheLockIsInAPrivateFolder_data() {
    QTest::addColumn<QString>("runtime"); // none, or a folder open to others
    QTest::addColumn<QString>("cache");   // what glimmora/ in the cache folder is before the start
    QTest::addColumn<Claim>("expected");
    QTest::newRow("not made yet") << "none" << "missing" << Claim::Ours;
    QTest::newRow("a runtime folder open to others") << "open" << "missing" << Claim::Ours;
    QTest::newRow("open to others: closed") << "none" << "open" << Claim::Ours;
    QTest::newRow("a link to a folder elsewhere: not used") << "none" << "link" << Claim::Unguarded;
    QTest::newRow("another user's: not used") << "none" << "foreign" << Claim::Unguarded;
}

// The lock and the socket go to the runtime folder only if that is closed to others, and otherwise
// to the program's folder in the cache. That one is made if missing and closed if it is the user's
// own, but a link or another user's folder is refused, and the start goes on unguarded.
void TestPlatform::withoutARuntimeFolderTheLockIsInAPrivateFolder() {
    QFETCH(QString, runtime);
    QFETCH(QString, cache);
    QFETCH(Claim, expected);
    QTemporaryDir base;
    const QDir dir(base.path());
    Environment environment;
    if (runtime == QLatin1String("none")) {
        environment.unset("XDG_RUNTIME_DIR");
    } else {
        QVERIFY(dir.mkdir(QStringLiteral("runtime")));
        // Set in a step of its own, because the process's umask takes bits away from the
        // permissions a folder is created with.
        QVERIFY(QFile::setPermissions(dir.filePath(QStringLiteral("runtime")),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | othersBits()));
        environment.set("XDG_RUNTIME_DIR", dir.filePath(QStringLiteral("runtime")));
    }
    environment.set("XDG_CACHE_HOME", dir.filePath(QStringLiteral("cache")));
    const QString folder = dir.filePath(QStringLiteral("cache/glimmora"));
    const QString elsewhere = dir.filePath(QStringLiteral("shared"));
    // Only the cache folder itself is made here. In the "missing" rows the program's own folder in
    // it has to come from claim().
    QVERIFY(dir.mkpath(QStringLiteral("cache")) && dir.mkpath(QStringLiteral("shared")));
    if (cache == QLatin1String("open")) {
        QVERIFY(dir.mkpath(QStringLiteral("cache/glimmora")));
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | othersBits()));
    } else if (cache == QLatin1String("link")) {
        QVERIFY(QFile::setPermissions(elsewhere, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | othersBits()));
        QVERIFY(QFile::link(elsewhere, folder));
    } else if (cache == QLatin1String("foreign")) {
        if (!runAsRoot())
            QSKIP("only root can give a folder to another user");
        QVERIFY(dir.mkpath(QStringLiteral("cache/glimmora")));
        // Given as a number, so that no account of a certain name need exist. Afterwards the
        // folder has an owner other than the user running the test, whatever its permissions say.
        QCOMPARE(QProcess::execute(QStringLiteral("chown"), {QStringLiteral("65534"), folder}), 0);
    }

    platform::SingleInstance instance(dir.filePath(QStringLiteral("prefs")));
    QCOMPARE(instance.claim(), expected);
    // Checked in every row: in the one with the link, a file here would mean that the link had
    // been followed.
    QVERIFY(QDir(elsewhere).isEmpty());
    if (expected == Claim::Unguarded) {
        QVERIFY2(instance.problem().contains(folder), qPrintable(instance.problem()));
        return;
    }
    QCOMPARE(QFileInfo(instance.lockFilePath()).absolutePath(), folder);
    QCOMPARE(QFileInfo(instance.serverName()).absolutePath(), folder);
    // The folder and the socket are both checked, as each has permissions of its own. In the
    // "open" row this also shows that the bits set above were taken away again.
    QCOMPARE(QFileInfo(folder).permissions() & othersBits(), QFile::Permissions());
    QCOMPARE(QFileInfo(instance.serverName()).permissions() & othersBits(), QFile::Permissions());
    QCOMPARE(askHere(instance.serverName(), "activate"), QByteArray("ok"));
}

void TestPlatform::idleCallersAreDropped_data() {
    QTest::addColumn<QByteArray>("sent");
    // None of the rows sends a line end, so no request is ever complete: one says nothing, one
    // stops after 5 of the 8 letters of "activate", and one passes the longest line allowed by 10
    // bytes.
    QTest::newRow("nothing") << QByteArray();
    QTest::newRow("half a line") << QByteArray("activ");
    QTest::newRow("a line too long") << QByteArray(platform::SingleInstance::kMaxLine + 10, 'a');
}

void TestPlatform::idleCallersAreDropped() {
    QFETCH(QByteArray, sent);
    QTemporaryDir runtime;
    QTemporaryDir base;
    Environment environment;
    environment.set("XDG_RUNTIME_DIR", runtime.path());
    platform::SingleInstance instance(base.path());
    QCOMPARE(instance.claim(), Claim::Ours);
    QSignalSpy asked(&instance, &platform::SingleInstance::activationRequested);
    QLocalSocket caller;
    caller.connectToServer(instance.serverName());
    QTRY_COMPARE(caller.state(), QLocalSocket::ConnectedState);
    // Written as it is, without the line end that askHere() adds, so the server goes on waiting
    // for the rest until it gives up on the caller.
    caller.write(sent);
    QTRY_COMPARE_WITH_TIMEOUT(caller.state(), QLocalSocket::UnconnectedState, 10000);
    // Closed without a word, and no half request was taken for a whole one: "activ" must not raise
    // the window when the connection ends.
    QCOMPARE(caller.readAll(), QByteArray());
    QCOMPARE(asked.count(), 0);
    // Others are still answered.
    QCOMPARE(askHere(instance.serverName(), "activate"), QByteArray("ok"));
    QCOMPARE(askHere(instance.serverName(), "something else"), QByteArray("unknown"));
    // Of the two lines just sent, only "activate" counts. The unknown one is answered but asks for
    // nothing.
    QCOMPARE(asked.count(), 1);
}

void TestPlatform::callersBeyondTheCapAreClosedAtOnce() {
    QTemporaryDir runtime;
    QTemporaryDir base;
    Environment environment;
    environment.set("XDG_RUNTIME_DIR", runtime.path());
    platform::SingleInstance instance(base.path());
    QCOMPARE(instance.claim(), Claim::Ours);
    QSignalSpy asked(&instance, &platform::SingleInstance::activationRequested);
    std::vector<std::unique_ptr<QLocalSocket>> idle;
    // These fill every place there is. They are not waited for one by one; the event loop that
    // runs inside askHere() lets the server accept them, in the order in which they connected.
    for (int i = 0; i < platform::SingleInstance::kMaxCallers; ++i) {
        idle.push_back(std::make_unique<QLocalSocket>());
        idle.back()->connectToServer(instance.serverName());
    }
    // One more, who asks: it comes after the others, and is closed unanswered.
    QCOMPARE(askHere(instance.serverName(), "activate"), QByteArray("<closed>"));
    QCOMPARE(asked.count(), 0);
    // The newcomer is turned away, not one of those already in. This has to be looked at right
    // away, since idle callers are dropped after a while too.
    for (const auto& caller : idle)
        QCOMPARE(caller->state(), QLocalSocket::ConnectedState);
    // Once one of them has gone, a caller is answered again.
    idle.front()->disconnectFromServer();
    QByteArray answer;
    // The server learns of the freed place only when its events run, so the first tries may still
    // be closed. Those emit no signal, which is why the count below is exactly 1 however many
    // tries it takes.
    QVERIFY(QTest::qWaitFor([&] { return (answer = askHere(instance.serverName(), "activate")) == "ok"; }, 10000));
    QCOMPARE(asked.count(), 1);
}

void TestPlatform::listeningGoesOnAfterAcceptingFails() {
#ifndef Q_OS_UNIX
    QSKIP("file descriptors run out this way on Unix only");
#else
    // With no file descriptor left, a caller cannot be accepted: Qt's server
    // then stops listening (rather than trying again at once, forever), and
    // this one listens again once descriptors are free.
    QTemporaryDir runtime;
    QTemporaryDir base;
    Environment environment;
    environment.set("XDG_RUNTIME_DIR", runtime.path());
    platform::SingleInstance instance(base.path());
    QCOMPARE(instance.claim(), Claim::Ours);
    const QByteArray path = QFile::encodeName(instance.serverName());
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    QVERIFY(size_t(path.size()) < sizeof address.sun_path);
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    // Opened while descriptors are still to be had, and as a plain socket: it is also the one that
    // is copied below to use up the rest.
    const int caller = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    QVERIFY(caller >= 0);

    rlimit limit{};
    QCOMPARE(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    const rlimit original = limit;
    // At most 512, so that filling up takes a moment even where the limit is very high. Only the
    // soft limit changes, and it may be raised back to its old value without special rights.
    limit.rlim_cur = std::min<rlim_t>(limit.rlim_cur, 512);
    QCOMPARE(::setrlimit(RLIMIT_NOFILE, &limit), 0);
    QList<int> fillers;
    // Each copy takes one more descriptor until dup() returns -1, which means that none is left in
    // the process.
    for (int fd = ::dup(caller); fd >= 0; fd = ::dup(caller))
        fillers.append(fd);
    const auto release = [&] {
        for (int fd : std::as_const(fillers))
            ::close(fd);
        // Emptied because this runs twice, once by hand and once from the guard. By the second
        // time the same numbers may belong to other files, and closing them again would close
        // those.
        fillers.clear();
        ::setrlimit(RLIMIT_NOFILE, &original);
    };
    // A failed check returns before the release by hand, and the rest of the test program could
    // then open nothing.
    const auto releaseOnFailure = qScopeGuard(release);
    // Connecting needs no new descriptor on this side, as the system puts the caller in the
    // server's queue. Accepting it does need one, and that is tried once the event loop runs in
    // the next line.
    QCOMPARE(::connect(caller, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    // When the server closes, it removes its socket file, which is how the stop can be seen from
    // outside.
    QTRY_VERIFY2(!QFileInfo::exists(instance.serverName()), "the server did not stop listening");
    release();
    ::close(caller);
    QByteArray answer;
    // Descriptors had to be freed first, since askHere() needs one for itself. The server comes
    // back in its own time; a try that finds no server takes up to 5 seconds, so 20 leave room for
    // several.
    const bool answered =
        QTest::qWaitFor([&] { return (answer = askHere(instance.serverName(), "activate")) == "ok"; }, 20000);
    QVERIFY2(answered, answer.constData());
#endif
}

namespace {
// Runs `action` on the first modal dialog shown from now on, once it is up.
class ModalWatch {
public:
    // Has to be made before the call that opens the dialog and to live until it returns. That call
    // blocks in an event loop of its own, and the timer fires inside it.
    explicit ModalWatch(std::function<void(QWidget*)> action) {
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this, action] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                // Stopped first, so that the action runs once: it may run events itself or leave
                // the dialog up a little longer, and the next tick would find the same dialog
                // again.
                m_timer.stop();
                action(modal);
            }
        });
        m_timer.start(10);
    }

private:
    QTimer m_timer;
};

// Only for failure messages: a rectangle at 100,100 that is 300 wide and 200 high reads "100,100
// 300x200".
QString rectText(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}
} // namespace

void TestPlatform::messageBoxesKeepWithinTheScreen_data() {
    QTest::addColumn<QString>("kind"); // message, confirm or alert (the text as its explanation)
    QTest::addColumn<QString>("text");
    QString words;
    // The sentence has 29 characters, so the loop stops at 17,656 repeats, or 512,024 characters,
    // the first length not below 512,000. It has spaces to wrap at; the next text has none, so
    // wrapping at words cannot make it narrower.
    while (words.size() < 500 * 1024)
        words += QStringLiteral("Larger fonts and a new look. ");
    const QString oneLine = QString(100 * 1024, u'x') + QStringLiteral(".txt");
    const QString lines = QStringLiteral("line\n").repeated(20000);
    QTest::newRow("message: 500 KB of words") << "message" << words;
    QTest::newRow("message: a file name of 100 KB on one line")
        << "message" << QStringLiteral("The file %1 could not be read.").arg(oneLine);
    QTest::newRow("message: 20,000 short lines") << "message" << lines;
    QTest::newRow("confirm: a file name of 100 KB on one line") << "confirm" << oneLine;
    QTest::newRow("alert: 500 KB of words") << "alert" << words;
    QTest::newRow("alert: 100 KB on one line") << "alert" << oneLine;
    QTest::newRow("alert: 20,000 short lines") << "alert" << lines;
}

void TestPlatform::messageBoxesKeepWithinTheScreen() {
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QWidget parent;
    parent.setGeometry(100, 100, 300, 200);
    parent.show();
    QRect box;
    QRect area;
    QList<QRect> buttons;
    // Only measured in here and checked after the call: the dialog is gone by then, and a failing
    // QVERIFY inside the lambda would leave just the lambda, not the test.
    ModalWatch watch([&](QWidget* modal) {
        box = modal->frameGeometry();
        area = modal->screen()->availableGeometry();
        // Hidden buttons are found as well and have no meaningful place. A button's position is
        // relative to its parent widget, so it is turned into screen coordinates before it is
        // compared with the screen.
        for (QAbstractButton* button : modal->findChildren<QAbstractButton*>())
            if (button->isVisible())
                buttons.append(QRect(button->mapToGlobal(QPoint(0, 0)), button->size()));
        // Ends the dialog the way Cancel does, which is why confirm() has to return false below.
        static_cast<QDialog*>(modal)->done(QDialog::Rejected);
    });
    platform::QtDialogs dialogs;
    if (kind == QLatin1String("message"))
        dialogs.message(&parent, text);
    else if (kind == QLatin1String("confirm"))
        QVERIFY(!dialogs.confirm(&parent, text));
    else
        dialogs.alert(&parent, {QStringLiteral("New version available!"), QStringLiteral("Version 9.9 is now available."),
                                text, QStringLiteral("Go to Website")});
    QVERIFY2(!box.isNull(), "no dialog came up");
    QVERIFY2(area.contains(box), qPrintable(QStringLiteral("a box of %1 on a screen of %2").arg(rectText(box), rectText(area))));
    // Without a visible button the loop would check nothing and pass, though the user would have
    // no way to answer.
    QVERIFY(!buttons.isEmpty());
    for (const QRect& button : std::as_const(buttons))
        QVERIFY2(area.contains(button),
                 qPrintable(QStringLiteral("a button at %1 on a screen of %2").arg(rectText(button), rectText(area))));
}

void TestPlatform::dialogsEndWithTheirParent_data() {
    QTest::addColumn<QString>("kind");
    // Unattended: the system asks the program to end while the dialog waits,
    // and nobody may be there to answer it (a message at quit, say).
    QTest::addColumn<bool>("unattended");
    // Six kinds of dialog, each ended in two ways, make twelve rows.
    for (const char* kind : {"message", "confirm", "alert", "color", "open", "save"}) {
        QTest::addRow("%s, parent closed", kind) << QString::fromLatin1(kind) << false;
        QTest::addRow("%s, nobody there", kind) << QString::fromLatin1(kind) << true;
    }
}

void TestPlatform::dialogsEndWithTheirParent() {
    // The window a dialog belongs to is closed while the dialog runs (a quit
    // from the session, say): the call ends as if Cancel had been pressed.
    QFETCH(QString, kind);
    QTemporaryDir folder;
    QFETCH(bool, unattended);
    // Turns null when the widget is deleted, so the same variable shows at the end whether the
    // parent is gone. The guard below can delete it in either case, since deleting a null pointer
    // does nothing.
    QPointer<QWidget> parent = new QWidget;
    parent->setGeometry(100, 100, 300, 200);
    parent->show();
    const auto keep = qScopeGuard([&parent] { delete parent; });
    bool seen = false;
    platform::QtDialogs dialogs;
    // Runs while the dialog call below is still on the stack. Deleting the parent takes its child
    // widgets with it, so the call has to return without touching the dialog again; the unattended
    // case leaves the parent alone.
    ModalWatch watch([&](QWidget*) {
        seen = true;
        if (unattended)
            dialogs.setUnattended(true);
        else
            delete parent;
    });
    if (kind == QLatin1String("message")) {
        // There is no result to check: coming back at all is what counts, as nobody presses the
        // button.
        dialogs.message(parent, QStringLiteral("Saved."));
    } else if (kind == QLatin1String("confirm")) {
        QVERIFY(!dialogs.confirm(parent, QStringLiteral("Delete?")));
    } else if (kind == QLatin1String("alert")) {
        QCOMPARE(dialogs.alert(parent, {QStringLiteral("New"), QStringLiteral("Version 9.9"), QStringLiteral("x"),
                                        QStringLiteral("Go to Website")}),
                 platform::Dialogs::AlertButton::Cancel);
    } else if (kind == QLatin1String("color")) {
        QVERIFY(!dialogs.pickColor(parent, Qt::red, QStringLiteral("Text color")));
    } else if (kind == QLatin1String("open")) {
        QCOMPARE(dialogs.openFile(parent, QStringLiteral("Open"), folder.path()), QString());
    } else {
        QCOMPARE(dialogs.saveFile(parent, QStringLiteral("Save"), folder.path(), QStringLiteral("a.txt")), QString());
    }
    // A call that returned without showing anything would give the same results as a cancelled
    // one.
    QVERIFY2(seen, "no dialog came up");
    // Compares two opposites in one line: the parent is gone exactly when the row closed it, and
    // ending an unattended dialog leaves the window standing.
    QCOMPARE(!parent, !unattended);
}

void TestPlatform::openDialogStartsInAFolder_data() {
    QTest::addColumn<bool>("folderExists");
    QTest::newRow("in the folder") << true;
    QTest::newRow("folder missing: home") << false;
}

// The open dialog shows the folder it is given, or the home folder when that
// one does not exist, never a folder's name as the file to open; it offers
// the kinds of file asked for, every file last.
void TestPlatform::openDialogStartsInAFolder() {
    QFETCH(bool, folderExists);
    QTemporaryDir folder;
    // The second path lies in the temporary folder but is not made, so "Documents" is the name
    // that could wrongly turn up as the file to open.
    const QString start = folderExists ? folder.path() : folder.filePath(QStringLiteral("Documents"));
    QString shown;
    QString name = QStringLiteral("(not seen)");
    QStringList filters;
    ModalWatch watch([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (dialog) {
            shown = dialog->directory().absolutePath();
            filters = dialog->nameFilters();
            // The name Qt's own file dialog gives its field; a native dialog has no such child.
            // Both this fallback and the starting value of the name are not empty, so a field that
            // was not found fails the check instead of passing as an empty one.
            const auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            name = edit ? edit->text() : QStringLiteral("(no name field)");
        }
        // Closing counts as cancelling, so openFile() returns an empty string.
        modal->close();
    });
    platform::QtDialogs dialogs;
    QCOMPARE(dialogs.openFile(nullptr, QStringLiteral("Open"), start,
                              {QStringLiteral("CSV files (*.csv)"), QStringLiteral("All files (*)")}),
             QString());
    QCOMPARE(shown, folderExists ? QDir(start).absolutePath() : QDir::home().absolutePath());
    QCOMPARE(name, QString());
    QCOMPARE(filters, QStringList({"CSV files (*.csv)", "All files (*)"}));
}

// A message box may be titled with what failed instead of the program's name.
void TestPlatform::messageIsTitledWithTheAction() {
    QStringList titles;
    ModalWatch watch([&](QWidget* modal) {
        titles.append(modal->windowTitle());
        modal->close();
    });
    platform::QtDialogs dialogs;
    dialogs.message(nullptr, QStringLiteral("It could not be read."), QStringLiteral("Import Phrases"));
    // Compared as a list, so that an empty one shows that no dialog came up at all.
    QCOMPARE(titles, QStringList{"Import Phrases"});
}

void TestPlatform::withoutAnXServerNoKeyIsTaken() {
    // The offscreen platform, like Wayland, lets no program take keys from
    // the desktop: every key comes back.
    platform::QtServices services;
    const QKeySequence knewIt(Qt::CTRL | Qt::ALT | Qt::Key_K);
    const QKeySequence missedIt(Qt::CTRL | Qt::ALT | Qt::Key_M);
    // The empty sequence in the middle asks for no key, so it is not reported as refused. The
    // other two come back in the order given, from which the caller can tell which of its keys do
    // not work.
    const QList<QKeySequence> notTaken = services.globalShortcuts().take({knewIt, QKeySequence(), missedIt});
    QCOMPARE(QKeySequence::listToString(notTaken), QKeySequence::listToString({knewIt, missedIt}));
}

namespace {

// The keys of an entry's [Desktop Entry] group, as written.
QMap<QByteArray, QByteArray> desktopEntryKeys(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Nothing is trimmed or unescaped: "Exec=/a=b" splits at the first sign into "Exec" and
    // "/a=b", and "Hidden = true" would give a key that ends in a space. A key given twice keeps
    // its last value. A file that cannot be read gives an empty map, and a check for a key in it
    // then fails.
    QMap<QByteArray, QByteArray> keys;
    bool inMainGroup = false;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith('['))
            inMainGroup = line == "[Desktop Entry]";
        else if (inMainGroup && line.contains('='))
            keys.insert(line.left(line.indexOf('=')), line.mid(line.indexOf('=') + 1));
    }
    return keys;
}

// What desktop-file-validate says against the entry (errors and warnings;
// hints are not faults), or nothing when it passes. Without the tool,
// std::nullopt.
std::optional<QString> validationProblems(const QString& path) {
    QProcess validate;
    validate.setProcessChannelMode(QProcess::MergedChannels);
    validate.start(QStringLiteral("desktop-file-validate"), {path});
    // A tool that cannot be started is told apart from one with nothing to say: the first gives no
    // value, the second an empty string, and the callers skip on one and pass on the other.
    if (!validate.waitForStarted(10000))
        return std::nullopt;
    validate.waitForFinished(30000);
    const QString output = QString::fromLocal8Bit(validate.readAll());
    QStringList problems;
    for (const QString& line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (!line.contains(QLatin1String("hint:")))
            problems << line;
    }
    // A bad exit counts even if no line was printed or every line was a hint, so a silent failure
    // is not taken for a pass.
    if (validate.exitStatus() != QProcess::NormalExit || validate.exitCode() != 0)
        problems << QStringLiteral("exit code %1").arg(validate.exitCode());
    return problems.join(QLatin1Char('\n'));
}

const char* const kNoValidator = "desktop-file-validate is not installed (package desktop-file-utils)";

// The checks in here leave only this function when they fail. The test is marked as failed but
// goes on with the file missing or incomplete.
void writeFile(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(file.errorString()));
    QCOMPARE(file.write(data), data.size());
}

QByteArray fileData(const QString& path) {
    QFile file(path);
    // A text instead of nothing, so that a missing file and an empty one can be told apart.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

} // namespace

void TestPlatform::autostartOnAndOff() {
    // The configuration folder need not exist yet: switching on makes it.
    QTemporaryDir home;
    const QString config = home.filePath(QStringLiteral("config"));
    platform::SessionAutostart autostart(QStringLiteral("/usr/bin/glimmora"), config);
    const QString entry = config + QStringLiteral("/autostart/glimmora.desktop");
    QCOMPARE(autostart.entryPath(), entry);
    QVERIFY(!autostart.enabled());

    QCOMPARE(autostart.setEnabled(true), QString());
    QVERIFY(autostart.enabled());
    QVERIFY(QFileInfo(entry).isFile());
    // On again rewrites the entry, and nothing beside it is left behind.
    QCOMPARE(autostart.setEnabled(true), QString());
    QVERIFY(autostart.enabled());
    // Hidden files are listed too, since a temporary file used while writing could have a name
    // that begins with a dot.
    QCOMPARE(QDir(QFileInfo(entry).absolutePath())
                 .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("glimmora.desktop")});

    QCOMPARE(autostart.setEnabled(false), QString());
    QVERIFY(!autostart.enabled());
    QVERIFY(!QFileInfo::exists(entry));
    // Off when it is off already (the user removed the entry) is no fault.
    QCOMPARE(autostart.setEnabled(false), QString());
    QVERIFY(!autostart.enabled());

    // Another object on the same folder (the next start) sees the state.
    QCOMPARE(autostart.setEnabled(true), QString());
    // The new object is given only the folder, so the state has to come from the disk and not from
    // the object that switched it on.
    QVERIFY(platform::SessionAutostart(QStringLiteral("/usr/bin/glimmora"), config).enabled());
}

void TestPlatform::autostartEntryIsValid() {
    QTemporaryDir config;
    platform::SessionAutostart autostart(QStringLiteral("/usr/bin/glimmora"), config.path());
    QCOMPARE(autostart.setEnabled(true), QString());
    const QString entry = autostart.entryPath();
    QVERIFY(fileData(entry).startsWith("[Desktop Entry]\n"));

    // The name, icon and categories of the entry the program is installed with.
    const QMap<QByteArray, QByteArray> installed = desktopEntryKeys(QStringLiteral(DESKTOP_ENTRY));
    // Makes sure the installed entry was found and read. Otherwise its map would be empty, and the
    // comparisons below would be against empty values.
    QVERIFY2(installed.contains("Icon"), DESKTOP_ENTRY);
    const QMap<QByteArray, QByteArray> keys = desktopEntryKeys(entry);
    QCOMPARE(keys.value("Type"), QByteArray("Application"));
    QCOMPARE(keys.value("Name"), installed.value("Name"));
    QVERIFY(!keys.value("Comment").isEmpty());
    QCOMPARE(keys.value("Exec"), QByteArray("/usr/bin/glimmora"));
    QCOMPARE(keys.value("Icon"), installed.value("Icon"));
    QCOMPARE(keys.value("Terminal"), QByteArray("false"));
    QCOMPARE(keys.value("Categories"), installed.value("Categories"));
    QCOMPARE(keys.value("X-GNOME-Autostart-enabled"), QByteArray("true"));
    QVERIFY(!keys.contains("Hidden"));

    // Comes last, because a skip leaves the test: without the tool, everything above has still
    // been checked.
    const std::optional<QString> problems = validationProblems(entry);
    if (!problems)
        QSKIP(kNoValidator);
    QVERIFY2(problems->isEmpty(),
             qPrintable(*problems + QLatin1Char('\n') + QString::fromUtf8(fileData(entry))));
}

void TestPlatform::autostartExecArgument_data() {
    // The program's path as one argument of Exec: quoted when it holds a
    // reserved character, with " ` $ \ escaped inside the quotes, and then
    // every backslash doubled as in any string value; % doubled always.
    QTest::addColumn<QString>("program");
    QTest::addColumn<QByteArray>("exec");
    QTest::newRow("plain") << QStringLiteral("/usr/bin/glimmora") << QByteArray("/usr/bin/glimmora");
    QTest::newRow("space") << QStringLiteral("/opt/My Apps/glimmora")
                           << QByteArray("\"/opt/My Apps/glimmora\"");
    QTest::newRow("double quote") << QStringLiteral("/opt/say \"hi\"/glimmora")
                                  << QByteArray(R"("/opt/say \\"hi\\"/glimmora")");
    QTest::newRow("dollar") << QStringLiteral("/opt/$HOME/glimmora")
                            << QByteArray(R"("/opt/\\$HOME/glimmora")");
    // One backslash becomes four: escaping inside the quotes makes it two, and writing it as a
    // string value doubles both. A quote in the path gains one backslash in the first step and so
    // ends up with two in front of it.
    QTest::newRow("backslash") << QStringLiteral("/opt/back\\slash/glimmora")
                               << QByteArray(R"("/opt/back\\\\slash/glimmora")");
    QTest::newRow("backtick") << QStringLiteral("/opt/`id`/glimmora")
                              << QByteArray(R"("/opt/\\`id\\`/glimmora")");
    // Needs the quotes around the argument but no backslash, as it is not one of the four
    // characters escaped inside them.
    QTest::newRow("single quote") << QStringLiteral("/opt/it's/glimmora")
                                  << QByteArray(R"("/opt/it's/glimmora")");
    QTest::newRow("shell signs") << QStringLiteral("/opt/a&b;c|d<e>f~g*h?i#j(k)/glimmora")
                                 << QByteArray(R"("/opt/a&b;c|d<e>f~g*h?i#j(k)/glimmora")");
    // The doubling does not depend on quoting: a percent sign alone leaves the argument bare, and
    // in the next row it is the space that brings the quotes.
    QTest::newRow("percent") << QStringLiteral("/opt/100%/glimmora") << QByteArray("/opt/100%%/glimmora");
    QTest::newRow("percent and space")
        << QStringLiteral("/opt/100% sure/glimmora") << QByteArray("\"/opt/100%% sure/glimmora\"");
    // The backslash and the backtick stand side by side here: four backslashes for the first and
    // two in front of the second make the run of six.
    QTest::newRow("all at once") << QStringLiteral("/opt/\"$x\" \\`%/glimmora")
                                 << QByteArray(R"("/opt/\\"\\$x\\" \\\\\\`%%/glimmora")");
    // Letters outside ASCII are not reserved, so the path goes in without quotes, as UTF-8.
    QTest::newRow("not ASCII") << QStringLiteral("/home/zoë/グリモラ/glimmora")
                               << QStringLiteral("/home/zoë/グリモラ/glimmora").toUtf8();
}

void TestPlatform::autostartExecArgument() {
    QFETCH(QString, program);
    QFETCH(QByteArray, exec);
    QTemporaryDir config;
    platform::SessionAutostart autostart(program, config.path());
    QCOMPARE(autostart.setEnabled(true), QString());
    // The text is compared as it stands in the file, since desktopEntryKeys() undoes no escaping.
    QCOMPARE(desktopEntryKeys(autostart.entryPath()).value("Exec"), exec);
    QVERIFY(autostart.enabled());

    const std::optional<QString> problems = validationProblems(autostart.entryPath());
    if (!problems)
        QSKIP(kNoValidator);
    QVERIFY2(problems->isEmpty(), qPrintable(*problems));
}

void TestPlatform::autostartStartsTheProgram_data() {
    QTest::addColumn<QString>("folder");
    QTest::newRow("space") << QStringLiteral("My Apps");
    QTest::newRow("quotes") << QStringLiteral("say \"hi\" it's");
    QTest::newRow("dollar") << QStringLiteral("$HOME");
    QTest::newRow("backslash") << QStringLiteral("back\\slash");
    QTest::newRow("backtick") << QStringLiteral("`id`");
    QTest::newRow("everything") << QStringLiteral("a \"$b\" \\`c' & d;");
    // No folder with a percent sign: GLib looks for the program before it
    // turns "%%" back into "%", so it finds none there (the entry is right
    // all the same; autostartExecArgument checks its text).
}

void TestPlatform::autostartStartsTheProgram() {
    // GLib starts the entry as GNOME's session does: the program it runs is
    // the program, whatever its folder is called.
    QFETCH(QString, folder);
    const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
    if (gio.isEmpty())
        QSKIP("gio is not installed (package libglib2.0-bin)");
    QTemporaryDir home;
    const QString started = home.filePath(QStringLiteral("started"));
    const QString program = home.filePath(folder + QStringLiteral("/glimmora"));
    // The script writes the path it was started by into a file. That path is printed with '%s' and
    // no line end, so it can be compared whole, and signs such as $ or % in it are not interpreted
    // on the way.
    writeFile(program, "#!/bin/sh\nprintf '%s' \"$0\" > '" + started.toUtf8() + "'\n");
    QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    platform::SessionAutostart autostart(program, home.filePath(QStringLiteral("config")));
    QCOMPARE(autostart.setEnabled(true), QString());
    QProcess launch;
    launch.setProcessChannelMode(QProcess::ForwardedChannels);
    launch.start(gio, {QStringLiteral("launch"), autostart.entryPath()});
    QVERIFY(launch.waitForFinished(30000));
    QCOMPARE(launch.exitCode(), 0);
    // gio may end before the program has run. The shell also creates the output file before printf
    // fills it, so an empty file means "not yet", just as a missing one does.
    QVERIFY2(QTest::qWaitFor(
                 [&] { return !fileData(started).isEmpty() && fileData(started) != "<unreadable>"; }, 20000),
             "the program was not started");
    // The whole path comes back unchanged, so nothing in the folder's name was expanded or run,
    // such as $HOME or `id`, and no backslash was lost or left over.
    QCOMPARE(QString::fromUtf8(fileData(started)), program);
}

void TestPlatform::autostartEntryOfTheUser_data() {
    // An entry made by other means (by hand, or by the desktop's own
    // settings, which switch an entry off rather than removing it).
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<bool>("enabled");
    const QByteArray head("[Desktop Entry]\nType=Application\nName=Glimmora\nExec=glimmora\n");
    QTest::newRow("plain") << head << true;
    QTest::newRow("hidden") << head + "Hidden=true\n" << false;
    QTest::newRow("not hidden") << head + "Hidden=false\n" << true;
    QTest::newRow("switched off in GNOME") << head + "X-GNOME-Autostart-enabled=false\n" << false;
    QTest::newRow("switched on in GNOME") << head + "X-GNOME-Autostart-enabled=true\n" << true;
    QTest::newRow("switched off as a number") << head + "X-GNOME-Autostart-enabled=0\n" << false;
    QTest::newRow("spaces around the sign") << head + "Hidden = true \n" << false;
    // Hidden is first true and then false, so reading has to go on to the end of the group instead
    // of stopping at the first match.
    QTest::newRow("the last value counts") << head + "Hidden=true\nHidden=false\n" << true;
    QTest::newRow("a comment") << head + "#Hidden=true\n" << true;
    QTest::newRow("another group") << head + "[Desktop Action quiet]\nHidden=true\n" << true;
    // Only a value that clearly says so switches the entry off; one that cannot be read leaves it
    // on.
    QTest::newRow("nonsense value") << head + "Hidden=maybe\n" << true;
    // Every line end is replaced, the one after the group's name included. A reader that kept the
    // carriage return would see neither the group nor "true", and would take the entry as on.
    QTest::newRow("hidden, Windows line ends")
        << QByteArray(head + "Hidden=true\n").replace("\n", "\r\n") << false;
}

void TestPlatform::autostartEntryOfTheUser() {
    QFETCH(QByteArray, entry);
    QFETCH(bool, enabled);
    QTemporaryDir config;
    platform::SessionAutostart autostart(QStringLiteral("/usr/bin/glimmora"), config.path());
    // Also makes the autostart folder, which does not exist in the fresh temporary one.
    writeFile(autostart.entryPath(), entry);
    QCOMPARE(autostart.enabled(), enabled);

    // On makes it ours, started with the session.
    QCOMPARE(autostart.setEnabled(true), QString());
    QVERIFY(autostart.enabled());
    const QMap<QByteArray, QByteArray> keys = desktopEntryKeys(autostart.entryPath());
    // The entry is replaced as a whole, not added to: a Hidden=true left from the user's version
    // would keep it off, and the user's Exec gives way to the path passed in above.
    QVERIFY(!keys.contains("Hidden"));
    QCOMPARE(keys.value("Exec"), QByteArray("/usr/bin/glimmora"));
}

void TestPlatform::autostartNotWritten_data() {
    QTest::addColumn<QString>("obstacle");
    // Switching off fails only if something lies at the entry's own path and cannot be removed. In
    // the other two rows there is no entry, so it is off already, and that is no fault.
    QTest::addColumn<bool>("offFails");
    // A regular file named "autostart" where the folder should be.
    QTest::newRow("file in the way") << QStringLiteral("file") << false;
    // A folder where the entry should be: it is neither written nor removed.
    QTest::newRow("folder in the way") << QStringLiteral("folder") << true;
    // The autostart folder on a read-only file system (root can write
    // wherever the permissions say no, but not there).
    QTest::newRow("read-only file system") << QStringLiteral("read-only") << false;
}

void TestPlatform::autostartNotWritten() {
    QFETCH(QString, obstacle);
    QFETCH(bool, offFails);
    QTemporaryDir config;
    platform::SessionAutostart autostart(QStringLiteral("/usr/bin/glimmora"), config.path());
    const QString folder = config.filePath(QStringLiteral("autostart"));
    std::unique_ptr<TmpfsMount> mount;
    if (obstacle == QLatin1String("file")) {
        writeFile(folder, "not a folder\n");
    } else if (obstacle == QLatin1String("folder")) {
        // Makes a folder that has the entry's own file name, parents included.
        QVERIFY(QDir().mkpath(autostart.entryPath()));
    } else {
        mount = std::make_unique<TmpfsMount>(folder, QStringLiteral("size=64k,ro"));
        if (!mount->mounted())
            QSKIP(qPrintable(mount->whyNot()));
    }

    const QString reason = autostart.setEnabled(true);
    const QString start = QStringLiteral("the file %1 could not be written: ")
                              .arg(QDir::toNativeSeparators(autostart.entryPath()));
    // The message has to go on after the colon: the length is compared as well, so a text that
    // ends without the system's reason fails.
    QVERIFY2(reason.startsWith(start) && reason.size() > start.size(), qPrintable(reason));
    // A failed attempt must not read as on. This includes the folder with the entry's name, which
    // exists but is not an entry.
    QVERIFY(!autostart.enabled());
    // What stood in the way belongs to the user and has to keep its content.
    if (obstacle == QLatin1String("file"))
        QCOMPARE(fileData(folder), QByteArray("not a folder\n"));

    const QString offReason = autostart.setEnabled(false);
    if (offFails)
        QVERIFY2(offReason.startsWith(QStringLiteral("the file %1 could not be removed: ")
                                          .arg(QDir::toNativeSeparators(autostart.entryPath()))),
                 qPrintable(offReason));
    else
        QCOMPARE(offReason, QString());
    // Off in every row, whether or not removing succeeded, so the state shown stays the same after
    // a failure.
    QVERIFY(!autostart.enabled());
}

#include "tst_platform.moc"
