#include "platform/singleinstance.h"

#include <QCoreApplication>
#include <QFile>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>
#include <QStandardPaths>
#include <QSysInfo>
#include <QThread>
#include <QTimer>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace platform {

namespace {

constexpr char kActivate[] = "activate";
constexpr char kDone[] = "ok";
constexpr char kRefused[] = "no ";
constexpr char kUnknown[] = "unknown";
// Between two looks at a lock whose holder neither answers nor goes.
constexpr int kPoll = 100; // ms
// Between two tries to listen again once listening stopped (Qt's server stops
// when it cannot accept a caller, for want of a file descriptor, say); each
// failed try doubles it, up to the longest.
constexpr int kFirstListenPause = 500;     // ms
constexpr int kLongestListenPause = 60000; // ms

constexpr QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

// The same set of files reached by any path (a link, "..", a trailing
// slash) gives the same key.
QString canonicalKey(const QString& key) {
    const QFileInfo info(key);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

// Whether only this user can write in `folder`: a folder itself (not a link
// to one), this user's, closed to everyone else. With `tighten`, a folder of
// ours that others may enter is closed to them.
bool isPrivate(const QString& folder, bool tighten, QString* why) {
    const QFileInfo info(folder);
    if (info.isSymLink()) {
        *why = QCoreApplication::translate("platform::SingleInstance", "%1 is a symbolic link").arg(folder);
        return false;
    }
    if (!info.isDir()) {
        *why = QCoreApplication::translate("platform::SingleInstance", "%1 is not a folder").arg(folder);
        return false;
    }
#ifdef Q_OS_UNIX
    if (info.ownerId() != uint(::geteuid())) {
        *why = QCoreApplication::translate("platform::SingleInstance", "%1 belongs to another user").arg(folder);
        return false;
    }
    const QFile::Permissions others =
        QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    if ((info.permissions() & others) && !(tighten && QFile::setPermissions(folder, kOwnerOnly))) {
        *why = QCoreApplication::translate("platform::SingleInstance", "others may enter %1").arg(folder);
        return false;
    }
#else
    Q_UNUSED(tighten);
#endif
    return true;
}

// The folder for the lock and the socket: the runtime folder when the session
// has one of this user's alone, else glimmora/ in the cache folder, made
// (owner only) when missing. Never a folder others can write in, as /tmp.
// Empty, with *why, when there is none.
QString privateFolder(QString* why) {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    QString runtimeWhy;
    if (QDir::isAbsolutePath(runtime) && isPrivate(runtime, false, &runtimeWhy))
        return runtime;
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty()) {
        *why = QCoreApplication::translate("platform::SingleInstance", "there is no cache folder");
        return {};
    }
    QDir().mkpath(cache);
    const QString folder = QDir(cache).filePath(QStringLiteral("glimmora"));
    QDir().mkdir(folder, kOwnerOnly);
    return isPrivate(folder, true, why) ? folder : QString();
}

#ifndef Q_OS_WIN
// Whether a socket can be bound at `path`: its name, with the ending NUL,
// must fit the system's socket address (108 bytes on Linux, 104 on macOS).
bool fitsSocketAddress(const QString& path) {
    return QFile::encodeName(path).size() < qsizetype(sizeof(sockaddr_un{}.sun_path));
}

// The path of the socket named `name`: beside the lock when that fits, else
// in a folder of this user's alone in the temporary folder, whose name is
// short wherever the home folder is deep. Empty when there is none.
QString socketPath(const QString& lockFolder, const QString& name) {
    const QString beside = QDir(lockFolder).filePath(name);
    if (fitsSocketAddress(beside))
        return beside;
    const QString own = QStringLiteral("glimmora-%1").arg(::geteuid());
    for (const QString& temporary : {QDir::tempPath(), QStringLiteral("/tmp")}) {
        const QString folder = QDir(temporary).filePath(own);
        const QString path = QDir(folder).filePath(name);
        if (!fitsSocketAddress(path))
            continue;
        QDir().mkdir(folder, kOwnerOnly);
        QString why;
        if (isPrivate(folder, true, &why))
            return path;
    }
    return {};
}

// Whether `path` is a socket of this user's: the only thing a start that
// holds the lock removes there (one left by a copy that was killed).
bool isOwnSocket(const QString& path) {
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISSOCK(status.st_mode) &&
           status.st_uid == ::geteuid();
}
#endif

} // namespace

SingleInstance::SingleInstance(const QString& key, QObject* parent)
    : QObject(parent), m_listenPause(kFirstListenPause) {
    const QString name = QStringLiteral("glimmora-") +
                         QString::fromLatin1(QCryptographicHash::hash(canonicalKey(key).toUtf8(),
                                                                      QCryptographicHash::Sha256)
                                                 .toHex()
                                                 .left(16));
    QString why;
    const QString folder = privateFolder(&why);
    if (folder.isEmpty()) {
        m_problem = tr("Glimmora has no folder that only you can write to keep its lock in (%1), so it cannot "
                       "make sure that it runs only once; it starts anyway.")
                        .arg(why);
        return;
    }
    m_lockPath = QDir(folder).filePath(name + QStringLiteral(".lock"));
#ifdef Q_OS_WIN
    m_serverName = name; // a named pipe, reachable by this user only (UserAccessOption)
#else
    // Without a socket, later starts cannot reach this one, but the lock
    // still keeps them from running beside it.
    m_serverName = socketPath(folder, name + QStringLiteral(".socket"));
#endif
    m_lock = std::make_unique<QLockFile>(m_lockPath);
    // The lock is held as long as the program runs, however long: its age
    // says nothing. QLockFile takes over a lock whose process is gone; what
    // else is stale is decided in claim().
    m_lock->setStaleLockTime(0);
}

SingleInstance::~SingleInstance() {
    // The socket goes before the lock: a start that finds the lock free finds
    // nobody listening either.
    stopListening();
    delete m_server;
    m_lock.reset();
}

SingleInstance::Claim SingleInstance::claim() {
    if (!m_lock)
        return Claim::Unguarded;
    const QDeadlineTimer giveUp(kQuitWait);
    bool lastRound = false;
    for (;;) {
        // QLockFile reads a lock it cannot take: a pipe there would keep it
        // waiting for a writer for ever.
        if (!clearNonFile()) {
            m_problem = tr("The lock file %1 is in the way and cannot be removed; Glimmora starts anyway.")
                            .arg(QDir::toNativeSeparators(m_lockPath));
            return Claim::Unguarded;
        }
        if (m_lock->tryLock(0)) {
            listen();
            return Claim::Ours;
        }
        const QLockFile::LockError error = m_lock->error();
        const std::optional<QByteArray> reply = ask(kActivate);
        // Any answer is a running copy's ("ok" when it came to the front).
        if (reply && !reply->isEmpty())
            return Claim::OtherAnswered;
        // One that listens without answering runs, busy for now (saving a
        // large table, say): it is waited for, and never run beside.
        const bool busy = reply.has_value();
        if (error != QLockFile::LockFailedError && !busy) {
            // No lock file can be made here (a read-only or full disk), and
            // nobody answered: nobody else can have made one either.
            m_problem = tr("Glimmora cannot make its lock file %1 (%2) and no running Glimmora answered, so it "
                           "cannot make sure that it runs only once; it starts anyway.")
                            .arg(QDir::toNativeSeparators(m_lockPath),
                                 error == QLockFile::PermissionError ? tr("writing there is not allowed")
                                                                     : tr("the disk may be full"));
            return Claim::Unguarded;
        }
        // A lock file is there, and nobody answered.
        if (lastRound && busy) {
            m_problem = tr("Glimmora is already running but did not answer; try again in a moment.");
            return Claim::OtherBusy;
        }
        if (lastRound) {
            // The lock alone decides: a running copy holds it, even one that
            // later starts cannot reach (its socket could not be made).
            m_problem = tr("Glimmora is already running (it holds the lock file %1) but cannot be reached; "
                           "its control window is not brought to the front.")
                            .arg(QDir::toNativeSeparators(m_lockPath));
            return Claim::OtherBusy;
        }
        if (!busy && lockIsDead()) {
            // Gone meanwhile (its copy has just ended), or taken away now.
            // QLockFile removes its file only when no running process holds
            // it (Unix: it must lock it itself; Windows: an open file cannot
            // be removed).
            const QFileInfo there(m_lockPath);
            const bool gone = !there.exists() && !there.isSymLink();
            if (!gone && !m_lock->removeStaleLockFile() && !removeObstacle()) {
                // Another start may have taken it over just now: look again
                // until the wait is over.
                if (!giveUp.hasExpired()) {
                    QThread::msleep(kPoll);
                    continue;
                }
                m_problem = tr("The lock file %1 is in the way and cannot be removed; Glimmora starts anyway.")
                                .arg(QDir::toNativeSeparators(m_lockPath));
                return Claim::Unguarded;
            }
            if (!giveUp.hasExpired())
                continue;
        }
        if (giveUp.hasExpired()) {
            // A copy that neither answers nor goes: its lock is taken only if
            // nobody holds it after all (its process number now another's).
            lastRound = true;
            m_lock->removeStaleLockFile();
            continue;
        }
        // Its holder runs without answering: a copy that is quitting, saving
        // its files. It will be gone in a moment.
        QThread::msleep(kPoll);
    }
}

bool SingleInstance::lockIsDead() const {
    // What a running copy wrote can be read; anything else (an empty file,
    // one cut short by a full disk, garbage, a folder) no copy holds.
    qint64 pid = 0;
    QString host;
    QString application;
    if (!m_lock->getLockInfo(&pid, &host, &application))
        return true;
#ifdef Q_OS_UNIX
    // A process of this machine that is gone.
    if (host.isEmpty() || host == QSysInfo::machineHostName())
        return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
#endif
    return false;
}

bool SingleInstance::clearNonFile() const {
    // Only a regular file can be a lock; anything else there (a pipe, a
    // socket, a device, or a link to one) no copy holds. The folder is this
    // user's alone, so it is this user's to remove.
    const QFileInfo info(m_lockPath);
    if (!info.exists() || info.isFile() || info.isDir())
        return true; // nothing, a lock, or a folder (see removeObstacle)
    return QFile::remove(m_lockPath);
}

bool SingleInstance::removeObstacle() const {
    // What QLockFile cannot open to remove: a link to nothing, an empty folder.
    const QFileInfo info(m_lockPath);
    if (info.isSymLink())
        return QFile::remove(m_lockPath);
    if (info.isDir())
        return QDir().rmdir(m_lockPath);
    return false;
}

SingleInstance::Answer SingleInstance::send(const QString& command) const {
    Answer answer;
    if (m_serverName.isEmpty()) {
        answer.outcome = Answer::Outcome::NotRunning;
        return answer;
    }
    const std::optional<QByteArray> reply = ask(command.toUtf8(), kCommandTimeout);
    if (!reply) {
        answer.outcome = Answer::Outcome::NotRunning;
    } else if (reply->isEmpty()) {
        answer.outcome = Answer::Outcome::NoAnswer;
    } else if (*reply == kDone) {
        answer.outcome = Answer::Outcome::Done;
    } else if (reply->startsWith(kRefused)) {
        answer.outcome = Answer::Outcome::Refused;
        answer.message = QString::fromUtf8(reply->mid(int(qstrlen(kRefused))));
    } else {
        answer.outcome = Answer::Outcome::Refused;
        answer.message = tr("The running Glimmora does not know the command \"%1\"; it may be an older version.")
                             .arg(command);
    }
    return answer;
}

namespace {
// Whether the process `pid` has ended by `deadline`: gone, or a zombie
// whose parent has not yet collected it.
bool processEnds(qint64 pid, const QDeadlineTimer& deadline) {
#ifdef Q_OS_UNIX
    const QString stat = QStringLiteral("/proc/%1/stat").arg(pid);
    for (;;) {
        if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
            return true;
        QFile file(stat);
        // "pid (name) state ...": the name may hold anything but ends at the last ')'.
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray line = file.read(512);
            const qsizetype close = line.lastIndexOf(')');
            if (close >= 0 && line.mid(close + 2, 1) == "Z")
                return true;
        }
        if (deadline.hasExpired())
            return false;
        QThread::msleep(10);
    }
#else
    Q_UNUSED(pid);
    Q_UNUSED(deadline);
    return true;
#endif
}
} // namespace

bool SingleInstance::waitUntilEnded(int timeout) {
    if (!m_lock)
        return true;
    const QDeadlineTimer deadline(timeout);
    qint64 pid = 0;
    QString host;
    QString name;
    const bool known = m_lock->getLockInfo(&pid, &host, &name) && host == QSysInfo::machineHostName();
    // The running copy holds the lock until its very end, after its files
    // are saved and its threads ended; the process itself ends a moment later.
    if (!m_lock->tryLock(int(std::max<qint64>(0, deadline.remainingTime()))))
        return false;
    m_lock->unlock();
    return !known || pid <= 0 || processEnds(pid, deadline);
}

std::optional<QByteArray> SingleInstance::ask(const QByteArray& command, int timeout) const {
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    const QDeadlineTimer deadline(timeout);
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return std::nullopt;
    socket.write(command + '\n');
    if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
        return QByteArray();
    while (!socket.canReadLine()) {
        if (socket.bytesAvailable() > kMaxLine || !socket.waitForReadyRead(int(deadline.remainingTime())))
            return QByteArray();
    }
    return socket.readLine(kMaxLine + 1).trimmed();
}

void SingleInstance::listen() {
    if (m_stopped)
        return;
    if (!m_server) {
        m_server = new QLocalServer(this);
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::takeCallers);
        // A copy that is quitting answers no more: a start meanwhile waits
        // for it to go rather than giving way to it.
        if (QCoreApplication* application = QCoreApplication::instance())
            connect(application, &QCoreApplication::aboutToQuit, this, &SingleInstance::stopListening);
    }
    m_server->close();
    if (m_serverName.isEmpty()) {
        m_problem =
            tr("Later starts of Glimmora cannot reach this one: there is no folder of yours alone with a "
               "path short enough for its socket.");
        return;
    }
#ifndef Q_OS_WIN
    // The lock is ours: a socket left by a copy that was killed is stale.
    // Anything else there is left alone (Qt's server would rename its socket
    // over a file), and later starts cannot reach this one.
    if (isOwnSocket(m_serverName)) {
        QFile::remove(m_serverName);
    } else if (const QFileInfo there(m_serverName); there.exists() || there.isSymLink()) {
        m_problem = tr("Later starts of Glimmora cannot reach this one: %1 is in the way of its socket.")
                        .arg(QDir::toNativeSeparators(m_serverName));
        scheduleListen();
        return;
    }
#endif
    if (!m_server->listen(m_serverName)) {
        m_problem = tr("Later starts of Glimmora cannot reach this one (%1: %2).")
                        .arg(QDir::toNativeSeparators(m_serverName), m_server->errorString());
        scheduleListen();
        return;
    }
    m_problem.clear();
    m_listenPause = kFirstListenPause;
#ifndef Q_OS_WIN
    // Qt's server stops listening, and removes its socket, when it cannot
    // accept a caller (no file descriptor left); anyone may remove the
    // socket, too. Either way it listens again, a moment later.
    if (!m_watcher) {
        m_watcher = new QFileSystemWatcher(this);
        connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &SingleInstance::socketFileChanged);
    }
    m_watcher->addPath(m_serverName);
#endif
}

void SingleInstance::scheduleListen() {
    if (m_listenScheduled || m_stopped)
        return;
    m_listenScheduled = true;
    QTimer::singleShot(m_listenPause, this, [this] {
        m_listenScheduled = false;
        listen();
    });
    m_listenPause = std::min(2 * m_listenPause, kLongestListenPause);
}

void SingleInstance::socketFileChanged() {
    if (!QFileInfo::exists(m_serverName))
        scheduleListen();
}

void SingleInstance::stopListening() {
    m_stopped = true;
    if (m_watcher && !m_watcher->files().isEmpty())
        m_watcher->removePaths(m_watcher->files());
    if (m_server)
        m_server->close();
}

void SingleInstance::takeCallers() {
    while (QLocalSocket* caller = m_server->nextPendingConnection()) {
        if (m_callers.size() >= kMaxCallers) {
            caller->abort();
            caller->deleteLater();
            continue;
        }
        m_callers.insert(caller);
        connect(caller, &QLocalSocket::readyRead, this, [this, caller] { hear(caller); });
        connect(caller, &QLocalSocket::disconnected, this, [this, caller] { drop(caller); });
        QTimer::singleShot(kIdleTimeout, caller, [this, caller] { drop(caller); });
    }
}

void SingleInstance::hear(QLocalSocket* caller) {
    if (!m_callers.contains(caller))
        return;
    if (!caller->canReadLine()) {
        if (caller->bytesAvailable() > kMaxLine)
            drop(caller);
        return;
    }
    // One line a connection, answered; anything after it is not read.
    disconnect(caller, &QLocalSocket::readyRead, this, nullptr);
    // Carrying it out may take a while (a quit saves the files, and may ask
    // the user about a file that could not be saved): the caller is no
    // longer dropped for its idle time, and may be gone by the answer.
    m_callers.remove(caller);
    const QPointer<QLocalSocket> guard(caller);
    const QByteArray command = caller->readLine(kMaxLine + 1).trimmed();
    const QByteArray reply = answer(command) + '\n';
    if (!guard)
        return;
    if (caller->state() == QLocalSocket::ConnectedState) {
        caller->write(reply);
        // Written now: the command may have ended the event loop (a quit).
        caller->flush();
        connect(caller, &QLocalSocket::disconnected, caller, &QObject::deleteLater);
        caller->disconnectFromServer();
    }
    if (caller->state() == QLocalSocket::UnconnectedState)
        caller->deleteLater();
}

void SingleInstance::drop(QLocalSocket* caller) {
    if (!m_callers.remove(caller))
        return;
    if (caller->state() != QLocalSocket::UnconnectedState)
        caller->abort();
    caller->deleteLater();
}

QByteArray SingleInstance::answer(const QByteArray& command) {
    if (command == kActivate) {
        emit activationRequested();
        return kDone;
    }
    if (!m_handler || command.isEmpty())
        return kUnknown;
    // Answered on one line.
    QString refusal = m_handler(QString::fromUtf8(command));
    if (refusal.isEmpty())
        return kDone;
    refusal.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    return kRefused + refusal.toUtf8().left(kMaxLine - 8);
}

} // namespace platform
