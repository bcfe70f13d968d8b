#include "decks/deck.h"

#include "core/phrasefile.h"
#include "decks/cloze.h"

#include <QCoreApplication>
#include <QHashFunctions>

#include <algorithm>
#include <limits>
#include <vector>

QString readStoppedError() {
    return QCoreApplication::translate("Deck", "The import was cancelled.");
}

QString tooMuchTextError() {
    return QCoreApplication::translate("Deck", "The file holds more text than can be imported (more than %1 "
                                               "million characters).")
        .arg(kMaxDeckCharacters / 1000000);
}

QStringView FieldRows::field(qsizetype row, int field) const {
    // A field the rows do not have (a note type that names fewer) is empty.
    if (field < 0 || field >= m_fieldCount)
        return {};
    const qsizetype at = row * m_fieldCount + field;
    return QStringView(m_text).sliced(m_starts.at(at), m_starts.at(at + 1) - m_starts.at(at));
}

void FieldRows::addField(QStringView text) {
    if (m_rowFieldCount >= m_fieldCount)
        return;
    m_text.append(text);
    Q_ASSERT(m_text.size() <= std::numeric_limits<quint32>::max());
    m_starts.append(quint32(m_text.size()));
    ++m_rowFieldCount;
}

void FieldRows::endRow() {
    while (m_rowFieldCount < m_fieldCount)
        addField({});
    m_rowFieldCount = 0;
    ++m_rows;
}

void FieldRows::reserve(qsizetype rows, qsizetype characters) {
    m_starts.reserve(rows * m_fieldCount + 1);
    m_text.reserve(characters);
}

QStringList NoteType::shownFieldNames() const {
    if (!firstRowNamesFields || notes.isEmpty())
        return fieldNames;
    QStringList names;
    for (int f = 0; f < notes.fieldCount(); ++f) {
        const QString name = notes.field(0, f).trimmed().toString();
        names.append(name.isEmpty() ? fieldNames.value(f) : name);
    }
    return names;
}

FieldChoice defaultChoice(const NoteType& type) {
    if (type.clozeField >= 0)
        return FieldChoice{true, type.clozeField, type.clozeField};
    const bool twoFields = type.notes.fieldCount() >= 2;
    return FieldChoice{twoFields, 0, twoFields ? 1 : 0};
}

namespace {

bool breaksALine(QChar c) {
    return c == u'\t' || c == u'\r' || c == u'\n' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

// A part as the table keeps it: trimmed, without TABs or line breaks, cut to
// the longest a part may be (counted in cutParts). Most parts need none of
// that and are passed on as they are; the others are copied into `scratch`.
QStringView tablePart(QStringView text, QString& scratch, qsizetype& cutParts, bool& copied) {
    copied = false;
    QStringView part = text.trimmed();
    if (part.size() > PhraseFile::kMaxPartLength) {
        // Never inside a character outside the Basic Multilingual Plane.
        const bool split = part.at(PhraseFile::kMaxPartLength - 1).isHighSurrogate();
        part.truncate(PhraseFile::kMaxPartLength - (split ? 1 : 0));
        ++cutParts;
    }
    if (std::none_of(part.begin(), part.end(), breaksALine))
        return part;
    // One space for each line break, CR LF included, and for each TAB.
    copied = true;
    scratch.clear();
    for (qsizetype i = 0; i < part.size(); ++i) {
        if (part.at(i) == u'\r' && i + 1 < part.size() && part.at(i + 1) == u'\n')
            continue;
        scratch.append(breaksALine(part.at(i)) ? QChar(u' ') : part.at(i));
    }
    return scratch;
}

} // namespace

DeckPairs pairsOf(const Deck& deck, const QList<FieldChoice>& choices, qsizetype atMost) {
    DeckPairs out;
    QList<FieldChoice> chosen;
    for (qsizetype t = 0; t < deck.types.size(); ++t) {
        const NoteType& type = deck.types.at(t);
        FieldChoice choice = t < choices.size() ? choices.at(t) : defaultChoice(type);
        const int fields = type.notes.fieldCount();
        const bool cloze = type.clozeField >= 0;
        if (choice.partA < 0 || choice.partA >= fields || (!cloze && (choice.partB < 0 || choice.partB >= fields)))
            choice.include = false;
        chosen.append(choice);
    }
    // The pairs' text is that of the first kind of note whose fields make
    // pairs, as the reader left it: most parts already lie in it and are not
    // copied. Whatever else (a part that had to change, a cloze prompt, the
    // parts of other kinds) is copied after it.
    QString text;
    for (qsizetype t = 0; t < deck.types.size() && text.isEmpty(); ++t) {
        if (chosen.at(t).include && deck.types.at(t).clozeField < 0)
            text = deck.types.at(t).notes.text(); // shared, not copied
    }
    const QChar* const shared = text.constData();
    const qsizetype sharedSize = text.size();
    QString copies;
    QList<PhraseTable::Entry> rows;
    qsizetype used = 0;
    const auto place = [&](QStringView part, bool inShared, qsizetype& at, qsizetype& length) {
        length = part.size();
        used += length;
        if (inShared) {
            at = part.data() - shared;
            return;
        }
        at = sharedSize + copies.size();
        copies.append(part);
    };
    QString scratchA;
    QString scratchB;
    const auto full = [&] { return atMost >= 0 && rows.size() >= atMost; };
    const auto add = [&](QStringView a, QStringView b, bool inShared) {
        bool copiedA = false;
        bool copiedB = false;
        const QStringView partA = tablePart(a, scratchA, out.cutParts, copiedA);
        const QStringView partB = tablePart(b, scratchB, out.cutParts, copiedB);
        if (partA.isEmpty() || partB.isEmpty()) {
            ++out.emptyNotes;
            return;
        }
        PhraseTable::Entry e;
        place(partA, inShared && !copiedA, e.a, e.aLength);
        place(partB, inShared && !copiedB, e.b, e.bLength);
        rows.append(e);
    };
    if (atMost < 0) {
        qsizetype notes = 0;
        for (const NoteType& type : deck.types)
            notes += type.notes.size();
        rows.reserve(notes);
    }
    for (qsizetype t = 0; t < deck.types.size() && !full(); ++t) {
        const NoteType& type = deck.types.at(t);
        const FieldChoice& choice = chosen.at(t);
        if (!choice.include)
            continue;
        const bool inShared = !text.isEmpty() && type.notes.text().constData() == shared;
        for (qsizetype n = type.firstNote(); n < type.notes.size() && !full(); ++n) {
            if (type.clozeField < 0) {
                add(type.notes.field(n, choice.partA), type.notes.field(n, choice.partB), inShared);
                continue;
            }
            bool capped = false;
            const QList<ClozePair> clozes = clozePairs(type.notes.field(n, choice.partA), &capped);
            if (capped)
                ++out.cappedNotes;
            if (clozes.isEmpty())
                ++out.emptyNotes;
            for (const ClozePair& c : clozes) {
                if (full())
                    break;
                add(c.prompt, c.answer, false);
            }
        }
    }
    if (!copies.isEmpty())
        text.append(copies); // the one copy of the shared text, if any
    out.pairs = PhraseTable::fromText(std::move(text), std::move(rows));
    // A text mostly of other fields (examples, a column left out) is not
    // kept for the pairs' sake: they get a text of their own.
    if (out.pairs.characters() > 2 * used) {
        PhraseTable own;
        own.reserve(out.pairs.size(), used);
        for (qsizetype r = 0; r < out.pairs.size(); ++r)
            own.append(out.pairs.partA(r), out.pairs.partB(r));
        out.pairs = std::move(own);
    }
    return out;
}

namespace {

// Which rows of `imported` hold a pair that neither `table` nor an earlier
// row of `imported` holds. The pairs are sorted by their hash, so that equal
// pairs stand side by side and only pairs of equal hash are compared: a
// million pairs take a sort of a million numbers, not a hash table of a
// million strings.
std::vector<bool> newRows(const PhraseTable& table, const PhraseTable& imported) {
    const qsizetype held = table.size();
    const auto pairA = [&](qsizetype i) { return i < held ? table.partA(i) : imported.partA(i - held); };
    const auto pairB = [&](qsizetype i) { return i < held ? table.partB(i) : imported.partB(i - held); };
    struct Keyed {
        size_t hash;
        qsizetype at; // a row of the table, then the imported rows after them
    };
    std::vector<Keyed> keyed(size_t(held + imported.size()));
    for (qsizetype i = 0; i < qsizetype(keyed.size()); ++i)
        keyed[size_t(i)] = Keyed{qHashMulti(0, pairA(i), pairB(i)), i};
    std::sort(keyed.begin(), keyed.end(),
              [](const Keyed& x, const Keyed& y) { return x.hash != y.hash ? x.hash < y.hash : x.at < y.at; });
    std::vector<bool> isNew(size_t(imported.size()), false);
    for (size_t first = 0; first < keyed.size();) {
        size_t end = first + 1;
        while (end < keyed.size() && keyed[end].hash == keyed[first].hash)
            ++end;
        // Within a run of one hash, in row order: a pair is new unless one
        // before it is the same to the letter.
        for (size_t k = first; k < end; ++k) {
            const qsizetype at = keyed[k].at;
            if (at < held)
                continue;
            bool seen = false;
            for (size_t j = first; j < k && !seen; ++j)
                seen = pairA(keyed[j].at) == pairA(at) && pairB(keyed[j].at) == pairB(at);
            isNew[size_t(at - held)] = !seen;
        }
        first = end;
    }
    return isNew;
}

} // namespace

qsizetype countNewPairs(const PhraseTable& table, const PhraseTable& imported) {
    const std::vector<bool> isNew = newRows(table, imported);
    return std::count(isNew.begin(), isNew.end(), true);
}

QList<qsizetype> newPairRows(const PhraseTable& table, const PhraseTable& imported) {
    const std::vector<bool> isNew = newRows(table, imported);
    QList<qsizetype> rows;
    rows.reserve(std::count(isNew.begin(), isNew.end(), true));
    for (qsizetype r = 0; r < imported.size(); ++r)
        if (isNew[size_t(r)])
            rows.append(r);
    return rows;
}

qsizetype mergePairs(PhraseTable& table, const PhraseTable& imported, bool replace) {
    if (replace)
        table.clear();
    const std::vector<bool> isNew = newRows(table, imported);
    const qsizetype added = std::count(isNew.begin(), isNew.end(), true);
    if (table.isEmpty() && added == imported.size()) {
        table = imported; // shares its text
        return added;
    }
    qsizetype characters = 0;
    for (qsizetype r = 0; r < imported.size(); ++r)
        if (isNew[size_t(r)])
            characters += imported.partA(r).size() + imported.partB(r).size();
    table.reserve(table.size() + added, table.characters() + characters);
    for (qsizetype r = 0; r < imported.size(); ++r)
        if (isNew[size_t(r)])
            table.append(imported.partA(r), imported.partB(r));
    return added;
}
