#include "learning/progressbook.h"

#include "core/savefile.h"
#include "core/utf8.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHashFunctions>
#include <QIODevice>
#include <QSet>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <vector>

size_t pairHash(QStringView partA, QStringView partB) {
    return qHashMulti(0, partA, partB);
}

PhraseProgress ProgressBook::progress(QStringView partA, QStringView partB) const {
    const qsizetype row = find(partA, partB);
    return row < 0 ? PhraseProgress{} : m_progress.at(row);
}

qsizetype ProgressBook::find(QStringView partA, QStringView partB) const {
    return find(partA, partB, pairHash(partA, partB));
}

qsizetype ProgressBook::find(QStringView partA, QStringView partB, size_t hash) const {
    for (auto it = m_index.constFind(hash); it != m_index.cend() && it.key() == hash; ++it) {
        const qsizetype row = it.value();
        if (m_pairs.partA(row) == partA && m_pairs.partB(row) == partB)
            return row;
    }
    return -1;
}

bool ProgressBook::add(QStringView partA, QStringView partB, const PhraseProgress& progress) {
    const size_t hash = pairHash(partA, partB);
    if (find(partA, partB, hash) >= 0)
        return false;
    m_index.insert(hash, m_pairs.size());
    m_pairs.append(partA, partB);
    m_progress.append(progress);
    return true;
}

void ProgressBook::reserve(qsizetype pairs, qsizetype characters) {
    m_pairs.reserve(pairs, characters);
    m_progress.reserve(pairs);
    m_index.reserve(pairs);
}

qsizetype ProgressBook::findOrAdd(const Phrase& pair) {
    const qsizetype row = find(pair.partA, pair.partB);
    if (row >= 0)
        return row;
    add(pair.partA, pair.partB, PhraseProgress{});
    return m_pairs.size() - 1;
}

DayGrades& ProgressBook::day(QDate date) {
    // Grades come in on the latest day, or on one already there when the
    // clock was set back.
    auto it = std::lower_bound(m_days.begin(), m_days.end(), date,
                               [](const DayGrades& d, QDate wanted) { return d.day < wanted; });
    if (it == m_days.end() || it->day != date)
        it = m_days.insert(it, DayGrades{date, 0, 0});
    return *it;
}

namespace {

// One more, short of overflowing: a count at the most stays there.
void countOne(qint64& count) {
    if (count < ProgressFile::kMostCount)
        ++count;
}

} // namespace

const PhraseProgress& ProgressBook::grade(const Phrase& pair, Grade grade, QDate date) {
    PhraseProgress& p = m_progress[findOrAdd(pair)];
    if (grade == Grade::Knew) {
        p.box = std::min(p.box + 1, kBoxes);
        countOne(p.known);
        countOne(day(date).knew);
    } else {
        p.box = 1;
        countOne(p.missed);
        countOne(day(date).missed);
    }
    return p;
}

void ProgressBook::noteShown(const Phrase& pair, QDate date) {
    PhraseProgress& p = m_progress[findOrAdd(pair)];
    countOne(p.shown);
    p.lastShown = date;
}

void ProgressBook::reset() {
    *this = ProgressBook();
}

ProgressSummary ProgressBook::summary(const PhraseTable& table, QDate today) const {
    ProgressSummary s;
    // Each pair of the table once, however many rows hold it.
    QList<qsizetype> missedRows;
    QSet<qsizetype> seen;
    for (qsizetype i = 0; i < table.size(); ++i) {
        const qsizetype row = find(table.partA(i), table.partB(i));
        const int box = row < 0 ? 1 : m_progress.at(row).box;
        ++s.inBox[size_t(box - 1)];
        if (row >= 0 && m_progress.at(row).missed > 0 && !seen.contains(row)) {
            seen.insert(row);
            missedRows.append(row);
        }
    }
    const auto missedMore = [this](qsizetype a, qsizetype b) {
        const PhraseProgress& pa = m_progress.at(a);
        const PhraseProgress& pb = m_progress.at(b);
        if (pa.missed != pb.missed)
            return pa.missed > pb.missed;
        return pa.known < pb.known;
    };
    const qsizetype shown = std::min<qsizetype>(missedRows.size(), ProgressSummary::kMostMissed);
    std::partial_sort(missedRows.begin(), missedRows.begin() + shown, missedRows.end(), missedMore);
    for (qsizetype i = 0; i < shown; ++i) {
        const qsizetype row = missedRows.at(i);
        const PhraseProgress& p = m_progress.at(row);
        s.mostMissed.append({m_pairs.partA(row).toString(), m_pairs.partB(row).toString(), p.missed, p.known, p.box});
    }
    for (int back = ProgressSummary::kDays - 1; back >= 0; --back) {
        const QDate date = today.addDays(-back);
        const auto it = std::find_if(m_days.cbegin(), m_days.cend(), [&](const DayGrades& d) { return d.day == date; });
        s.days.append(it == m_days.cend() ? DayGrades{date, 0, 0} : *it);
    }
    return s;
}

namespace ProgressFile {

namespace {

// A count: digits only. One beyond kMostCount is read as kMostCount, so that
// whatever is written is read back, and a hand-edited count past 64 bits
// costs no pair its history.
bool readCount(QStringView text, qint64& count) {
    if (text.isEmpty())
        return false;
    count = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
        const int digit = c.unicode() - u'0';
        count = count > (kMostCount - digit) / 10 ? kMostCount : count * 10 + digit;
    }
    return true;
}

// YYYY-MM-DD and nothing else.
bool readDay(QStringView text, QDate& day) {
    if (text.size() != 10 || text[4] != u'-' || text[7] != u'-')
        return false;
    qint64 y = 0, m = 0, d = 0;
    if (!readCount(text.sliced(0, 4), y) || !readCount(text.sliced(5, 2), m) || !readCount(text.sliced(8, 2), d))
        return false;
    day = QDate(int(y), int(m), int(d));
    return day.isValid();
}

char* appendCount(char* out, qint64 count) {
    return std::to_chars(out, out + 20, count).ptr;
}

// A day as its ten characters YYYY-MM-DD; nothing for no day.
char* appendDay(char* out, QDate day) {
    if (!day.isValid())
        return out;
    const auto two = [](char* at, int n) {
        at[0] = char('0' + n / 10);
        at[1] = char('0' + n % 10);
    };
    int y = 0, m = 0, d = 0;
    day.getDate(&y, &m, &d);
    y = std::clamp(y, 0, 9999);
    two(out, y / 100);
    two(out + 2, y % 100);
    out[4] = '-';
    two(out + 5, m);
    out[7] = '-';
    two(out + 8, d);
    return out + 10;
}

// Each line of text in turn, without its line break (LF or CRLF).
template <typename Take> void forEachLine(QStringView text, Take take) {
    qsizetype number = 0;
    while (!text.isEmpty()) {
        qsizetype end = text.indexOf(u'\n');
        if (end < 0)
            end = text.size();
        QStringView line = text.first(end);
        if (line.endsWith(u'\r'))
            line.chop(1);
        take(line, ++number);
        text = text.sliced(std::min(end + 1, text.size()));
    }
}

// Reads a file as UTF-8 text; a missing file is no error. A line that is not
// UTF-8 was written by hand in an older 8-bit encoding: it is read as Latin-1,
// so that its pairs keep their letters ("Perú"), and counted in *latin1Lines.
QString readText(const QString& path, QString& text, bool& found, qsizetype* latin1Lines = nullptr) {
    QFileInfo info(path);
    found = info.exists() || info.isSymLink();
    if (!found)
        return {};
    QByteArray bytes;
    if (QString error = readWholeFile(path, bytes); !error.isEmpty())
        return error;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    if (bytes.isValidUtf8()) {
        text = QString::fromUtf8(bytes);
        return {};
    }
    text.reserve(bytes.size());
    qsizetype latin1 = 0;
    QByteArrayView rest(bytes);
    while (!rest.isEmpty()) {
        const qsizetype end = rest.indexOf('\n');
        const QByteArrayView line = end < 0 ? rest : rest.first(end + 1);
        if (line.isValidUtf8()) {
            text += QString::fromUtf8(line);
        } else {
            text += QString::fromLatin1(line);
            ++latin1;
        }
        rest = rest.sliced(line.size());
    }
    if (latin1Lines)
        *latin1Lines = latin1;
    return {};
}

} // namespace

QString keepAside(const QString& path) {
    const QString kept = path + QStringLiteral(".bak");
    QByteArray old;
    if (readWholeFile(path, old).isEmpty())
        return writeFileAtomically(kept, old);
    // What cannot be read cannot be copied: it is moved aside whole.
    QFile::remove(kept);
    QFile file(path);
    return file.rename(kept) ? QString() : file.errorString();
}

QString gradesPath(const QString& path) {
    return QFileInfo(path).dir().filePath(kGradesFileName);
}

Read read(const QString& path) {
    Read result;
    const auto damaged = [&](qsizetype number) {
        if (result.damagedLines++ == 0)
            result.firstDamagedLine = number;
    };
    QString text;
    // The grades file is read even when the progress file cannot be: it is
    // saved with the progress, and must not be replaced unread.
    result.error = readText(path, text, result.found, &result.latin1Lines);
    // About forty characters a line, most of them the pair's.
    result.book.reserve(text.size() / 40 + 1, text.size());
    forEachLine(text, [&](QStringView line, qsizetype number) {
        if (line.isEmpty() || (number == 1 && line.startsWith(u'#')))
            return;
        QStringView fields[7];
        int count = 0;
        for (QStringView field : line.tokenize(u'\t')) {
            if (count == 7) {
                count = 8;
                break;
            }
            fields[count++] = field;
        }
        PhraseProgress p;
        qint64 box = 0;
        const bool understood = count == 7 && readCount(fields[2], box) && box >= 1 &&
                                box <= ProgressBook::kBoxes && readCount(fields[3], p.shown) &&
                                readCount(fields[4], p.known) && readCount(fields[5], p.missed) &&
                                (fields[6].isEmpty() || readDay(fields[6], p.lastShown));
        p.box = int(box);
        // A pair met twice keeps what its first line says.
        if (!understood || !result.book.add(fields[0], fields[1], p))
            damaged(number);
    });
    // The days' grades: a damaged line there is left out too.
    // A folder in its place is nothing to keep: saving over it fails and says so.
    QString grades;
    bool gradesFound = false;
    if (!QFileInfo(gradesPath(path)).isDir())
        result.grades.error = readText(gradesPath(path), grades, gradesFound);
    if (!result.grades.error.isEmpty())
        return result;
    QList<DayGrades> days;
    forEachLine(grades, [&](QStringView line, qsizetype number) {
        if (line.isEmpty() || (number == 1 && line.startsWith(u'#')))
            return;
        const QList<QStringView> fields = line.split(u'\t');
        DayGrades d;
        if (fields.size() == 3 && readDay(fields[0], d.day) && readCount(fields[1], d.knew) &&
            readCount(fields[2], d.missed) && (days.isEmpty() || days.last().day < d.day)) {
            days.append(d);
        } else if (result.grades.damagedLines++ == 0) {
            result.grades.firstDamagedLine = number;
        }
    });
    result.book.setDays(days);
    return result;
}

QString write(const QString& path, const ProgressBook& book, QString* failedPath) {
    if (failedPath)
        *failedPath = path;
    const PhraseTable& pairs = book.pairs();
    QString error = writeFileAtomically(path, [&](QIODevice& out) {
        // One piece of about a megabyte at a time.
        constexpr qsizetype kPiece = 1 << 20;
        constexpr qsizetype kNumbers = 4 * 21 + 12; // four counts, a day and the separators
        std::vector<char> buffer(static_cast<size_t>(kPiece));
        char* const begin = buffer.data();
        char* at = begin;
        const auto flush = [&] {
            const bool ok = out.write(begin, at - begin) == at - begin;
            at = begin;
            return ok;
        };
        const QByteArray heading = QByteArray(kHeading.data(), kHeading.size()) + '\n';
        if (out.write(heading) != heading.size())
            return false;
        std::vector<char> large;
        // Most rows were shown on one of a few days: each day is spelled once.
        QDate spelled;
        char spelling[10];
        const PhraseProgress untouched;
        for (qsizetype i = 0; i < pairs.size(); ++i) {
            const PhraseProgress& p = book.progressAt(i);
            // A pair in box 1 that was never shown says nothing: it is left out.
            if (p == untouched)
                continue;
            const QStringView a = pairs.partA(i);
            const QStringView b = pairs.partB(i);
            const qsizetype most = (a.size() + b.size()) * 3 + kNumbers;
            char* line = at;
            if (most > kPiece - (at - begin)) {
                if (!flush())
                    return false;
                if (most > kPiece) {
                    large.resize(size_t(most));
                    line = large.data();
                } else {
                    line = at;
                }
            }
            char* end = appendUtf8(line, a);
            *end++ = '\t';
            end = appendUtf8(end, b);
            *end++ = '\t';
            end = appendCount(end, p.box);
            *end++ = '\t';
            end = appendCount(end, p.shown);
            *end++ = '\t';
            end = appendCount(end, p.known);
            *end++ = '\t';
            end = appendCount(end, p.missed);
            *end++ = '\t';
            if (p.lastShown.isValid()) {
                if (p.lastShown != spelled) {
                    spelled = p.lastShown;
                    appendDay(spelling, spelled);
                }
                std::memcpy(end, spelling, sizeof spelling);
                end += sizeof spelling;
            }
            *end++ = '\n';
            if (line == at) {
                at = end;
            } else if (out.write(line, end - line) != end - line) {
                return false;
            }
        }
        return flush();
    });
    if (!error.isEmpty())
        return error;
    QByteArray grades = QByteArray(kGradesHeading.data(), kGradesHeading.size()) + '\n';
    for (const DayGrades& d : book.days()) {
        char line[64];
        char* end = appendDay(line, d.day);
        *end++ = '\t';
        end = appendCount(end, d.knew);
        *end++ = '\t';
        end = appendCount(end, d.missed);
        *end++ = '\n';
        grades.append(line, end - line);
    }
    if (failedPath)
        *failedPath = gradesPath(path);
    return writeFileAtomically(gradesPath(path), grades);
}

} // namespace ProgressFile
