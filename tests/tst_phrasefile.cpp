/*
 * Exercises the phrase file format, the store built on it and the helpers for whole-file writes
 * and limited reads, with Qt Test. Literal bytes and small lists go in; tables, bytes on disk and
 * error texts are compared with what is expected. Most tests work in a temporary folder of their
 * own, so they share no state and none depends on another having run. Functions ending in _data
 * supply rows to the test of the same name, which runs once for each row. The recurring rule is
 * that a failed read or write gives a reason, and a failed read leaves the caller's table alone.
 */
#include "core/builtinphrases.h"
#include "core/phrasefile.h"
#include "core/phrasestore.h"
#include "core/savefile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

// Lets QTest carry a PhraseList as a column in addColumn and QFETCH. It has to stand at global
// scope, ahead of the first use.
Q_DECLARE_METATYPE(PhraseList)

namespace {
// Writes bytes to a file named "t.txt" in dir; its path.
QString fileWith(const QTemporaryDir& dir, const QByteArray& bytes) {
    // Always the same name, so a second call with the same folder overwrites the first file.
    const QString path = dir.filePath(QStringLiteral("t.txt"));
    // Opened without the Text flag, so CR and LF reach the disk exactly as given; the line-end
    // rows depend on that. The file is closed when f goes out of scope, before the caller reads
    // the path.
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
    return path;
}

// The literals are decoded as UTF-8, so an expected replacement character can be written as its
// bytes EF BF BD. Rows keep the order in which they are listed.
PhraseList rows(std::initializer_list<std::pair<const char*, const char*>> list) {
    PhraseList out;
    for (const auto& [a, b] : list)
        out.append(Phrase{QString::fromUtf8(a), QString::fromUtf8(b)});
    return out;
}
} // namespace

// QTest finds the private slots through the meta-object and pairs each test with its _data slot by
// name. Renaming one of a pair without the other leaves the test without its rows.
class TestPhraseFile : public QObject {
    Q_OBJECT
private slots:
    void readingRules_data();
    void readingRules();
    // Shares the rows of readingRules, so a case added there is checked both on bytes in memory
    // and on a file.
    void readingRulesFromAFile_data() { readingRules_data(); }
    void readingRulesFromAFile();
    void roundTrip_data();
    void roundTrip();
    void writerFormat();
    void hugeLineAndBinaryData();
    void longPartsAreCutAndCounted();
    void notTextIsRefused_data();
    void notTextIsRefused();
    void builtInList();
    void sortIgnoresCaseAndKeepsTies();
    void sortOfALargeTableMatchesASimpleSort();
    void writerEncodesEveryCharacter();
    void rowCountPattern_data();
    void rowCountPattern();
    void cleanPartTurnsBreaksIntoSpaces();
    void atomicWriteReplacesWholeOrNothing();
    void atomicWriteReportsFailure();
    void readReportsFailureAndKeepsRows();
    void readRefusesWhatIsNotAFile_data();
    void readRefusesWhatIsNotAFile();
    void readFollowsALinkToAFile();
    void readingStopsPastTheLimitWhileTheFileGrows();
    void storeLoadSaysWhatItFound_data();
    void storeLoadSaysWhatItFound();
    void storeSaveKeepsAFullerFileFirst();
};

// Each row gives the raw bytes and the table they must become. The column names and types have to
// match the QFETCH lines of both tests that use them.
void TestPhraseFile::readingRules_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<PhraseList>("expected");
    QTest::newRow("one row") << QByteArray("France\tParis\n") << rows({{"France", "Paris"}});
    QTest::newRow("third column dropped") << QByteArray("Peru\tLima\tCuzco\n") << rows({{"Peru", "Lima"}});
    QTest::newRow("no tab: empty Part B") << QByteArray("Spain") << rows({{"Spain", ""}});
    // A line holding just a tab is not an empty line: it gives a row, whereas a line of no
    // characters ends the reading. This is what lets a row of two empty parts survive being
    // written and read back.
    QTest::newRow("one tab: two empty parts") << QByteArray("\t\n") << rows({{"", ""}});
    QTest::newRow("empty line ends the reading")
        << QByteArray("France\tParis\n\nPeru\tLima\n") << rows({{"France", "Paris"}});
    QTest::newRow("no line end after the last line")
        << QByteArray("France\tParis\nPeru\tLima") << rows({{"France", "Paris"}, {"Peru", "Lima"}});
    QTest::newRow("CR LF is one line end")
        << QByteArray("a\tb\r\nc\td\r\n") << rows({{"a", "b"}, {"c", "d"}});
    QTest::newRow("CR alone") << QByteArray("a\tb\rc\td\r") << rows({{"a", "b"}, {"c", "d"}});
    // LF ends "a\tb", then CR ends a line with nothing in it, so the reading stops and "c\td" is
    // never reached. In the order CR LF the two bytes would count as one line end.
    QTest::newRow("LF CR is two line ends: an empty line")
        << QByteArray("a\tb\n\rc\td") << rows({{"a", "b"}});
    QTest::newRow("spaces are text") << QByteArray("  \t x \n") << rows({{"  ", " x "}});
    QTest::newRow("empty Part A") << QByteArray("\tParis\n") << rows({{"", "Paris"}});
    QTest::newRow("empty file") << QByteArray() << PhraseList{};
    QTest::newRow("first line empty") << QByteArray("\nFrance\tParis\n") << PhraseList{};
    QTest::newRow("UTF-8 byte-order mark dropped")
        << QByteArray("\xEF\xBB\xBFOslo\tNorway\n") << rows({{"Oslo", "Norway"}});
    // The literals are split after \xFF and \xBD because b is a hex digit: written together, the
    // escape would swallow it.
    QTest::newRow("invalid UTF-8 becomes U+FFFD") << QByteArray("a\xFF"
                                                                "b\tc\n")
                                                  << rows({{"a\xEF\xBF\xBD"
                                                            "b",
                                                            "c"}});
    // E2 82 are the first two bytes of a three-byte character. Cut off by the end of the data,
    // they give a single U+FFFD; the next row has the same bytes followed by a tab, and there they
    // give two.
    QTest::newRow("unfinished character at the end")
        << QByteArray("a\tb\xE2\x82") << rows({{"a", "b\xEF\xBF\xBD"}});
    QTest::newRow("unfinished character before a line end")
        << QByteArray("a\xE2\x82\tb\n") << rows({{"a\xEF\xBF\xBD\xEF\xBF\xBD", "b"}}); // one per byte
    const QString utf16 = QString::fromUtf8("北京\t中国\r\nKyiv\tУкраїна\r\n");
    QByteArray le("\xFF\xFE");
    // size() counts 16-bit units, so the byte length is twice that.
    le.append(reinterpret_cast<const char*>(utf16.utf16()), utf16.size() * 2);
    QTest::newRow("UTF-16 with byte-order mark") << le << rows({{"北京", "中国"}, {"Kyiv", "Україна"}});
    // The text before it ends with CR LF, so the lone byte starts a row of its own: one U+FFFD in
    // Part A and an empty Part B.
    QTest::newRow("UTF-16 with an odd last byte")
        << le + QByteArray("x", 1) << rows({{"北京", "中国"}, {"Kyiv", "Україна"}, {"\xEF\xBF\xBD", ""}});
}

void TestPhraseFile::readingRules() {
    QFETCH(QByteArray, file);
    QFETCH(PhraseList, expected);
    // Parses the bytes in one go, as the counterpart to the piecewise reading in
    // readingRulesFromAFile.
    QCOMPARE(PhraseFile::parse(file).toList(), expected);
}

void TestPhraseFile::readingRulesFromAFile() {
    // Reading a file decodes it piece by piece: the same rules must hold.
    QFETCH(QByteArray, file);
    QFETCH(PhraseList, expected);
    QTemporaryDir dir;
    const QString path = fileWith(dir, file);
    PhraseTable rows;
    QString error;
    // Stops here if the file cannot be read, so that the comparison below is not made on a table
    // that was never filled.
    QVERIFY(PhraseFile::read(path, rows, &error));
    QCOMPARE(rows.toList(), expected);
}

void TestPhraseFile::roundTrip_data() {
    QTest::addColumn<PhraseList>("table");
    QTest::newRow("non-Latin scripts")
        << rows({{"日本", "東京"}, {"Ελλάδα", "Αθήνα"}, {"مصر", "القاهرة"}, {"😀", "emoji"}});
    // These rows come out as "Spain\t", "\tMadrid" and a lone tab. Without the tab, the last would
    // be an empty line and end the reading.
    QTest::newRow("empty parts") << rows({{"Spain", ""}, {"", "Madrid"}, {"", ""}});
    QTest::newRow("empty table") << PhraseList{};
    QTest::newRow("built-in list") << builtInPhrases().toList();
}

void TestPhraseFile::roundTrip() {
    QFETCH(PhraseList, table);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.txt"));
    // write returns the reason for a failure, so an empty string means success; read returns a
    // bool and puts its reason in error.
    QCOMPARE(PhraseFile::write(path, table), QString());
    PhraseTable back;
    QString error;
    QVERIFY(PhraseFile::read(path, back, &error));
    QCOMPARE(back.toList(), table);
}

// The tab is written even when a part is empty, each row ends with a single LF, the text is UTF-8
// without a byte-order mark, and an empty table gives no bytes at all.
void TestPhraseFile::writerFormat() {
    const QByteArray out = PhraseFile::serialize(rows({{"Spain", ""}, {"", "x"}, {"Ü", "ß"}}));
    QCOMPARE(out, QByteArray("Spain\t\n\tx\n\xC3\x9C\t\xC3\x9F\n"));
    QCOMPARE(PhraseFile::serialize({}), QByteArray());
}

void TestPhraseFile::hugeLineAndBinaryData() {
    // A 100 MB line is one row, each part cut to its first 1,000 characters.
    QByteArray big(100 * 1024 * 1024, 'x');
    // The tab at index 10 leaves ten characters for Part A and nearly 100 MB for Part B.
    big[10] = '\t';
    const PhraseTable one = PhraseFile::parse(big);
    QCOMPARE(one.size(), 1);
    QCOMPARE(one.first().partA.size(), 10);
    QCOMPARE(one.first().partB.size(), PhraseFile::kMaxPartLength);
    // Text was cut from this line, so the bytes hold something that a table made from them would
    // lose.
    QVERIFY(PhraseFile::holdsMoreThanTable(big));
    // Gives back the 100 MB before the second half of the test.
    big.clear();
    // Arbitrary bytes are read by the same rules without a crash.
    QByteArray noise;
    // A fixed seed and unsigned arithmetic that wraps at 32 bits give the same 65,536 bytes on
    // each run, so a failure can be repeated.
    quint32 x = 12345;
    for (int i = 0; i < 1 << 16; ++i) {
        x = x * 1103515245u + 12345u;
        noise.append(char((x >> 16) & 0xFF));
    }
    // parse has no way to report an error and makes rows even of noise. Refusing what is not text
    // is tested through read, in notTextIsRefused.
    const PhraseTable some = PhraseFile::parse(noise);
    for (const Phrase& p : some) {
        QVERIFY(!p.partA.contains(u'\n') && !p.partB.contains(u'\t'));
    }
}

void TestPhraseFile::longPartsAreCutAndCounted() {
    // Three long lines among short ones; a cut never splits a surrogate pair.
    const QByteArray longA(5000, 'a');
    // The emoji takes two UTF-16 units, at positions 999 and 1000 counted from zero. A cut at
    // 1,000 units would keep only its first half, so the part must end after the 999 letters.
    const QByteArray longB = QByteArray(999, 'b') + "\xF0\x9F\x98\x80" + QByteArray(50, 'b');
    const QByteArray file = "short\tline\n" + longA + "\tx\n" + "y\t" + longB + "\n" + longA + "\t" + longA +
                            "\n" + QByteArray(1000, 'c') + "\tfits\n";
    QTemporaryDir dir;
    const QString path = fileWith(dir, file);
    PhraseTable rows;
    QString error;
    // Starts at a value that no count can have, so the check fails if read does not set it.
    qsizetype cut = -1;
    QVERIFY(PhraseFile::read(path, rows, &error, &cut));
    // Counts lines, not parts: the fourth line has both parts cut and still adds one. Lines two,
    // three and four make 3; the last line is exactly 1,000 long and is not counted.
    QCOMPARE(cut, 3);
    QCOMPARE(rows.size(), 5);
    QCOMPARE(rows.partA(1).size(), 1000);
    QCOMPARE(rows.partB(2).size(), 999); // not 1000: that would cut the emoji in half
    QCOMPARE(rows.partA(3).size(), 1000);
    QCOMPARE(rows.partB(3).size(), 1000);
    QCOMPARE(rows.partA(4).size(), 1000); // exactly the limit: not cut
    QCOMPARE(rows.at(0), (Phrase{"short", "line"}));
}

void TestPhraseFile::notTextIsRefused_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("refused");
    QByteArray noise;
    quint32 x = 777;
    for (int i = 0; i < 4096; ++i) {
        x = x * 1103515245u + 12345u;
        noise.append(char((x >> 16) & 0xFF));
    }
    // Removes the NUL bytes, so this row must be refused for some other reason than the one tested
    // by the next row.
    noise.replace('\0', '\1');
    QTest::newRow("binary noise without NUL") << noise << true;
    // The length is given because the literal contains a NUL, at which a plain conversion from a C
    // string would stop.
    QTest::newRow("a NUL byte") << QByteArray("a\0b\tc\n", 6) << true;
    const QString text = QStringLiteral("Peru\tLima\nChad\tN'Djamena\n");
    // The text is plain ASCII, so in UTF-16 one byte of each pair is zero.
    QTest::newRow("UTF-16 without a byte-order mark")
        << QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2) << true;
    // Four of the 63 bytes are not valid UTF-8. That few must not make a file count as binary; the
    // file is read, with the rule for invalid bytes applied to them.
    QTest::newRow("Latin-1 with a few accents")
        << QByteArray("Espa\xF1"
                      "a\tMadrid\nM\xE9xico\tCiudad de M\xE9xico\nPer\xFA\tLima\nChad\tN'Djamena\n")
        << false;
    QTest::newRow("a short file cut inside a character") << QByteArray("Espa\xC3") << false;
}

void TestPhraseFile::notTextIsRefused() {
    QFETCH(QByteArray, file);
    QFETCH(bool, refused);
    QTemporaryDir dir;
    const QString path = fileWith(dir, file);
    // Filled beforehand, so that a refused read can be seen to leave the table as it was.
    PhraseTable rows{{"kept", "as it was"}};
    QString error;
    QCOMPARE(!PhraseFile::read(path, rows, &error), refused);
    if (refused) {
        QVERIFY2(error.startsWith(QStringLiteral("It is not a text file")), qPrintable(error));
        QCOMPARE(rows.toList(), (PhraseList{{"kept", "as it was"}}));
    } else {
        QVERIFY(!rows.isEmpty());
    }
}

void TestPhraseFile::builtInList() {
    const PhraseList list = builtInPhrases().toList();
    QCOMPARE(list.size(), 193);
    QCOMPARE(list.first(), (Phrase{"Afghanistan", "Kabul"}));
    // In its own order the list has this name at index 11, although it starts with "The"; sorting
    // by the text moves it down among the names with T, as checked below.
    QCOMPARE(list.at(11), (Phrase{"The Bahamas", "Nassau"}));
    QCOMPARE(list.last(), (Phrase{"Zimbabwe", "Harare"}));
    QCOMPARE(list.at(38), (Phrase{"Congo, Republic of the", "Brazzaville"}));
    QCOMPARE(list.at(41), (Phrase{"Cote d'Ivoire", "Yamoussoukro"}));
    // A Part A that cleanPart leaves unchanged has no tab or line break in it, so it cannot upset
    // the columns when the list is written.
    for (const Phrase& p : list)
        QVERIFY(!p.partA.isEmpty() && !p.partB.isEmpty() && p.partA == cleanPart(p.partA));

    PhraseTable sorted = builtInPhrases();
    sorted.sortByPartA();
    QStringList names;
    for (const Phrase& p : sorted)
        names << p.partA;
    const qsizetype thailand = names.indexOf(QStringLiteral("Thailand"));
    // The whole text counts, "The" included: "Thailand" comes before "The Bahamas" because a sorts
    // before e in the third letter.
    QCOMPARE(names.mid(thailand, 4), (QStringList{"Thailand", "The Bahamas", "The Gambia", "Togo"}));
    QVERIFY(names.indexOf(QStringLiteral("Federated States of Micronesia")) <
            names.indexOf(QStringLiteral("Fiji")));
}

void TestPhraseFile::sortIgnoresCaseAndKeepsTies() {
    // "Apple" and "apple" are equal without regard to case, so they must stay in their order 2, 3.
    // "CHERRY" goes last, where a comparison by character code would put capitals before "banana".
    // The empty part sorts first.
    PhraseTable t = rows({{"banana", "1"}, {"Apple", "2"}, {"apple", "3"}, {"CHERRY", "4"}, {"", "5"}});
    t.sortByPartA();
    QCOMPARE(t.toList(), rows({{"", "5"}, {"Apple", "2"}, {"apple", "3"}, {"banana", "1"}, {"CHERRY", "4"}}));
}

void TestPhraseFile::sortOfALargeTableMatchesASimpleSort() {
    // Large enough to be sorted in two halves; long shared beginnings, equal
    // keys in different case, non-Latin text and empty parts.
    const QStringList stems{"",       "a",      "Ab",   "abcdefgh", "ABCDEFGHij", "abcdefghIJ",
                            "Éclair", "éclair", "北京", "z",        "straße",     "STRASSE"};
    // Inside this function the local list hides the rows() helper.
    PhraseList rows;
    quint32 x = 7;
    for (int i = 0; i < 150000; ++i) {
        x = x * 1664525u + 1013904223u;
        // Twelve stems and fifty numbers give at most 600 different keys for 150,000 rows, about
        // 250 rows to a key. Part B holds the row's index, so two equal keys that changed places
        // show up in the comparison.
        rows.append(Phrase{stems.at(int(x >> 8) % stems.size()) + QString::number((x >> 20) % 50),
                           QString::number(i)});
    }
    PhraseList expected = rows;
    // The reference result: a stable sort with Qt's own case-insensitive comparison. sortByPartA
    // must agree with it row for row, ties included.
    std::stable_sort(expected.begin(), expected.end(), [](const Phrase& a, const Phrase& b) {
        return a.partA.compare(b.partA, Qt::CaseInsensitive) < 0;
    });
    PhraseTable table = rows;
    table.sortByPartA();
    QCOMPARE(table.toList(), expected);
}

void TestPhraseFile::writerEncodesEveryCharacter() {
    // Covers characters of one, two, three and four UTF-8 bytes, then a lone half of a surrogate
    // pair. The half has no UTF-8 form and must be written as U+FFFD, without disturbing the z
    // after it.
    const QString text = QStringLiteral("aé€") + QString::fromUtf8("\xF0\x9F\x98\x80") + QChar(0xD800) + u'z';
    const QByteArray out = PhraseFile::serialize({Phrase{text, QString()}});
    QCOMPARE(out, QByteArray("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xEF\xBF\xBDz\t\n"));
}

void TestPhraseFile::rowCountPattern_data() {
    QTest::addColumn<qint64>("count");
    QTest::addColumn<QString>("shown");
    // The casts to qint64 are needed because the type of a value has to match that of its column.
    // A count of zero is shown as nothing, not as "0".
    QTest::newRow("zero is empty") << qint64(0) << "";
    QTest::newRow("one") << qint64(1) << "1";
    QTest::newRow("193") << qint64(193) << "193";
    QTest::newRow("1,234") << qint64(1234) << "1,234";
    QTest::newRow("a million") << qint64(1000000) << "1,000,000";
    QTest::newRow("beyond the pattern") << qint64(1234567890) << "1,234,567,890";
}

void TestPhraseFile::rowCountPattern() {
    QFETCH(qint64, count);
    QFETCH(QString, shown);
    QCOMPARE(formatRowCount(count), shown);
}

void TestPhraseFile::cleanPartTurnsBreaksIntoSpaces() {
    // Each tab, CR or LF becomes one space of its own, so CR LF gives two, unlike in reading,
    // where the pair is one line end.
    QCOMPARE(cleanPart(QStringLiteral("a\tb\nc\r\nd")), QStringLiteral("a b c  d"));
    QCOMPARE(cleanPart(QStringLiteral("plain")), QStringLiteral("plain"));
}

void TestPhraseFile::atomicWriteReplacesWholeOrNothing() {
    QTemporaryDir dir;
    // Neither folder exists yet, so the first write has to make both; the second replaces a file
    // that is already there.
    const QString path = dir.filePath(QStringLiteral("deeper/folder/file.txt"));
    QCOMPARE(writeFileAtomically(path, "first"), QString());
    QCOMPARE(writeFileAtomically(path, "second, longer"), QString());
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("second, longer"));
    // No temporary file is left behind.
    QCOMPARE(QDir(dir.filePath(QStringLiteral("deeper/folder"))).entryList(QDir::Files),
             QStringList{"file.txt"});
}

void TestPhraseFile::atomicWriteReportsFailure() {
    QTemporaryDir dir;
    const QString blocker = dir.filePath(QStringLiteral("plain-file"));
    // An ordinary file, used below as if it were a folder.
    QCOMPARE(writeFileAtomically(blocker, "x"), QString());
    // A folder cannot be made inside a file, whoever runs the test.
    QVERIFY(!writeFileAtomically(blocker + QStringLiteral("/sub/file.txt"), "y").isEmpty());
    QVERIFY(!writeFileAtomically(dir.path(), "y").isEmpty()); // a folder is in the way
}

void TestPhraseFile::readReportsFailureAndKeepsRows() {
    QTemporaryDir dir;
    // The same table goes through both failed reads and must come out of them unchanged.
    PhraseTable kept = rows({{"keep", "me"}});
    QString error;
    QVERIFY(!PhraseFile::read(dir.filePath(QStringLiteral("missing.txt")), kept, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!PhraseFile::read(dir.path(), kept, &error)); // a folder
    QCOMPARE(kept.toList(), rows({{"keep", "me"}}));
}

void TestPhraseFile::readRefusesWhatIsNotAFile_data() {
    // What stands at the path: "folder", "pipe", or "link:" and the target,
    // which is made first unless it is an absolute path of the system.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    const QString folder = QStringLiteral("It is a folder, not a file.");
    const QString notAFile = QStringLiteral("It is a pipe, a device or a socket, not a file.");
    QTest::newRow("folder") << "folder" << folder;
#ifdef Q_OS_UNIX
    // Opening a pipe for reading waits for a writer: start-up would hang.
    QTest::newRow("pipe") << "pipe" << notAFile;
    QTest::newRow("link to a folder") << "link:folder" << folder;
    QTest::newRow("link to a pipe") << "link:pipe" << notAFile;
#endif
#ifdef Q_OS_LINUX
    // Endless: reading it whole would allocate until the program aborts.
    QTest::newRow("link to /dev/zero") << "link:/dev/zero" << notAFile;
    QTest::newRow("device") << "/dev/zero" << notAFile;
#endif
}

void TestPhraseFile::readRefusesWhatIsNotAFile() {
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Makes the thing named by what at path and tells whether that worked. A system path needs no
    // making. A kind it does not know gives false, so a mistyped row fails instead of testing
    // nothing.
    const auto make = [&](const QString& what, const QString& path) {
        if (what.startsWith(u'/'))
            return true;
        if (what == u"folder")
            return QDir().mkdir(path);
#ifdef Q_OS_UNIX
        if (what == u"pipe")
            return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
#endif
        return false;
    };
    QString path = dir.filePath(QStringLiteral("phrases.txt"));
    if (kind.startsWith(u"link:")) {
        // Drops the five characters of "link:", so "link:/dev/zero" leaves "/dev/zero", which is
        // linked to directly; "link:pipe" makes a pipe named "target" first.
        const QString what = kind.mid(5);
        const QString target = what.startsWith(u'/') ? what : dir.filePath(QStringLiteral("target"));
        QVERIFY(make(what, target));
        QVERIFY(QFile::link(target, path));
    } else if (kind.startsWith(u'/')) {
        path = kind;
    } else {
        QVERIFY(make(kind, path));
    }
    PhraseTable kept = rows({{"keep", "me"}});
    QString error;
    QVERIFY(!PhraseFile::read(path, kept, &error));
    // For a link, the reason must describe what it points to, not the link itself.
    QCOMPARE(error, reason);
    QCOMPARE(kept.toList(), rows({{"keep", "me"}}));
}

void TestPhraseFile::readFollowsALinkToAFile() {
#ifdef Q_OS_UNIX
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("real.txt"));
    const QString link = dir.filePath(QStringLiteral("phrases.txt"));
    QCOMPARE(writeFileAtomically(target, "one\tuno\ntwo\tdos\n"), QString());
    QVERIFY(QFile::link(target, link));
    PhraseTable read;
    QString error;
    QVERIFY2(PhraseFile::read(link, read, &error), qPrintable(error));
    QCOMPARE(read.toList(), rows({{"one", "uno"}, {"two", "dos"}}));
#else
    QSKIP("Links here are shortcut files, which are read as they are.");
#endif
}

void TestPhraseFile::readingStopsPastTheLimitWhileTheFileGrows() {
    // The size is under the limit when the file is opened, but something keeps
    // writing to it while it is read: the reading stops one byte past the limit.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("growing.txt"));
    QCOMPARE(writeFileAtomically(path, QByteArray(10, 'a')), QString());
    constexpr qint64 kLimit = 32;
    QFile file(path);
    // Ten bytes against a limit of 32, so the check on opening passes and only the reading itself
    // can notice the growth.
    QCOMPARE(openForReading(file, kLimit), QString());
    QFile writer(path);
    QVERIFY(writer.open(QIODevice::Append));
    qint64 taken = 0;
    int growths = 0;
    const QString reason = readInPieces(
        file,
        [&](QByteArrayView piece) {
            taken += piece.size();
            // Each piece handed over makes the file ten bytes longer. From 10 bytes it goes to 20,
            // 30 and 40, so the third growth takes it past the limit.
            if (++growths <= 100) { // bounded, so that no reader can run for ever
                writer.write(QByteArray(10, 'b'));
                // Without the flush the new bytes would wait in the writer's buffer and the reader
                // would not see the file grow.
                writer.flush();
            }
        },
        kLimit);
    QCOMPARE(reason, QStringLiteral("The file is larger than 32 bytes."));
    // The byte that shows the limit was passed must not be handed on: the callback gets at most 32
    // bytes in total.
    QVERIFY2(taken <= kLimit, QByteArray::number(taken).constData());
    QVERIFY(growths >= 2); // it did grow while being read
}

void TestPhraseFile::storeLoadSaysWhatItFound_data() {
    QTest::addColumn<QByteArray>("file"); // "<none>": there is no store file
    QTest::addColumn<bool>("firstStart");
    QTest::addColumn<bool>("readFails");
    QTest::addColumn<int>("cutLines");
    QTest::addColumn<PhraseList>("table");
    PhraseTable sorted = builtInPhrases();
    sorted.sortByPartA();
    QTest::newRow("no file: the built-in list, written") << QByteArray("<none>") << true << false << 0
                                                         << sorted.toList();
    QTest::newRow("a table, sorted") << QByteArray("b\t2\na\t1\n") << false << false << 0
                                     << rows({{"a", "1"}, {"b", "2"}});
    // An empty file is a table with no rows, not a first start, so the built-in list must not come
    // back for someone who emptied the table.
    QTest::newRow("an empty file") << QByteArray() << false << false << 0 << PhraseList{};
    // The length of 7 also takes in the NUL that closes the literal. The load falls back on the
    // built-in list and reports a read error, yet this is not a first start, so nothing is written
    // over the file.
    QTest::newRow("not text: the built-in list, the file left alone")
        << QByteArray("a\0b\tc\n", 7) << false << true << 0 << sorted.toList();
    // Five characters over the limit: the table gets the cut part and one cut line is reported,
    // while the file keeps its full text.
    QTest::newRow("a part cut") << QByteArray("a\t" + QByteArray(PhraseFile::kMaxPartLength + 5, 'x') + "\n")
                                << false << false << 1
                                << PhraseList{Phrase{"a", QString(PhraseFile::kMaxPartLength, u'x')}};
}

// What the program and the phrase editor are told comes from these results.
void TestPhraseFile::storeLoadSaysWhatItFound() {
    QFETCH(QByteArray, file);
    QFETCH(bool, firstStart);
    QFETCH(bool, readFails);
    QFETCH(int, cutLines);
    QFETCH(PhraseList, table);
    QTemporaryDir dir;
    const PhraseStore store(dir.path());
    QCOMPARE(store.path(), dir.filePath(QStringLiteral("glimmora4.txt")));
    if (file != "<none>") {
        QFile f(store.path());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(file);
    }
    const PhraseStore::Loaded loaded = store.load();
    QCOMPARE(loaded.table.toList(), table);
    QCOMPARE(loaded.firstStart, firstStart);
    QCOMPARE(!loaded.readError.isEmpty(), readFails);
    QCOMPARE(loaded.cutLines, qsizetype(cutLines));
    // This must hold for rows with an existing file too, where the load leaves that file
    // untouched.
    QVERIFY(loaded.firstSave.ok());
    // The file afterwards: the built-in list in its own order on a first
    // start, else as it was.
    QFile f(store.path());
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The loaded table is sorted but the file is not: compare with serialize(builtInPhrases()),
    // which keeps the list's own order.
    QCOMPARE(f.readAll(), firstStart ? PhraseFile::serialize(builtInPhrases()) : file);
}

void TestPhraseFile::storeSaveKeepsAFullerFileFirst() {
    QTemporaryDir dir;
    const PhraseStore store(dir.path());
    // A third column: more than a table can hold.
    const QByteArray fuller("a\t1\textra\n");
    {
        // The inner block closes the file, so its bytes are on disk before save looks at what it
        // is about to replace.
        QFile f(store.path());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(fuller);
    }
    PhraseStore::Saved saved = store.save(PhraseTable(rows({{"b", "2"}})));
    QVERIFY(saved.ok());
    // Saving over the third column would lose "extra", so the old file is first kept under the
    // store's name with ".bak" added.
    QCOMPARE(saved.keptCopy, store.path() + QStringLiteral(".bak"));
    QFile kept(saved.keptCopy);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), fuller);
    // A table over a table is saved without a copy.
    saved = store.save(PhraseTable(rows({{"c", "3"}})));
    QVERIFY(saved.ok());
    QVERIFY(saved.keptCopy.isEmpty());
    // Where the store cannot be written (its folder would lie inside a
    // file), the save says why.
    QFile blocker(dir.filePath(QStringLiteral("blocker")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const PhraseStore nowhere(dir.filePath(QStringLiteral("blocker/folder")));
    saved = nowhere.save(PhraseTable(rows({{"c", "3"}})));
    QVERIFY(!saved.ok());
    QVERIFY(!saved.writeError.isEmpty());
}

// Supplies main() with a core application and no GUI, so the tests run without a display. The moc
// output is included below because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestPhraseFile)
#include "tst_phrasefile.moc"
