#include "core/savefile.h"
#include "core/settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <limits>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

// A failed comparison shows the record as the lines it would be written as.
char* toString(const Settings& s) {
    return qstrdup(serializeSettings(s).replace('\n', "; ").constData());
}

namespace {

// A record with the given times and keywords. Its place and colour are odd
// values that settling leaves as they are.
Settings record(int partATime, int partBTime, int period, const QString& mode = QStringLiteral("Random"),
                const QString& bold = QStringLiteral("True"),
                const QString& fontSize = QStringLiteral("Normal")) {
    Settings s;
    s.windowTop = -40;
    s.windowLeft = 99999;
    s.partATime = partATime;
    s.partBTime = partBTime;
    s.period = period;
    s.mode = mode;
    s.color = QStringLiteral("300,-5,x");
    s.bold = bold;
    s.fontSize = fontSize;
    return s;
}

const QByteArray kDefaultLines("#Window1Position 70,10\n#AOnscreenTime 5000\n#BOnScreenTime 2000\n"
                               "#PeriodBetweenFlashes 10000\n#RandomSeqMode Random\n#RGBcolor 0,0,0\n"
                               "#MyFontBold True\n#MyFontSize Normal\n");

} // namespace

class TestSettings : public QObject {
    Q_OBJECT
private slots:
    void reading_data();
    void reading();
    void numbers_data();
    void numbers();
    void fields_data();
    void fields();
    void defaultsAreTheEightDefaultLines();
    void rewrittenInFixedOrder();
    void readSettingsFile_data();
    void readSettingsFile();
    void settled_data();
    void settled();
    void periodRule_data();
    void periodRule();
    void colourComponents_data();
    void colourComponents();
    void readWholeFile_data();
    void readWholeFile();
    void readLimitIsNamedInTheReason();
};

void TestSettings::reading_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("expected"); // "name=value" per directive
    QTest::newRow("lower-case name") << QByteArray("#window1position 120,30\n")
                                     << QStringList{"window1position=120,30"};
    QTest::newRow("name lower-cased") << QByteArray("#MyFontSize UpOne\n") << QStringList{"myfontsize=UpOne"};
    QTest::newRow("comment between directives")
        << QByteArray("#A 1\n'a comment\n#B 2\n") << QStringList{"a=1", "b=2"};
    QTest::newRow("empty line ends the reading")
        << QByteArray("#A 1\n#B 2\n#C 3\n\n#D 4\n") << QStringList{"a=1", "b=2", "c=3"};
    QTest::newRow("other first character ends the reading")
        << QByteArray("#A 1\nx\n#B 2\n") << QStringList{"a=1"};
    QTest::newRow("no space: skipped") << QByteArray("#AOnscreenTime\n#B 2\n") << QStringList{"b=2"};
    QTest::newRow("space right after #: empty name") << QByteArray("# 5000\n") << QStringList{"=5000"};
    QTest::newRow("two spaces: value keeps one")
        << QByteArray("#MyFontSize  UpOne\n") << QStringList{"myfontsize= UpOne"};
    QTest::newRow("space last: empty value") << QByteArray("#RGBcolor \n") << QStringList{"rgbcolor="};
    QTest::newRow("tab does not separate") << QByteArray("#A\t1\n") << QStringList{};
    QTest::newRow("CR LF and CR line ends")
        << QByteArray("#A 1\r\n#B 2\r#C 3") << QStringList{"a=1", "b=2", "c=3"};
    QTest::newRow("empty file") << QByteArray() << QStringList{};
}

void TestSettings::reading() {
    QFETCH(QByteArray, file);
    QFETCH(QStringList, expected);
    QStringList got;
    for (const Directive& d : parseDirectives(file))
        got << d.name + u'=' + d.value;
    QCOMPARE(got, expected);
}

void TestSettings::numbers_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("number");
    QTest::newRow("plain") << "5000" << 5000;
    QTest::newRow("trailing text") << "120abc" << 120;
    QTest::newRow("not a number") << "abc" << 0;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("leading space is not a number") << " 12" << 0;
    QTest::newRow("negative") << "-40" << -40;
    QTest::newRow("fraction keeps its integer") << "12.7" << 12;
    QTest::newRow("overflow clamps high") << "99999999999999999999" << std::numeric_limits<int>::max();
    QTest::newRow("overflow clamps low") << "-99999999999" << std::numeric_limits<int>::min();
    QTest::newRow("largest") << "2147483647" << 2147483647;
}

void TestSettings::numbers() {
    QFETCH(QString, field);
    QFETCH(int, number);
    QCOMPARE(directiveNumber(field), number);
}

void TestSettings::fields_data() {
    QTest::addColumn<QString>("directives");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("aTime");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("color");
    QTest::newRow("lower-case name") << "#window1position 120,30" << 120 << 30 << 0 << ""
                                     << "";
    QTest::newRow("one field") << "#Window1Position 120" << 120 << 0 << 0 << ""
                               << "";
    QTest::newRow("mode field 1 only") << "#RandomSeqMode StepThrough,x" << 0 << 0 << 0 << "StepThrough"
                                       << "";
    QTest::newRow("colour whole value") << "#RGBcolor 255,0,0" << 0 << 0 << 0 << ""
                                        << "255,0,0";
    QTest::newRow("last duplicate wins") << "#AOnscreenTime 3000\n#AOnscreenTime 7000" << 0 << 0 << 7000 << ""
                                         << "";
    QTest::newRow("unknown and empty names ignored") << "#Foo bar\n# 5000" << 0 << 0 << 0 << ""
                                                     << "";
}

void TestSettings::fields() {
    QFETCH(QString, directives);
    QFETCH(int, top);
    QFETCH(int, left);
    QFETCH(int, aTime);
    QFETCH(QString, mode);
    QFETCH(QString, color);
    Settings s;
    applyDirectives(parseDirectives(directives.toUtf8()), s);
    QCOMPARE(s.windowTop, top);
    QCOMPARE(s.windowLeft, left);
    QCOMPARE(s.partATime, aTime);
    QCOMPARE(s.mode, mode);
    QCOMPARE(s.color, color);
}

void TestSettings::defaultsAreTheEightDefaultLines() {
    // Written as the eight default lines, and those lines read back as the defaults.
    const Settings defaults = Settings::defaults();
    QCOMPARE(serializeSettings(defaults), kDefaultLines);
    Settings read;
    applyDirectives(parseDirectives(kDefaultLines), read);
    QCOMPARE(read, defaults);
    QCOMPARE(defaults.windowTop, 70);
    QCOMPARE(defaults.windowLeft, 10);
}

void TestSettings::rewrittenInFixedOrder() {
    // Another order, comments and an unknown directive: every known value is
    // read, and writing gives back exactly the eight lines.
    const QByteArray handMade("'my settings\n#MyFontSize DownOne\n#Foo bar\n#rgbcolor 1,2,3\n"
                              "#PERIODBETWEENFLASHES 15000\n#AOnscreenTime 4000\n#BOnScreenTime 3000\n"
                              "#RandomSeqMode StepThrough\n#MyFontBold False\n#Window1Position -5,200\n");
    Settings s;
    applyDirectives(parseDirectives(handMade), s);
    QCOMPARE(serializeSettings(s),
             QByteArray("#Window1Position -5,200\n#AOnscreenTime 4000\n#BOnScreenTime 3000\n"
                        "#PeriodBetweenFlashes 15000\n#RandomSeqMode StepThrough\n#RGBcolor 1,2,3\n"
                        "#MyFontBold False\n#MyFontSize DownOne\n"));
    Settings again;
    applyDirectives(parseDirectives(serializeSettings(s)), again);
    QCOMPARE(again, s);
}

void TestSettings::readSettingsFile_data() {
    // What stands at the path: nothing, a folder, or a file with `content`.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<Settings>("expected");
    Settings partial;
    partial.partATime = 3000;
    partial.bold = QStringLiteral("False");
    Settings spaced;
    spaced.fontSize = QStringLiteral(" UpOne");
    QTest::newRow("no file: defaults") << "none" << QByteArray() << Settings::defaults();
    QTest::newRow("folder in place of the file: defaults")
        << "folder" << QByteArray() << Settings::defaults();
    QTest::newRow("empty file: zero values") << "file" << QByteArray("") << Settings{};
    QTest::newRow("first line empty: zero values")
        << "file" << QByteArray("\n#AOnscreenTime 3000\n") << Settings{};
    QTest::newRow("partial file keeps the rest at zero")
        << "file" << QByteArray("#AOnscreenTime 3000\n#MyFontBold False\n") << partial;
    QTest::newRow("two spaces before a value") << "file" << QByteArray("#MyFontSize  UpOne\n") << spaced;
}

void TestSettings::readSettingsFile() {
    QFETCH(QString, kind);
    QFETCH(QByteArray, content);
    QFETCH(Settings, expected);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("glimmora3.txt"));
    if (kind == u"folder") {
        QVERIFY(QDir().mkdir(path));
    } else if (kind == u"file") {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(content), content.size());
    }
    QCOMPARE(::readSettingsFile(path), expected);
}

void TestSettings::settled_data() {
    QTest::addColumn<Settings>("given");
    QTest::addColumn<Settings>("expected");
    QTest::newRow("defaults") << Settings::defaults() << Settings::defaults();
    QTest::newRow("times in range kept") << record(4000, 3000, 15000) << record(4000, 3000, 15000);
    QTest::newRow("times of 0 raised") << record(0, 0, 0) << record(1000, 1000, 5000);
    QTest::newRow("negative times raised") << record(-5, -5, -5) << record(1000, 1000, 5000);
    QTest::newRow("times too high lowered") << record(99999, 99999, 99999) << record(10000, 10000, 30000);
    QTest::newRow("period below its range") << record(1000, 1000, 4000) << record(1000, 1000, 5000);
    QTest::newRow("period raised to the sum") << record(10000, 10000, 20000) << record(10000, 10000, 23000);
    QTest::newRow("period equal to the sum kept") << record(5000, 5000, 13000) << record(5000, 5000, 13000);
    QTest::newRow("saved period above a sum that pushes it")
        << record(10000, 10000, 25000) << record(10000, 10000, 25000);
    QTest::newRow("the sum of the times as brought into range")
        << record(99999, 1000, 5000) << record(10000, 1000, 14000);

    const auto mode = [](const char* m) { return record(5000, 2000, 10000, QLatin1String(m)); };
    QTest::newRow("Random kept") << mode("Random") << mode("Random");
    QTest::newRow("random kept") << mode("random") << mode("random");
    QTest::newRow("StepThrough kept") << mode("StepThrough") << mode("StepThrough");
    QTest::newRow("stepthrough") << mode("stepthrough") << mode("StepThrough");
    QTest::newRow("empty mode") << mode("") << mode("StepThrough");
    QTest::newRow("unknown mode") << mode("Shuffle") << mode("StepThrough");

    const auto bold = [](const char* b) { return record(5000, 2000, 10000, "Random", QLatin1String(b)); };
    QTest::newRow("True kept") << bold("True") << bold("True");
    QTest::newRow("TRUE kept") << bold("TRUE") << bold("TRUE");
    QTest::newRow("False kept") << bold("False") << bold("False");
    QTest::newRow("yes becomes False") << bold("yes") << bold("False");
    QTest::newRow("empty bold") << bold("") << bold("False");

    const auto size = [](const char* f) {
        return record(5000, 2000, 10000, "Random", "True", QLatin1String(f));
    };
    QTest::newRow("Normal kept") << size("Normal") << size("Normal");
    QTest::newRow("normal kept") << size("normal") << size("normal");
    QTest::newRow("upone") << size("upone") << size("UpOne");
    QTest::newRow("DOWNONE") << size("DOWNONE") << size("DownOne");
    QTest::newRow("leading space: unknown, kept") << size(" UpOne") << size(" UpOne");
    QTest::newRow("unknown size kept") << size("Huge") << size("Huge");
}

void TestSettings::settled() {
    QFETCH(Settings, given);
    QFETCH(Settings, expected);
    QCOMPARE(::settled(given), expected);
    QCOMPARE(::settled(expected), expected); // settling twice changes nothing more
}

void TestSettings::periodRule_data() {
    // A time changed on the setup window: the period follows it up, never down.
    QTest::addColumn<int>("partATime");
    QTest::addColumn<int>("partBTime");
    QTest::addColumn<int>("period");
    QTest::addColumn<int>("expected");
    QTest::newRow("above the sum kept") << 5000 << 2000 << 15000 << 15000;
    QTest::newRow("equal to the sum kept") << 5000 << 2000 << 10000 << 10000;
    QTest::newRow("just below the sum raised") << 5000 << 2000 << 9999 << 10000;
    QTest::newRow("raised by longer times") << 10000 << 10000 << 20000 << 23000;
    QTest::newRow("shorter times never lower it") << 1000 << 1000 << 23000 << 23000;
}

void TestSettings::periodRule() {
    QFETCH(int, partATime);
    QFETCH(int, partBTime);
    QFETCH(int, period);
    QFETCH(int, expected);
    Settings want = record(partATime, partBTime, expected);
    QCOMPARE(withPeriodRule(record(partATime, partBTime, period)), want);
}

void TestSettings::colourComponents_data() {
    QTest::addColumn<QString>("color");
    QTest::addColumn<QList<int>>("rgb");
    QTest::newRow("in range") << "0,128,255" << QList<int>{0, 128, 255};
    QTest::newRow("out of range and not a number") << "300,-5,x" << QList<int>{255, 0, 0};
    QTest::newRow("missing components") << "12" << QList<int>{12, 0, 0};
    QTest::newRow("empty") << "" << QList<int>{0, 0, 0};
}

void TestSettings::colourComponents() {
    QFETCH(QString, color);
    QFETCH(QList<int>, rgb);
    Settings s;
    s.color = color;
    const std::array<int, 3> got = s.rgb();
    QCOMPARE((QList<int>{got[0], got[1], got[2]}), rgb);
}

void TestSettings::readWholeFile_data() {
    // What stands at the path: a file of `size` bytes ("file"), a link to one
    // ("link"), a folder, a pipe, or an absolute path of the system.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<qint64>("maxBytes");
    QTest::addColumn<QString>("reason"); // empty: the whole file is read
    const QString notAFile = QStringLiteral("It is a pipe, a device or a socket, not a file.");
    QTest::newRow("empty file") << "file" << qint64(0) << kMaxReadBytes << QString();
    QTest::newRow("exactly at the limit") << "file" << qint64(16) << qint64(16) << QString();
    QTest::newRow("one byte past the limit")
        << "file" << qint64(17) << qint64(16) << QStringLiteral("The file is larger than 16 bytes.");
    QTest::newRow("folder") << "folder" << qint64(0) << kMaxReadBytes
                            << QStringLiteral("It is a folder, not a file.");
#ifdef Q_OS_UNIX
    QTest::newRow("link to a file") << "link" << qint64(5) << kMaxReadBytes << QString();
    QTest::newRow("link past the limit")
        << "link" << qint64(17) << qint64(16) << QStringLiteral("The file is larger than 16 bytes.");
    QTest::newRow("pipe") << "pipe" << qint64(0) << kMaxReadBytes << notAFile;
#endif
#ifdef Q_OS_LINUX
    QTest::newRow("/dev/zero") << "/dev/zero" << qint64(0) << kMaxReadBytes << notAFile;
    QTest::newRow("/dev/null") << "/dev/null" << qint64(0) << kMaxReadBytes << notAFile;
#endif
}

void TestSettings::readWholeFile() {
    QFETCH(QString, kind);
    QFETCH(qint64, size);
    QFETCH(qint64, maxBytes);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString path = dir.filePath(QStringLiteral("glimmora3.txt"));
    QByteArray content(size, '#');
    if (kind == u"file" || kind == u"link") {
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
        path = kind;
    }
    QByteArray data("untouched");
    QCOMPARE(::readWholeFile(path, data, maxBytes), reason);
    QCOMPARE(data, reason.isEmpty() ? content : QByteArray("untouched"));
}

void TestSettings::readLimitIsNamedInTheReason() {
    // Far above any real file, and said in the unit a user knows.
    QCOMPARE(fileTooLargeReason(kMaxReadBytes), QStringLiteral("The file is larger than 256 MB."));
}

QTEST_APPLESS_MAIN(TestSettings)
#include "tst_settings.moc"
