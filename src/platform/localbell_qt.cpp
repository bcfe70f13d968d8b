// The bell as Qt's local socket (a named pipe on Windows).
#include "platform/localbell.h"

#include <QLocalServer>
#include <QLocalSocket>

namespace platform {

namespace {
constexpr char kRing[] = "activate\n";
constexpr int kRingTimeout = 2000; // ms
} // namespace

QObject* listenLocally(const QString& path, QObject* parent, std::function<void()> rung) {
    // A socket file left by a run that ended abruptly would make listen() fail on Unix, so it goes
    // first.
    QLocalServer::removeServer(path);
    auto* server = new QLocalServer(parent);
    // Takes effect when listen() creates the socket, so it has to be set before that call.
    server->setSocketOptions(QLocalServer::UserAccessOption);
    QObject::connect(server, &QLocalServer::newConnection, server, [server, rung = std::move(rung)] {
        while (QLocalSocket* caller = server->nextPendingConnection()) {
            QObject::connect(caller, &QLocalSocket::readyRead, caller, [caller, rung] {
                if (caller->readAll().contains(kRing))
                    rung();
            });
            // Callers are children of the server; without this each would stay in memory until the
            // server is deleted.
            QObject::connect(caller, &QLocalSocket::disconnected, caller, &QObject::deleteLater);
        }
    });
    if (!server->listen(path)) {
        delete server;
        return nullptr;
    }
    return server;
}

bool ringLocally(const QString& path) {
    QLocalSocket other;
    other.connectToServer(path);
    if (!other.waitForConnected(kRingTimeout))
        return false;
    other.write(kRing);
    // Success means the bytes were written, as the listener sends no reply. This wait has its own
    // limit, so both together can take up to 4000 ms.
    const bool rang = other.waitForBytesWritten(kRingTimeout);
    other.disconnectFromServer();
    return rang;
}

} // namespace platform
