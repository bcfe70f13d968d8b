#pragma once

#include <QLockFile>
#include <QObject>

#include <memory>

namespace platform {

// One running program for one set of files: a second start finds the first
// (by a lock file and a local socket in the user's runtime folder, named after
// the preferences folder, that only this user can reach), asks it to come to the front and gives way. A lock
// left by a program that was killed does not count.
class SingleInstance final : public QObject {
    Q_OBJECT
public:
    // `key`: what identifies the set of files (the preferences folder).
    explicit SingleInstance(const QString& key, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this is the only one; false when another runs, which has
    // then been asked to come to the front.
    bool claim();

signals:
    // Another start asked this one to come to the front.
    void activationRequested();

private:
    QString m_name;
    std::unique_ptr<QLockFile> m_lock;
    QObject* m_listener = nullptr;
};

} // namespace platform
