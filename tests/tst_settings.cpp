/*
 * Checks how settings are read, brought into range and written back, in two formats: a text of
 * "#Name value" lines and an ini file with one group per kind of options. Most checks come in
 * pairs: a _data slot fills a table of rows, and the slot of the same name runs once per row and
 * fetches its columns. Settings travel from text through parseDirectives and applyDirectives into
 * a record, then through settle and serializeSettings or writeSettingsFile back to text. The ini
 * options go through OptionsFile, which must touch only the group it writes. Tests that need a
 * path use their own temporary folder, so no state passes from one row to the next.
 */
#include "core/desktopoptions.h"
#include "core/optionsfile.h"
#include "core/savefile.h"
#include "core/settings.h"
#include "core/speechoptions.h"
#include "core/learningoptions.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QVariant>

#include <limits>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

// A failed comparison shows the record as the lines it would be written as,
// and the file's spellings it holds.
char* toString(const Settings& s) {
    // The quotes tell a text that was read but is empty, shown as "", from no text at all, shown
    // as none.
    const auto spelled = [](const std::optional<QString>& t) {
        return t ? QLatin1Char('"') + *t + QLatin1Char('"') : QStringLiteral("none");
    };
    const QString asRead = QStringLiteral("as read: %1 %2 %3 %4")
                               .arg(spelled(s.asRead.mode), spelled(s.asRead.color), spelled(s.asRead.bold),
                                    spelled(s.asRead.fontSize));
    // The record goes on one line, its line ends turned into "; ", so that the expected and the
    // actual record stand under each other in the message.
    const QByteArray text = serializeSettings(s).replace('\n', "; ") + asRead.toUtf8();
    // QTest frees the text with delete[], so it must be a copy made by qstrdup, not a pointer into
    // the local byte array.
    return qstrdup(text.constData());
}

// Any value other than Random is named StepThrough, so a value outside the enumeration would show
// under that name too.
QByteArray nameOf(SelectionMode mode) {
    return mode == SelectionMode::Random ? "Random" : "StepThrough";
}

QByteArray nameOf(FontSize size) {
    switch (size) {
    case FontSize::Normal:
        return "Normal";
    case FontSize::UpOne:
        return "UpOne";
    case FontSize::DownOne:
        return "DownOne";
    }
    // Reached only by a value that is none of the three sizes. With no default case, the compiler
    // can warn when a size is added to FontSize but not here.
    return "?";
}

// QCOMPARE looks this overload up by the type of its arguments when two modes differ. It stays
// outside the unnamed namespace below so that the lookup can find it.
char* toString(SelectionMode mode) {
    return qstrdup(nameOf(mode).constData());
}

char* toString(FontSize size) {
    return qstrdup(nameOf(size).constData());
}

namespace {

// A record with the given times. Its place is an odd value, and its four
// other settings were read from odd texts: settling leaves all of them as
// they are.
Settings record(int partATime, int partBTime, int period) {
    // The odd texts go through the parser instead of being assigned, because that also fills
    // asRead with the spellings. They read as Step Through, the colour 255,0,0, not bold and
    // Normal. A test that settles such a record thus notices when a spelling is lost, not just
    // when a value changes.
    Settings s = emptySettings();
    applyDirectives(
        parseDirectives("#RandomSeqMode foo\n#RGBcolor 300,-5,x\n#MyFontBold yes\n#MyFontSize Huge\n"), s);
    s.windowTop = -40;
    s.windowLeft = 99999;
    s.partATime = partATime;
    s.partBTime = partBTime;
    s.period = period;
    return s;
}

// Compared byte for byte with what serializeSettings gives, so the order, the upper and lower case
// and the line end after the last line all count.
const QByteArray kDefaultLines("#Window1Position 70,10\n#AOnscreenTime 5000\n#BOnScreenTime 2000\n"
                               "#PeriodBetweenFlashes 10000\n#RandomSeqMode Random\n#RGBcolor 0,0,0\n"
                               "#MyFontBold True\n#MyFontSize Normal\n");

// The setting a value of this type is held in: the mode, the colour, bold, the font size.
QVariant heldLike(const Settings& s, const QVariant& like) {
    // The type alone picks the setting, which works because the four settings have four different
    // types. A second bool or colour setting could not be told apart this way.
    if (like.metaType() == QMetaType::fromType<SelectionMode>())
        return QVariant::fromValue(s.mode);
    if (like.metaType() == QMetaType::fromType<QColor>())
        return s.color;
    if (like.metaType() == QMetaType::fromType<bool>())
        return s.bold;
    if (like.metaType() == QMetaType::fromType<FontSize>())
        return QVariant::fromValue(s.fontSize);
    // An invalid variant for any other type, so a table row with a wrong type fails its comparison
    // instead of passing unnoticed.
    return {};
}

// Sets the setting a value of this type is held in, as the setup window does.
void setHeld(Settings& s, const QVariant& value) {
    // Only the value changes; asRead stays as the file gave it. This lets a spelling come back:
    // "random" set to Step Through and then to Random again is written as "random". A value of any
    // other type changes nothing.
    if (value.metaType() == QMetaType::fromType<SelectionMode>())
        s.mode = value.value<SelectionMode>();
    else if (value.metaType() == QMetaType::fromType<QColor>())
        s.color = value.value<QColor>();
    else if (value.metaType() == QMetaType::fromType<bool>())
        s.bold = value.toBool();
    else if (value.metaType() == QMetaType::fromType<FontSize>())
        s.fontSize = value.value<FontSize>();
}

// The held value, for a failure message.
QString describe(const QVariant& value) {
    if (value.metaType() == QMetaType::fromType<SelectionMode>())
        return QString::fromLatin1(nameOf(value.value<SelectionMode>()));
    if (value.metaType() == QMetaType::fromType<FontSize>())
        return QString::fromLatin1(nameOf(value.value<FontSize>()));
    // Written as decimal numbers, as the file has them, so the message can be compared directly
    // with the row's text.
    if (value.metaType() == QMetaType::fromType<QColor>()) {
        const QColor c = value.value<QColor>();
        return QStringLiteral("rgb(%1,%2,%3)").arg(c.red()).arg(c.green()).arg(c.blue());
    }
    // A bool ends up here and shows as "true" or "false".
    return value.toString();
}

// The line of the file's text that sets `name` ("#Name value"); empty when none does.
QByteArray lineOf(const QByteArray& file, const QByteArray& name) {
    // The space after the name belongs to the prefix, so a longer name that starts the same does
    // not match. It also means that a directive with an empty value, such as "#RGBcolor ", is
    // still found. The name must match in case, and the first matching line wins.
    for (const QByteArray& line : file.split('\n'))
        if (line.startsWith(QByteArray('#' + name + ' ')))
            return line;
    return {};
}

// A file that can't be opened gives "<missing>", so a comparison that expects a text tells it from
// a file that is there but empty.
QByteArray fileText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

// QTest runs the private slots in the order they are declared and calls the matching _data slot
// before each one. Some slots bear the name of the function they test, such as settle and
// readWholeFile. Inside the class that name means the slot, so the tests call the function as
// ::settle and so on.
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
    void emptyFileIsWrittenBackInFull();
    void settle_data();
    void settle();
    void keywordsReadAndWrittenBack_data();
    void keywordsReadAndWrittenBack();
    void periodRule_data();
    void periodRule();
    void readWholeFile_data();
    void readWholeFile();
    void readLimitIsNamedInTheReason();
    void desktopOptionsRead_data();
    void desktopOptionsRead();
    void desktopOptionsWritten_data();
    void desktopOptionsWritten();
    void desktopOptionsLeaveOtherGroupsAlone();
    void desktopOptionsNotWritten();
    void optionsFileThatIsNoFileIsLeftAlone_data();
    void optionsFileThatIsNoFileIsLeftAlone();
    void speechOptionsRead_data();
    void speechOptionsRead();
    void speechOptionsWritten_data();
    void speechOptionsWritten();
    void spokenParts();
};

// A line counts as a directive when it begins with # and has a space somewhere after it; the first
// space splits name from value. A line that begins with an apostrophe is passed over, while an
// empty line or one with another first character ends the reading.
void TestSettings::reading_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("expected"); // "name=value" per directive
    QTest::newRow("lower-case name") << QByteArray("#window1position 120,30\n")
                                     << QStringList{"window1position=120,30"};
    // Only the name is lower-cased; the value keeps its case, which the spellings written back
    // later depend on.
    QTest::newRow("name lower-cased") << QByteArray("#MyFontSize UpOne\n") << QStringList{"myfontsize=UpOne"};
    QTest::newRow("comment between directives")
        << QByteArray("#A 1\n'a comment\n#B 2\n") << QStringList{"a=1", "b=2"};
    QTest::newRow("empty line ends the reading")
        << QByteArray("#A 1\n#B 2\n#C 3\n\n#D 4\n") << QStringList{"a=1", "b=2", "c=3"};
    QTest::newRow("other first character ends the reading")
        << QByteArray("#A 1\nx\n#B 2\n") << QStringList{"a=1"};
    // A line with # but no space is dropped, yet the reading goes on, unlike at a line with
    // another first character.
    QTest::newRow("no space: skipped") << QByteArray("#AOnscreenTime\n#B 2\n") << QStringList{"b=2"};
    QTest::newRow("space right after #: empty name") << QByteArray("# 5000\n") << QStringList{"=5000"};
    QTest::newRow("two spaces: value keeps one")
        << QByteArray("#MyFontSize  UpOne\n") << QStringList{"myfontsize= UpOne"};
    QTest::newRow("space last: empty value") << QByteArray("#RGBcolor \n") << QStringList{"rgbcolor="};
    QTest::newRow("tab does not separate") << QByteArray("#A\t1\n") << QStringList{};
    // CR LF must count as one line end. Taken as two, it would leave an empty line after "#A 1",
    // and the reading would stop with a=1. The last directive also shows that no line end is
    // needed at the end of the text.
    QTest::newRow("CR LF and CR line ends")
        << QByteArray("#A 1\r\n#B 2\r#C 3") << QStringList{"a=1", "b=2", "c=3"};
    QTest::newRow("empty file") << QByteArray() << QStringList{};
}

void TestSettings::reading() {
    QFETCH(QByteArray, file);
    QFETCH(QStringList, expected);
    // The directives are joined in the order they were found, so one comparison covers names,
    // values, order and number.
    QStringList got;
    for (const Directive& d : parseDirectives(file))
        got << d.name + u'=' + d.value;
    QCOMPARE(got, expected);
}

void TestSettings::numbers_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("number");
    // QTest stores a plain string literal as a QString, which is why the column "field" is
    // declared with that type; a QByteArray column would not accept these rows.
    QTest::newRow("plain") << "5000" << 5000;
    QTest::newRow("trailing text") << "120abc" << 120;
    // Text without a leading number gives 0 and no error, so a caller can't tell it from a written
    // 0.
    QTest::newRow("not a number") << "abc" << 0;
    QTest::newRow("empty") << "" << 0;
    // A space in front is not skipped. The same rule makes the colour text " 1, 2, 3" black
    // further down.
    QTest::newRow("leading space is not a number") << " 12" << 0;
    QTest::newRow("negative") << "-40" << -40;
    QTest::newRow("fraction keeps its integer") << "12.7" << 12;
    // Twenty digits are more than even 64 bits hold, so the limit must be applied while or before
    // the digits are added up; reading into a wider integer first is not enough.
    QTest::newRow("overflow clamps high") << "99999999999999999999" << std::numeric_limits<int>::max();
    QTest::newRow("overflow clamps low") << "-99999999999" << std::numeric_limits<int>::min();
    // The largest int itself is a valid number and must pass through the overflow check unchanged.
    QTest::newRow("largest") << "2147483647" << 2147483647;
}

void TestSettings::numbers() {
    QFETCH(QString, field);
    QFETCH(int, number);
    QCOMPARE(directiveNumber(field), number);
}

void TestSettings::fields_data() {
    // Read over a file without a single directive: 0, Step Through, black.
    QTest::addColumn<QString>("directives");
    // The place is written top first, then left, so "120,30" gives top 120 and left 30.
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("aTime");
    QTest::addColumn<SelectionMode>("mode");
    QTest::addColumn<QColor>("color");
    const auto step = SelectionMode::StepThrough;
    const QColor black(0, 0, 0);
    QTest::newRow("lower-case name") << "#window1position 120,30" << 120 << 30 << 0 << step << black;
    // A field that is missing reads as an empty text and so as 0.
    QTest::newRow("one field") << "#Window1Position 120" << 120 << 0 << 0 << step << black;
    QTest::newRow("mode field 1 only")
        << "#RandomSeqMode Random,x" << 0 << 0 << 0 << SelectionMode::Random << black;
    QTest::newRow("colour: three fields")
        << "#RGBcolor 0,128,255" << 0 << 0 << 0 << step << QColor(0, 128, 255);
    // Directives are applied in file order and each one overwrites the value before it: 3000 is
    // set first, then 7000.
    QTest::newRow("last duplicate wins")
        << "#AOnscreenTime 3000\n#AOnscreenTime 7000" << 0 << 0 << 7000 << step << black;
    QTest::newRow("unknown and empty names ignored") << "#Foo bar\n# 5000" << 0 << 0 << 0 << step << black;
}

void TestSettings::fields() {
    QFETCH(QString, directives);
    QFETCH(int, top);
    QFETCH(int, left);
    QFETCH(int, aTime);
    QFETCH(SelectionMode, mode);
    QFETCH(QColor, color);
    // The starting point is the empty record, not the defaults, so the 0 and black in the rows
    // stand for settings that the directives did not touch.
    Settings s = emptySettings();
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
    // The two directions are checked apart: first the record to text, then the same text to a
    // record. An error made in just one of them therefore shows.
    QCOMPARE(serializeSettings(defaults), kDefaultLines);
    Settings read = emptySettings();
    applyDirectives(parseDirectives(kDefaultLines), read);
    QCOMPARE(read, defaults);
    // Top and left are also pinned by number. If reading, writing and the defaults all swapped the
    // two, the comparisons above would still agree.
    QCOMPARE(defaults.windowTop, 70);
    QCOMPARE(defaults.windowLeft, 10);
}

void TestSettings::rewrittenInFixedOrder() {
    // Another order, comments and an unknown directive: every known value is
    // read, and writing gives back exactly the eight lines.
    const QByteArray handMade("'my settings\n#MyFontSize DownOne\n#Foo bar\n#rgbcolor 1,2,3\n"
                              "#PERIODBETWEENFLASHES 15000\n#AOnscreenTime 4000\n#BOnScreenTime 3000\n"
                              "#RandomSeqMode StepThrough\n#MyFontBold False\n#Window1Position -5,200\n");
    // The names in the text differ in case from the ones written back, as in
    // #PERIODBETWEENFLASHES, so this also covers finding a setting by its lower-cased name.
    Settings s = emptySettings();
    applyDirectives(parseDirectives(handMade), s);
    QCOMPARE(serializeSettings(s),
             QByteArray("#Window1Position -5,200\n#AOnscreenTime 4000\n#BOnScreenTime 3000\n"
                        "#PeriodBetweenFlashes 15000\n#RandomSeqMode StepThrough\n#RGBcolor 1,2,3\n"
                        "#MyFontBold False\n#MyFontSize DownOne\n"));
    // A fresh empty record takes the written text, so equality with s means that the eight lines
    // alone carry everything the record holds.
    Settings again = emptySettings();
    applyDirectives(parseDirectives(serializeSettings(s)), again);
    QCOMPARE(again, s);
}

void TestSettings::readSettingsFile_data() {
    // What stands at the path: nothing, a folder, or a file with `content`.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<Settings>("expected");
    // A file without a single directive: each read as an empty text.
    const Settings empty = emptySettings();
    // Built by hand from the empty record with the two settings the file names. The text "False"
    // goes into asRead too, because reading a directive records its spelling along with its value.
    Settings partial = emptySettings();
    partial.partATime = 3000;
    partial.bold = false;
    partial.asRead.bold = QStringLiteral("False");
    Settings spaced = emptySettings();
    spaced.asRead.fontSize = QStringLiteral(" UpOne"); // names no size: Normal
    // No file and an empty file are different cases: the first gives the defaults, with 5000 for
    // part A, the second an empty record with 0.
    QTest::newRow("no file: defaults") << "none" << QByteArray() << Settings::defaults();
    QTest::newRow("folder in place of the file: defaults")
        << "folder" << QByteArray() << Settings::defaults();
    QTest::newRow("empty file") << "file" << QByteArray("") << empty;
    QTest::newRow("first line empty: as an empty file")
        << "file" << QByteArray("\n#AOnscreenTime 3000\n") << empty;
    QTest::newRow("partial file keeps the rest as an empty file has it")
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
        // The file object ends with this branch and is closed there, so its content is on disk
        // before the path is read below.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(content), content.size());
    }
    QCOMPARE(::readSettingsFile(path), expected);
}

void TestSettings::emptyFileIsWrittenBackInFull() {
    // A file without a single directive, as the program works with it and
    // writes it back: the least times, Step Through, not bold, and the
    // colour and size texts it did not have.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("glimmora3.txt"));
    {
        // Opening for writing is enough to create an empty file, and the end of the block closes
        // it before it is read.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // The times are read as 0 and raised here: both parts to 1000 and the period to 5000, which is
    // also the least the sum rule asks for, 1000 + 1000 + 3000.
    const Settings used = ::settle(::readSettingsFile(path));
    QCOMPARE(used.mode, SelectionMode::StepThrough);
    QCOMPARE(used.color, QColor(0, 0, 0));
    QCOMPARE(used.bold, false);
    QCOMPARE(used.fontSize, FontSize::Normal);
    QCOMPARE(writeSettingsFile(path, used), QString());
    // The place stays 0,0, since settling does not touch it. Colour and size are written as the
    // empty texts they were read from, because an empty text still reads as black and as Normal.
    // Mode and bold are written as words, because Step Through and not bold don't keep a spelling.
    QCOMPARE(fileText(path), QByteArray("#Window1Position 0,0\n#AOnscreenTime 1000\n#BOnScreenTime 1000\n"
                                        "#PeriodBetweenFlashes 5000\n#RandomSeqMode StepThrough\n#RGBcolor \n"
                                        "#MyFontBold False\n#MyFontSize \n"));
}

void TestSettings::settle_data() {
    // Only the times change; the place and the other settings, with the
    // texts they were read from, stay as they are (see record()).
    QTest::addColumn<Settings>("given");
    QTest::addColumn<Settings>("expected");
    QTest::newRow("defaults") << Settings::defaults() << Settings::defaults();
    // The rows follow two rules. Each part's time lies in 1000 to 10000 and the period in 5000 to
    // 30000. The period is also at least the sum of both times plus 3000.
    QTest::newRow("times in range kept") << record(4000, 3000, 15000) << record(4000, 3000, 15000);
    QTest::newRow("times of 0 raised") << record(0, 0, 0) << record(1000, 1000, 5000);
    QTest::newRow("negative times raised") << record(-5, -5, -5) << record(1000, 1000, 5000);
    QTest::newRow("times too high lowered") << record(99999, 99999, 99999) << record(10000, 10000, 30000);
    QTest::newRow("period below its range") << record(1000, 1000, 4000) << record(1000, 1000, 5000);
    // 10000 + 10000 + 3000 is 23000, so a period of 20000 is raised although it lies within its
    // own range.
    QTest::newRow("period raised to the sum") << record(10000, 10000, 20000) << record(10000, 10000, 23000);
    QTest::newRow("period equal to the sum kept") << record(5000, 5000, 13000) << record(5000, 5000, 13000);
    QTest::newRow("saved period above a sum that pushes it")
        << record(10000, 10000, 25000) << record(10000, 10000, 25000);
    // The order of steps matters. Part A is first lowered to 10000, and then 10000 + 1000 + 3000
    // gives 14000. A sum taken from the unlowered 99999 would push the period to its upper limit
    // of 30000 instead.
    QTest::newRow("the sum of the times as brought into range")
        << record(99999, 1000, 5000) << record(10000, 1000, 14000);
}

void TestSettings::settle() {
    QFETCH(Settings, given);
    QFETCH(Settings, expected);
    // The global function, not this slot, which has the same name.
    QCOMPARE(::settle(given), expected);
    QCOMPARE(::settle(expected), expected); // settling twice changes nothing more
    // The written texts are compared as well, so a spelling that settling lost or altered would
    // show in the lines for the file.
    QCOMPARE(serializeSettings(::settle(given)), serializeSettings(expected));
}

void TestSettings::keywordsReadAndWrittenBack_data() {
    // A directive's text in the file, the value the program reads from it,
    // the values it is then set to in turn (as on the setup window), and the
    // text the file holds after the program wrote it. The text as read is
    // written back while it still reads as the value held; else the value
    // is written in the file's own spelling.
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QVariant>("read");
    QTest::addColumn<QVariantList>("changes");
    QTest::addColumn<QByteArray>("written");
    // The enumerations need fromValue to get into a variant, while QColor converts by itself. The
    // type stored here is what heldLike and setHeld choose the setting by.
    const QVariant random = QVariant::fromValue(SelectionMode::Random);
    const QVariant step = QVariant::fromValue(SelectionMode::StepThrough);
    const QVariant normal = QVariant::fromValue(FontSize::Normal);
    const QVariant upOne = QVariant::fromValue(FontSize::UpOne);
    const QVariant downOne = QVariant::fromValue(FontSize::DownOne);
    const QVariant red = QColor(255, 0, 0);
    const QVariant blue = QColor(0, 0, 255);
    // Empty: the record is written back without being edited, so the value read is also the one
    // expected at the end.
    const QVariantList unchanged;
    // The rows of one directive: the file's text, the value read, the values
    // set in turn, the text written back.
    struct Rows {
        // The start of the line, with # and the space, is kept once per directive, and the call
        // adds it to both the text read and the text written. The rows then show just the values.
        QByteArray line;
        void operator()(const char* name, const char* text, const QVariant& read, const QVariantList& changes,
                        const char* written) const {
            // The + binds tighter than <<, so each line is joined first and then goes into the row
            // as one column.
            QTest::newRow(name) << line + text << read << changes << line + written;
        }
    };
    const Rows mode{"#RandomSeqMode "};
    const Rows colour{"#RGBcolor "};
    const Rows bold{"#MyFontBold "};
    const Rows size{"#MyFontSize "};

    // Any mode but Random is Step Through; only Random keeps its spelling.
    mode("Random", "Random", random, unchanged, "Random");
    mode("random kept", "random", random, unchanged, "random");
    mode("RANDOM kept", "RANDOM", random, unchanged, "RANDOM");
    // Only the first field is kept as the spelling, so the ",x" is gone when the line is written
    // again.
    mode("field 1 only", "random,x", random, unchanged, "random");
    mode("StepThrough", "StepThrough", step, unchanged, "StepThrough");
    mode("stepthrough", "stepthrough", step, unchanged, "StepThrough");
    mode("foo is StepThrough", "foo", step, unchanged, "StepThrough");
    mode("empty is StepThrough", "", step, unchanged, "StepThrough");
    mode("random changed", "random", random, {step}, "StepThrough");
    mode("random changed and back", "random", random, {step, random}, "random");
    // "foo" reads as Step Through, so it no longer fits once the mode is Random, and the program's
    // own word is written.
    mode("foo changed", "foo", step, {random}, "Random");
    mode("foo changed and back", "foo", step, {random, step}, "StepThrough");

    // Read as three numbers, each brought into 0 to 255; the text is kept
    // while it still gives the colour held.
    colour("in range", "0,128,255", QColor(0, 128, 255), unchanged, "0,128,255");
    // 300 is brought down to 255, so the text still gives the red that is held and stays as it was
    // typed.
    colour("300,0,0 kept while red", "300,0,0", red, unchanged, "300,0,0");
    // 300 becomes 255, -5 becomes 0, and x is no number and also gives 0, which together is red.
    colour("out of range and not a number", "300,-5,x", red, unchanged, "300,-5,x");
    colour("missing components", "12", QColor(12, 0, 0), unchanged, "12");
    colour("empty is black", "", QColor(0, 0, 0), unchanged, "");
    colour("spaces are not numbers", " 1, 2, 3", QColor(0, 0, 0), unchanged, " 1, 2, 3");
    colour("300,0,0 changed", "300,0,0", red, {blue}, "0,0,255");
    // The change to blue does not discard the text that was read. Once the colour is red again,
    // "300,0,0" fits again and is written.
    colour("300,0,0 changed and back", "300,0,0", red, {blue, red}, "300,0,0");
    // The text gives another colour than the red now held, so the three numbers of the held colour
    // are written.
    colour("0,128,255 changed to red", "0,128,255", QColor(0, 128, 255), {red}, "255,0,0");
    colour("empty changed to black", "", QColor(0, 0, 0), {blue, QColor(0, 0, 0)}, "");
    // A text of megabytes is not written back, however it reads.
    QTest::newRow("a colour of ten megabytes")
        << QByteArray("#RGBcolor 0,0,255" + QByteArray(10 << 20, ' ')) << QVariant(blue) << unchanged
        << QByteArray("#RGBcolor 0,0,255");
    // "1,2,3" has five characters, so the spaces fill the text up to exactly kMaxKeptSpelling. The
    // limit itself is still kept; the spaces after the 3 don't change the number read.
    QTest::newRow("a colour just short enough to be kept")
        << QByteArray("#RGBcolor 1,2,3" + QByteArray(Settings::kMaxKeptSpelling - 5, ' '))
        << QVariant(QColor(1, 2, 3)) << unchanged
        << QByteArray("#RGBcolor 1,2,3" + QByteArray(Settings::kMaxKeptSpelling - 5, ' '));

    // Anything but True is not bold; only True keeps its spelling.
    bold("True", "True", true, unchanged, "True");
    bold("true kept", "true", true, unchanged, "true");
    bold("TRUE kept", "TRUE", true, unchanged, "TRUE");
    bold("False", "False", false, unchanged, "False");
    bold("false", "false", false, unchanged, "False");
    // Only the word True means bold. A yes is read as not bold, and since that state keeps no
    // spelling, False is written in its place.
    bold("yes is False", "yes", false, unchanged, "False");
    bold("empty is False", "", false, unchanged, "False");
    bold("true changed", "true", true, {false}, "False");
    bold("true changed and back", "true", true, {false, true}, "true");
    bold("false changed", "false", false, {true}, "True");
    bold("false changed and back", "false", false, {true, false}, "False");

    // UpOne and DownOne in their own spelling; Normal, or a text that names
    // no size (read as Normal), keeps its spelling while the size is Normal.
    size("Normal", "Normal", normal, unchanged, "Normal");
    size("normal kept", "normal", normal, unchanged, "normal");
    // Unlike Normal, the two other sizes lose the spelling they were read with, even when nothing
    // was changed.
    size("upone", "upone", upOne, unchanged, "UpOne");
    size("DOWNONE", "DOWNONE", downOne, unchanged, "DownOne");
    size("Huge kept as Normal", "Huge", normal, unchanged, "Huge");
    size("leading space names no size", " UpOne", normal, unchanged, " UpOne");
    // The size is spelled without a space in the file. A text with one names no size, so it reads
    // as Normal and is kept like "Huge".
    size("the box's text names no size", "Up One", normal, unchanged, "Up One");
    size("normal changed", "normal", normal, {upOne}, "UpOne");
    size("normal changed and back", "normal", normal, {upOne, normal}, "normal");
    size("Huge changed", "Huge", normal, {downOne}, "DownOne");
    size("Huge changed and back", "Huge", normal, {downOne, normal}, "Huge");
    size("upone changed", "upone", upOne, {normal}, "Normal");
    size("upone changed and back", "upone", upOne, {normal, upOne}, "UpOne");
}

// One full round for each row: write the line, read and settle it, apply the changes, write the
// file and read it once more. Both the text in the file and the value it gives are checked.
void TestSettings::keywordsReadAndWrittenBack() {
    QFETCH(QByteArray, line);
    QFETCH(QVariant, read);
    QFETCH(QVariantList, changes);
    QFETCH(QByteArray, written);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("glimmora3.txt"));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(line + '\n');
    }
    // As the program takes the file at start-up, edits it and writes it at quit.
    Settings s = ::settle(::readSettingsFile(path));
    // The expected value serves only to pick the setting by its type; what is returned comes from
    // the record.
    const QVariant held = heldLike(s, read);
    QVERIFY2(held == read,
             qPrintable(QStringLiteral("read %1, expected %2").arg(describe(held), describe(read))));
    // The changes go into the record in turn while the file stays untouched, so just the last
    // value counts for the value written.
    for (const QVariant& value : changes)
        setHeld(s, value);
    QCOMPARE(writeSettingsFile(path, s), QString());
    const QByteArray file = fileText(path);
    // Takes the name out of the expected line, between # and the first space. For "#RGBcolor
    // 0,0,255" the space is at index 9, so the eight characters from index 1 give "RGBcolor".
    const QByteArray name = written.mid(1, written.indexOf(' ') - 1);
    QCOMPARE(lineOf(file, name), written);
    // Read again, the file gives the value written.
    const QVariant again = heldLike(::settle(::readSettingsFile(path)), read);
    // The last change is what the file must give on the second reading, or the value first read
    // when nothing was changed.
    const QVariant last = changes.isEmpty() ? read : changes.last();
    QVERIFY2(again == last,
             qPrintable(QStringLiteral("read back %1, expected %2").arg(describe(again), describe(last))));
}

void TestSettings::periodRule_data() {
    // A time changed on the setup window: the period follows it up, never down.
    QTest::addColumn<int>("partATime");
    QTest::addColumn<int>("partBTime");
    QTest::addColumn<int>("period");
    QTest::addColumn<int>("expected");
    // The sum in these names is both times plus 3000, here 5000 + 2000 + 3000, or 10000. A period
    // of 15000 lies above it and stays.
    QTest::newRow("above the sum kept") << 5000 << 2000 << 15000 << 15000;
    QTest::newRow("equal to the sum kept") << 5000 << 2000 << 10000 << 10000;
    // One short of the sum is already raised, and to the sum exactly, not beyond it.
    QTest::newRow("just below the sum raised") << 5000 << 2000 << 9999 << 10000;
    QTest::newRow("raised by longer times") << 10000 << 10000 << 20000 << 23000;
    // The sum is only 5000 now, yet the period stays at 23000: it is raised when needed but does
    // not go back down with the times.
    QTest::newRow("shorter times never lower it") << 1000 << 1000 << 23000 << 23000;
}

void TestSettings::periodRule() {
    QFETCH(int, partATime);
    QFETCH(int, partBTime);
    QFETCH(int, period);
    QFETCH(int, expected);
    // The expected record differs from the given one in the period alone, so the comparison also
    // shows that the rule leaves the times and all other settings as they were.
    Settings want = record(partATime, partBTime, expected);
    QCOMPARE(withPeriodRule(record(partATime, partBTime, period)), want);
}

void TestSettings::readWholeFile_data() {
    // What stands at the path: a file of `size` bytes ("file"), a link to one
    // ("link"), a folder, a pipe, or an absolute path of the system.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<qint64>("maxBytes");
    QTest::addColumn<QString>("reason"); // empty: the whole file is read
    const QString notAFile = QStringLiteral("It is a pipe, a device or a socket, not a file.");
    // The numbers need the qint64 cast: QTest checks the type of each value against its column,
    // and a plain int would be rejected when the table is filled.
    QTest::newRow("empty file") << "file" << qint64(0) << kMaxReadBytes << QString();
    // Sixteen bytes against a limit of sixteen are read in full; the next row, with seventeen, is
    // refused. The limit is thus the largest size allowed.
    QTest::newRow("exactly at the limit") << "file" << qint64(16) << qint64(16) << QString();
    QTest::newRow("one byte past the limit")
        << "file" << qint64(17) << qint64(16) << QStringLiteral("The file is larger than 16 bytes.");
    QTest::newRow("folder") << "folder" << qint64(0) << kMaxReadBytes
                            << QStringLiteral("It is a folder, not a file.");
#ifdef Q_OS_UNIX
    QTest::newRow("link to a file") << "link" << qint64(5) << kMaxReadBytes << QString();
    QTest::newRow("link past the limit")
        << "link" << qint64(17) << qint64(16) << QStringLiteral("The file is larger than 16 bytes.");
    // Its size says nothing about a pipe, and opening one to read would wait for a writer, so it
    // has to be refused by its kind before it is opened.
    QTest::newRow("pipe") << "pipe" << qint64(0) << kMaxReadBytes << notAFile;
#endif
#ifdef Q_OS_LINUX
    // Reports a size of 0 but gives bytes without end, so a check of the size alone would let it
    // through.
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
    // Also the expected result. A size of 0 gives an empty array, which fits the row for the empty
    // file.
    QByteArray content(size, '#');
    if (kind == u"file" || kind == u"link") {
        // For a link, the bytes go into a separate file and the tested path only points to it; the
        // size limit must then apply to the target, not to the link.
        const QString real = kind == u"file" ? path : dir.filePath(QStringLiteral("real.txt"));
        QFile f(real);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(content), size);
        // Closing writes out what is still buffered, so the target is complete before it is linked
        // and read.
        f.close();
        if (kind == u"link")
            QVERIFY(QFile::link(real, path));
    } else if (kind == u"folder") {
        QVERIFY(QDir().mkdir(path));
#ifdef Q_OS_UNIX
    } else if (kind == u"pipe") {
        // mkfifo returns 0 on success. The mode lets the owner read and write, so a refusal comes
        // from the kind of thing at the path and not from missing rights.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
#endif
    } else {
        // Any other kind is itself the path, such as /dev/zero, and nothing is created for it.
        path = kind;
    }
    // A marker text, so that a failed read can be seen to leave the caller's data alone, neither
    // cleared nor partly filled.
    QByteArray data("untouched");
    QCOMPARE(::readWholeFile(path, data, maxBytes), reason);
    QCOMPARE(data, reason.isEmpty() ? content : QByteArray("untouched"));
}

void TestSettings::readLimitIsNamedInTheReason() {
    // Far above any real file, and said in the unit a user knows.
    QCOMPARE(fileTooLargeReason(kMaxReadBytes), QStringLiteral("The file is larger than 256 MB."));
}

namespace {

// Gives an empty array both for an empty file and for one that can't be opened. Where the
// difference matters, the caller has to ask QFile::exists as well.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The QTest macros leave only the function they stand in. When one fails here the test counts as
// failed, but the caller runs on after this call.
void writeBytes(const QString& path, const QByteArray& data) {
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(file.errorString()));
    QCOMPARE(file.write(data), data.size());
}

// The lines of one group of an ini file, its header included.
QByteArrayList iniGroup(const QByteArray& file, const QByteArray& group) {
    // Each header line switches the collecting on or off, so a group ends where the next header
    // begins. Empty lines are dropped, which keeps the result the same when only the spacing
    // between groups changes. A group that is not in the file gives an empty list.
    QByteArrayList lines;
    bool inside = false;
    for (const QByteArray& line : file.split('\n')) {
        if (line.startsWith('['))
            inside = line == '[' + group + ']';
        if (inside && !line.isEmpty())
            lines << line;
    }
    return lines;
}

} // namespace

void TestSettings::desktopOptionsRead_data() {
    QTest::addColumn<QByteArray>("file"); // null: no file
    QTest::addColumn<bool>("quietInFullScreen");
    QTest::addColumn<bool>("trayIcon");
    // A null array means that no file is made, while QByteArray("") makes an empty one. Both must
    // give the defaults, which are true for both options.
    QTest::newRow("no file") << QByteArray() << true << true;
    QTest::newRow("empty file") << QByteArray("") << true << true;
    QTest::newRow("other groups only") << QByteArray("[Learning]\ngrading=false\n") << true << true;
    QTest::newRow("both off") << QByteArray("[Desktop]\nquietInFullScreen=false\ntrayIcon=false\n") << false
                              << false;
    // Each option stands for itself: the one that is not in the file keeps its default of true.
    QTest::newRow("one off") << QByteArray("[Desktop]\ntrayIcon=false\n") << true << false;
    // Upper and lower case and the spaces around the value don't matter, so " FALSE " is false.
    QTest::newRow("any case, spaces")
        << QByteArray("[Desktop]\nquietInFullScreen = FALSE \ntrayIcon=True\n") << false << true;
    // Only the words true and false are understood. Any other text, the numbers and empty values
    // below included, leaves the default of true and does not count as off.
    QTest::newRow("words of other kinds")
        << QByteArray("[Desktop]\nquietInFullScreen=no\ntrayIcon=off\n") << true << true;
    QTest::newRow("numbers") << QByteArray("[Desktop]\nquietInFullScreen=0\ntrayIcon=-1\n") << true << true;
    QTest::newRow("a list") << QByteArray("[Desktop]\nquietInFullScreen=false, false\n") << true << true;
    QTest::newRow("empty values") << QByteArray("[Desktop]\nquietInFullScreen=\ntrayIcon=\n") << true << true;
    // The same key outside [Desktop], before the first header or in another group, has no effect.
    QTest::newRow("outside the group")
        << QByteArray("quietInFullScreen=false\n[Other]\ntrayIcon=false\n") << true << true;
    // The text contains a zero byte, so the row passes its length along; built from the pointer
    // alone, the array would end at that byte. The minus one leaves out the zero that the compiler
    // puts at the end of the literal.
    static constexpr char notText[] = "\xff\xfe\x00[Desktop\x01\n=\n\x80trayIcon=false";
    QTest::newRow("not text") << QByteArray(notText, sizeof notText - 1) << true << true;
}

void TestSettings::desktopOptionsRead() {
    QFETCH(QByteArray, file);
    QFETCH(bool, quietInFullScreen);
    QFETCH(bool, trayIcon);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("glimmora.ini"));
    // Tested with isNull, not isEmpty, so that the row with an empty file really makes one.
    if (!file.isNull())
        writeBytes(path, file);
    const DesktopOptions read = OptionsFile(path).read<DesktopOptions>();
    QCOMPARE(read.quietInFullScreen, quietInFullScreen);
    QCOMPARE(read.trayIcon, trayIcon);
    // Reading alone never makes or changes the file.
    QCOMPARE(QFile::exists(path), !file.isNull());
    QCOMPARE(fileBytes(path), file.isNull() ? QByteArray() : file);
}

void TestSettings::desktopOptionsWritten_data() {
    QTest::addColumn<bool>("quietInFullScreen");
    QTest::addColumn<bool>("trayIcon");
    QTest::addColumn<QByteArray>("before"); // null: no file
    // Two values for each option, each pair written once to a new file and once over values that
    // can't be understood: eight rows in all. The second kind shows that the old lines are
    // replaced and don't disturb the reading.
    for (const bool quiet : {false, true}) {
        for (const bool tray : {false, true}) {
            const QByteArray name =
                QByteArray("quiet ") + (quiet ? "on" : "off") + ", tray " + (tray ? "on" : "off");
            // The explicit QByteArray keeps the joined name alive until the end of the statement,
            // while newRow takes it from the pointer.
            QTest::newRow(QByteArray(name + ", new file").constData()) << quiet << tray << QByteArray();
            QTest::newRow(QByteArray(name + ", over junk").constData())
                << quiet << tray << QByteArray("[Desktop]\nquietInFullScreen=perhaps\ntrayIcon=\n");
        }
    }
}

void TestSettings::desktopOptionsWritten() {
    QFETCH(bool, quietInFullScreen);
    QFETCH(bool, trayIcon);
    QFETCH(QByteArray, before);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("glimmora.ini"));
    if (!before.isNull())
        writeBytes(path, before);
    DesktopOptions options;
    options.quietInFullScreen = quietInFullScreen;
    options.trayIcon = trayIcon;
    QCOMPARE(OptionsFile(path).write(options), QString());
    // Read through a new OptionsFile object, so the values come from what reached the file and not
    // from the object that wrote it.
    const DesktopOptions read = OptionsFile(path).read<DesktopOptions>();
    QCOMPARE(read.quietInFullScreen, quietInFullScreen);
    QCOMPARE(read.trayIcon, trayIcon);
    // As words a person can read and edit.
    const QByteArrayList group = iniGroup(fileBytes(path), "Desktop");
    // The parentheses are needed: without them, + would bind before the question mark and the
    // joined text would become the condition.
    QVERIFY2(group.contains(QByteArray("quietInFullScreen=") + (quietInFullScreen ? "true" : "false")),
             fileBytes(path).constData());
    QVERIFY2(group.contains(QByteArray("trayIcon=") + (trayIcon ? "true" : "false")),
             fileBytes(path).constData());
}

void TestSettings::desktopOptionsLeaveOtherGroupsAlone() {
    // glimmora.ini holds the learning options too, and may hold groups of a
    // later version: writing the desktop options keeps them as they are, and
    // writing the learning options keeps the desktop options.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("glimmora.ini"));
    // A group that none of the options types writes, there to show that unknown content survives.
    writeBytes(path, "[Later]\nsomething=else\n");
    LearningOptions learning;
    learning.grading = false;
    learning.restLearned = true;
    learning.knewKey = QStringLiteral("Ctrl+Shift+F7");
    // An option without a key must also come back equal after it has been written and read.
    learning.missedKey = QString();
    QCOMPARE(OptionsFile(path).write(learning), QString());
    const QByteArray written = fileBytes(path);
    const QByteArrayList learningGroup = iniGroup(written, "Learning");
    // The header alone would make one line, so more than one means that keys were written. Without
    // this check, comparing two empty groups below would prove nothing.
    QVERIFY2(learningGroup.size() > 1, written.constData());

    DesktopOptions desktop;
    desktop.quietInFullScreen = false;
    desktop.trayIcon = false;
    QCOMPARE(OptionsFile(path).write(desktop), QString());
    // Taken after the desktop options were written. It is compared with the state before that
    // write, and the later write of the learning options is compared with it in turn.
    const QByteArray both = fileBytes(path);
    QCOMPARE(iniGroup(both, "Learning"), learningGroup);
    QCOMPARE(iniGroup(both, "Later"), iniGroup(written, "Later"));
    QCOMPARE(OptionsFile(path).read<LearningOptions>(), learning);
    QCOMPARE(OptionsFile(path).read<DesktopOptions>(), desktop);

    // The other direction: now the Desktop group exists already, and changing the learning options
    // must keep it line for line.
    learning.grading = true;
    QCOMPARE(OptionsFile(path).write(learning), QString());
    QCOMPARE(iniGroup(fileBytes(path), "Desktop"), iniGroup(both, "Desktop"));
    QCOMPARE(OptionsFile(path).read<DesktopOptions>(), desktop);
    QCOMPARE(OptionsFile(path).read<LearningOptions>(), learning);
}

void TestSettings::desktopOptionsNotWritten() {
    // A folder where the file should be: the options are not written, and
    // the reason says so.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("glimmora.ini"));
    QVERIFY(QDir().mkpath(path));
    // Both values differ from the defaults, so the reading below, which expects the defaults, also
    // shows that nothing was stored.
    QVERIFY(!OptionsFile(path).write(DesktopOptions{false, false}).isEmpty());
    QCOMPARE(OptionsFile(path).read<DesktopOptions>(), DesktopOptions());
}

void TestSettings::optionsFileThatIsNoFileIsLeftAlone_data() {
    // What stands where glimmora.ini goes.
    QTest::addColumn<QString>("kind");
    QTest::newRow("larger than an options file can be") << "large";
    QTest::newRow("a folder") << "folder";
#ifdef Q_OS_UNIX
    // Opened, a pipe would wait for a writer for ever.
    QTest::newRow("a pipe") << "pipe";
    QTest::newRow("a link to a pipe") << "link to a pipe";
#endif
}

void TestSettings::optionsFileThatIsNoFileIsLeftAlone() {
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("glimmora.ini"));
    const QString pipe = dir.filePath(QStringLiteral("pipe"));
    // Options that are not the defaults, in a file one byte too large.
    const QByteArray large = "[Learning]\ngrading=false\n[Desktop]\ntrayIcon=false\n[Speech]\nspeak=both\n" +
                             QByteArray(OptionsFile::kMaxBytes, '\n');
    if (kind == QLatin1String("large")) {
        writeBytes(path, large.left(OptionsFile::kMaxBytes + 1));
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(path));
#ifdef Q_OS_UNIX
    } else if (kind == QLatin1String("pipe")) {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == QLatin1String("link to a pipe")) {
        // The pipe lies under another name and the tested path is a link to it, so the kind has to
        // be judged by what the link leads to.
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        QVERIFY(QFile::link(pipe, path));
#endif
    }
    const QFileInfo before(path);
    // Each kind of options must fall back to its defaults here, and the calls must also return:
    // with a pipe at the path, an attempt to open it would hang the test.
    QCOMPARE(OptionsFile(path).read<LearningOptions>(), LearningOptions());
    QCOMPARE(OptionsFile(path).read<DesktopOptions>(), DesktopOptions());
    QCOMPARE(OptionsFile(path).read<SpeechOptions>(), SpeechOptions());
    // Not written, and the reason says why; what is there stays.
    QVERIFY(!OptionsFile(path).write(LearningOptions()).isEmpty());
    QVERIFY(!OptionsFile(path).write(DesktopOptions()).isEmpty());
    QVERIFY(!OptionsFile(path).write(SpeechOptions()).isEmpty());
    const QFileInfo after(path);
    QCOMPARE(after.isSymLink(), before.isSymLink());
    QCOMPARE(after.isDir(), before.isDir());
    QCOMPARE(after.size(), before.size());
    // The bytes are compared for the large file alone. A folder has none to read, and opening the
    // pipe here would wait for a writer.
    if (kind == QLatin1String("large"))
        QCOMPARE(fileBytes(path), large.left(OptionsFile::kMaxBytes + 1));
}

namespace {
// Sets every field, so that a row in the tables below spells out a whole record in one line. An
// empty {} for a voice choice means neither a language nor a voice.
SpeechOptions speech(SpokenParts parts, VoiceChoice a, VoiceChoice b, int rate, int volume, bool letFinish) {
    SpeechOptions options;
    options.parts = parts;
    options.partA = std::move(a);
    options.partB = std::move(b);
    options.rate = rate;
    options.volume = volume;
    options.letFinish = letFinish;
    return options;
}
} // namespace

void TestSettings::speechOptionsRead_data() {
    QTest::addColumn<QByteArray>("file"); // null: no file
    QTest::addColumn<SpeechOptions>("expected");
    // The defaults: nothing is spoken, rate 0, volume 100, and letFinish off. Rows that expect
    // this record show that a setting was missing or not understood.
    const SpeechOptions off;
    QTest::newRow("no file") << QByteArray() << off;
    QTest::newRow("other groups only") << QByteArray("[Desktop]\ntrayIcon=false\n") << off;
    QTest::newRow("all set")
        << QByteArray("[Speech]\nspeak=both\npartALanguage=de_DE\npartAVoice=German+Anna\n"
                      "partBLanguage=en_GB\npartBVoice=\nrate=-3\nvolume=40\nletFinish=true\n")
        << speech(SpokenParts::Both, {"de_DE", "German+Anna"}, {"en_GB", ""}, -3, 40, true);
    // The values are taken without the spaces around them, and the word for the parts in any case.
    // Keys that are missing keep their defaults, here the volume of 100.
    QTest::newRow("any case, spaces")
        << QByteArray("[Speech]\nspeak = PartB \npartALanguage= fr_FR \nrate= 7 \n")
        << speech(SpokenParts::PartB, {"fr_FR", ""}, {}, 7, 100, false);
    QTest::newRow("part A only") << QByteArray("[Speech]\nspeak=partA\n")
                                 << speech(SpokenParts::PartA, {}, {}, 0, 100, false);
    QTest::newRow("unknown parts: nothing") << QByteArray("[Speech]\nspeak=everything\n") << off;
    // Numbers beyond the ranges are brought into them, however large.
    QTest::newRow("too fast, too loud") << QByteArray("[Speech]\nrate=11\nvolume=101\n")
                                        << speech(SpokenParts::None, {}, {}, 10, 100, false);
    QTest::newRow("too slow, below silent") << QByteArray("[Speech]\nrate=-11\nvolume=-1\n")
                                            << speech(SpokenParts::None, {}, {}, -10, 0, false);
    // Neither number fits in an int. They must still end at the near limits, 10 and 0, and not
    // wrap around or fall back to the default.
    QTest::newRow("beyond 32 bits") << QByteArray("[Speech]\nrate=99999999999\nvolume=-99999999999\n")
                                    << speech(SpokenParts::None, {}, {}, 10, 0, false);
    // A fraction is not accepted here: "3.5" leaves the volume at 100. This differs from
    // directiveNumber, which takes 12 from "12.7".
    QTest::newRow("not numbers") << QByteArray("[Speech]\nrate=fast\nvolume=3.5\n") << off;
    // 0 is a volume of its own and must not be mistaken for a value that is missing, which would
    // give 100.
    QTest::newRow("silent is kept") << QByteArray("[Speech]\nvolume=0\n")
                                    << speech(SpokenParts::None, {}, {}, 0, 0, false);
}

void TestSettings::speechOptionsRead() {
    QFETCH(QByteArray, file);
    QFETCH(SpeechOptions, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("glimmora.ini"));
    if (!file.isNull())
        writeBytes(path, file);
    const SpeechOptions read = OptionsFile(path).read<SpeechOptions>();
    // Compared field by field, so that a failure names the setting that differs; as an int, the
    // enumeration can be shown in the message.
    QCOMPARE(int(read.parts), int(expected.parts));
    QCOMPARE(read.partA.language, expected.partA.language);
    QCOMPARE(read.partA.voice, expected.partA.voice);
    QCOMPARE(read.partB.language, expected.partB.language);
    QCOMPARE(read.partB.voice, expected.partB.voice);
    QCOMPARE(read.rate, expected.rate);
    QCOMPARE(read.volume, expected.volume);
    QCOMPARE(read.letFinish, expected.letFinish);
    QCOMPARE(fileBytes(path), file.isNull() ? QByteArray() : file);
}

void TestSettings::speechOptionsWritten_data() {
    QTest::addColumn<SpeechOptions>("options");
    QTest::addColumn<QByteArray>("speakLine");
    // The rows go through all four choices of parts and include both ends of the rate, 10 and -10,
    // and of the volume, 0 and 100, so limits are shown to survive being written and read.
    QTest::newRow("nothing") << SpeechOptions() << QByteArray("speak=nothing");
    QTest::newRow("part A") << speech(SpokenParts::PartA, {"ja_JP", ""}, {}, 10, 0, false)
                            << QByteArray("speak=partA");
    QTest::newRow("part B") << speech(SpokenParts::PartB, {}, {"es_ES", "Spanish+Max"}, -10, 55, true)
                            << QByteArray("speak=partB");
    QTest::newRow("both") << speech(SpokenParts::Both, {"de_DE", "German"}, {"en_US", ""}, 2, 100, true)
                          << QByteArray("speak=both");
}

void TestSettings::speechOptionsWritten() {
    QFETCH(SpeechOptions, options);
    QFETCH(QByteArray, speakLine);
    // Beside the other options, which stay as they are.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("glimmora.ini"));
    DesktopOptions desktop;
    desktop.trayIcon = false;
    QCOMPARE(OptionsFile(path).write(desktop), QString());
    // The group as it stands before the speech options are written, kept to compare it line for
    // line afterwards. The tray icon is off because a default value would also be read back if the
    // group had been lost.
    const QByteArrayList desktopGroup = iniGroup(fileBytes(path), "Desktop");
    QCOMPARE(OptionsFile(path).write(options), QString());
    QCOMPARE(OptionsFile(path).read<SpeechOptions>(), options);
    QCOMPARE(iniGroup(fileBytes(path), "Desktop"), desktopGroup);
    QCOMPARE(OptionsFile(path).read<DesktopOptions>(), desktop);
    // The equality above would hold for any word that the reader understands; this fixes the word
    // itself, which a person sees in the file.
    QVERIFY2(iniGroup(fileBytes(path), "Speech").contains(speakLine), fileBytes(path).constData());
    // A folder where the file should be: not written, and the reason says so.
    QTemporaryDir other;
    const QString blocked = other.filePath(QStringLiteral("glimmora.ini"));
    QVERIFY(QDir().mkpath(blocked));
    QVERIFY(!OptionsFile(blocked).write(options).isEmpty());
}

// The whole table, four choices by two parts. Both halves of each line are needed, since a
// function that answered yes every time would pass a check for the spoken parts alone.
void TestSettings::spokenParts() {
    QVERIFY(!speaks(SpokenParts::None, PhrasePart::A) && !speaks(SpokenParts::None, PhrasePart::B));
    QVERIFY(speaks(SpokenParts::PartA, PhrasePart::A) && !speaks(SpokenParts::PartA, PhrasePart::B));
    QVERIFY(!speaks(SpokenParts::PartB, PhrasePart::A) && speaks(SpokenParts::PartB, PhrasePart::B));
    QVERIFY(speaks(SpokenParts::Both, PhrasePart::A) && speaks(SpokenParts::Both, PhrasePart::B));
}

// Makes a main without an application object, so the code tested here must work without one. The
// class is declared in a .cpp file, so the output of moc for it has to be included after it.
QTEST_APPLESS_MAIN(TestSettings)
#include "tst_settings.moc"
