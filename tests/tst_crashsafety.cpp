// A program killed while it saves never leaves a half-written file: the phrase
// file and the settings file are each either wholly the old content or wholly
// the new; the only other file a kill may leave is a temporary one, never
// the program's own file in part.
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#ifdef Q_OS_UNIX
#include <csignal>
#endif

namespace {

QByteArray digest(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "<missing>";
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&f);
    return hash.result();
}

QByteArray readLine(QProcess& process) {
    while (!process.canReadLine())
        if (!process.waitForReadyRead(30000))
            return {};
    return process.readLine().trimmed();
}

} // namespace

class TestCrashSafety : public QObject {
    Q_OBJECT
private slots:
    void killedWhileSaving_data();
    void killedWhileSaving();
};

void TestCrashSafety::killedWhileSaving_data() {
    QTest::addColumn<QString>("file");
    QTest::newRow("phrase file") << "phrases";
    QTest::newRow("settings file") << "settings";
}

void TestCrashSafety::killedWhileSaving() {
#ifndef Q_OS_UNIX
    QSKIP("Killing a process at a chosen moment is done with POSIX signals");
#else
    QFETCH(QString, file);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prefs/glimmora.txt"));
    QStringList contents{QStringLiteral("3000"), QStringLiteral("7000")};
    if (file == QLatin1String("phrases")) {
        // A million rows each: about 30 MB, as large as phrase tables get.
        for (QString& content : contents) {
            const QString seed =
                content == QLatin1String("3000") ? QStringLiteral("north") : QStringLiteral("south");
            content = dir.filePath(seed + QStringLiteral(".txt"));
            QCOMPARE(QProcess::execute(QStringLiteral(CRASH_VICTIM),
                                       {QStringLiteral("make"), content, QStringLiteral("1000000"), seed}),
                     0);
        }
    }
    QProcess writer;
    writer.start(QStringLiteral(CRASH_VICTIM), QStringList{file, path} + contents);
    QCOMPARE(readLine(writer), QByteArray("ready"));
    // Writes content `which`; kills the writing child `killAfter` microseconds
    // after it began (never, when negative). Returns how long that took.
    const auto write = [&](int which, qint64 killAfter) -> qint64 {
        writer.write(which ? "1\n" : "0\n");
        const QByteArray go = readLine(writer);
        QElapsedTimer since;
        since.start();
        if (!go.startsWith("go "))
            return -1;
        if (killAfter >= 0) {
            while (since.nsecsElapsed() / 1000 < killAfter)
                QThread::yieldCurrentThread();
            ::kill(pid_t(go.mid(3).toLongLong()), SIGKILL);
        }
        if (readLine(writer) != "done")
            return -1;
        return since.nsecsElapsed() / 1000;
    };
    // Both contents whole, and how long one write takes.
    QVERIFY(write(1, -1) > 0);
    const QByteArray digests[2] = {QByteArray(), digest(path)};
    const qint64 duration = write(0, -1);
    QVERIFY(duration > 0);
    const QByteArray firstDigest = digest(path);
    QVERIFY(firstDigest != digests[1]);

    // Killed at 60 moments spread over the write, a few just past it.
    constexpr int kMoments = 60;
    int old = 0;
    int updated = 0;
    QByteArray before = firstDigest;
    for (int i = 0; i < kMoments; ++i) {
        const int which = (i + 1) % 2;
        QVERIFY(write(which, duration * i / (kMoments - 6)) >= 0);
        const QByteArray after = digest(path);
        const QByteArray fresh = which ? digests[1] : firstDigest;
        QVERIFY2(after == before || after == fresh,
                 qPrintable(QStringLiteral("moment %1: a damaged file").arg(i)));
        (after == fresh ? updated : old) += 1;
        // Nothing but the temporary file of a save killed in the instant
        // between naming it and renaming it over the old file, which is whole.
        QStringList left = QDir(dir.filePath(QStringLiteral("prefs"))).entryList(QDir::Files | QDir::Hidden);
        left.removeOne(QStringLiteral("glimmora.txt"));
        static const QRegularExpression leftover(QStringLiteral("^glimmora\\.txt\\.[A-Za-z0-9]{6}$"));
        for (const QString& name : std::as_const(left))
            QVERIFY2(leftover.match(name).hasMatch(), qPrintable(name));
        before = after;
    }
    writer.closeWriteChannel();
    QVERIFY(writer.waitForFinished(30000));
    qInfo("%s: %d kills left the old content, %d the new; one write takes %lld ms", qPrintable(file), old,
          updated, duration / 1000);
    QVERIFY(old > 0); // some kills did come during a write
#endif
}

QTEST_GUILESS_MAIN(TestCrashSafety)
#include "tst_crashsafety.moc"
