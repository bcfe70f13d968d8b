#pragma once

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QString>

namespace platform {

// Shortcuts kept by the desktop itself, for desktops where no program may
// take keys from the others (Wayland): the program names what it would like
// bound, the desktop asks the user and tells when one is pressed.
class DesktopShortcuts : public QObject {
    Q_OBJECT
public:
    struct Shortcut {
        QString id;               // the program's own name for it ("pause")
        QString description;      // what the user is shown
        QKeySequence preferredKey; // the key proposed to the user; empty: none
        friend bool operator==(const Shortcut&, const Shortcut&) = default;
    };

    using QObject::QObject;
    // Asks the desktop to bind `shortcuts`, replacing any asked for before.
    // The answer comes later, as bound() or failed().
    virtual void bind(const QList<Shortcut>& shortcuts) = 0;

signals:
    // The desktop bound these shortcuts (their ids).
    void bound(const QStringList& ids);
    // The desktop refused, or could not be reached; `why` for the user.
    void failed(const QString& why);
    // The shortcut `id` was pressed.
    void activated(const QString& id);
};

} // namespace platform
