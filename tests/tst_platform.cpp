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

using platform::FakeTimer;
using platform::ManualClock;
using Mode = platform::Timer::Mode;

class TestPlatform : public QObject {
    Q_OBJECT
private slots:
    void singleFiresOnceAfterItsPeriod();
    void repeatingKeepsItsSchedule();
    void switchingOnAgainRestartsTheWait();
    void offCancelsTheNextFiring();
    void periodChangeInItsOwnActionCountsFromThatFiring();
    void timersFireInTimeOrderAndHandlersSeeTheirOwnMoment();
    void handlerMayStartAnotherTimerDueInTheSameAdvance();
    void timerDeletedWhileArmedIsForgotten();
    void realTimerFiresOnceAndStops();
    void realTimersChainFromTheScheduleNotFromTheHandler();
    void realRepeatingTimerKeepsItsSchedule();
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

void TestPlatform::singleFiresOnceAfterItsPeriod() {
    ManualClock clock;
    FakeTimer* t = clock.createTimer(this);
    QSignalSpy fired(t, &platform::Timer::action);
    t->setPeriod(1000);
    t->setMode(Mode::Single);
    clock.advance(999);
    QCOMPARE(fired.count(), 0);
    clock.advance(1);
    QCOMPARE(fired.count(), 1);
    QCOMPARE(t->mode(), Mode::Off);
    clock.advance(5000);
    QCOMPARE(fired.count(), 1);
}

void TestPlatform::repeatingKeepsItsSchedule() {
    ManualClock clock;
    FakeTimer* t = clock.createTimer(this);
    QList<qint64> at;
    connect(t, &platform::Timer::action, this, [&] { at.append(clock.now()); });
    t->setPeriod(300);
    t->setMode(Mode::Multiple);
    clock.advance(1000);
    QCOMPARE(at, (QList<qint64>{300, 600, 900}));
    QCOMPARE(t->mode(), Mode::Multiple);
}

void TestPlatform::switchingOnAgainRestartsTheWait() {
    ManualClock clock;
    FakeTimer* t = clock.createTimer(this);
    QSignalSpy fired(t, &platform::Timer::action);
    t->setPeriod(1000);
    t->setMode(Mode::Single);
    clock.advance(600);
    t->setMode(Mode::Single);
    clock.advance(999);
    QCOMPARE(fired.count(), 0);
    clock.advance(1);
    QCOMPARE(fired.count(), 1);
}

void TestPlatform::offCancelsTheNextFiring() {
    ManualClock clock;
    FakeTimer* t = clock.createTimer(this);
    QSignalSpy fired(t, &platform::Timer::action);
    t->setPeriod(100);
    t->setMode(Mode::Multiple);
    clock.advance(250);
    t->setMode(Mode::Off);
    clock.advance(1000);
    QCOMPARE(fired.count(), 2);
}

void TestPlatform::periodChangeInItsOwnActionCountsFromThatFiring() {
    // A run's first phrase comes 100 ms after Start; the handler then sets the
    // real period, and the next phrase is one period after that firing.
    ManualClock clock;
    FakeTimer* t = clock.createTimer(this);
    QList<qint64> at;
    connect(t, &platform::Timer::action, this, [&] {
        at.append(clock.now());
        t->setPeriod(10000);
    });
    t->setPeriod(100);
    t->setMode(Mode::Multiple);
    clock.advance(30200);
    QCOMPARE(at, (QList<qint64>{100, 10100, 20100, 30100}));
}

void TestPlatform::timersFireInTimeOrderAndHandlersSeeTheirOwnMoment() {
    ManualClock clock;
    FakeTimer* a = clock.createTimer(this);
    FakeTimer* b = clock.createTimer(this);
    FakeTimer* c = clock.createTimer(this);
    QStringList order;
    connect(a, &platform::Timer::action, this, [&] { order << QStringLiteral("a@%1").arg(clock.now()); });
    connect(b, &platform::Timer::action, this, [&] { order << QStringLiteral("b@%1").arg(clock.now()); });
    connect(c, &platform::Timer::action, this, [&] { order << QStringLiteral("c@%1").arg(clock.now()); });
    a->setPeriod(500);
    b->setPeriod(200);
    c->setPeriod(500); // due together with a, armed after it
    a->setMode(Mode::Single);
    b->setMode(Mode::Single);
    c->setMode(Mode::Single);
    clock.advance(10000);
    QCOMPARE(order, (QStringList{"b@200", "a@500", "c@500"}));
    QCOMPARE(clock.now(), 10000);
}

void TestPlatform::handlerMayStartAnotherTimerDueInTheSameAdvance() {
    ManualClock clock;
    FakeTimer* first = clock.createTimer(this);
    FakeTimer* second = clock.createTimer(this);
    qint64 secondAt = -1;
    first->setPeriod(5000);
    second->setPeriod(1000);
    connect(first, &platform::Timer::action, this, [&] { second->setMode(Mode::Single); });
    connect(second, &platform::Timer::action, this, [&] { secondAt = clock.now(); });
    first->setMode(Mode::Single);
    clock.advance(7000);
    QCOMPARE(secondAt, 6000);
}

void TestPlatform::timerDeletedWhileArmedIsForgotten() {
    ManualClock clock;
    FakeTimer* t = clock.createTimer(nullptr);
    t->setPeriod(10);
    t->setMode(Mode::Multiple);
    delete t;
    clock.advance(100); // must not touch the deleted timer
    QCOMPARE(clock.now(), 100);
}

void TestPlatform::realTimerFiresOnceAndStops() {
    platform::QtTimer t;
    QSignalSpy fired(&t, &platform::Timer::action);
    t.setPeriod(20);
    t.setMode(Mode::Single);
    QVERIFY(fired.wait(2000));
    QCOMPARE(t.mode(), Mode::Off);
    QTest::qWait(60);
    QCOMPARE(fired.count(), 1);
}

void TestPlatform::realTimersChainFromTheScheduleNotFromTheHandler() {
    // A timer switched on inside another's action counts from when that
    // action was due, however late its handler runs.
    platform::QtTimer first;
    platform::QtTimer second;
    first.setPeriod(10);
    second.setPeriod(30);
    qint64 firstDue = 0;
    qint64 secondDue = 0;
    connect(&first, &platform::Timer::action, this, [&] {
        QTest::qSleep(15); // a slow handler
        second.setMode(Mode::Single);
        secondDue = second.dueNs();
    });
    first.setMode(Mode::Single);
    firstDue = first.dueNs();
    QSignalSpy secondFired(&second, &platform::Timer::action);
    QVERIFY(secondFired.wait(2000));
    QCOMPARE(secondDue - firstDue, qint64(30) * 1000000);
    // After a very late firing (a stalled machine) the chain counts from now,
    // so that its timers do not all fire at once.
    disconnect(&first, nullptr, this, nullptr);
    connect(&first, &platform::Timer::action, this, [&] {
        QTest::qSleep(250);
        second.setMode(Mode::Single);
        secondDue = second.dueNs();
    });
    first.setMode(Mode::Single);
    const qint64 stalledDue = first.dueNs();
    QVERIFY(secondFired.wait(3000));
    QVERIFY(secondDue >= stalledDue + qint64(250 + 30) * 1000000);
    // A repeating timer that changes its period in its own action counts
    // the new period from that firing.
    platform::QtTimer flash;
    flash.setPeriod(20);
    qint64 firedDue = 0;
    qint64 nextDue = 0;
    connect(&flash, &platform::Timer::action, this, [&] {
        if (firedDue)
            return;
        firedDue = flash.dueNs() - qint64(20) * 1000000; // the schedule moved on already
        QTest::qSleep(10);
        flash.setPeriod(40);
        nextDue = flash.dueNs();
    });
    flash.setMode(Mode::Multiple);
    QTRY_VERIFY_WITH_TIMEOUT(nextDue != 0, 2000);
    flash.setMode(Mode::Off);
    QCOMPARE(nextDue - firedDue, qint64(40) * 1000000);
    // Outside any action the period counts from now.
    const qint64 before = platform::QtTimer::nowNs();
    second.setMode(Mode::Single);
    QVERIFY(second.dueNs() >= before + qint64(30) * 1000000);
}

void TestPlatform::realRepeatingTimerKeepsItsSchedule() {
    // Slow handlers do not push the schedule back (only a stall longer than
    // a whole period would).
    platform::QtTimer t;
    t.setPeriod(100);
    QList<qint64> dues;
    connect(&t, &platform::Timer::action, this, [&] {
        dues << t.dueNs();
        QTest::qSleep(30);
    });
    t.setMode(Mode::Multiple);
    const qint64 start = t.dueNs() - qint64(100) * 1000000;
    QTRY_VERIFY_WITH_TIMEOUT(dues.size() >= 4, 3000);
    t.setMode(Mode::Off);
    // Each next firing is due a whole number of periods after the start.
    for (qint64 due : dues)
        QCOMPARE((due - start) % (qint64(100) * 1000000), qint64(0));
}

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
