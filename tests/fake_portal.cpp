// A stand-in for the desktop portal's GlobalShortcuts interface, on the
// session bus named by DBUS_SESSION_BUS_ADDRESS, for the tests of the
// program's portal shortcuts.
//
//   fake_portal [--refuse] [--no-answer] [--old-request-paths] [--no-shortcuts]
//
// It owns org.freedesktop.portal.Desktop and serves
// org.freedesktop.portal.GlobalShortcuts (version 1) on
// /org/freedesktop/portal/desktop. Calls are answered as the portal does: the
// method returns a request path at once, and the result follows as the
// org.freedesktop.portal.Request.Response signal on that path, sent to the
// caller alone.
//
//   --refuse             BindShortcuts answers 1 (the user cancelled the dialog)
//   --no-answer          BindShortcuts never answers (the dialog stays open)
//   --old-request-paths  request paths of its own choosing, answered a moment
//                        later, as portals before xdg-desktop-portal 0.9 did
//   --no-shortcuts       owns the name but offers no GlobalShortcuts
//
// It prints one line per event on stdout, at once:
//   ready                           the name is owned; calls may come
//   CreateSession                   a session was opened
//   BindShortcuts ID:DESC:TRIGGER | ID:DESC:TRIGGER ...
//                                   TRIGGER is empty where no preferred_trigger
//                                   was given, "" where an empty one was
//   CloseSession                    the program closed its session
//   Activated ID / Deactivated ID   sent, on a command
//   Closed                          the session was closed, on a command
// and reads commands from stdin, one a line, for the newest session:
//   activate ID      sends Activated(session, ID, timestamp, {})
//   deactivate ID    sends Deactivated(session, ID, timestamp, {})
//   close            closes the session from the desktop's side (Session.Closed)
// The end of stdin ends only the commands, not the portal: it runs until killed.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDateTime>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

// A shortcut as the portal reads it, (sa{sv}). Outside any namespace: Qt D-Bus
// finds a slot's argument types by the names the slot declares them with.
struct Shortcut {
    QString id;
    QVariantMap properties;
};
Q_DECLARE_METATYPE(Shortcut)

QDBusArgument& operator<<(QDBusArgument& argument, const Shortcut& shortcut) {
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, Shortcut& shortcut) {
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString shortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");

void say(const QString& line) {
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

void complain(const QString& line) {
    std::fputs(qPrintable(QStringLiteral("fake_portal: ") + line + QLatin1Char('\n')), stderr);
    std::fflush(stderr);
}

// ":1.42" as a path element: "1_42".
QString pathElement(QString uniqueName) {
    if (uniqueName.startsWith(QLatin1Char(':')))
        uniqueName.remove(0, 1);
    return uniqueName.replace(QLatin1Char('.'), QLatin1Char('_'));
}

struct Options {
    bool refuse = false;
    bool noAnswer = false;
    bool oldRequestPaths = false;
};

// A session, exported on its own path so the program can close it.
class Session : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Session")
public:
    Session(const QString& path, const QString& owner, QObject* parent)
        : QObject(parent), m_path(path), m_owner(owner) {}
    QString path() const { return m_path; }
    QString owner() const { return m_owner; }

public slots:
    void Close() {
        say(QStringLiteral("CloseSession"));
        QDBusConnection::sessionBus().unregisterObject(m_path);
        deleteLater();
    }

private:
    QString m_path;
    QString m_owner;
};

class Portal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.GlobalShortcuts")
    Q_PROPERTY(uint version READ version)
public:
    explicit Portal(const Options& options) : m_options(options) {}
    uint version() const { return 1; }

    void command(const QString& line) {
        const QString verb = line.section(QLatin1Char(' '), 0, 0);
        const QString id = line.section(QLatin1Char(' '), 1).trimmed();
        if (verb.isEmpty())
            return;
        if (!m_session) {
            complain(QStringLiteral("no session for: ") + line);
            return;
        }
        if ((verb == QLatin1String("activate") || verb == QLatin1String("deactivate")) && !id.isEmpty()) {
            const QString signal = verb == QLatin1String("activate") ? QStringLiteral("Activated")
                                                                     : QStringLiteral("Deactivated");
            QDBusMessage message =
                QDBusMessage::createTargetedSignal(m_session->owner(), portalPath, shortcutsInterface, signal);
            message << QVariant::fromValue(QDBusObjectPath(m_session->path())) << id
                    << qulonglong(QDateTime::currentMSecsSinceEpoch()) << QVariantMap();
            QDBusConnection::sessionBus().send(message);
            say(signal + QLatin1Char(' ') + id);
        } else if (verb == QLatin1String("close")) {
            QDBusMessage message = QDBusMessage::createTargetedSignal(
                m_session->owner(), m_session->path(), QStringLiteral("org.freedesktop.portal.Session"),
                QStringLiteral("Closed"));
            message << QVariantMap();
            QDBusConnection::sessionBus().send(message);
            QDBusConnection::sessionBus().unregisterObject(m_session->path());
            m_session->deleteLater();
            say(QStringLiteral("Closed"));
        } else {
            complain(QStringLiteral("unknown command: ") + line);
        }
    }

public slots:
    QDBusObjectPath CreateSession(const QVariantMap& options, const QDBusMessage& call) {
        say(QStringLiteral("CreateSession"));
        const QString sender = pathElement(call.service());
        QString token = options.value(QStringLiteral("session_handle_token")).toString();
        if (token.isEmpty())
            token = QStringLiteral("s%1").arg(++m_count);
        const QString path = portalPath + QStringLiteral("/session/") + sender + QLatin1Char('/') + token;
        auto* session = new Session(path, call.service(), this);
        QDBusConnection::sessionBus().registerObject(path, session, QDBusConnection::ExportAllSlots);
        m_session = session;
        // The session handle comes as a string, as the portal documents it.
        return answer(call, options, 0, {{QStringLiteral("session_handle"), path}});
    }

    QDBusObjectPath BindShortcuts(const QDBusObjectPath& sessionPath, const QList<Shortcut>& shortcuts,
                                  const QString& parentWindow, const QVariantMap& options,
                                  const QDBusMessage& call) {
        Q_UNUSED(parentWindow);
        const Session* session = nullptr;
        const auto sessions = findChildren<Session*>();
        for (const Session* candidate : sessions) {
            if (candidate->path() == sessionPath.path() && candidate->owner() == call.service())
                session = candidate;
        }
        if (!session) {
            complain(QStringLiteral("BindShortcuts for an unknown session: ") + sessionPath.path());
            sendErrorReply(call, QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                           QStringLiteral("No such session"));
            return {};
        }
        QStringList seen;
        QList<Shortcut> bound;
        for (const Shortcut& shortcut : shortcuts) {
            const QString description = shortcut.properties.value(QStringLiteral("description")).toString();
            QString trigger;
            if (shortcut.properties.contains(QStringLiteral("preferred_trigger"))) {
                trigger = shortcut.properties.value(QStringLiteral("preferred_trigger")).toString();
                if (trigger.isEmpty())
                    trigger = QStringLiteral("\"\"");
            }
            seen << shortcut.id + QLatin1Char(':') + description + QLatin1Char(':') + trigger;
            bound << Shortcut{shortcut.id,
                              {{QStringLiteral("description"), description},
                               {QStringLiteral("trigger_description"), trigger}}};
        }
        say(QStringLiteral("BindShortcuts ") + seen.join(QStringLiteral(" | ")));
        if (m_options.noAnswer)
            return requestPath(call, options);
        if (m_options.refuse)
            return answer(call, options, 1, {});
        return answer(call, options, 0, {{QStringLiteral("shortcuts"), QVariant::fromValue(bound)}});
    }

private:
    QDBusObjectPath requestPath(const QDBusMessage& call, const QVariantMap& options) {
        const QString sender = pathElement(call.service());
        if (m_options.oldRequestPaths)
            return QDBusObjectPath(portalPath + QStringLiteral("/request/old") + QString::number(++m_count));
        QString token = options.value(QStringLiteral("handle_token")).toString();
        if (token.isEmpty())
            token = QStringLiteral("r%1").arg(++m_count);
        return QDBusObjectPath(portalPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token);
    }

    // Returns the request's path, and sends its Response after the reply.
    QDBusObjectPath answer(const QDBusMessage& call, const QVariantMap& options, uint response,
                           const QVariantMap& results) {
        const QDBusObjectPath path = requestPath(call, options);
        const QString caller = call.service();
        // With paths of its own, the caller can listen only once it has the
        // reply: answer a moment later, as a dialog would.
        QTimer::singleShot(m_options.oldRequestPaths ? 300 : 0, this, [caller, path, response, results] {
            QDBusMessage message = QDBusMessage::createTargetedSignal(
                caller, path.path(), QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
            message << response << results;
            QDBusConnection::sessionBus().send(message);
        });
        return path;
    }

    void sendErrorReply(const QDBusMessage& call, const QString& name, const QString& text) {
        call.setDelayedReply(true);
        QDBusConnection::sessionBus().send(call.createErrorReply(name, text));
    }

    Options m_options;
    QPointer<Session> m_session; // the newest
    int m_count = 0;
};

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption refuse(QStringLiteral("refuse"), QStringLiteral("BindShortcuts answers 1"));
    const QCommandLineOption noAnswer(QStringLiteral("no-answer"), QStringLiteral("BindShortcuts never answers"));
    const QCommandLineOption oldPaths(QStringLiteral("old-request-paths"),
                                      QStringLiteral("request paths of its own, answered later"));
    const QCommandLineOption noShortcuts(QStringLiteral("no-shortcuts"), QStringLiteral("no GlobalShortcuts"));
    parser.addOptions({refuse, noAnswer, oldPaths, noShortcuts});
    parser.addHelpOption();
    parser.process(app);

    qDBusRegisterMetaType<Shortcut>();
    qDBusRegisterMetaType<QList<Shortcut>>();

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        complain(QStringLiteral("no session bus: ") + bus.lastError().message());
        return 1;
    }
    Portal portal({parser.isSet(refuse), parser.isSet(noAnswer), parser.isSet(oldPaths)});
    if (!parser.isSet(noShortcuts)
        && !bus.registerObject(portalPath, &portal,
                               QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties)) {
        complain(QStringLiteral("cannot export ") + portalPath);
        return 1;
    }
    if (!bus.registerService(portalService)) {
        complain(QStringLiteral("cannot own ") + portalService + QStringLiteral(": ") + bus.lastError().message());
        return 1;
    }

    QSocketNotifier commands(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&commands, &QSocketNotifier::activated, &portal, [&] {
        char buffer[4096];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            commands.setEnabled(false); // the end of the commands, not of the portal
            return;
        }
        pending.append(buffer, got);
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            portal.command(QString::fromUtf8(pending.left(end)).trimmed());
            pending.remove(0, end + 1);
        }
    });

    say(QStringLiteral("ready"));
    return app.exec();
}

#include "fake_portal.moc"
