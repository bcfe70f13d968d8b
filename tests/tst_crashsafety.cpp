// A program killed while it saves never leaves a half-written file: the phrase
// file and the settings file are each either wholly the old content or wholly
// the new; the only other file a kill may leave is a temporary one, never
// the program's own file in part. A full disk leaves the old file whole and
// says so; a link is written through only to a regular file.
#include "core/phrasefile.h"
#include "core/savefile.h"
#include "core/settings.h"

#include "testsupport.h"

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
#include <sys/stat.h>
#endif

#include <functional>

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

QByteArray contentOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

PhraseTable numberedRows(int n) {
    PhraseTable rows;
    for (int i = 0; i < n; ++i)
        rows.append(Phrase{QStringLiteral("question %1").arg(i), QStringLiteral("answer %1").arg(i)});
    return rows;
}


// Saves new content to the path given; an empty text or the reason it failed.
using Save = std::function<QString(const QString& path)>;

} // namespace

Q_DECLARE_METATYPE(Save)

class TestCrashSafety : public QObject {
    Q_OBJECT
private slots:
    void killedWhileSaving_data();
    void killedWhileSaving();
    void fullDiskKeepsTheOldFile_data();
    void fullDiskKeepsTheOldFile();
    void linksAreWrittenThroughOnlyToFiles_data();
    void linksAreWrittenThroughOnlyToFiles();
};

void TestCrashSafety::killedWhileSaving_data() {
    QTest::addColumn<QString>("file");
    QTest::newRow("phrase file") << "phrases";
    QTest::newRow("settings file") << "settings";
    QTest::newRow("progress file") << "progress";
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
        // CRASH_ROWS rows each (a million: about 30 MB, as large as phrase tables get).
        for (QString& content : contents) {
            const QString seed =
                content == QLatin1String("3000") ? QStringLiteral("north") : QStringLiteral("south");
            content = dir.filePath(seed + QStringLiteral(".txt"));
            QCOMPARE(QProcess::execute(QStringLiteral(CRASH_VICTIM),
                                       {QStringLiteral("make"), content, QString::number(CRASH_ROWS), seed}),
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
        // The progress file has the days' grades beside it.
        left.removeOne(QStringLiteral("glimmora-grades.tsv"));
        static const QRegularExpression leftover(
            QStringLiteral("^(glimmora\\.txt|glimmora-grades\\.tsv)\\.[A-Za-z0-9]{6}$"));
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

void TestCrashSafety::fullDiskKeepsTheOldFile_data() {
    // Each writes its new content over the old one; a small write fits in the
    // file's buffer, whose last write is the one a full disk refuses.
    QTest::addColumn<Save>("save");
    QTest::newRow("settings file") << Save([](const QString& path) {
        Settings s = Settings::defaults();
        s.partATime = 7000;
        return writeSettingsFile(path, s);
    });
    QTest::newRow("small phrase table") << Save([](const QString& path) {
        return PhraseFile::write(path, numberedRows(40));
    });
    QTest::newRow("phrase table larger than a buffer") << Save([](const QString& path) {
        return PhraseFile::write(path, numberedRows(2000));
    });
    QTest::newRow("bytes") << Save([](const QString& path) {
        return writeFileAtomically(path, QByteArray("a few new bytes\n"));
    });
}

void TestCrashSafety::fullDiskKeepsTheOldFile() {
    QFETCH(Save, save);
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("small"));
    TmpfsMount disk(folder, QStringLiteral("size=64k"));
    if (!disk.mounted())
        QSKIP(qPrintable(QStringLiteral("a small file system cannot be mounted here: %1").arg(disk.whyNot())));
    const QString path = QDir(folder).filePath(QStringLiteral("glimmora.txt"));
    const QByteArray old = "Peru\tLima\nChad\tN'Djamena\n";
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(old), old.size());
    }
    QVERIFY(disk.fill());
    const QString error = save(path);
    QVERIFY2(!error.isEmpty(), "a save on a full disk reported success");
    QCOMPARE(contentOf(path), old);
    // No temporary file is left to take the little room there is.
    QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    left.sort();
    QCOMPARE(left, (QStringList{QStringLiteral("filler"), QStringLiteral("glimmora.txt")}));
}

void TestCrashSafety::linksAreWrittenThroughOnlyToFiles_data() {
    QTest::addColumn<QString>("target"); // what the link points to: a file, or not
    QTest::addColumn<bool>("written");
    QTest::newRow("regular file") << "file" << true;
    QTest::newRow("nothing") << "missing" << false;
    QTest::newRow("folder") << "folder" << false;
#ifdef Q_OS_UNIX
    QTest::newRow("pipe") << "fifo" << false;
    QTest::newRow("device") << "/dev/null" << false;
#endif
}

void TestCrashSafety::linksAreWrittenThroughOnlyToFiles() {
    QFETCH(QString, target);
    QFETCH(bool, written);
    QTemporaryDir dir;
    QString targetPath = target.startsWith(u'/') ? target : dir.filePath(target);
    if (target == QLatin1String("file")) {
        QFile f(targetPath);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("old\n");
    } else if (target == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(targetPath));
#ifdef Q_OS_UNIX
    } else if (target == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(targetPath).constData(), 0600), 0);
#endif
    }
    const QString link = dir.filePath(QStringLiteral("glimmora3.txt"));
    QVERIFY(QFile::link(targetPath, link));
    const QFileInfo before(targetPath);
    const QString error = writeSettingsFile(link, Settings::defaults());
    QCOMPARE(error.isEmpty(), written);
    // The link is still a link to the same place.
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(QFileInfo(link).symLinkTarget(), QFileInfo(targetPath).absoluteFilePath());
    if (written) {
        QCOMPARE(contentOf(targetPath).count('\n'), 8);
    } else {
        QVERIFY2(error.contains(u"not a file") || error.contains(u"does not exist"), qPrintable(error));
        QCOMPARE(QFileInfo(targetPath).exists(), before.exists());
        QCOMPARE(QFileInfo(targetPath).isFile(), before.isFile());
    }
}

QTEST_GUILESS_MAIN(TestCrashSafety)
#include "tst_crashsafety.moc"
