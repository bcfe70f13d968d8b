#include "platform/singleinstance.h"

#include "platform/localbell.h"

#include <QCryptographicHash>
#include <QDir>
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

SingleInstance::~SingleInstance() = default;

bool SingleInstance::claim() {
    const QString socket = m_name + QStringLiteral(".socket");
    if (!m_lock->tryLock(0)) {
        // Another one runs: ask it to come forward.
        ringLocally(socket);
        return false;
    }
    // The lock is ours: a socket left behind is stale, and replaced.
    m_listener = listenLocally(socket, this, [this] { emit activationRequested(); });
    return true;
}

} // namespace platform
