#pragma once

#include "core/phrasetable.h"
#include "learning/grade.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include <array>

// What the user has shown of knowing one pair of texts.
struct PhraseProgress {
    int box = 1; // 1 (new, or missed last) to 5 (learned)
    qint64 shown = 0;
    qint64 known = 0;
    qint64 missed = 0;
    QDate lastShown; // not valid when never shown

    friend bool operator==(const PhraseProgress&, const PhraseProgress&) = default;
};

// The grades given on one day.
struct DayGrades {
    QDate day;
    qint64 knew = 0;
    qint64 missed = 0;
    friend bool operator==(const DayGrades&, const DayGrades&) = default;
};

// What the progress window shows.
struct ProgressSummary {
    static constexpr int kDays = 30;
    static constexpr int kMostMissed = 10;
    // How many phrases of the table are in each box (index 0 is box 1).
    std::array<qsizetype, 5> inBox{};
    // The last kDays days, oldest first, today last; days without a grade too.
    QList<DayGrades> days;
    struct Missed {
        QString partA;
        QString partB;
        qint64 missed = 0;
        qint64 known = 0;
        int box = 1;
    };
    // The phrases of the table missed most, most first; only those missed at least once.
    QList<Missed> mostMissed;
};

// What the user knows: the progress of every pair of texts ever shown or
// graded, keyed by the exact pair. A pair whose text is edited is a new pair
// and starts afresh; one deleted and added again finds its history, and so
// does every pair of a table loaded or imported later. The days' grades are
// kept beside, for the progress window.
class ProgressBook {
public:
    static constexpr int kBoxes = 5;

    qsizetype size() const { return m_pairs.size(); }
    bool isEmpty() const { return m_pairs.isEmpty(); }

    // The progress of a pair: box 1 and nothing counted when it has none.
    PhraseProgress progress(QStringView partA, QStringView partB) const;
    int box(QStringView partA, QStringView partB) const { return progress(partA, partB).box; }

    // Knew: one box up (5 at most). Missed: back to box 1. Counted on `day`.
    const PhraseProgress& grade(const Phrase& pair, Grade grade, QDate day);
    // The pair was shown on `day`.
    void noteShown(const Phrase& pair, QDate day);
    // Every pair back to box 1 with nothing counted, the days' grades forgotten.
    void reset();

    // The pairs in the order they came, and their progress, row for row.
    const PhraseTable& pairs() const { return m_pairs; }
    const PhraseProgress& progressAt(qsizetype row) const { return m_progress.at(row); }
    // Adds a pair that has none yet (as the file is read); false when it has one.
    bool add(QStringView partA, QStringView partB, const PhraseProgress& progress);
    // Room for so many pairs and characters of their texts.
    void reserve(qsizetype pairs, qsizetype characters);

    // The grades of each day that had any, oldest first.
    const QList<DayGrades>& days() const { return m_days; }
    void setDays(const QList<DayGrades>& days) { m_days = days; }

    // What the progress window shows of `table`, on `today`.
    ProgressSummary summary(const PhraseTable& table, QDate today) const;

private:
    qsizetype find(QStringView partA, QStringView partB) const;
    qsizetype find(QStringView partA, QStringView partB, size_t hash) const;
    qsizetype findOrAdd(const Phrase& pair);
    DayGrades& day(QDate date);

    PhraseTable m_pairs;
    QList<PhraseProgress> m_progress;
    // Row of m_pairs by the hash of its pair; rows of equal hashes share it.
    QMultiHash<size_t, qsizetype> m_index;
    QList<DayGrades> m_days;
};

// The hash of a pair that the book and the run's draw look pairs up by.
size_t pairHash(QStringView partA, QStringView partB);

// The progress file "glimmora-progress.tsv" beside the phrase table, one
// pair a line: Part A, Part B, box, times shown, times known, times missed,
// the day last shown (YYYY-MM-DD, empty when never), TAB-separated UTF-8
// under a heading line. A pair never shown nor graded has no line. The days' grades go to "glimmora-grades.tsv": the
// day, how many known, how many missed.
namespace ProgressFile {
inline constexpr QLatin1StringView kFileName{"glimmora-progress.tsv"};
inline constexpr QLatin1StringView kGradesFileName{"glimmora-grades.tsv"};
inline constexpr QLatin1StringView kHeading{"# Part A\tPart B\tbox\tshown\tknown\tmissed\tlast shown"};
inline constexpr QLatin1StringView kGradesHeading{"# day\tknown\tmissed"};
// The most a count holds: it stays there rather than overflow, and a larger
// count in a file is read as this one. Eighteen digits: what every version
// of the reader takes, and two counts added never overflow.
inline constexpr qint64 kMostCount = 999'999'999'999'999'999;

struct Read {
    ProgressBook book;
    // Why the file could not be read at all (the book is then empty); empty
    // when it was read or is not there.
    QString error;
    bool found = false;
    // Lines left out because they could not be understood, and the first of them (from 1).
    qsizetype damagedLines = 0;
    qsizetype firstDamagedLine = 0;
    // Lines that were not UTF-8, read as Latin-1: the file is saved in UTF-8,
    // so the file as it was is to be kept.
    qsizetype latin1Lines = 0;
    // The same of the grades file. A day not later than the line before is
    // damaged too: the days are written in order.
    struct Grades {
        QString error;
        qsizetype damagedLines = 0;
        qsizetype firstDamagedLine = 0;
    };
    Grades grades;
};

// Reads both files, `path` naming the progress file: a damaged line is left out and counted.
Read read(const QString& path);
// Writes both files, each atomically; an empty text, or why one could not be
// written, and then *failedPath names that one.
QString write(const QString& path, const ProgressBook& book, QString* failedPath = nullptr);
// Keeps the file at `path` (the progress file, or the grades file) as it
// is, as `path` + ".bak", before a save replaces a file that was damaged or
// could not be read. An empty text,
// or why it could not be kept.
QString keepAside(const QString& path);
// The grades file beside the progress file at `path`.
QString gradesPath(const QString& path);
} // namespace ProgressFile
