#include "platform/fake/fakeservices.h"
#include "platform/parts.h"
#include "platform/qtservices.h"
#include "platform/qttimer.h"
#include "platform/singleinstance.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

class TestPlatform : public QObject {
    Q_OBJECT
private slots:
    void preferencesFolderIsCreated();
    void oneInstancePerSetOfFiles();
    void lockOfAProcessThatIsGoneIsTakenOver();
    void partsAreLoadedWhenFirstAskedFor();
    void aPartLinkedInComesBeforeAnyModule();
    void messageBoxesKeepWithinTheScreen_data();
    void messageBoxesKeepWithinTheScreen();
    void dialogsEndWithTheirParent_data();
    void dialogsEndWithTheirParent();
};

void TestPlatform::preferencesFolderIsCreated() {
    QTemporaryDir home;
    const QByteArray old = qgetenv("XDG_CONFIG_HOME");
    const QString config = home.filePath(QStringLiteral("not/yet/there"));
    qputenv("XDG_CONFIG_HOME", config.toLocal8Bit());
    platform::QtFolders folders;
    const QString prefs = folders.preferencesFolder();
    qputenv("XDG_CONFIG_HOME", old);
    QCOMPARE(QDir(prefs).absolutePath(), QDir(config).absolutePath());
    QVERIFY(QDir(prefs).exists());
}

QTEST_MAIN(TestPlatform)
void TestPlatform::oneInstancePerSetOfFiles() {
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    platform::SingleInstance first(QStringLiteral("/home/a/.config"));
    QVERIFY(first.claim());
    QSignalSpy asked(&first, &platform::SingleInstance::activationRequested);
    // The same files: the second gives way and asks the first to come forward.
    platform::SingleInstance second(QStringLiteral("/home/a/.config/"));
    QVERIFY(!second.claim());
    QTRY_COMPARE(asked.count(), 1);
    // Other files: both run.
    platform::SingleInstance other(QStringLiteral("/home/b/.config"));
    QVERIFY(other.claim());
    // Only this user can reach the running one.
    const QStringList sockets = QDir(runtime.path()).entryList({QStringLiteral("*.socket")}, QDir::System);
    QCOMPARE(sockets.size(), 2);
    for (const QString& socket : sockets)
        QCOMPARE(QFile::permissions(runtime.filePath(socket)) & ~(QFile::ReadOwner | QFile::WriteOwner |
                                                                   QFile::ReadUser | QFile::WriteUser),
                 QFile::Permissions());
}

void TestPlatform::lockOfAProcessThatIsGoneIsTakenOver() {
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    {
        platform::SingleInstance killed(QStringLiteral("/home/a/.config"));
        QVERIFY(killed.claim());
    }
    // What a killed program leaves: its lock file, naming a process that is gone.
    const QStringList locks = QDir(runtime.path()).entryList({QStringLiteral("*.lock")});
    QCOMPARE(locks.size(), 0); // released by an orderly end
    QFile lock(runtime.filePath(QStringLiteral("glimmora-%1.lock"))
                   .arg(QString::fromLatin1(QCryptographicHash::hash(QByteArrayLiteral("/home/a/.config"),
                                                                     QCryptographicHash::Sha256)
                                                .toHex()
                                                .left(16))));
    QVERIFY(lock.open(QIODevice::WriteOnly));
    lock.write("2147483000\nglimmora\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    lock.close();
    // ...and the socket it listened on, which nobody answers now.
    QFile socket(QString(lock.fileName()).replace(QStringLiteral(".lock"), QStringLiteral(".socket")));
    QVERIFY(socket.open(QIODevice::WriteOnly));
    socket.close();
    platform::SingleInstance next(QStringLiteral("/home/a/.config"));
    QVERIFY(next.claim());
    // The next one listens in its place.
    QSignalSpy asked(&next, &platform::SingleInstance::activationRequested);
    platform::SingleInstance again(QStringLiteral("/home/a/.config"));
    QVERIFY(!again.claim());
    QTRY_COMPARE(asked.count(), 1);
}

// The fixture module (glimmora_fixture) lies beside this test, as the parts
// lie beside the program.
void TestPlatform::partsAreLoadedWhenFirstAskedFor() {
    using Answer = int (*)();
    QString why;
    const auto answer = reinterpret_cast<Answer>(platform::partFunction(QStringLiteral("fixture"), "glimmoraAnswer", &why));
    QVERIFY2(answer, qPrintable(why));
    QCOMPARE(answer(), 42);
    // Loaded once: the same function again.
    QVERIFY(reinterpret_cast<Answer>(platform::partFunction(QStringLiteral("fixture"), "glimmoraAnswer")) == answer);
    // A function the part does not have.
    QVERIFY(!platform::partFunction(QStringLiteral("fixture"), "glimmoraQuestion", &why));
    QVERIFY2(why.contains(QStringLiteral("glimmoraQuestion")), qPrintable(why));
    // A part that is not there: each place looked at is named.
    why.clear();
    QVERIFY(!platform::partFunction(QStringLiteral("absent"), "glimmoraAnswer", &why));
    QVERIFY2(why.contains(QCoreApplication::applicationDirPath() + QStringLiteral("/libglimmora_absent")) ||
                 why.contains(QCoreApplication::applicationDirPath() + QStringLiteral("/glimmora_absent")),
             qPrintable(why));
    QCOMPARE(why.split(QLatin1Char('\n')).size(), 2);
}

namespace {
int linkedAnswer() {
    return 7;
}
QFunctionPointer linkedFixture(const char* name) {
    return qstrcmp(name, "glimmoraAnswer") == 0 ? reinterpret_cast<QFunctionPointer>(&linkedAnswer) : nullptr;
}
} // namespace

void TestPlatform::aPartLinkedInComesBeforeAnyModule() {
    using Answer = int (*)();
    const auto ask = [](const char* name, QString* why = nullptr) {
        return reinterpret_cast<Answer>(platform::partFunction(QStringLiteral("fixture"), name, why));
    };
    platform::linkPart(QStringLiteral("fixture"), &linkedFixture);
    QCOMPARE(ask("glimmoraAnswer")(), 7);
    QString why;
    QVERIFY(!ask("glimmoraQuestion", &why));
    QVERIFY2(why.contains(QStringLiteral("glimmoraQuestion")), qPrintable(why));
    // Forgotten: the module again.
    platform::linkPart(QStringLiteral("fixture"), nullptr);
    QVERIFY(ask("glimmoraAnswer"));
    QCOMPARE(ask("glimmoraAnswer")(), 42);
}

namespace {
// Runs `action` on the first modal dialog shown from now on, once it is up.
class ModalWatch {
public:
    explicit ModalWatch(std::function<void(QWidget*)> action) {
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this, action] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                m_timer.stop();
                action(modal);
            }
        });
        m_timer.start(10);
    }

private:
    QTimer m_timer;
};

QString rectText(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}
} // namespace

void TestPlatform::messageBoxesKeepWithinTheScreen_data() {
    QTest::addColumn<QString>("kind"); // message, confirm or alert (the text as its explanation)
    QTest::addColumn<QString>("text");
    QString words;
    while (words.size() < 500 * 1024)
        words += QStringLiteral("Larger fonts and a new look. ");
    const QString oneLine = QString(100 * 1024, u'x') + QStringLiteral(".txt");
    const QString lines = QStringLiteral("line\n").repeated(20000);
    QTest::newRow("message: 500 KB of words") << "message" << words;
    QTest::newRow("message: a file name of 100 KB on one line")
        << "message" << QStringLiteral("The file %1 could not be read.").arg(oneLine);
    QTest::newRow("message: 20,000 short lines") << "message" << lines;
    QTest::newRow("confirm: a file name of 100 KB on one line") << "confirm" << oneLine;
    QTest::newRow("alert: 500 KB of words") << "alert" << words;
    QTest::newRow("alert: 100 KB on one line") << "alert" << oneLine;
    QTest::newRow("alert: 20,000 short lines") << "alert" << lines;
}

void TestPlatform::messageBoxesKeepWithinTheScreen() {
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QWidget parent;
    parent.setGeometry(100, 100, 300, 200);
    parent.show();
    QRect box;
    QRect area;
    QList<QRect> buttons;
    ModalWatch watch([&](QWidget* modal) {
        box = modal->frameGeometry();
        area = modal->screen()->availableGeometry();
        for (QAbstractButton* button : modal->findChildren<QAbstractButton*>())
            if (button->isVisible())
                buttons.append(QRect(button->mapToGlobal(QPoint(0, 0)), button->size()));
        static_cast<QDialog*>(modal)->done(QDialog::Rejected);
    });
    platform::QtDialogs dialogs;
    if (kind == QLatin1String("message"))
        dialogs.message(&parent, text);
    else if (kind == QLatin1String("confirm"))
        QVERIFY(!dialogs.confirm(&parent, text));
    else
        dialogs.alert(&parent, {QStringLiteral("New version available!"), QStringLiteral("Version 9.9 is now available."),
                                text, QStringLiteral("Go to Website")});
    QVERIFY2(!box.isNull(), "no dialog came up");
    QVERIFY2(area.contains(box), qPrintable(QStringLiteral("a box of %1 on a screen of %2").arg(rectText(box), rectText(area))));
    QVERIFY(!buttons.isEmpty());
    for (const QRect& button : std::as_const(buttons))
        QVERIFY2(area.contains(button),
                 qPrintable(QStringLiteral("a button at %1 on a screen of %2").arg(rectText(button), rectText(area))));
}

void TestPlatform::dialogsEndWithTheirParent_data() {
    QTest::addColumn<QString>("kind");
    for (const char* kind : {"message", "confirm", "alert", "color", "open", "save"})
        QTest::newRow(kind) << QString::fromLatin1(kind);
}

void TestPlatform::dialogsEndWithTheirParent() {
    // The window a dialog belongs to is closed while the dialog runs (a quit
    // from the session, say): the call ends as if Cancel had been pressed.
    QFETCH(QString, kind);
    QTemporaryDir folder;
    QPointer<QWidget> parent = new QWidget;
    parent->setGeometry(100, 100, 300, 200);
    parent->show();
    bool seen = false;
    ModalWatch watch([&](QWidget*) {
        seen = true;
        delete parent;
    });
    platform::QtDialogs dialogs;
    if (kind == QLatin1String("message")) {
        dialogs.message(parent, QStringLiteral("Saved."));
    } else if (kind == QLatin1String("confirm")) {
        QVERIFY(!dialogs.confirm(parent, QStringLiteral("Delete?")));
    } else if (kind == QLatin1String("alert")) {
        QCOMPARE(dialogs.alert(parent, {QStringLiteral("New"), QStringLiteral("Version 9.9"), QStringLiteral("x"),
                                        QStringLiteral("Go to Website")}),
                 platform::Dialogs::AlertButton::Cancel);
    } else if (kind == QLatin1String("color")) {
        QVERIFY(!dialogs.pickColor(parent, Qt::red, QStringLiteral("Text color")));
    } else if (kind == QLatin1String("open")) {
        QCOMPARE(dialogs.openFile(parent, QStringLiteral("Open"), folder.path()), QString());
    } else {
        QCOMPARE(dialogs.saveFile(parent, QStringLiteral("Save"), folder.path(), QStringLiteral("a.txt")), QString());
    }
    QVERIFY2(seen, "no dialog came up");
    QVERIFY(!parent);
}

#include "tst_platform.moc"
