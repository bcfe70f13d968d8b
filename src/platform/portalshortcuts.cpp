#include "platform/portalshortcuts.h"

namespace platform {

bool PortalShortcuts::available(const QDBusConnection&) {
    return false;
}

PortalShortcuts::PortalShortcuts(const QDBusConnection& bus, QObject* parent)
    : DesktopShortcuts(parent), m_bus(bus) {}

PortalShortcuts::~PortalShortcuts() = default;

void PortalShortcuts::bind(const QList<Shortcut>&) {
    emit failed(QStringLiteral("not yet"));
}

} // namespace platform
