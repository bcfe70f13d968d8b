// The bell as a Unix domain socket, read by the event loop: it needs nothing
// of Qt beyond its core, so the network library is not loaded at start-up.
#include "platform/localbell.h"

#include <QFile>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr char kRing[] = "activate\n";
constexpr int kRingTimeoutSeconds = 2;

// The socket address for path; false when the path is too long for one.
bool addressOf(const QString& path, sockaddr_un& address) {
    const QByteArray native = QFile::encodeName(path);
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (native.isEmpty() || size_t(native.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
    return true;
}

// One caller that has connected: read until its ring, its end or too much.
class Caller final : public QObject {
public:
    Caller(int fd, QObject* parent, const std::function<void()>& rung)
        : QObject(parent), m_fd(fd), m_notifier(fd, QSocketNotifier::Read, this) {
        connect(&m_notifier, &QSocketNotifier::activated, this, [this, rung] {
            char buffer[64];
            const ssize_t got = ::recv(m_fd, buffer, sizeof buffer, 0);
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
                return;
            if (got > 0)
                m_heard.append(buffer, got);
            const bool rang = m_heard.contains(kRing);
            if (got <= 0 || rang || m_heard.size() > 256) {
                m_notifier.setEnabled(false);
                deleteLater();
                if (rang)
                    rung();
            }
        });
    }
    ~Caller() override { ::close(m_fd); }

private:
    int m_fd;
    QSocketNotifier m_notifier;
    QByteArray m_heard;
};

class Listener final : public QObject {
public:
    Listener(int fd, QString path, QObject* parent, std::function<void()> rung)
        : QObject(parent), m_fd(fd), m_path(std::move(path)), m_notifier(fd, QSocketNotifier::Read, this) {
        connect(&m_notifier, &QSocketNotifier::activated, this, [this, rung = std::move(rung)] {
            const int caller = ::accept(m_fd, nullptr, nullptr);
            if (caller < 0)
                return;
            ::fcntl(caller, F_SETFD, FD_CLOEXEC);
            ::fcntl(caller, F_SETFL, ::fcntl(caller, F_GETFL) | O_NONBLOCK);
            new Caller(caller, this, rung);
        });
    }
    ~Listener() override {
        ::close(m_fd);
        QFile::remove(m_path);
    }

private:
    int m_fd;
    QString m_path;
    QSocketNotifier m_notifier;
};

// A socket for the bell at `path`, with its address; -1 when there is none.
int socketFor(const QString& path, sockaddr_un& address) {
    if (!addressOf(path, address))
        return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd >= 0)
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    return fd;
}

} // namespace

QObject* listenLocally(const QString& path, QObject* parent, std::function<void()> rung) {
    sockaddr_un address;
    const int fd = socketFor(path, address);
    if (fd < 0)
        return nullptr;
    ::unlink(address.sun_path);
    // Only this user may connect: the mode is set before anyone can.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(address.sun_path, S_IRUSR | S_IWUSR) != 0 || ::listen(fd, 8) != 0) {
        ::close(fd);
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    return new Listener(fd, path, parent, std::move(rung));
}

bool ringLocally(const QString& path) {
    sockaddr_un address;
    const int fd = socketFor(path, address);
    if (fd < 0)
        return false;
    const timeval timeout{kRingTimeoutSeconds, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
#ifdef SO_NOSIGPIPE
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_NOSIGPIPE, &on, sizeof on);
#endif
    bool rang = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (rang) {
        int flags = 0;
#ifdef MSG_NOSIGNAL
        flags = MSG_NOSIGNAL;
#endif
        rang = ::send(fd, kRing, sizeof kRing - 1, flags) == ssize_t(sizeof kRing - 1);
    }
    ::close(fd);
    return rang;
}

} // namespace platform
