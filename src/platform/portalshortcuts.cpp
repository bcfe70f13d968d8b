#include "platform/portalshortcuts.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QPointer>
#include <QRandomGenerator>

#include <algorithm>
#include <mutex>

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString shortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");
const QString sessionInterface = QStringLiteral("org.freedesktop.portal.Session");

// How long available() waits for the portal's answer.
constexpr int availableTimeoutMs = 300;

// Response codes of org.freedesktop.portal.Request.Response.
constexpr uint responseSuccess = 0;
constexpr uint responseCancelled = 1;

// One shortcut as the portal reads and writes it: (sa{sv}), its id and its
// properties ("description", "preferred_trigger"; in answers also
// "trigger_description").
struct PortalShortcut {
    QString id;
    QVariantMap properties;
};

QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut) {
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut) {
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

void registerTypes() {
    static std::once_flag once;
    std::call_once(once, [] {
        qDBusRegisterMetaType<PortalShortcut>();
        qDBusRegisterMetaType<QList<PortalShortcut>>();
    });
}

// A token for a request or a session path: unique, not guessable, and a
// valid element of an object path.
QString newToken() {
    return QStringLiteral("glimmora_%1").arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
}

// A path from a results entry, which portals give as a string ("s") or as an
// object path ("o").
QString pathFrom(const QVariant& value) {
    if (value.metaType() == QMetaType::fromType<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    return value.toString();
}

} // namespace

namespace platform {

bool PortalShortcuts::available(const QDBusConnection& bus) {
    if (!bus.isConnected() || !bus.interface())
        return false;
    // Only a portal already running: starting one by D-Bus activation takes
    // longer than the program should wait at start-up.
    const QDBusReply<bool> registered = bus.interface()->isServiceRegistered(portalService);
    if (!registered.isValid() || !registered.value())
        return false;
    QDBusMessage get = QDBusMessage::createMethodCall(portalService, portalPath,
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << shortcutsInterface << QStringLiteral("version");
    const QDBusMessage reply = bus.call(get, QDBus::Block, availableTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    const QVariant version = reply.arguments().constFirst().value<QDBusVariant>().variant();
    bool ok = false;
    return version.toUInt(&ok) >= 1 && ok;
}

PortalShortcuts::PortalShortcuts(const QDBusConnection& bus, QObject* parent)
    : DesktopShortcuts(parent), m_bus(bus) {
    registerTypes();
    // A portal that stops (or is replaced) takes its sessions and requests with it.
    auto* watcher = new QDBusServiceWatcher(portalService, m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString& oldOwner, const QString&) {
                if (!oldOwner.isEmpty())
                    portalLost();
            });
    m_bus.connect(portalService, portalPath, shortcutsInterface, QStringLiteral("Activated"), this,
                  SLOT(onActivated(QDBusMessage)));
}

PortalShortcuts::~PortalShortcuts() {
    if (!m_session.isEmpty()) {
        // Sent without waiting for the answer: the program may be quitting.
        m_bus.send(QDBusMessage::createMethodCall(portalService, m_session, sessionInterface,
                                                  QStringLiteral("Close")));
    }
}

void PortalShortcuts::bind(const QList<Shortcut>& shortcuts) {
    if (!m_session.isEmpty()) {
        sendBind(shortcuts);
        return;
    }
    m_waitingForSession = shortcuts;
    if (!m_creatingSession)
        createSession();
}

void PortalShortcuts::createSession() {
    m_creatingSession = true;
    startRequest(Call::CreateSession, QStringLiteral("CreateSession"), {},
                 {{QStringLiteral("session_handle_token"), newToken()}}, {});
}

QString PortalShortcuts::triggerOf(const QKeySequence& key) {
    if (key.isEmpty())
        return {};
    // Only the first key of a sequence: the portal takes one.
    QStringList parts =
        QKeySequence(key[0]).toString(QKeySequence::PortableText).split(QLatin1Char('+'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return {};
    const QString last = parts.takeLast();
    QStringList trigger;
    for (const QString& part : std::as_const(parts)) {
        if (part == QLatin1String("Ctrl"))
            trigger << QStringLiteral("CTRL");
        else if (part == QLatin1String("Alt"))
            trigger << QStringLiteral("ALT");
        else if (part == QLatin1String("Shift"))
            trigger << QStringLiteral("SHIFT");
        else if (part == QLatin1String("Meta"))
            trigger << QStringLiteral("LOGO");
    }
    trigger << (last.size() == 1 ? last.toLower() : last);
    return trigger.join(QLatin1Char('+'));
}

void PortalShortcuts::sendBind(const QList<Shortcut>& shortcuts) {
    QList<PortalShortcut> portalShortcuts;
    QStringList ids;
    for (const Shortcut& shortcut : shortcuts) {
        PortalShortcut portalShortcut{shortcut.id, {{QStringLiteral("description"), shortcut.description}}};
        if (const QString trigger = triggerOf(shortcut.preferredKey); !trigger.isEmpty())
            portalShortcut.properties.insert(QStringLiteral("preferred_trigger"), trigger);
        portalShortcuts << portalShortcut;
        ids << shortcut.id;
    }
    // No parent window: the program's windows are X11 windows under XWayland,
    // which the portal could not place its dialog over anyway.
    startRequest(Call::BindShortcuts, QStringLiteral("BindShortcuts"),
                 {QVariant::fromValue(QDBusObjectPath(m_session)), QVariant::fromValue(portalShortcuts), QString()},
                 {}, ids);
}

// Calls `method` with `arguments` and then `options`, to which the request's
// handle_token is added. The Response is listened for on the path the portal
// will use before the call goes out, so that it cannot come too early.
void PortalShortcuts::startRequest(Call call, const QString& method, QVariantList arguments, QVariantMap options,
                                   const QStringList& askedIds) {
    const QString token = newToken();
    options.insert(QStringLiteral("handle_token"), token);
    const QString expected = requestPath(token);
    listenForResponse(expected);
    m_requests.append({call, token, {expected}, askedIds});

    QDBusMessage message = QDBusMessage::createMethodCall(portalService, portalPath, shortcutsInterface, method);
    arguments << options;
    message.setArguments(arguments);
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, token](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> reply = *finished;
        onCallFinished(token, reply.isError() ? QString() : reply.value().path(), reply.error());
    });
}

void PortalShortcuts::onCallFinished(const QString& token, const QString& returnedPath, const QDBusError& error) {
    const auto it = std::find_if(m_requests.begin(), m_requests.end(),
                                 [&](const Request& request) { return request.token == token; });
    if (it == m_requests.end())
        return; // answered already, or the portal went away
    if (error.isValid()) {
        fail(takeRequest(it - m_requests.begin()),
             tr("The desktop portal could not be reached: %1").arg(error.message()));
        return;
    }
    // Portals older than xdg-desktop-portal 0.9 choose the path themselves.
    if (!it->paths.contains(returnedPath)) {
        it->paths << returnedPath;
        listenForResponse(returnedPath);
    }
}

void PortalShortcuts::onResponse(const QDBusMessage& message) {
    const qsizetype index = requestAt(message.path());
    const QVariantList arguments = message.arguments();
    if (index < 0 || arguments.size() < 2)
        return;
    const Request request = takeRequest(index);
    const uint response = arguments.at(0).toUInt();
    const QVariantMap results = qdbus_cast<QVariantMap>(arguments.at(1));

    QString why;
    if (response == responseCancelled)
        why = tr("The desktop's shortcuts were not set up: the request was cancelled.");
    else if (response != responseSuccess)
        why = tr("The desktop did not set up the shortcuts.");

    if (request.call == Call::CreateSession) {
        m_creatingSession = false;
        const QString session = pathFrom(results.value(QStringLiteral("session_handle")));
        if (why.isEmpty() && session.isEmpty())
            why = tr("The desktop portal opened no session for the shortcuts.");
        if (!why.isEmpty()) {
            fail(request, why);
            return;
        }
        m_session = session;
        m_bus.connect(portalService, m_session, sessionInterface, QStringLiteral("Closed"), this,
                      SLOT(onSessionClosed(QDBusMessage)));
        if (m_waitingForSession) {
            const QList<Shortcut> shortcuts = *m_waitingForSession;
            m_waitingForSession.reset();
            sendBind(shortcuts);
        }
        return;
    }

    if (!why.isEmpty()) {
        fail(request, why);
        return;
    }
    // What the portal bound, as it says; the ids asked for where it does not say.
    QStringList ids = request.askedIds;
    const QVariant answered = results.value(QStringLiteral("shortcuts"));
    if (answered.isValid()) {
        ids.clear();
        for (const PortalShortcut& shortcut : qdbus_cast<QList<PortalShortcut>>(answered))
            ids << shortcut.id;
    }
    emit bound(ids);
}

void PortalShortcuts::onActivated(const QDBusMessage& message) {
    const QVariantList arguments = message.arguments();
    if (m_session.isEmpty() || arguments.size() < 2)
        return;
    if (arguments.at(0).value<QDBusObjectPath>().path() != m_session)
        return; // another session of ours, or of another copy
    emit activated(arguments.at(1).toString());
}

void PortalShortcuts::onSessionClosed(const QDBusMessage& message) {
    if (message.path() != m_session)
        return;
    // The desktop ended the session; the next bind() opens a new one.
    m_bus.disconnect(portalService, m_session, sessionInterface, QStringLiteral("Closed"), this,
                     SLOT(onSessionClosed(QDBusMessage)));
    m_session.clear();
}

PortalShortcuts::Request PortalShortcuts::takeRequest(qsizetype index) {
    const Request request = m_requests.takeAt(index);
    for (const QString& path : request.paths) {
        m_bus.disconnect(portalService, path, requestInterface, QStringLiteral("Response"), this,
                         SLOT(onResponse(QDBusMessage)));
    }
    return request;
}

qsizetype PortalShortcuts::requestAt(const QString& path) const {
    for (qsizetype i = 0; i < m_requests.size(); ++i) {
        if (m_requests.at(i).paths.contains(path))
            return i;
    }
    return -1;
}

void PortalShortcuts::listenForResponse(const QString& path) {
    m_bus.connect(portalService, path, requestInterface, QStringLiteral("Response"), this,
                  SLOT(onResponse(QDBusMessage)));
}

// A failed CreateSession fails the bind() that was waiting for it.
void PortalShortcuts::fail(const Request& request, const QString& why) {
    if (request.call == Call::CreateSession) {
        m_creatingSession = false;
        m_waitingForSession.reset();
    }
    emit failed(why);
}

void PortalShortcuts::portalLost() {
    if (!m_session.isEmpty()) {
        m_bus.disconnect(portalService, m_session, sessionInterface, QStringLiteral("Closed"), this,
                         SLOT(onSessionClosed(QDBusMessage)));
        m_session.clear();
    }
    QList<Request> lost;
    while (!m_requests.isEmpty())
        lost << takeRequest(0);
    m_creatingSession = false;
    m_waitingForSession.reset();
    // A receiver of failed() may delete this object.
    const QPointer<PortalShortcuts> self(this);
    for (qsizetype i = 0; i < lost.size(); ++i) {
        if (!self)
            return;
        emit failed(tr("The desktop portal stopped before it answered."));
    }
}

// The path of a request with `token`, as the portal makes it from our unique
// name (":1.42" gives "1_42").
QString PortalShortcuts::requestPath(const QString& token) const {
    QString sender = m_bus.baseService();
    if (sender.startsWith(QLatin1Char(':')))
        sender.remove(0, 1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return portalPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
}

} // namespace platform
