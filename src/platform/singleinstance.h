#pragma once

#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QFileSystemWatcher;
class QLocalServer;
class QLocalSocket;
class QLockFile;

namespace platform {

// One running program for one set of files. The first start takes a lock
// file and listens on a local socket, both named after the set of files (the
// canonical path of the preferences folder) and kept in a folder that only
// this user can write: the runtime folder ($XDG_RUNTIME_DIR), else glimmora/
// in the user's cache folder, made private. The socket is beside the lock
// when its path fits a socket address, else in glimmora-UID/ in the
// temporary folder, made private too. A later start asks the running one
// over the socket to come to the front. The lock alone decides who runs: a
// later start never runs while a live copy holds it, answering or not.
//
// The channel carries one line of text a connection, answered with one line:
// "ok" when the command was carried out, "no " and a message for the user
// when it does not apply now, "unknown" when it is not known. "activate"
// (come to the front) is answered here; every other command goes to the
// command handler (the command line's --start, --pause, ...).
class SingleInstance final : public QObject {
    Q_OBJECT
public:
    enum class Claim {
        Ours,          // the only one: it holds the lock and listens for later starts
        OtherAnswered, // another one runs and answered: it comes to the front
        OtherBusy,     // another one runs, holding the lock, but answered nobody in time: it is left alone
        Unguarded,     // no lock can be made, and nobody holds one: run, unguarded (see problem())
    };
    Q_ENUM(Claim)

    // Carries out a command from another start; returns an empty text when
    // it was done, else why not, in one line for the user.
    using CommandHandler = std::function<QString(const QString& command)>;

    // What became of a command sent to the running copy.
    struct Answer {
        enum class Outcome {
            Done,       // carried out
            Refused,    // it does not apply now (message says why), or is not known there
            NotRunning, // no copy runs for this set of files
            NoAnswer,   // one runs but did not answer in time
        };
        Outcome outcome = Outcome::NotRunning;
        QString message;
    };

    // A caller that has not sent its whole line by then is dropped.
    static constexpr int kIdleTimeout = 2000; // ms
    // Callers served at once; one more is closed as soon as it comes.
    static constexpr int kMaxCallers = 8;
    // The longest line heard.
    static constexpr int kMaxLine = 1024;
    // How long a later start waits for the running one's answer...
    static constexpr int kAnswerTimeout = 1000; // ms
    // ...and for a copy that holds the lock without answering (one that is
    // quitting, saving its files) to go.
    static constexpr int kQuitWait = 3000; // ms
    // How long a command from the command line waits for its answer: a quit
    // saves the files first.
    static constexpr int kCommandTimeout = 10000; // ms

    // `key`: what identifies the set of files (the preferences folder).
    explicit SingleInstance(const QString& key, QObject* parent = nullptr);
    ~SingleInstance() override;

    Claim claim();

    // Sends `command` to the running copy, without claiming anything, and
    // waits for its answer.
    Answer send(const QString& command) const;
    // Waits until the running copy has ended (it let go of the lock), at
    // most `timeout` ms; false when it still runs.
    bool waitUntilEnded(int timeout);

    // Commands other than "activate" go to `handler`; without one they are
    // answered "unknown".
    void setCommandHandler(CommandHandler handler) { m_handler = std::move(handler); }

    // What went wrong, for the user: why the claim was Unguarded, or why later
    // starts cannot reach this one. Empty when nothing did.
    QString problem() const { return m_problem; }

    // Where the lock file and the socket are; empty when no private folder
    // could be had.
    QString lockFilePath() const { return m_lockPath; }
    QString serverName() const { return m_serverName; }

signals:
    // Another start asked this one to come to the front.
    void activationRequested();

private:
    // The running one's answer to `command`: empty when it listens but did
    // not answer in time (it is busy), none when nobody listens.
    std::optional<QByteArray> ask(const QByteArray& command, int timeout = kAnswerTimeout) const;
    bool lockIsDead() const;
    bool clearNonFile() const;
    bool removeObstacle() const;
    void listen();
    void scheduleListen();
    void stopListening();
    void socketFileChanged();
    void takeCallers();
    void hear(QLocalSocket* caller);
    void drop(QLocalSocket* caller);
    QByteArray answer(const QByteArray& command);

    QString m_lockPath;
    QString m_serverName;
    QString m_problem;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
    QFileSystemWatcher* m_watcher = nullptr;
    QSet<QLocalSocket*> m_callers;
    CommandHandler m_handler;
    int m_listenPause;
    bool m_listenScheduled = false;
    bool m_stopped = false;
};

} // namespace platform
