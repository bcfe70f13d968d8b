#pragma once

// What the tests of the whole program share: a child found by its object
// name, and AppFixture, the program on the fake services with a Preferences
// folder of the test's own.

#include "app/app.h"
#include "features/learning/learningfeature.h"
#include "flash/flashcycle.h"
#include "gui/control/controlwindow.h"
#include "gui/overlay/overlayband.h"
#include "gui/setup/setupwindow.h"
#include "platform/fake/fakeservices.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>

// A child found by its object name; nullptr, with a warning naming it, when
// there is none or no parent.
template <typename T = QWidget> T* child(const QObject* parent, const QString& name) {
    T* found = parent ? parent->findChild<T*>(name) : nullptr;
    if (!found)
        qWarning("No child named %s", qPrintable(name));
    return found;
}

template <typename T = QWidget> T* child(const QObject* parent, const char* name) {
    return child<T>(parent, QString::fromLatin1(name));
}

// The program as a test drives it. A test class derives from it beside
// QObject, calls initFixture() from init() and cleanupFixture() from
// cleanup(), and writes the files the program is to find before start().
class AppFixture {
protected:
    // A folder of the test's own with the Preferences folder in it (made when
    // first written to), and new fake services that use it.
    void initFixture() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_os = std::make_unique<platform::FakeServices>();
        m_os->fakeFolders.preferences = m_dir->filePath(QStringLiteral("prefs"));
    }

    // The App with its windows first, then the services, then the folder.
    void cleanupFixture() {
        m_app.reset();
        m_os.reset();
        m_dir.reset();
    }

    // Makes and starts the App (after the one before, if any, is gone), asking
    // `manifestUrl` for updates.
    App& start(const QUrl& manifestUrl = QUrl()) {
        m_app.reset();
        m_app = std::make_unique<App>(*m_os, manifestUrl);
        m_app->start();
        return *m_app;
    }

    // start(), then waits for what comes after the control window's first
    // frame: the band, and the progress read by the learning feature.
    void startAndSettle() {
        start();
        QVERIFY(m_app->band());
        QTRY_VERIFY(m_app->learning()->progressRead());
    }

    // Setup, then Done, as a user does: Start waits for that once.
    void passSetup() {
        control()->setupButton()->click();
        QPushButton* done = child<QPushButton>(m_app->setupWindow(), "doneButton");
        QVERIFY(done);
        done->click();
    }

    // Starts a run as a user does: Setup, Done, Start.
    void startRun() {
        passSetup();
        QVERIFY(control()->runButton()->isEnabled());
        control()->runButton()->click();
        QCOMPARE(m_app->cycle()->state(), RunState::Running);
    }

    ControlWindow* control() const { return m_app->controlWindow(); }
    platform::ManualClock& clock() { return m_os->clock; }

    // The path of the file `name` in the Preferences folder.
    QString prefsPath(const QString& name) const {
        return QDir(m_os->fakeFolders.preferences).filePath(name);
    }

    // Writes the file `name` in the Preferences folder, making the folder when missing.
    void writePrefs(const QString& name, const QByteArray& content) {
        QVERIFY(QDir().mkpath(m_os->fakeFolders.preferences));
        QFile file(prefsPath(name));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(content), content.size());
    }

    // The file `name` in the Preferences folder; empty when it cannot be read.
    QByteArray readPrefs(const QString& name) const {
        QFile file(prefsPath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<platform::FakeServices> m_os;
    std::unique_ptr<App> m_app;
};
