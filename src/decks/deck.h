#pragma once

#include "core/phrasetable.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QtGlobal>

#include <atomic>
#include <chrono>

// Rows of a fixed number of fields, all their text in one buffer: a deck of
// a hundred thousand notes is a few large blocks of memory, not hundreds of
// thousands of small strings.
class FieldRows {
public:
    explicit FieldRows(int fieldCount = 0) : m_fieldCount(fieldCount) {}

    int fieldCount() const { return m_fieldCount; }
    qsizetype size() const { return m_rows; }
    bool isEmpty() const { return size() == 0; }
    QStringView field(qsizetype row, int field) const;

    // A row is written a field at a time and ended with endRow(): fields
    // beyond fieldCount() are dropped, missing ones are empty.
    void addField(QStringView text);
    void endRow();

    void reserve(qsizetype rows, qsizetype characters);

    // The fields' text, one after the other, row after row.
    const QString& text() const { return m_text; }
    qsizetype characters() const { return m_text.size(); }

private:
    int m_fieldCount = 0;
    QString m_text;
    // Where each field starts in m_text, row after row, and one more entry
    // for where the last one ends. 32 bits are enough: no reader takes more
    // than kMaxDeckCharacters of text, and a deck of short fields is mostly
    // this list.
    QList<quint32> m_starts{0};
    int m_rowFieldCount = 0; // fields of the row being written
    qsizetype m_rows = 0;
};

// One kind of note in a deck: its fields and its notes.
struct NoteType {
    QString name;
    QStringList fieldNames;
    // The field whose cloze deletions ("{{c1::answer::hint}}") make this
    // type's pairs, or -1 when the type has none.
    int clozeField = -1;
    FieldRows notes;
    // For text files: whether the first row holds the columns' names
    // rather than a pair (as the reader guessed; the user may say otherwise),
    // and whether that is the user's to choose.
    bool firstRowNamesFields = false;
    bool headerChoosable = false;

    // The names to show for the fields: the first row's when it names them.
    QStringList shownFieldNames() const;
    // The first row that is a note.
    qsizetype firstNote() const { return firstRowNamesFields ? 1 : 0; }
    qsizetype noteCount() const { return notes.size() - firstNote(); }
};

// A deck read from a file, before it becomes pairs. Its text is plain:
// whatever the file held as HTML is already turned into text.
struct Deck {
    // What the file was, as the user reads it ("Flashcard package", "CSV (comma)").
    QString format;
    QList<NoteType> types;
    // Why the file could not be read, to show the user; `types` is then empty.
    QString error;

    bool ok() const { return error.isEmpty(); }
};

// What reading a deck may cost, and how it is told to stop: files come from
// strangers, so a small file must never hold the reader long.
struct ReadLimits {
    // Set (from any thread) to end the read soon; it then fails with
    // readStoppedError().
    const std::atomic_bool* stop = nullptr;
    // The most time a package's queries may take in all.
    std::chrono::milliseconds queryTime{30000};

    bool stopped() const { return stop && stop->load(std::memory_order_relaxed); }
};

// The most text a deck's notes may hold, in characters (512 MB in memory).
inline constexpr qsizetype kMaxDeckCharacters = qsizetype(256) << 20;

// Why a read that was told to stop failed.
QString readStoppedError();
// Why a deck of more than kMaxDeckCharacters is refused.
QString tooMuchTextError();

// How one note type becomes pairs.
struct FieldChoice {
    bool include = true;
    int partA = 0; // for a cloze type: the field with the deletions
    int partB = 1; // unused for a cloze type
};

// The usual choice for a type: the first two fields (the cloze field for a
// cloze type); a type with one field is left out.
FieldChoice defaultChoice(const NoteType& type);

// The pairs a deck gives under one choice per type (in the deck's order,
// duplicates kept). A part loses TABs and line breaks (cleanPart) and is
// cut to PhraseFile::kMaxPartLength characters.
struct DeckPairs {
    PhraseTable pairs;
    qsizetype cutParts = 0;   // parts cut to the longest a part may be
    qsizetype emptyNotes = 0; // notes left out because a part came out empty
    // Cloze notes of more deletion numbers than become pairs (kMaxClozePairs).
    qsizetype cappedNotes = 0;
};
DeckPairs pairsOf(const Deck& deck, const QList<FieldChoice>& choices, qsizetype atMost = -1);

// Adds to `table` the pairs of `imported` it does not hold yet, each once;
// with `replace`, the table is first emptied. Returns how many were added.
qsizetype mergePairs(PhraseTable& table, const PhraseTable& imported, bool replace);
// How many pairs mergePairs would add to `table` (without `replace`).
qsizetype countNewPairs(const PhraseTable& table, const PhraseTable& imported);
// The rows of `imported` that mergePairs would add to `table` (without
// `replace`), in their order.
QList<qsizetype> newPairRows(const PhraseTable& table, const PhraseTable& imported);
