// Learning figures for bench/run-learning. Each mode does one thing and prints
// what it measured as NAME=VALUE pairs on one line of standard output.
//
//   learning_bench generate DIR N        N made-up pairs (the texts of phrase_bench), the same
//                                        every time: DIR/phrases.txt, the phrase table, and
//                                        DIR/glimmora-progress.tsv (with glimmora-grades.tsv), a
//                                        progress file of the same pairs spread over the five boxes,
//                                        written with ProgressFile::write
//   learning_bench draw DIR N            RowWeights of the table from the book (timed once), then
//                                        N draws rowAt(random.bounded(total())), each timed
//   learning_bench grade DIR N           a run (FlashCycle) on the table, following the book; N
//                                        grades of random rows: ProgressBook::grade, then
//                                        FlashCycle::progressChanged, each timed
//   learning_bench save-progress DIR OUT reads the progress file (not timed), then ProgressFile::write to OUT
//   learning_bench save-table DIR OUT    reads the phrase table (not timed), then PhraseFile::write to OUT
//   learning_bench read-progress DIR     ProgressFile::read of the progress file, as the program
//                                        reads it just after its first frame
//
// Times are wall-clock milliseconds (ms) or microseconds (us), memory is in
// kB. Exit status 0 when the mode did its work, 1 when it failed (with the
// reason on standard error), 2 on a usage error.

#include "core/phrasefile.h"
#include "flash/flashcycle.h"
#include "learning/progressbook.h"
#include "learning/rowweights.h"
#include "benchsupport.h"
#include "madeupphrases.h"
#include "platform/qttimer.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

const QString kTableName = QStringLiteral("phrases.txt");

using bench::ms;
using bench::procStatusKb;

int fail(const QString& reason) {
    std::fprintf(stderr, "learning_bench: %s\n", qPrintable(reason));
    return 1;
}

// The value at quantile q (0..1) of the samples, by nearest rank; sorts them.
double quantile(std::vector<double>& samples, double q) {
    std::sort(samples.begin(), samples.end());
    if (samples.empty())
        return -1;
    const size_t rank = size_t(std::max(1.0, std::ceil(q * double(samples.size()))));
    return samples[std::min(rank, samples.size()) - 1];
}

struct Loaded {
    PhraseTable table;
    ProgressBook book;
};

// The table and the book of DIR, as generate wrote them.
bool load(const QString& dir, Loaded& loaded, QString& error) {
    if (!PhraseFile::read(QDir(dir).filePath(kTableName), loaded.table, &error))
        return false;
    ProgressFile::Read read = ProgressFile::read(QDir(dir).filePath(ProgressFile::kFileName));
    if (!read.error.isEmpty() || !read.found || read.damagedLines > 0) {
        error = read.error.isEmpty() ? QStringLiteral("the progress file is missing or damaged") : read.error;
        return false;
    }
    loaded.book = std::move(read.book);
    return true;
}

// --- generate -------------------------------------------------------------------

int generate(const QString& dir, qint64 count) {
    QElapsedTimer timer;
    timer.start();
    madeup::Lcg rng(madeup::kSeed);
    std::string data;
    data.reserve(size_t(count) * 32);
    for (qint64 row = 0; row < count; ++row) {
        const bool accented = rng.chance(5);
        madeup::appendPartA(data, rng, accented);
        data += '\t';
        madeup::appendPartB(data, rng, accented);
        data += '\n';
    }
    const QString tablePath = QDir(dir).filePath(kTableName);
    QFile file(tablePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(data.data(), qint64(data.size())) != qint64(data.size()))
        return fail(QStringLiteral("cannot write %1: %2").arg(tablePath, file.errorString()));
    file.close();

    // The progress of each pair: a tenth never shown (box 1, nothing
    // counted), the others spread evenly over the five boxes, with counts
    // that fit their box and a day in the last two months.
    const PhraseTable table = PhraseFile::parse(QByteArrayView(data.data(), qsizetype(data.size())));
    const QDate today = QDate::currentDate();
    madeup::Lcg progressRng(madeup::kSeed + 1);
    ProgressBook book;
    qint64 inBox[ProgressBook::kBoxes] = {};
    qint64 twice = 0;
    for (qsizetype row = 0; row < table.size(); ++row) {
        PhraseProgress p;
        if (!progressRng.chance(10)) {
            p.box = progressRng.between(1, ProgressBook::kBoxes);
            p.known = p.box - 1 + progressRng.below(6);
            p.missed = progressRng.below(p.box == 1 ? 8 : 4);
            p.shown = p.known + p.missed + progressRng.below(5);
            p.lastShown = today.addDays(-progressRng.below(60));
        }
        ++inBox[p.box - 1];
        if (!book.add(table.partA(row), table.partB(row), p))
            ++twice;
    }
    QList<DayGrades> days;
    for (int back = 29; back >= 0; --back)
        days.append(DayGrades{today.addDays(-back), progressRng.below(300), progressRng.below(100)});
    book.setDays(days);
    const QString progressPath = QDir(dir).filePath(ProgressFile::kFileName);
    if (const QString error = ProgressFile::write(progressPath, book); !error.isEmpty())
        return fail(QStringLiteral("cannot write %1: %2").arg(progressPath, error));
    std::printf("mode=generate rows=%lld pairs=%lld repeated_pairs=%lld box1=%lld box2=%lld box3=%lld box4=%lld "
                "box5=%lld table_bytes=%lld progress_bytes=%lld ms=%.1f\n",
                qint64(table.size()), qint64(book.size()), twice, inBox[0], inBox[1], inBox[2], inBox[3], inBox[4],
                QFileInfo(tablePath).size(), QFileInfo(progressPath).size(), ms(timer.nsecsElapsed()));
    return 0;
}

// --- draw ---------------------------------------------------------------------------

int draw(const QString& dir, int count) {
    Loaded loaded;
    QString error;
    if (!load(dir, loaded, error))
        return fail(error);
    QElapsedTimer timer;
    timer.start();
    const RowWeights weights(loaded.table, loaded.book, false);
    const qint64 built = timer.nsecsElapsed();
    if (weights.total() <= 0 || weights.even())
        return fail(QStringLiteral("the weights are even or empty: the draw would not use them"));

    QRandomGenerator random(1);
    std::vector<double> us;
    us.reserve(size_t(count));
    qint64 sum = 0; // so that the draws cannot be left out
    for (int i = 0; i < count; ++i) {
        const qint64 t0 = timer.nsecsElapsed();
        const qsizetype row = weights.rowAt(random.bounded(weights.total()));
        const qint64 t1 = timer.nsecsElapsed();
        if (row < 0)
            return fail(QStringLiteral("a draw found no row"));
        sum += row;
        us.push_back(double(t1 - t0) / 1e3);
    }
    // The same draws back to back, for the mean without the clock's own cost.
    const qint64 b0 = timer.nsecsElapsed();
    for (int i = 0; i < count; ++i)
        sum += weights.rowAt(random.bounded(weights.total()));
    const qint64 b1 = timer.nsecsElapsed();
    const double median = quantile(us, 0.5);
    const double p99 = quantile(us, 0.99);
    const double max = us.back();
    std::printf("mode=draw rows=%lld draws=%d build_ms=%.1f draw_median_us=%.3f draw_p99_us=%.3f draw_max_us=%.3f "
                "draw_mean_us=%.3f total=%lld check=%lld\n",
                qint64(weights.size()), count, ms(built), median, p99, max,
                double(b1 - b0) / 1e3 / count, weights.total(), sum % 1000);
    return 0;
}

// --- grade --------------------------------------------------------------------------

int grade(const QString& dir, int count) {
    Loaded loaded;
    QString error;
    if (!load(dir, loaded, error))
        return fail(error);
    FlashCycle cycle([](QObject* parent) { return new platform::QtTimer(parent); }, QRandomGenerator(1));
    QElapsedTimer timer;
    timer.start();
    cycle.setPhrases(loaded.table);
    cycle.setProgress(&loaded.book, false);
    const qint64 built = timer.nsecsElapsed();

    const qsizetype pairs = loaded.book.size();
    QRandomGenerator random(2);
    const QDate today = QDate::currentDate();
    std::vector<double> totalMs, bookMs, followMs;
    for (int i = 0; i < count; ++i) {
        const Phrase pair = loaded.table.at(qsizetype(random.bounded(qint64(loaded.table.size()))));
        const Grade g = random.bounded(100) < 70 ? Grade::Knew : Grade::Missed;
        const qint64 t0 = timer.nsecsElapsed();
        loaded.book.grade(pair, g, today);
        const qint64 t1 = timer.nsecsElapsed();
        cycle.progressChanged(pair);
        const qint64 t2 = timer.nsecsElapsed();
        totalMs.push_back(ms(t2 - t0));
        bookMs.push_back(ms(t1 - t0));
        followMs.push_back(ms(t2 - t1));
    }
    // A grade of a pair never shown before adds it to the book (the file
    // leaves such pairs out), as a first grade does in the program.
    const qsizetype added = loaded.book.size() - pairs;
    const double median = quantile(totalMs, 0.5);
    const double p99 = quantile(totalMs, 0.99);
    const double max = totalMs.back();
    std::printf("mode=grade rows=%lld pairs=%lld grades=%d setup_ms=%.1f median_ms=%.4f p99_ms=%.4f max_ms=%.4f "
                "book_median_ms=%.4f book_max_ms=%.4f follow_median_ms=%.4f follow_max_ms=%.4f added_pairs=%lld\n",
                qint64(loaded.table.size()), qint64(loaded.book.size()), count, ms(built), median, p99, max,
                quantile(bookMs, 0.5), quantile(bookMs, 1.0),
                quantile(followMs, 0.5), quantile(followMs, 1.0), qint64(added));
    return 0;
}

// --- save-progress, save-table, read-progress -----------------------------------------------

int saveProgress(const QString& dir, const QString& to) {
    ProgressFile::Read read = ProgressFile::read(QDir(dir).filePath(ProgressFile::kFileName));
    if (!read.error.isEmpty() || !read.found)
        return fail(QStringLiteral("cannot read the progress file: %1").arg(read.error));
    QElapsedTimer timer;
    timer.start();
    const QString error = ProgressFile::write(to, read.book);
    const qint64 written = timer.nsecsElapsed();
    if (!error.isEmpty())
        return fail(QStringLiteral("cannot write %1: %2").arg(to, error));
    std::printf("mode=save-progress rows=%lld bytes=%lld ms=%.1f\n", qint64(read.book.size()), QFileInfo(to).size(),
                ms(written));
    return 0;
}

int saveTable(const QString& dir, const QString& to) {
    PhraseTable rows;
    QString error;
    if (!PhraseFile::read(QDir(dir).filePath(kTableName), rows, &error))
        return fail(QStringLiteral("cannot read the phrase table: %1").arg(error));
    QElapsedTimer timer;
    timer.start();
    error = PhraseFile::write(to, rows);
    const qint64 written = timer.nsecsElapsed();
    if (!error.isEmpty())
        return fail(QStringLiteral("cannot write %1: %2").arg(to, error));
    std::printf("mode=save-table rows=%lld bytes=%lld ms=%.1f\n", qint64(rows.size()), QFileInfo(to).size(),
                ms(written));
    return 0;
}

int readProgress(const QString& dir) {
    QElapsedTimer timer;
    timer.start();
    const ProgressFile::Read read = ProgressFile::read(QDir(dir).filePath(ProgressFile::kFileName));
    const qint64 took = timer.nsecsElapsed();
    if (!read.error.isEmpty() || !read.found || read.damagedLines > 0)
        return fail(QStringLiteral("cannot read the progress file: %1").arg(read.error));
    std::printf("mode=read-progress rows=%lld ms=%.1f hwm_kb=%lld rss_kb=%lld\n", qint64(read.book.size()), ms(took),
                procStatusKb("VmHWM"), procStatusKb("VmRSS"));
    return 0;
}

int usage() {
    std::fputs("usage: learning_bench generate DIR N | draw DIR N | grade DIR N | save-progress DIR OUT |\n"
               "                      save-table DIR OUT | read-progress DIR\n",
               stderr);
    return 2;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc < 3)
        return usage();
    QCoreApplication application(argc, argv);
    const QByteArray mode = argv[1];
    const QString dir = QFile::decodeName(argv[2]);
    const auto number = [&](qint64& n) {
        bool ok = false;
        n = QByteArray(argv[3]).toLongLong(&ok);
        return ok && n > 0 && n <= 100000000;
    };
    qint64 n = 0;
    if (mode == "generate" && argc == 4 && number(n))
        return generate(dir, n);
    if (mode == "draw" && argc == 4 && number(n))
        return draw(dir, int(n));
    if (mode == "grade" && argc == 4 && number(n))
        return grade(dir, int(n));
    if (mode == "save-progress" && argc == 4)
        return saveProgress(dir, QFile::decodeName(argv[3]));
    if (mode == "save-table" && argc == 4)
        return saveTable(dir, QFile::decodeName(argv[3]));
    if (mode == "read-progress" && argc == 3)
        return readProgress(dir);
    return usage();
}
