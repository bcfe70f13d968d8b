#pragma once

#include "platform/desktopshortcuts.h"

#include <QDBusConnection>

#include <memory>

namespace platform {

// The desktop portal's GlobalShortcuts interface (org.freedesktop.portal.GlobalShortcuts
// on org.freedesktop.portal.Desktop), through Qt D-Bus.
class PortalShortcuts final : public DesktopShortcuts {
    Q_OBJECT
public:
    // Whether `bus` has a desktop portal that offers GlobalShortcuts.
    static bool available(const QDBusConnection& bus);

    explicit PortalShortcuts(const QDBusConnection& bus, QObject* parent = nullptr);
    ~PortalShortcuts() override;
    void bind(const QList<Shortcut>& shortcuts) override;

private:
    QDBusConnection m_bus;
};

} // namespace platform
