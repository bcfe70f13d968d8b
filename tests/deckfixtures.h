#pragma once

// Flashcard packages for the tests, built here with Qt Sql, libzip and zstd:
// the SQLite collection of each generation, the zip around it, and broken
// zips for the reader's refusals.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

namespace DeckFixtures {

// Which collection a package holds.
enum class Generation {
    Oldest, // "collection.anki2", schema 11, note types as JSON in col.models
    Anki21, // "collection.anki21", schema 11, beside a placeholder collection.anki2
    Newest, // "collection.anki21b", schema 18 compressed with zstd, left in WAL mode,
            // beside "meta" and a placeholder collection.anki2
};

struct FixtureNoteType {
    QString name;
    QStringList fields;
    // The field a cloze type's template names ("{{cloze:Text}}"), or -1 for
    // a type that is not a cloze type.
    int clozeField = -1;
};

struct FixtureNote {
    int type = 0; // index into the types
    QStringList fields;
    // The note's id; 0 gives it one after the previous note's, so that the
    // notes' order is their order in the list.
    qint64 id = 0;
};

// The id a type gets in the collection: types are numbered in list order.
qint64 typeId(int type);

// The name of the collection entry of a generation ("collection.anki21b").
QByteArray collectionEntryName(Generation generation);

// The raw SQLite file of a collection (uncompressed); on failure, an empty
// array and a warning. The newest generation's tables and indexes declare
// COLLATE unicase, as the real ones do, and the file is left in WAL mode
// (header bytes 18 and 19 are 2).
// `afterwards` are SQL statements run on the collection once it is written
// (a view in place of a table, say).
QByteArray collection(Generation generation, const QList<FixtureNoteType>& types,
                      const QList<FixtureNote>& notes, const QStringList& afterwards = {});

// The collection a newer package carries as "collection.anki2" for older
// programs: one note of its own that a reader must not show.
QByteArray placeholderCollection();
inline const QString kPlaceholderText = QStringLiteral("Please update to the latest version to see this deck");

struct ZipEntry {
    QByteArray name;
    QByteArray data;
    bool store = false; // stored as it is rather than deflated
};

// The entries of a whole package, in the order a package has them: the
// collection (zstd-compressed for the newest generation), the placeholder
// collection.anki2 and "meta" where the generation has them, "media" and one
// media file. What is compressed with zstd already is stored.
QList<ZipEntry> packageEntries(Generation generation, const QList<FixtureNoteType>& types,
                               const QList<FixtureNote>& notes);
// The same around a collection made already.
QList<ZipEntry> packageEntries(Generation generation, const QByteArray& collection);
// The whole package (.apkg); empty (and a warning) when it cannot be made.
QByteArray package(Generation generation, const QList<FixtureNoteType>& types, const QList<FixtureNote>& notes);
QByteArray package(Generation generation, const QByteArray& collection);

// A zip of the entries, all stored with `store`, else deflated unless an
// entry asks to be stored; an empty array (and a warning)
// if libzip fails.
QByteArray zipOf(const QList<ZipEntry>& entries, bool store = false);
// The same with every entry encrypted with `method` (a libzip ZIP_EM_...
// value) under `password`; empty when this libzip cannot write that method.
QByteArray encryptedZipOf(const QList<ZipEntry>& entries, int method, const char* password);
// A zip of one entry of `size` zero bytes, deflated, made without holding
// them in memory.
QByteArray zipOfZeros(const QByteArray& name, qint64 size);

// One zstd frame of the bytes.
QByteArray zstdOf(QByteArrayView bytes);
// One zstd frame of `prefix` followed by zero bytes up to `size` bytes in
// all, compressed a block at a time; with `declareSize`, the frame's header
// states the size, else it states none.
QByteArray zstdOfZeros(QByteArrayView prefix, qint64 size, bool declareSize);

// The made-up deck make_deck writes: `notes` Basic notes (Front, Back, with
// a little HTML: "<b>word 17</b>", "meaning&nbsp;17<br>x"); with `withSamples`
// also a few cloze notes and notes of a four-field type.
struct SampleDeck {
    QList<FixtureNoteType> types;
    QList<FixtureNote> notes;
};
SampleDeck sampleDeck(int notes, bool withSamples);

// Cloze deletions nested `depth` deep around "x": "{{c1::{{c2::...x}}}}".
QString nestedClozes(int depth);
// `count` cloze deletions of numbers 1 to count: "{{c1::w}} {{c2::w}} ...".
QString manyClozes(int count);

// Packages (of the anki21 generation) made to hold a reader up, by name:
// "deep-cloze" (a cloze note 100,000 deletions deep), "many-deletions" (one
// of 100,000 deletions), "comment-flood" and "sound-flood" (a field of 2
// million characters of "<!--" or "[sound:"), "quote-tags" (of "<a \">\""),
// "recursive-view" (notes a view without end), "huge-view" (notes a view of
// 200 texts of 100 MB), "virtual-notes" (notes a virtual table), "trigger"
// (a trigger that would add notes without end). Empty for an unknown name.
QStringList hostileKinds();
QByteArray hostilePackage(const QString& kind);

} // namespace DeckFixtures
