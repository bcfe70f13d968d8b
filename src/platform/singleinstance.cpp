#include "singleinstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>

namespace platform {

SingleInstance::SingleInstance(const QString& key, QObject* parent) : QObject(parent) {
    const QByteArray hash =
        QCryptographicHash::hash(QDir::cleanPath(key).toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    QDir().mkpath(folder);
    m_name = QDir(folder).filePath(QStringLiteral("glimmora-") + QString::fromLatin1(hash));
    m_lock = std::make_unique<QLockFile>(m_name + QStringLiteral(".lock"));
    // The lock is held as long as the program runs: it is stale only when the
    // process that took it is gone, and then it is taken over at once.
    m_lock->setStaleLockTime(0);
}

SingleInstance::~SingleInstance() {
    if (m_server)
        m_server->close();
}

bool SingleInstance::claim() {
    const QString socket = m_name + QStringLiteral(".socket");
    if (!m_lock->tryLock(0)) {
        // Another one runs: ask it to come forward.
        QLocalSocket other;
        other.connectToServer(socket);
        if (other.waitForConnected(2000)) {
            other.write("activate\n");
            other.waitForBytesWritten(2000);
            other.disconnectFromServer();
        }
        return false;
    }
    // The lock is ours: a socket left behind is stale.
    QLocalServer::removeServer(socket);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* client = m_server->nextPendingConnection()) {
            connect(client, &QLocalSocket::readyRead, this, [this, client] {
                if (client->readAll().contains("activate"))
                    emit activationRequested();
            });
            connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
        }
    });
    m_server->listen(socket);
    return true;
}

} // namespace platform
