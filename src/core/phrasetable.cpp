/*
 * Keeps each row as offsets and lengths into one growing text buffer, and reads, compares and
 * sorts rows through them. Adding or editing a part appends its text at the end; what an edited or
 * deleted part leaves behind is counted in m_unused until compactIfWasteful() copies the live
 * parts out. Sorting reorders only the row entries and leaves the text where it is.
 */
#include "core/phrasetable.h"

#include <algorithm>
#include <thread>
#include <vector>

PhraseTable::PhraseTable(const PhraseList& rows) {
    qsizetype characters = 0;
    for (const Phrase& p : rows)
        characters += p.partA.size() + p.partB.size();
    reserve(rows.size(), characters);
    for (const Phrase& p : rows)
        append(p);
}

PhraseTable::PhraseTable(std::initializer_list<Phrase> rows) : PhraseTable(PhraseList(rows)) {}

// Takes the offsets as given, so each must lie inside text. m_unused starts at 0: text that no row
// covers does not count towards compaction.
PhraseTable PhraseTable::fromText(QString text, QList<Entry> rows) {
    PhraseTable t;
    t.m_text = std::move(text);
    t.m_rows = std::move(rows);
    return t;
}

qsizetype PhraseTable::store(QStringView text) {
    const qsizetype at = m_text.size();
    m_text.append(text);
    return at;
}

void PhraseTable::append(QStringView partA, QStringView partB) {
    Entry e;
    e.aLength = partA.size();
    e.a = store(partA);
    e.bLength = partB.size();
    e.b = store(partB);
    m_rows.append(e);
}

// The old length is counted before it is overwritten, and the row's entry is updated before
// compacting, because compaction reads and moves every entry. Changing "cat" to "horse" adds 3 to
// m_unused and 5 units to the buffer.
void PhraseTable::replace(qsizetype& at, qsizetype& length, QStringView text) {
    m_unused += length;
    length = text.size();
    at = store(text);
    compactIfWasteful();
}

void PhraseTable::setPartA(qsizetype row, QStringView text) {
    Entry& e = m_rows[row];
    replace(e.a, e.aLength, text);
}

void PhraseTable::setPartB(qsizetype row, QStringView text) {
    Entry& e = m_rows[row];
    replace(e.b, e.bLength, text);
}

void PhraseTable::remove(qsizetype first, qsizetype count) {
    for (qsizetype i = first; i < first + count; ++i)
        m_unused += m_rows.at(i).aLength + m_rows.at(i).bLength;
    m_rows.remove(first, count);
    compactIfWasteful();
}

void PhraseTable::clear() {
    m_text.clear();
    m_rows.clear();
    m_unused = 0;
}

void PhraseTable::reserve(qsizetype rows, qsizetype characters) {
    m_rows.reserve(rows);
    m_text.reserve(characters);
}

// Compacts once at least 65536 units are unused and they make up at least half the buffer: of
// 200000 units, 90000 unused are left alone and 100000 are not.
void PhraseTable::compactIfWasteful() {
    // Edits and deletions leave text behind; once most of it is unused the
    // live text is copied into a fresh buffer.
    if (m_unused < (1 << 16) || m_unused * 2 < m_text.size())
        return;
    QString fresh;
    fresh.reserve(m_text.size() - m_unused);
    for (Entry& e : m_rows) {
        const qsizetype a = fresh.size();
        fresh.append(QStringView(m_text).sliced(e.a, e.aLength));
        const qsizetype b = fresh.size();
        fresh.append(QStringView(m_text).sliced(e.b, e.bLength));
        // The offsets change only after both slices above have read the old buffer through them.
        e.a = a;
        e.b = b;
    }
    m_text = std::move(fresh);
    m_unused = 0;
}

PhraseList PhraseTable::toList() const {
    PhraseList out;
    out.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        out.append(at(i));
    return out;
}

// Compares texts, not offsets, so tables with different edit histories can be equal.
bool operator==(const PhraseTable& x, const PhraseTable& y) {
    if (x.size() != y.size())
        return false;
    for (qsizetype i = 0; i < x.size(); ++i)
        if (x.partA(i) != y.partA(i) || x.partB(i) != y.partB(i))
            return false;
    return true;
}

namespace {

// Sorting folds the case of each UTF-16 unit on its own, so that every
// comparison, however it is made, orders the same way.
inline char32_t folded(char16_t u) {
    if (u < 0x80)
        return (u >= u'A' && u <= u'Z') ? char32_t(u + 32) : char32_t(u);
    return QChar::toCaseFolded(char32_t(u));
}

// A row's place in the sort: the first six folded units of its Part A packed
// so that comparing the numbers compares those units, which settles most
// comparisons without reading the text.
struct SortEntry {
    quint64 high;
    quint64 low;
    qsizetype row;
};

constexpr int kPackedUnits = 6;

// Units fill 21-bit slots, three to a number, the first in the highest. Adding 1 keeps 0 for "no
// unit here", so a shorter text sorts first: "a" packs 98, 0 and "Ab" packs 98, 99.
SortEntry sortEntry(QStringView text, qsizetype row) {
    quint64 packed[2] = {0, 0};
    const qsizetype n = std::min<qsizetype>(text.size(), kPackedUnits);
    for (qsizetype i = 0; i < n; ++i)
        packed[i / 3] |= quint64(folded(text.at(i).unicode()) + 1) << (21 * (2 - i % 3));
    return SortEntry{packed[0], packed[1], row};
}

struct EntryLess {
    const PhraseTable& table;
    bool operator()(const SortEntry& a, const SortEntry& b) const {
        if (a.high != b.high)
            return a.high < b.high;
        if (a.low != b.low)
            return a.low < b.low;
        // The first units are equal: compare the rest.
        const QStringView x = table.partA(a.row);
        const QStringView y = table.partA(b.row);
        const qsizetype n = std::min(x.size(), y.size());
        // Equal keys mean that both texts have at least six units or share the same shorter
        // length, so nothing before this index can differ.
        for (qsizetype i = kPackedUnits; i < n; ++i) {
            const char32_t cx = folded(x.at(i).unicode());
            const char32_t cy = folded(y.at(i).unicode());
            if (cx != cy)
                return cx < cy;
        }
        if (x.size() != y.size())
            return x.size() < y.size();
        return a.row < b.row; // equal texts keep their order
    }
};

} // namespace

void PhraseTable::sortByPartA() {
    const qsizetype n = size();
    if (n < 2)
        return;
    std::vector<SortEntry> entries;
    entries.reserve(size_t(n));
    for (qsizetype i = 0; i < n; ++i)
        entries.push_back(sortEntry(partA(i), i));
    const EntryLess less{*this};
    // A large table is sorted in two halves at once, then merged.
    if (n >= 100000 && std::thread::hardware_concurrency() > 1) {
        const auto middle = entries.begin() + n / 2;
        // Both halves only read the table and write separate ranges of entries, so they need no
        // lock; the merge must wait for the join.
        std::thread first([&] { std::sort(entries.begin(), middle, less); });
        std::sort(middle, entries.end(), less);
        first.join();
        std::inplace_merge(entries.begin(), middle, entries.end(), less);
    } else {
        std::sort(entries.begin(), entries.end(), less);
    }
    // The comparison reads rows through this table, so m_rows is replaced only after sorting ends.
    QList<Entry> sorted;
    sorted.reserve(n);
    for (const SortEntry& e : entries)
        sorted.append(m_rows.at(e.row));
    m_rows = std::move(sorted);
}

QString cleanPart(const QString& part) {
    QString clean = part;
    // One character becomes one space, so CR LF gives two and the length stays the same.
    for (QChar& c : clean) {
        if (c == u'\t' || c == u'\r' || c == u'\n' || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            c = u' ';
    }
    return clean;
}

QString formatRowCount(qint64 count) {
    if (count == 0)
        return QString();
    QString digits = QString::number(count < 0 ? -count : count);
    // Works from the right on digits without the sign: 1234567 gets commas at 4, then 1; 123
    // starts at 0 and gets none.
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, u',');
    return count < 0 ? u'-' + digits : digits;
}
