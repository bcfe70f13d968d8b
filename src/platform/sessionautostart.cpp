#include "platform/sessionautostart.h"

#include <QDir>

namespace platform {

SessionAutostart::SessionAutostart(QString program, QString configFolder)
    : m_program(std::move(program)), m_configFolder(std::move(configFolder)) {}

QString SessionAutostart::entryPath() const {
    return QDir(m_configFolder).filePath(QStringLiteral("autostart/glimmora.desktop"));
}

bool SessionAutostart::enabled() {
    return false;
}

QString SessionAutostart::setEnabled(bool) {
    return QStringLiteral("not yet");
}

} // namespace platform
