// What the program learns of what the user knows: the boxes, the weighted
// draw, the progress file and the learning options.
#include "core/learningoptions.h"
#include "learning/memorymodel.h"
#include "learning/progressbook.h"
#include "learning/rowweights.h"

#include "simulatedlearner.h"
#include "testsupport.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <vector>

// Both types travel through Qt Test's data tables inside a QVariant, so addColumn and QFETCH need
// them known to the meta-type system. The macro has to stand at global scope, before the first
// use.
Q_DECLARE_METATYPE(SimulatedLearner::Scheduling)
Q_DECLARE_METATYPE(DayGrades)

namespace {

// Takes a day of December 2026, 1 to 31; any other number gives an invalid QDate, which the
// progress file writes as an empty column.
QDate day(int d) {
    return QDate(2026, 12, d);
}

// A table of `perBox` rows for each box, "b<box>-<i>" / "answer", and the book that puts them there.
struct Boxed {
    PhraseTable table;
    ProgressBook book;
};
// Puts the pairs in their boxes by grading them, as a user would, rather than by setting a box
// directly.
Boxed boxed(int perBox) {
    Boxed b;
    for (int box = 1; box <= ProgressBook::kBoxes; ++box)
        for (int i = 0; i < perBox; ++i) {
            // The digit after the "b" is the box, and drawFollowsTheBoxes reads it back from
            // there. That works while the box number has one digit.
            const QString a = QStringLiteral("b%1-%2").arg(box).arg(i);
            b.table.append(a, u"answer");
            // A pair starts in box 1 and each Knew moves it up by one, so box 3 takes two grades
            // (up = 1, 2). Box 1 takes none, and its pairs are never entered in the book.
            for (int up = 1; up < box; ++up)
                b.book.grade({a, QStringLiteral("answer")}, Grade::Knew, day(1));
        }
    return b;
}

// Gives an empty array both for an empty file and for one that cannot be opened, so a comparison
// with expected text fails in either case.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes the bytes as given: without the Text flag no line ending is changed, which the CRLF and
// binary rows rely on. A failed check here marks the running test as failed but returns from this
// helper alone.
void writeAll(const QString& path, const QByteArray& data) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(data), data.size());
}

} // namespace

// Qt Test runs the private slots in the order they are declared and calls the slot of the same
// name ending in _data first, to fill the rows that QFETCH reads. The class has no fields and no
// init slot: each test builds its own book, table and temporary folder, so one can be run alone.
class TestLearning : public QObject {
    Q_OBJECT
private slots:
    // The memory model, against values worked out from FSRS-6's published
    // rules and default parameters.
    void recallFallsToNinetyPercentAfterTheStability_data();
    void recallFallsToNinetyPercentAfterTheStability();
    void gradesMoveTheMemoryAsTheModelSays();
    // The simulated learner of bench/learner, checked on small tables so
    // that the benchmark cannot measure nothing.
    void simulatedLearnerKnowsByExposure();
    void simulatedLearnerLearnsATinyTable_data();
    void simulatedLearnerLearnsATinyTable();
    void simulatedLearnerGainsFromTheBoxes();
    void gradesMoveTheBoxes_data();
    void gradesMoveTheBoxes();
    void progressIsKeyedByTheExactPair();
    void summaryCountsTheTable();

    void drawFollowsTheBoxes_data();
    void drawFollowsTheBoxes();
    void followChangesEveryRowOfThePair();
    void nextWeightedStepsOverRestingRows();

    void progressFileRoundTrip();
    void damagedLinesAreLeftOut_data();
    void damagedLinesAreLeftOut();
    void countsAreReadAsTheyAreWritten_data();
    void countsAreReadAsTheyAreWritten();
    void damagedGradesLinesAreCounted_data();
    void damagedGradesLinesAreCounted();
    void linesNotInUtf8AreReadAsLatin1();
    void missingAndUnreadableFiles();
    void keepAsideCopiesTheOldFile();
    void aMillionPairs();

    void learningOptions_data();
    void learningOptions();
    void gradingKeysFromTheFile_data();
    void gradingKeysFromTheFile();
};

// Each row gives a string of grades, applied from left to right, and the box and counts they must
// lead to.
void TestLearning::gradesMoveTheBoxes_data() {
    QTest::addColumn<QString>("grades"); // K knew, M missed
    QTest::addColumn<int>("box");
    QTest::addColumn<int>("known");
    QTest::addColumn<int>("missed");
    QTest::newRow("new") << "" << 1 << 0 << 0;
    QTest::newRow("knew once") << "K" << 2 << 1 << 0;
    QTest::newRow("up to the last box") << "KKKK" << 5 << 4 << 0;
    // The first four grades lead from box 1 to box 5. The other three leave the box alone but
    // still count, hence 7 known.
    QTest::newRow("stays in the last box") << "KKKKKKK" << 5 << 7 << 0;
    QTest::newRow("missed goes back to box 1") << "KKKM" << 1 << 3 << 1;
    QTest::newRow("missed in box 1 stays") << "MM" << 1 << 0 << 2;
    // The boxes run 1, 2, 3, back to 1, then 2, 3. The miss costs the box but not the count of
    // known, which goes on from 2 to 4.
    QTest::newRow("up again after a miss") << "KKMKK" << 3 << 4 << 1;
}

void TestLearning::gradesMoveTheBoxes() {
    QFETCH(QString, grades);
    QFETCH(int, box);
    QFETCH(int, known);
    QFETCH(int, missed);
    ProgressBook book;
    const Phrase pair{QStringLiteral("chien"), QStringLiteral("dog")};
    for (QChar g : grades)
        book.grade(pair, g == u'K' ? Grade::Knew : Grade::Missed, day(3));
    // In the "new" row nothing has been graded, so this asks for a pair the book has never met.
    // The answer must be box 1 with zero counts.
    const PhraseProgress p = book.progress(pair.partA, pair.partB);
    QCOMPARE(p.box, box);
    QCOMPARE(p.known, known);
    QCOMPARE(p.missed, missed);
    // Every grade is counted on its day.
    const qint64 onTheDay = book.days().isEmpty() ? 0 : book.days().first().knew + book.days().first().missed;
    // The grades share one day, so the first entry holds them all. In the "new" row the list is
    // empty and has no first entry to ask, hence the 0 above.
    QCOMPARE(onTheDay, qint64(grades.size()));
}

void TestLearning::progressIsKeyedByTheExactPair() {
    ProgressBook book;
    book.grade({QStringLiteral("Paris"), QStringLiteral("France")}, Grade::Knew, day(1));
    book.grade({QStringLiteral("Paris"), QStringLiteral("France")}, Grade::Knew, day(2));
    // A showing is noted apart from a grade: it moves neither the box nor the day's grades.
    book.noteShown({QStringLiteral("Paris"), QStringLiteral("France")}, day(2));
    // An edited pair starts afresh, whichever part changed; case counts.
    QCOMPARE(book.box(u"Paris", u"France"), 3);
    QCOMPARE(book.box(u"Paris", u"france"), 1);
    QCOMPARE(book.box(u"Paris ", u"France"), 1);
    QCOMPARE(book.box(u"France", u"Paris"), 1);
    // Parts that run together the same way are still two pairs.
    book.grade({QStringLiteral("ab"), QStringLiteral("c")}, Grade::Knew, day(2));
    // Both pairs would read "abc" if the key were the two parts joined without a separator.
    // Grading "ab"/"c" must leave "a"/"bc" in box 1.
    QCOMPARE(book.box(u"a", u"bc"), 1);
    QCOMPARE(book.box(u"ab", u"c"), 2);
    const PhraseProgress p = book.progress(u"Paris", u"France");
    // Two grades and one showing give 1 here, not 3, since grading does not count as a showing.
    QCOMPARE(p.shown, 1);
    QCOMPARE(p.lastShown, day(2));
    // Days in order, each with its own grades.
    QCOMPARE(book.days(), (QList<DayGrades>{{day(1), 1, 0}, {day(2), 2, 0}}));
    // Clears the pairs and the days together; a pair that was in box 3 is then answered for as if
    // it were new.
    book.reset();
    QVERIFY(book.isEmpty());
    QVERIFY(book.days().isEmpty());
    QCOMPARE(book.box(u"Paris", u"France"), 1);
}

// Grades four pairs, one of them absent from the table, and checks which parts of the summary
// follow the table and which follow the whole book.
void TestLearning::summaryCountsTheTable() {
    ProgressBook book;
    // Grades part A against "x" once for each letter, K for known and any other letter for missed,
    // with everything on day 10.
    const auto grade = [&](const char* a, const QString& grades) {
        for (QChar g : grades)
            book.grade({QString::fromUtf8(a), QStringLiteral("x")}, g == u'K' ? Grade::Knew : Grade::Missed,
                       day(10));
    };
    grade("one", QStringLiteral("MMM"));
    grade("two", QStringLiteral("KMK"));
    grade("three", QStringLiteral("KKKK"));
    grade("gone", QStringLiteral("MMMMM")); // not in the table any more
    // A second miss on a later day: it sends "two" back to box 1, raises its misses to 2 and gives
    // day 12 an entry of its own.
    book.grade({QStringLiteral("two"), QStringLiteral("x")}, Grade::Missed, day(12));
    const PhraseTable table{{"one", "x"}, {"two", "x"}, {"two", "x"}, {"three", "x"}, {"new", "x"}};
    // Box 1 holds "one", both rows of "two" and the ungraded "new", which makes 4 rows. "three"
    // was known four times and is the single row in box 5.
    const ProgressSummary s = book.summary(table, day(13));
    // Rows, not pairs, in each box.
    QCOMPARE(s.inBox, (std::array<qsizetype, 5>{4, 0, 0, 0, 1}));
    // Missed most first, each pair once, only the table's.
    QCOMPARE(s.mostMissed.size(), 2);
    // "gone" has five misses and would lead the list if it were in the table. "three" and "new"
    // were never missed and are not listed.
    QCOMPARE(s.mostMissed[0].partA, QStringLiteral("one"));
    QCOMPARE(s.mostMissed[0].missed, 3);
    QCOMPARE(s.mostMissed[1].partA, QStringLiteral("two"));
    QCOMPARE(s.mostMissed[1].missed, 2);
    // Thirty days up to today, the quiet ones too.
    QCOMPARE(s.days.size(), ProgressSummary::kDays);
    QCOMPARE(s.days.last(), (DayGrades{day(13), 0, 0}));
    // The last entry is today, day 13, so an entry kDays - n from the start is n - 1 days back: 2
    // gives day 12, 4 gives day 10.
    QCOMPARE(s.days[ProgressSummary::kDays - 2], (DayGrades{day(12), 0, 1}));
    // Known: 2 from "two" and 4 from "three". Missed: 3 from "one", 1 from "two" and 5 from
    // "gone". The days count what was graded, whether or not the pair is still in the table.
    QCOMPARE(s.days[ProgressSummary::kDays - 4], (DayGrades{day(10), 6, 9}));
    // Thirty days with today among them begin 29 days back, on 14 November, so the range also
    // crosses a month's end.
    QCOMPARE(s.days.first().day, day(13).addDays(-29));
}

void TestLearning::drawFollowsTheBoxes_data() {
    QTest::addColumn<bool>("restLearned");
    QTest::newRow("every box") << false;
    QTest::newRow("learned phrases resting") << true;
}

// Draws many rows from a table with equally many rows in each box and compares each box's share
// with its weight.
void TestLearning::drawFollowsTheBoxes() {
    QFETCH(bool, restLearned);
    const Boxed b = boxed(20);
    const RowWeights weights(b.table, b.book, restLearned);
    QVERIFY(!weights.even());
    // A fixed seed gives the same draws on each run, so the statistical limit below cannot fail by
    // chance on one run and pass on the next.
    QRandomGenerator random(7);
    constexpr int kDraws = 200000;
    std::array<int, 5> drawn{};
    for (int i = 0; i < kDraws; ++i) {
        // rowAt takes a number from 0 up to, but not including, the total, which is the range
        // bounded() gives. A row owns as many of those numbers as it weighs.
        const qsizetype row = weights.rowAt(random.bounded(weights.total()));
        QVERIFY(row >= 0 && row < b.table.size());
        // Reads the box from the digit in part A ("b3-7" gives 3) and counts it at index 2.
        ++drawn[size_t(b.table.partA(row)[1].digitValue() - 1)];
    }
    // Box k weighs 2^(5-k): 16, 8, 4, 2, 1, or nothing for box 5 at rest.
    const double weightsOf[5] = {16, 8, 4, 2, restLearned ? 0.0 : 1};
    const double sum = weightsOf[0] + weightsOf[1] + weightsOf[2] + weightsOf[3] + weightsOf[4];
    for (int box = 0; box < 5; ++box) {
        // The boxes have 20 rows each, so the row count cancels out and the weights alone give the
        // share. With every box drawn, box 1 expects 200000 * 16 / 31, about 103226, with a spread
        // of about 1118.
        const double expected = kDraws * weightsOf[box] / sum;
        // Five standard deviations of a binomial count at most.
        const double spread = 5 * std::sqrt(expected * (1 - weightsOf[box] / sum)) + 1;
        QVERIFY2(std::abs(drawn[size_t(box)] - expected) <= spread,
                 qPrintable(QStringLiteral("box %1: %2 draws, %3 expected").arg(box + 1).arg(drawn[size_t(box)]).arg(expected)));
    }
    // The added 1 in the spread would let a single draw of a resting row pass, so here the count
    // must be exactly 0.
    if (restLearned)
        QCOMPARE(drawn[4], 0);

    // With every phrase in box 1 the draw is even.
    const RowWeights fresh(b.table, ProgressBook(), restLearned);
    // An empty book puts each row in box 1. Resting learned phrases changes nothing then, so both
    // data rows expect the same.
    QVERIFY(fresh.even());
    QCOMPARE(fresh.total(), b.table.size() * RowWeights::kNewWeight);
    // Each row owns kNewWeight numbers in table order, and 7 more than its start falls inside that
    // stretch. With a weight of 16, row 3 owns 48 to 63, and 55 must lead back to it.
    for (qsizetype row = 0; row < b.table.size(); ++row)
        QCOMPARE(fresh.rowAt(row * RowWeights::kNewWeight + 7), row);
}

// Follows single grades through weights that already exist, then compares them with weights built
// anew from the same book.
void TestLearning::followChangesEveryRowOfThePair() {
    // The same pair on two rows, and a pair that differs only by its parts' split.
    PhraseTable table{{"a", "1"}, {"b", "2"}, {"a", "1"}, {"a1", ""}};
    ProgressBook book;
    RowWeights weights(table, book, true);
    QVERIFY(weights.even());
    // Four times known brings the pair to box 5, and with learned phrases resting its weight drops
    // from 16 to 0.
    for (int i = 0; i < 4; ++i)
        book.grade({QStringLiteral("a"), QStringLiteral("1")}, Grade::Knew, day(1));
    // The new weight comes from the pair's box in the book, so the grade has to be entered before
    // follow is called.
    weights.follow(table, book, {QStringLiteral("a"), QStringLiteral("1")});
    QCOMPARE(weights.weight(0), 0);
    QCOMPARE(weights.weight(1), 16);
    QCOMPARE(weights.weight(2), 0);
    // "a1" with an empty part B reads the same as "a" and "1" run together, yet it is another pair
    // and keeps its 16.
    QCOMPARE(weights.weight(3), 16);
    QCOMPARE(weights.total(), 32);
    QVERIFY(!weights.even());
    // The miss takes the pair from box 5 to box 1, so both of its rows weigh 16 again: 4 * 16 =
    // 64. even() must turn true again as well, not stay false once a row has differed.
    book.grade({QStringLiteral("a"), QStringLiteral("1")}, Grade::Missed, day(2));
    weights.follow(table, book, {QStringLiteral("a"), QStringLiteral("1")});
    QCOMPARE(weights.total(), 64);
    QVERIFY(weights.even());
    // Rebuilt from the book, the weights are the same as followed.
    book.grade({QStringLiteral("b"), QStringLiteral("2")}, Grade::Knew, day(2));
    // "b" moves to box 2 and weighs 8, so the comparison below is made on weights that differ.
    weights.follow(table, book, {QStringLiteral("b"), QStringLiteral("2")});
    const RowWeights rebuilt(table, book, true);
    for (qsizetype row = 0; row < table.size(); ++row)
        QCOMPARE(weights.weight(row), rebuilt.weight(row));
}

// nextWeighted gives the first row at or after the one asked for that has any weight, or -1 if
// there is none.
void TestLearning::nextWeightedStepsOverRestingRows() {
    PhraseTable table;
    ProgressBook book;
    for (int i = 0; i < 9; ++i)
        table.append(QString::number(i), u"x");
    // Rows 0, 1, 4, 5 and 8 learned.
    for (int row : {0, 1, 4, 5, 8})
        for (int k = 0; k < 4; ++k)
            book.grade({QString::number(row), QStringLiteral("x")}, Grade::Knew, day(1));
    const RowWeights weights(table, book, true);
    // A row with weight answers for itself (2 gives 2), and a resting one gives the next that has
    // some (4 and 5 give 6). Row 8 rests with nothing after it and gives -1: the search does not
    // go round to the start.
    const QList<qsizetype> expected{2, 2, 2, 3, 6, 6, 6, 7, -1};
    for (qsizetype row = 0; row < table.size(); ++row)
        QCOMPARE(weights.nextWeighted(row), expected[row]);
    // One past the last row may be asked for, so a caller can pass row + 1 without checking for
    // the end first.
    QCOMPARE(weights.nextWeighted(9), -1);
    // Every row resting: nothing to draw.
    for (int row : {2, 3, 6, 7})
        for (int k = 0; k < 4; ++k)
            book.grade({QString::number(row), QStringLiteral("x")}, Grade::Knew, day(1));
    const RowWeights allResting(table, book, true);
    // With a total of 0 there is no number that rowAt could be given, so this has to be checked
    // before drawing.
    QCOMPARE(allResting.total(), 0);
    QCOMPARE(allResting.nextWeighted(0), -1);
}

// Writes a book with awkward pairs and two days of grades, checks the bytes of both files, then
// reads them back and compares with the book.
void TestLearning::progressFileRoundTrip() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("glimmora-progress.tsv"));
    ProgressBook book;
    // The values are box, shown, known, missed and last shown, in the order of the file's columns.
    book.add(u"Ελλάδα", u"Αθήνα", {3, 10, 4, 2, day(5)});
    // The emoji lies outside the 16-bit range and takes two QChars, so it must pass through UTF-8
    // as one character.
    book.add(u"日本", u"東京 🗼", {5, 1, 1, 0, QDate(1999, 1, 2)});
    book.add(u"never shown", u"", {1, 0, 0, 0, QDate()}); // says nothing: no line
    // One miss is enough for a line of its own, even in box 1, never shown and without a date.
    book.add(u"graded unseen", u"", {1, 0, 0, 1, QDate()});
    book.add(u"", u"empty prompt", {2, 3, 1, 0, day(1)});
    book.setDays({{day(1), 3, 4}, {day(5), 0, 2}});
    QCOMPARE(ProgressFile::write(path, book), QString());
    // People can read it: a heading, then one TAB-separated line a pair.
    const QList<QByteArray> lines = readAll(path).split('\n');
    QCOMPARE(lines.first(), QByteArray("# Part A\tPart B\tbox\tshown\tknown\tmissed\tlast shown"));
    QCOMPARE(lines[1], QByteArray("Ελλάδα\tΑθήνα\t3\t10\t4\t2\t2026-12-05"));
    // The empty part B leaves two TABs side by side, and the invalid date leaves nothing after the
    // last TAB. The columns stay seven, which the reader insists on.
    QCOMPARE(lines[3], QByteArray("graded unseen\t\t1\t0\t0\t1\t"));
    QVERIFY(!readAll(path).contains("never shown"));
    // One write saves both files: the pairs under the given path, the grades by day under the path
    // that gradesPath derives from it.
    QCOMPARE(readAll(ProgressFile::gradesPath(path)), QByteArray("# day\tknown\tmissed\n2026-12-01\t3\t4\n2026-12-05\t0\t2\n"));

    const ProgressFile::Read read = ProgressFile::read(path);
    QVERIFY(read.found);
    QCOMPARE(read.error, QString());
    QCOMPARE(read.damagedLines, 0);
    // One fewer, for the "never shown" pair that got no line.
    QCOMPARE(read.book.size(), book.size() - 1);
    // The pair without a line is compared too and still matches, because a pair the book does not
    // know reads as box 1 with zero counts and no date.
    for (qsizetype row = 0; row < book.size(); ++row) {
        const Phrase pair = book.pairs().at(row);
        QCOMPARE(read.book.progress(pair.partA, pair.partB), book.progressAt(row));
    }
    QCOMPARE(read.book.days(), book.days());
    QCOMPARE(read.book.box(u"日本", u"東京 🗼"), 5);
}

// Each row is one line of the progress file and whether it is to be read. The lines that are
// understood are all for "a" and "b" in box 2, which the test relies on.
void TestLearning::damagedLinesAreLeftOut_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("understood");
    QTest::newRow("whole") << QByteArray("a\tb\t2\t1\t1\t0\t2026-12-01") << true;
    // A pair may have a box without a showing; its last column is then empty, but the TAB before
    // it must be there.
    QTest::newRow("never shown") << QByteArray("a\tb\t2\t0\t0\t0\t") << true;
    QTest::newRow("CRLF") << QByteArray("a\tb\t2\t1\t1\t0\t2026-12-01\r") << true;
    QTest::newRow("a column short") << QByteArray("a\tb\t2\t1\t1\t0") << false;
    QTest::newRow("a column more") << QByteArray("a\tb\t2\t1\t1\t0\t2026-12-01\tx") << false;
    QTest::newRow("box 0") << QByteArray("a\tb\t0\t1\t1\t0\t2026-12-01") << false;
    QTest::newRow("box 6") << QByteArray("a\tb\t6\t1\t1\t0\t2026-12-01") << false;
    QTest::newRow("negative count") << QByteArray("a\tb\t2\t-1\t1\t0\t2026-12-01") << false;
    QTest::newRow("count in words") << QByteArray("a\tb\t2\tone\t1\t0\t2026-12-01") << false;
    // Read as the most a count holds (see countsAreReadAsTheyAreWritten).
    QTest::newRow("count past 64 bits") << QByteArray("a\tb\t2\t99999999999999999999\t1\t0\t") << true;
    QTest::newRow("no such day") << QByteArray("a\tb\t2\t1\t1\t0\t2026-02-30") << false;
    QTest::newRow("day in another form") << QByteArray("a\tb\t2\t1\t1\t0\t01.12.2026") << false;
    // The length is given because the bytes include a zero, at which a QByteArray made from a
    // plain string would end.
    QTest::newRow("binary") << QByteArray("\x01\xff\xfe\t\x00\x02", 6) << false;
}

void TestLearning::damagedLinesAreLeftOut() {
    QFETCH(QByteArray, line);
    QFETCH(bool, understood);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("glimmora-progress.tsv"));
    // Between two good lines, under the heading, with a byte-order mark.
    writeAll(path, "\xEF\xBB\xBF# Part A\tPart B\tbox\tshown\tknown\tmissed\tlast shown\n"
                   "first\tx\t3\t0\t2\t0\t\n" +
                       line + "\nlast\tx\t4\t0\t3\t0\t\n");
    // The byte-order mark has to be skipped before the heading is recognised. Otherwise the
    // heading would be taken for a pair and counted as damaged.
    const ProgressFile::Read read = ProgressFile::read(path);
    QCOMPARE(read.error, QString());
    QCOMPARE(read.damagedLines, understood ? 0 : 1);
    // Lines are counted from 1 with the heading included: the heading is 1, "first" is 2, the line
    // under test 3. 0 means that no line was damaged.
    QCOMPARE(read.firstDamagedLine, understood ? 0 : 3);
    QCOMPARE(read.book.size(), understood ? 3 : 2);
    // The lines around it are read whole.
    QCOMPARE(read.book.box(u"first", u"x"), 3);
    QCOMPARE(read.book.box(u"last", u"x"), 4);
    if (understood)
        QCOMPARE(read.book.box(u"a", u"b"), 2);
}

// Each row is a count as it stands in the file and the value it must be read as; anything above
// kMostCount becomes kMostCount.
void TestLearning::countsAreReadAsTheyAreWritten_data() {
    QTest::addColumn<QByteArray>("count");
    QTest::addColumn<qint64>("read");
    QTest::newRow("one short of the most") << QByteArray("999999999999999998") << qint64(999999999999999998);
    QTest::newRow("the most") << QByteArray("999999999999999999") << ProgressFile::kMostCount;
    // This number would still fit in 64 bits. The limit is kMostCount, eighteen nines, and not the
    // size of the type.
    QTest::newRow("19 digits") << QByteArray("1000000000000000000") << ProgressFile::kMostCount;
    QTest::newRow("past 64 bits") << QByteArray("99999999999999999999999") << ProgressFile::kMostCount;
    // The value decides, not the number of digits: more digits than the largest count has are fine
    // if they are zeros in front.
    QTest::newRow("leading zeros") << QByteArray("000000000000000000000042") << qint64(42);
}

void TestLearning::countsAreReadAsTheyAreWritten() {
    // A count that grows past what the reader takes would cost the pair its
    // history at the next start.
    QFETCH(QByteArray, count);
    QFETCH(qint64, read);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("glimmora-progress.tsv"));
    // The same count goes into the shown, known and missed columns. There is no heading, which the
    // reader does not require.
    writeAll(path, "p\tq\t2\t" + count + '\t' + count + '\t' + count + "\t2026-12-01\n");
    writeAll(ProgressFile::gradesPath(path), "2026-12-01\t" + count + '\t' + count + '\n');
    ProgressFile::Read first = ProgressFile::read(path);
    QCOMPARE(first.damagedLines, 0);
    QCOMPARE(first.book.progress(u"p", u"q"), (PhraseProgress{2, read, read, read, day(1)}));
    QCOMPARE(first.book.days(), (QList<DayGrades>{{day(1), read, read}}));
    const Phrase pair{QStringLiteral("p"), QStringLiteral("q")};
    // One showing, one Knew and one Missed raise each of the three counts by one. The box goes
    // from 2 to 3 and then back to 1.
    first.book.noteShown(pair, day(1));
    first.book.grade(pair, Grade::Knew, day(1));
    first.book.grade(pair, Grade::Missed, day(1));
    // From one short of the most, adding one reaches it; from the most, the count stays where it
    // is instead of growing past what can be read back.
    const qint64 after = std::min(read + 1, ProgressFile::kMostCount);
    QCOMPARE(first.book.progress(u"p", u"q"), (PhraseProgress{1, after, after, after, day(1)}));
    QCOMPARE(ProgressFile::write(path, first.book), QString());
    const ProgressFile::Read again = ProgressFile::read(path);
    QCOMPARE(again.damagedLines, 0);
    QCOMPARE(again.book.progress(u"p", u"q"), first.book.progress(u"p", u"q"));
    QCOMPARE(again.book.days(), first.book.days());
}

// The days must rise from line to line. A day that repeats or goes back is left out and counted,
// and the lines around it are kept.
void TestLearning::damagedGradesLinesAreCounted_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QList<DayGrades>>("days");
    QTest::addColumn<int>("damaged");
    QTest::addColumn<int>("first");
    const QByteArray heading = "# day\tknown\tmissed\n";
    QTest::newRow("in order") << heading + "2026-12-01\t1\t2\n2026-12-03\t3\t4\n"
                              << QList<DayGrades>{{day(1), 1, 2}, {day(3), 3, 4}} << 0 << 0;
    QTest::newRow("a day twice") << heading + "2026-12-01\t1\t2\n2026-12-01\t3\t4\n"
                                 << QList<DayGrades>{{day(1), 1, 2}} << 1 << 3;
    QTest::newRow("a day earlier than the one before")
        << heading + "2026-12-05\t1\t2\n2026-12-03\t3\t4\n2026-12-07\t5\t6\n"
        << QList<DayGrades>{{day(5), 1, 2}, {day(7), 5, 6}} << 1 << 3;
    QTest::newRow("a column short") << heading + "2026-12-01\t1\n2026-12-02\t1\t1\n"
                                    << QList<DayGrades>{{day(2), 1, 1}} << 1 << 2;
    // The length is given because of the zero byte. There is no heading, so the first damaged line
    // is 1, and the newline at the end does not begin a fourth line.
    QTest::newRow("random bytes") << QByteArray("\x8f\x01\xff\n\x13\x37\t\x00\n\xfe\xfe\xfe\n", 13)
                                  << QList<DayGrades>{} << 3 << 1;
}

void TestLearning::damagedGradesLinesAreCounted() {
    // Every line left out is counted, so that the file is kept before a save
    // replaces it.
    QFETCH(QByteArray, file);
    QFETCH(QList<DayGrades>, days);
    QFETCH(int, damaged);
    QFETCH(int, first);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("glimmora-progress.tsv"));
    // The grades file alone is written. The pairs' file is missing, and the grades must be read
    // all the same.
    writeAll(ProgressFile::gradesPath(path), file);
    const ProgressFile::Read read = ProgressFile::read(path);
    QCOMPARE(read.grades.error, QString());
    QCOMPARE(read.book.days(), days);
    QCOMPARE(read.grades.damagedLines, damaged);
    QCOMPARE(read.grades.firstDamagedLine, first);
    // Damage in the grades file is counted under grades and not mixed into the count for the
    // pairs' file.
    QCOMPARE(read.damagedLines, 0);
}

void TestLearning::linesNotInUtf8AreReadAsLatin1() {
    // A file edited in an 8-bit encoding: its pairs keep their letters and
    // match the table, which is UTF-8; its UTF-8 lines stay as they are.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("glimmora-progress.tsv"));
    // The literal is split after \xb1 because the "a" that follows is a hex digit and would be
    // taken into the escape.
    writeAll(path, "Per\xfa\tLima\t3\t1\t1\t0\t\n"
                   "Espa\xc3\xb1"
                   "a\tMadrid\t4\t1\t1\t0\t\n"
                   "Bogot\xe1\tColombia\t2\t1\t1\t0\t\n");
    const ProgressFile::Read read = ProgressFile::read(path);
    QCOMPARE(read.damagedLines, 0);
    // The encoding is decided line by line: the lines of Perú and Bogotá are not valid UTF-8,
    // while the line of España is and is not counted.
    QCOMPARE(read.latin1Lines, 2);
    QCOMPARE(read.book.box(u"Perú", u"Lima"), 3);
    QCOMPARE(read.book.box(u"España", u"Madrid"), 4);
    QCOMPARE(read.book.box(u"Bogotá", u"Colombia"), 2);
    // A file all in UTF-8 says nothing of it.
    QCOMPARE(ProgressFile::write(path, read.book), QString());
    // Saving has turned the two Latin-1 lines into UTF-8, so the second reading has none to report
    // and finds the same pairs.
    const ProgressFile::Read again = ProgressFile::read(path);
    QCOMPARE(again.latin1Lines, 0);
    QCOMPARE(again.book.box(u"Perú", u"Lima"), 3);
}

// Goes through a missing file, one that cannot be opened, one with a pair twice, and last a folder
// that refuses the save.
void TestLearning::missingAndUnreadableFiles() {
    QTemporaryDir dir;
    // No file: nothing wrong, nothing learned yet.
    const ProgressFile::Read missing = ProgressFile::read(dir.filePath(QStringLiteral("none.tsv")));
    // found and error together tell the cases apart: not found and no error is a first start,
    // found with an error is a file that could not be read.
    QVERIFY(!missing.found);
    QCOMPARE(missing.error, QString());
    QVERIFY(missing.book.isEmpty());
    // A folder in its place cannot be read, and says why.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.tsv")));
    const ProgressFile::Read folder = ProgressFile::read(dir.filePath(QStringLiteral("folder.tsv")));
    QVERIFY(folder.found);
    QVERIFY(!folder.error.isEmpty());
    // A duplicated pair keeps its first line; the second is reported.
    const QString twice = dir.filePath(QStringLiteral("twice.tsv"));
    writeAll(twice, "p\tq\t2\t0\t1\t0\t\np\tq\t5\t0\t9\t0\t\n");
    const ProgressFile::Read read = ProgressFile::read(twice);
    // The box is 2, from the first line, not 5 from the second.
    QCOMPARE(read.book.box(u"p", u"q"), 2);
    QCOMPARE(read.damagedLines, 1);
    QCOMPARE(read.firstDamagedLine, 2);

    // A folder that cannot be written to: the save says why, the old file stays.
    TmpfsMount readOnly(dir.filePath(QStringLiteral("ro")), QStringLiteral("size=1m"));
    // Mounting needs rights that the test may not have. The last part is skipped then, after the
    // checks above have already run.
    if (!readOnly.mounted())
        QSKIP(qPrintable(readOnly.whyNot()));
    const QString path = dir.filePath(QStringLiteral("ro/glimmora-progress.tsv"));
    // The old file has to be written while the mount still takes writes, before it is mounted
    // again as read-only. A read-only mount also stops root, whom permission bits would not.
    writeAll(path, "old\tpair\t2\t0\t1\t0\t\n");
    QVERIFY(QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("remount,ro"),
                                                        dir.filePath(QStringLiteral("ro"))}) == 0);
    ProgressBook book;
    book.grade({QStringLiteral("new"), QStringLiteral("pair")}, Grade::Knew, day(1));
    QVERIFY(!ProgressFile::write(path, book).isEmpty());
    QCOMPARE(readAll(path), QByteArray("old\tpair\t2\t0\t1\t0\t\n"));
}

void TestLearning::keepAsideCopiesTheOldFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("glimmora-progress.tsv"));
    // The damaged line is the reason for a copy: a save from the book would write the pairs that
    // were understood and drop it.
    writeAll(path, "damaged line\nok\tx\t2\t0\t1\t0\t\n");
    QCOMPARE(ProgressFile::keepAside(path), QString());
    // The copy is byte for byte, damaged line included, and .bak is added after the whole file
    // name.
    QCOMPARE(readAll(path + QStringLiteral(".bak")), QByteArray("damaged line\nok\tx\t2\t0\t1\t0\t\n"));
    QVERIFY(QFile::exists(path));
}

// Checks that a book of a million pairs survives being written and read, with nothing lost or
// counted as damaged.
void TestLearning::aMillionPairs() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("glimmora-progress.tsv"));
    ProgressBook book;
    constexpr int kPairs = 1000000;
    // shown is i + 1 and so at least 1, which gives each pair a line of its own. Pair 4711 gets
    // box 2, 4712 shown, 0 known, 1 missed and day 8; even numbers have no date.
    for (int i = 0; i < kPairs; ++i)
        book.add(QString(QStringLiteral("prompt ") + QString::number(i)), u"answer",
                 {1 + i % 5, i + 1, i % 7, i % 3, i % 2 ? day(1 + i % 28) : QDate()});
    QCOMPARE(ProgressFile::write(path, book), QString());
    const ProgressFile::Read read = ProgressFile::read(path);
    QCOMPARE(read.damagedLines, 0);
    QCOMPARE(read.book.size(), kPairs);
    // A few pairs stand for the rest: the first and the last, one without a date and some with
    // one. progressAt(i) is pair i because the pairs were added in that order.
    for (int i : {0, 1, 4711, kPairs - 1})
        QCOMPARE(read.book.progress(QString(QStringLiteral("prompt ") + QString::number(i)), u"answer"),
                 book.progressAt(i));
}

void TestLearning::learningOptions_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("grading");
    QTest::addColumn<bool>("restLearned");
    QTest::addColumn<QString>("knewKey");
    // A null array means that no file is written at all, which the test tells by isNull().
    QTest::newRow("no file") << QByteArray() << true << false << "Ctrl+Alt+K";
    QTest::newRow("written") << QByteArray("[Learning]\ngrading=false\nrestLearned=true\nknewKey=Ctrl+Shift+F9\n")
                             << false << true << "Ctrl+Shift+F9";
    // A value that is neither true nor false leaves the default in place; 2 does not count as
    // true.
    QTest::newRow("nonsense keeps the defaults")
        << QByteArray("[Learning]\ngrading=perhaps\nrestLearned=2\n") << true << false << "Ctrl+Alt+K";
    // A key that is there but empty means no key, and is kept so. A key that is missing from the
    // file gives the default.
    QTest::newRow("no key") << QByteArray("[Learning]\nknewKey=\n") << true << false << "";
}

void TestLearning::learningOptions() {
    QFETCH(QByteArray, file);
    QFETCH(bool, grading);
    QFETCH(bool, restLearned);
    QFETCH(QString, knewKey);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("glimmora.ini"));
    if (!file.isNull())
        writeAll(path, file);
    const LearningOptions read = OptionsFile(path).read<LearningOptions>();
    QCOMPARE(read.grading, grading);
    QCOMPARE(read.restLearned, restLearned);
    QCOMPARE(read.knewKey, knewKey);
    // No row sets this key, so it shows that a file with some of the options leaves the others at
    // their defaults.
    QCOMPARE(read.missedKey, QStringLiteral("Ctrl+Alt+M"));
    // Written and read back, the same.
    QCOMPARE(OptionsFile(path).write(read), QString());
    QCOMPARE(OptionsFile(path).read<LearningOptions>(), read);
}

// Each row has the file, the two keys that come out of it, and the texts that must be reported as
// refused, in that order.
void TestLearning::gradingKeysFromTheFile_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("knewKey");
    QTest::addColumn<QString>("missedKey");
    QTest::addColumn<QStringList>("refused");
    QTest::newRow("plain keys") << QByteArray("[Learning]\nknewKey=E\nmissedKey=Space\n") << "Ctrl+Alt+K"
                                << "Ctrl+Alt+M" << QStringList{"E", "Space"};
    QTest::newRow("Shift is no command key") << QByteArray("[Learning]\nknewKey=Shift+F5\n") << "Ctrl+Alt+K"
                                             << "Ctrl+Alt+M" << QStringList{"Shift+F5"};
    QTest::newRow("no such key") << QByteArray("[Learning]\nmissedKey=Ctrl+Nonsense\n") << "Ctrl+Alt+K"
                                 << "Ctrl+Alt+M" << QStringList{"Ctrl+Nonsense"};
    // Neither of the two can be preferred, so both go back to their defaults. The shared key is
    // reported once.
    QTest::newRow("one key for both")
        << QByteArray("[Learning]\nknewKey=Ctrl+F1\nmissedKey=Ctrl+F1\n") << "Ctrl+Alt+K"
        << "Ctrl+Alt+M" << QStringList{"Ctrl+F1"};
    // "M" is refused first and gives way to its default, Ctrl+Alt+M, which is the very key chosen
    // for knew. That clash refuses the knew key too, so the two are compared after the defaults
    // are filled in.
    QTest::newRow("a plain key and the other's default")
        << QByteArray("[Learning]\nknewKey=Ctrl+Alt+M\nmissedKey=M\n") << "Ctrl+Alt+K"
        << "Ctrl+Alt+M" << QStringList{"M", "Ctrl+Alt+M"};
    // Meta counts as a command key. A refused key does not take the good one with it.
    QTest::newRow("one good, one plain")
        << QByteArray("[Learning]\nknewKey=Meta+F7\nmissedKey=x\n") << "Meta+F7"
        << "Ctrl+Alt+M" << QStringList{"x"};
    QTest::newRow("good keys") << QByteArray("[Learning]\nknewKey=Alt+1\nmissedKey=Ctrl+Shift+2\n") << "Alt+1"
                               << "Ctrl+Shift+2" << QStringList{};
    // Two empty keys are equal, but that is no clash: having no keys is a valid choice and nothing
    // is reported.
    QTest::newRow("no keys") << QByteArray("[Learning]\nknewKey=\nmissedKey=\n") << ""
                             << "" << QStringList{};
}

void TestLearning::gradingKeysFromTheFile() {
    // The keys are taken from every program during a run: a file cannot give
    // one that the progress window would refuse.
    QFETCH(QByteArray, file);
    QFETCH(QString, knewKey);
    QFETCH(QString, missedKey);
    QFETCH(QStringList, refused);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("glimmora.ini"));
    writeAll(path, file);
    QStringList told;
    // Calls fromValues directly because it hands back the list of refused keys.
    const LearningOptions read = LearningOptions::fromValues(OptionsFile(path).read(LearningOptions::kGroup), &told);
    QCOMPARE(read.knewKey, knewKey);
    QCOMPARE(read.missedKey, missedKey);
    QCOMPARE(told, refused);
}

void TestLearning::simulatedLearnerKnowsByExposure() {
    using SimulatedLearner::knowing;
    QCOMPARE(knowing(0, 3.0), 0.0); // never known at first sight
    // The chance of knowing is 1 - e^(-seen / needed). Three exposures with 3.0 needed give 1 -
    // 1/e, about 0.63.
    QVERIFY(qAbs(knowing(3, 3.0) - (1.0 - std::exp(-1.0))) < 1e-12);
    QVERIFY(knowing(1, 3.0) < knowing(2, 3.0));
    QVERIFY(knowing(2, 1.5) > knowing(2, 3.0)); // fewer exposures needed: known sooner
    QVERIFY(knowing(100, 3.0) > 0.999);
}

void TestLearning::simulatedLearnerLearnsATinyTable_data() {
    QTest::addColumn<SimulatedLearner::Scheduling>("scheduling");
    QTest::newRow("weighted") << SimulatedLearner::Scheduling::Weighted;
    QTest::newRow("plain") << SimulatedLearner::Scheduling::Plain;
}

// Runs both schedulings on three pairs with several seeds, checking the least number of flashes
// that learning can take, and then one run that is cut short.
void TestLearning::simulatedLearnerLearnsATinyTable() {
    QFETCH(SimulatedLearner::Scheduling, scheduling);
    PhraseTable table;
    for (const char* a : {"Norway", "Peru", "Chile"})
        table.append(Phrase{QString::fromLatin1(a), QStringLiteral("capital of ") + QString::fromLatin1(a)});
    for (quint32 seed = 1; seed <= 5; ++seed) {
        const SimulatedLearner::Result result = SimulatedLearner::run(table, scheduling, seed, 100000);
        QVERIFY(result.done);
        // Every pair is missed at first sight and then known four times in a row, at least.
        QVERIFY2(result.flashes >= 3 * 5, qPrintable(QString::number(result.flashes)));
        // Three pairs with four known grades each, the steps from box 1 to box 5. With at least
        // one miss for each pair that makes the 15 flashes above.
        QVERIFY(result.knew >= 3 * 4);
        QVERIFY(result.missed >= 3);
        // Each flash is graded once, as known or as missed, so the two counts must add up to the
        // flashes.
        QCOMPARE(result.knew + result.missed, result.flashes);
        QCOMPARE(result.boxes.size(), size_t(3));
        // Weighted, every pair rests in the last box, where the learner left it.
        if (scheduling == SimulatedLearner::Scheduling::Weighted)
            QCOMPARE(result.boxes, (std::vector<int>{5, 5, 5}));
        // The same seed, the same run.
        QCOMPARE(SimulatedLearner::run(table, scheduling, seed, 100000).flashes, result.flashes);
    }
    // Stopped at the limit, not done.
    const SimulatedLearner::Result cut = SimulatedLearner::run(table, scheduling, 1, 4);
    // Four flashes cannot be enough for three pairs that need five each, so this run is sure to
    // end at the limit.
    QVERIFY(!cut.done);
    QCOMPARE(cut.flashes, 4);
}

void TestLearning::simulatedLearnerGainsFromTheBoxes() {
    // Forty pairs, ten seeds: resting what is learned takes fewer flashes
    // than drawing every pair alike all along.
    PhraseTable table;
    for (int i = 0; i < 40; ++i)
        table.append(Phrase{QStringLiteral("A%1").arg(i), QStringLiteral("B%1").arg(i)});
    qint64 weighted = 0, plain = 0;
    for (quint32 seed = 1; seed <= 10; ++seed) {
        // Both schedulings run with the same seeds and the same table, and the sums over ten seeds
        // even out a lucky run.
        weighted += SimulatedLearner::run(table, SimulatedLearner::Scheduling::Weighted, seed, 1000000).flashes;
        plain += SimulatedLearner::run(table, SimulatedLearner::Scheduling::Plain, seed, 1000000).flashes;
    }
    // Weighted must take less than two thirds of the plain flashes, written without division to
    // stay in whole numbers. Against 1000 plain flashes, 600 pass (1800 < 2000) and 700 do not.
    QVERIFY2(weighted * 3 < plain * 2, qPrintable(QStringLiteral("%1 against %2").arg(weighted).arg(plain)));
}

void TestLearning::recallFallsToNinetyPercentAfterTheStability_data() {
    QTest::addColumn<double>("stability");
    QTest::addColumn<double>("days");
    QTest::addColumn<double>("recall");
    QTest::newRow("at once") << 10.0 << 0.0 << 1.0;
    QTest::newRow("after the stability") << 10.0 << 10.0 << 0.9;
    // The curve depends on days divided by stability, so 0.212 days at 0.212 gives the same 0.9 as
    // 10 days at 10.
    QTest::newRow("a short stability too") << 0.212 << 0.212 << 0.9;
    // The curve is a power of the time and not an exponential, which would give 0.9 cubed, 0.729,
    // after three times the stability.
    QTest::newRow("three times the stability") << 10.0 << 30.0 << 0.8093881035731708;
    // A clock that was set back can give a negative time. It is treated as 0, for which the recall
    // is 1.
    QTest::newRow("a time before the grade counts as none") << 10.0 << -1.0 << 1.0;
}

void TestLearning::recallFallsToNinetyPercentAfterTheStability() {
    QFETCH(double, stability);
    QFETCH(double, days);
    QFETCH(double, recall);
    const MemoryModel model;
    // The inverse below is tried for positive times alone: at 0 and at -1 the recall is 1 in both
    // cases, so it could not lead back to the -1.
    QVERIFY2(std::abs(model.recall(stability, days) - recall) < 1e-9,
             qPrintable(QString::number(model.recall(stability, days), 'g', 12)));
    // And back: the days until that recall.
    if (days > 0)
        QVERIFY(std::abs(model.daysUntil(stability, recall) - days) < 1e-6);
}

void TestLearning::gradesMoveTheMemoryAsTheModelSays() {
    const MemoryModel model;
    constexpr qint64 day = MemoryModel::kDayMs;
    // The tolerance is a millionth of the expected value, but not less than a millionth itself, so
    // small stabilities are not held to a tighter limit than the digits allow.
    const auto near = [](double a, double b) { return std::abs(a - b) < 1e-6 * std::max(1.0, std::abs(b)); };
    struct Step {
        const char* what;
        Grade grade;
        // Counted in milliseconds from the first grade of the story, not from the step before.
        qint64 atMs;
        double stability;
        double difficulty;
    };
    // One pair's story; each value worked out by hand from the model's rules.
    const Step story[] = {
        {"known at first sight", Grade::Knew, 0, 2.3065, 2.118103970459016},
        {"known three days later: recall was 0.88", Grade::Knew, 3 * day, 13.826903694354568, 2.111214235785395},
        {"missed a week later", Grade::Missed, 10 * day, 1.6145979400290673, 7.392238132342694},
        {"known two hours later: the same day", Grade::Knew, 10 * day + 2 * 3600 * 1000, 1.6438451729666657,
         7.38007426350719},
        {"missed 20 hours after that: still the same day", Grade::Missed, 10 * day + 22 * 3600 * 1000,
         0.5648523028994967, 9.124076595206658},
    };
    // Empty stands for a pair never graded, for which the model uses its starting values instead
    // of updating old ones.
    std::optional<Memory> memory;
    for (const Step& step : story) {
        // Each step builds on the memory the last one returned, so the order matters and an early
        // error shows in the later steps. The last two come 2 and 20 hours after the grade before,
        // less than a day, so they go by the same-day rule.
        memory = model.graded(memory, step.grade, step.atMs);
        QVERIFY2(near(memory->stability, step.stability) && near(memory->difficulty, step.difficulty),
                 qPrintable(QStringLiteral("%1: stability %2, difficulty %3")
                                .arg(QLatin1String(step.what))
                                .arg(memory->stability, 0, 'g', 12)
                                .arg(memory->difficulty, 0, 'g', 12)));
        QCOMPARE(memory->lastGradedMs, step.atMs);
    }
    // A first miss starts low and hard.
    const Memory missed = model.graded(std::nullopt, Grade::Missed, 0);
    // A first Knew starts at 2.3065 instead, more than ten times as stable.
    QVERIFY(near(missed.stability, 0.212));
    QVERIFY(near(missed.difficulty, 6.4133));
    // Difficulty stays within 1 to 10, however often a pair is missed or
    // known; stability never falls to nothing.
    for (const Grade grade : {Grade::Missed, Grade::Knew}) {
        // Starts anew for each of the two grades, so that difficulty is pushed to one end by
        // misses alone and to the other by known grades alone.
        std::optional<Memory> often;
        // i * day / 3 puts the grades eight hours apart, 200 of them over about 66 days.
        for (int i = 0; i < 200; ++i)
            often = model.graded(often, grade, i * day / 3);
        QVERIFY2(often->difficulty >= MemoryModel::kMinDifficulty && often->difficulty <= MemoryModel::kMaxDifficulty,
                 qPrintable(QString::number(often->difficulty)));
        // The stability is divided by when recall is worked out, so it must not reach 0 however
        // many misses follow each other.
        QVERIFY(often->stability >= MemoryModel::kMinStability);
    }
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included below
// because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestLearning)
#include "tst_learning.moc"
