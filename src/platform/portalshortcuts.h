#pragma once

#include "platform/desktopshortcuts.h"

#include <QDBusConnection>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QDBusError;
class QDBusMessage;

namespace platform {

// The desktop portal's GlobalShortcuts interface (org.freedesktop.portal.GlobalShortcuts
// on org.freedesktop.portal.Desktop), through Qt D-Bus.
//
// The first bind() opens a session with the portal (CreateSession), later ones
// bind into the same session (BindShortcuts). Every call answers at once with
// a request, whose result comes later as the Response signal of that request:
// the user may be looking at the desktop's dialog for a while. Nothing here
// waits for the portal; only available() asks it, briefly.
//
// A bind() asked while the session is still being opened replaces the one
// before it, which then gets no answer of its own. A portal that stops fails
// what it had not answered; the next bind() opens a session with the next one.
class PortalShortcuts final : public DesktopShortcuts {
    Q_OBJECT
public:
    // Whether `bus` has a desktop portal that offers GlobalShortcuts. Asks
    // the portal, waiting a few hundred milliseconds at most.
    static bool available(const QDBusConnection& bus);

    // A key as the portal's shortcuts name it: the modifiers, then the
    // key's name, "CTRL+ALT+k" for Ctrl+Alt+K. Empty for no key.
    static QString triggerOf(const QKeySequence& key);

    explicit PortalShortcuts(const QDBusConnection& bus, QObject* parent = nullptr);
    // Closes the session, which lets the desktop drop the shortcuts.
    ~PortalShortcuts() override;
    void bind(const QList<Shortcut>& shortcuts) override;

private slots:
    // Slots by name: Qt D-Bus connects the bus's signals only that way.
    void onResponse(const QDBusMessage& message);
    void onActivated(const QDBusMessage& message);
    void onSessionClosed(const QDBusMessage& message);

private:
    enum class Call { CreateSession, BindShortcuts };
    // A portal call waiting for its Response.
    struct Request {
        Call call;
        QString token;
        QStringList paths;  // where the Response may come: the path we expect, and the one the portal named
        QStringList askedIds; // BindShortcuts: the ids asked for
    };

    void createSession();
    void sendBind(const QList<Shortcut>& shortcuts);
    void startRequest(Call call, const QString& method, QVariantList arguments, QVariantMap options,
                      const QStringList& askedIds);
    void onCallFinished(const QString& token, const QString& returnedPath, const QDBusError& error);
    Request takeRequest(qsizetype index);
    qsizetype requestAt(const QString& path) const;
    void listenForResponse(const QString& path);
    void fail(const Request& request, const QString& why);
    void portalLost();
    QString requestPath(const QString& token) const;

    QDBusConnection m_bus;
    QString m_session; // the session's object path; empty while there is none
    bool m_creatingSession = false;
    std::optional<QList<Shortcut>> m_waitingForSession; // the last bind() asked before the session was there
    QList<Request> m_requests;
};

} // namespace platform
