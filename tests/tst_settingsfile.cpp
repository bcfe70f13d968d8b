/*
 * Checks the settings text format from bytes to values and back, together with the bounded file
 * reader. parseDirectives turns bytes into name and text pairs, applyDirectives lays those over a
 * SettingsValues, and serializeSettings writes the values out as eight fixed lines. The
 * table-driven tests cover parsing and number reading alone, then the steps chained, up to a full
 * round trip. The tests share no state, and only readWholeFile creates anything on disk, in a
 * temporary folder of its own.
 */
#include "savefile.h"
#include "settingsfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

class TestSettingsFile : public QObject {
    Q_OBJECT
private slots:
    void reading_data();
    void reading();
    void numbers_data();
    void numbers();
    void fields_data();
    void fields();
    void defaultsWriteTheEightLines();
    void rewrittenInFixedOrder();
    void readWholeFile_data();
    void readWholeFile();
    void readLimitIsNamedInTheReason();
};

void TestSettingsFile::reading_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("expected"); // "name=text" per directive
    QTest::newRow("lower-case name") << QByteArray("#window1position 120,30\n")
                                     << QStringList{"window1position=120,30"};
    QTest::newRow("name lower-cased") << QByteArray("#MyFontSize UpOne\n") << QStringList{"myfontsize=UpOne"};
    QTest::newRow("comment between directives")
        << QByteArray("#A 1\n'a comment\n#B 2\n") << QStringList{"a=1", "b=2"};
    // An empty line stops the parse for good, so the well-formed "#D 4" after it is lost. A
    // comment line, as in the row above, is merely passed over.
    QTest::newRow("empty line ends the reading")
        << QByteArray("#A 1\n#B 2\n#C 3\n\n#D 4\n") << QStringList{"a=1", "b=2", "c=3"};
    QTest::newRow("other first character ends the reading")
        << QByteArray("#A 1\nx\n#B 2\n") << QStringList{"a=1"};
    // With no space the name has no end, so the line yields no directive, yet the reading goes on
    // to "#B 2".
    QTest::newRow("no space: skipped") << QByteArray("#AOnscreenTime\n#B 2\n") << QStringList{"b=2"};
    QTest::newRow("space right after #: empty name") << QByteArray("# 5000\n") << QStringList{"=5000"};
    // Only the first space separates; the second is already part of the value.
    QTest::newRow("two spaces: value keeps one")
        << QByteArray("#MyFontSize  UpOne\n") << QStringList{"myfontsize= UpOne"};
    QTest::newRow("space last: empty value") << QByteArray("#RGBcolor \n") << QStringList{"rgbcolor="};
    QTest::newRow("tab does not separate") << QByteArray("#A\t1\n") << QStringList{};
    // The LF of a CR LF pair must not count as an empty line, or the reading would end after "#A
    // 1". The last directive has no line end and still counts.
    QTest::newRow("CR LF and CR line ends")
        << QByteArray("#A 1\r\n#B 2\r#C 3") << QStringList{"a=1", "b=2", "c=3"};
    QTest::newRow("empty file") << QByteArray() << QStringList{};
}

void TestSettingsFile::reading() {
    QFETCH(QByteArray, file);
    QFETCH(QStringList, expected);
    QStringList got;
    for (const directiveClass& d : parseDirectives(file))
        got << d.name + u'=' + d.text;
    // Lists compare element by element, so directives must also come back in file order.
    QCOMPARE(got, expected);
}

// A number is the leading digits with an optional minus sign, and whatever follows is ignored.
// Text without such a start gives 0 and no error, so a caller cannot tell a written 0 from junk.
void TestSettingsFile::numbers_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("number");
    QTest::newRow("plain") << "5000" << 5000;
    QTest::newRow("trailing text") << "120abc" << 120;
    QTest::newRow("not a number") << "abc" << 0;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("leading space is not a number") << " 12" << 0;
    QTest::newRow("negative") << "-40" << -40;
    QTest::newRow("fraction keeps its integer") << "12.7" << 12;
    // Twenty nines do not fit in 64 bits either, so reading into a qint64 and then narrowing would
    // not be enough to clamp this one.
    QTest::newRow("overflow clamps high") << "99999999999999999999" << std::numeric_limits<int>::max();
    QTest::newRow("overflow clamps low") << "-99999999999" << std::numeric_limits<int>::min();
    QTest::newRow("largest") << "2147483647" << 2147483647;
}

void TestSettingsFile::numbers() {
    QFETCH(QString, field);
    QFETCH(int, number);
    QCOMPARE(directiveNumber(field), number);
}

// The columns left at 0 or "" matter too: a fresh SettingsValues starts with zeros and empty
// texts, not with the defaults, so they show that a directive sets its own field and no other.
void TestSettingsFile::fields_data() {
    QTest::addColumn<QString>("directives");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("aTime");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("color");
    // The position is written top first: "120,30" means top 120, left 30.
    QTest::newRow("lower-case name") << "#window1position 120,30" << 120 << 30 << 0 << ""
                                     << "";
    QTest::newRow("one field") << "#Window1Position 120" << 120 << 0 << 0 << ""
                               << "";
    QTest::newRow("mode field 1 only") << "#RandomSeqMode StepThrough,x" << 0 << 0 << 0 << "StepThrough"
                                       << "";
    // The mode above ends at its first comma, whereas the colour keeps its commas and is stored as
    // one text.
    QTest::newRow("colour whole value") << "#RGBcolor 255,0,0" << 0 << 0 << 0 << ""
                                        << "255,0,0";
    // Directives are applied in file order, each overwriting the one before, so 7000 replaces
    // 3000.
    QTest::newRow("last duplicate wins") << "#AOnscreenTime 3000\n#AOnscreenTime 7000" << 0 << 0 << 7000 << ""
                                         << "";
    QTest::newRow("unknown and empty names ignored") << "#Foo bar\n# 5000" << 0 << 0 << 0 << ""
                                                     << "";
}

void TestSettingsFile::fields() {
    QFETCH(QString, directives);
    QFETCH(int, top);
    QFETCH(int, left);
    QFETCH(int, aTime);
    QFETCH(QString, mode);
    QFETCH(QString, color);
    SettingsValues v;
    applyDirectives(parseDirectives(directives.toUtf8()), v);
    QCOMPARE(v.window1Top, top);
    QCOMPARE(v.window1Left, left);
    QCOMPARE(v.aOnscreenTime, aTime);
    QCOMPARE(v.randomSeqMode, mode);
    QCOMPARE(v.rgbColor, color);
}

// Fixes the exact bytes: the order of the lines, a line feed after each one including the last,
// and the spelling of the names. Reading ignores case, but writing must keep "AOnscreenTime" and
// "BOnScreenTime" with their differing "s".
void TestSettingsFile::defaultsWriteTheEightLines() {
    QCOMPARE(serializeSettings(SettingsValues::defaults()),
             QByteArray("#Window1Position 70,10\n#AOnscreenTime 5000\n#BOnScreenTime 2000\n"
                        "#PeriodBetweenFlashes 10000\n#RandomSeqMode Random\n#RGBcolor 0,0,0\n"
                        "#MyFontBold True\n#MyFontSize Normal\n"));
}

void TestSettingsFile::rewrittenInFixedOrder() {
    // Another order, comments and an unknown directive: every known value is
    // read, and writing gives back exactly the eight lines.
    const QByteArray handMade("'my settings\n#MyFontSize DownOne\n#Foo bar\n#rgbcolor 1,2,3\n"
                              "#PERIODBETWEENFLASHES 15000\n#AOnscreenTime 4000\n#BOnScreenTime 3000\n"
                              "#RandomSeqMode StepThrough\n#MyFontBold False\n#Window1Position -5,200\n");
    SettingsValues v;
    applyDirectives(parseDirectives(handMade), v);
    QCOMPARE(serializeSettings(v),
             QByteArray("#Window1Position -5,200\n#AOnscreenTime 4000\n#BOnScreenTime 3000\n"
                        "#PeriodBetweenFlashes 15000\n#RandomSeqMode StepThrough\n#RGBcolor 1,2,3\n"
                        "#MyFontBold False\n#MyFontSize DownOne\n"));
    // A fresh object filled from the written bytes must equal the first, so no field may be lost
    // or altered in writing.
    SettingsValues again;
    applyDirectives(parseDirectives(serializeSettings(v)), again);
    QCOMPARE(again, v);
}

void TestSettingsFile::readWholeFile_data() {
    // What stands at the path: a file of `size` bytes ("file"), a link to one
    // ("link"), a folder, a pipe, or an absolute path of the system.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<qint64>("maxBytes");
    QTest::addColumn<QString>("reason"); // empty: the whole file is read
    const QString notAFile = QStringLiteral("It is a pipe, a device or a socket, not a file.");
    QTest::newRow("empty file") << "file" << qint64(0) << kMaxReadBytes << QString();
    // The limit is the largest size allowed: 16 bytes pass, 17 fail.
    QTest::newRow("exactly at the limit") << "file" << qint64(16) << qint64(16) << QString();
    QTest::newRow("one byte past the limit")
        << "file" << qint64(17) << qint64(16) << QStringLiteral("The file is larger than 16 bytes.");
    QTest::newRow("folder") << "folder" << qint64(0) << kMaxReadBytes
                            << QStringLiteral("It is a folder, not a file.");
#ifdef Q_OS_UNIX
    QTest::newRow("link to a file") << "link" << qint64(5) << kMaxReadBytes << QString();
    QTest::newRow("link past the limit")
        << "link" << qint64(17) << qint64(16) << QStringLiteral("The file is larger than 16 bytes.");
    // Opening a pipe for reading normally blocks until a writer comes, and none does here, so a
    // reader that opened it the plain way would hang.
    QTest::newRow("pipe") << "pipe" << qint64(0) << kMaxReadBytes << notAFile;
#endif
#ifdef Q_OS_LINUX
    // Reading /dev/zero never reaches an end, and /dev/null looks like an empty file, so the kind
    // of the entry has to decide, not its size or content.
    QTest::newRow("/dev/zero") << "/dev/zero" << qint64(0) << kMaxReadBytes << notAFile;
    QTest::newRow("/dev/null") << "/dev/null" << qint64(0) << kMaxReadBytes << notAFile;
#endif
}

void TestSettingsFile::readWholeFile() {
    QFETCH(QString, kind);
    QFETCH(qint64, size);
    QFETCH(qint64, maxBytes);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString path = dir.filePath(QStringLiteral("glimmora3.txt"));
    QByteArray content(size, '#');
    if (kind == u"file" || kind == u"link") {
        // For a link the bytes go to real.txt and the path under test only points there, so the
        // limit has to apply to the target's size.
        const QString real = kind == u"file" ? path : dir.filePath(QStringLiteral("real.txt"));
        QFile f(real);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(content), size);
        f.close();
        if (kind == u"link")
            QVERIFY(QFile::link(real, path));
    } else if (kind == u"folder") {
        QVERIFY(QDir().mkdir(path));
#ifdef Q_OS_UNIX
    } else if (kind == u"pipe") {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
#endif
    } else {
        // The remaining kinds are absolute device paths, used as they stand.
        path = kind;
    }
    // A marker that shows whether the buffer was touched: on failure it must keep its old content,
    // on success it is replaced as a whole.
    QByteArray data("untouched");
    // The leading :: picks the free function; without it the name would mean this test method,
    // which takes no arguments.
    QCOMPARE(::readWholeFile(path, data, maxBytes), reason);
    QCOMPARE(data, reason.isEmpty() ? content : QByteArray("untouched"));
}

void TestSettingsFile::readLimitIsNamedInTheReason() {
    // Far above any real file, and said in the unit a user knows.
    QCOMPARE(fileTooLargeReason(kMaxReadBytes), QStringLiteral("The file is larger than 256 MB."));
}

// No application object is made, as nothing here needs an event loop or a widget.
QTEST_APPLESS_MAIN(TestSettingsFile)
#include "tst_settingsfile.moc"
