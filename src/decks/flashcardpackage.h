#pragma once

#include "decks/deck.h"

#include <QByteArrayView>
#include <QString>

// Flashcard packages (".apkg", ".colpkg"): a zip holding an SQLite
// collection, "collection.anki2" (oldest), "collection.anki21", or
// "collection.anki21b" compressed with zstd (newest, beside a "meta" entry
// and a placeholder "collection.anki2"). The newest collection present is
// read; media are not.
namespace FlashcardPackage {

// The most a package's collection may hold once uncompressed; the bytes
// taken from the zip for it are held to the same limit.
inline constexpr qint64 kMaxUncompressedBytes = qint64(1) << 30;

// Whether the bytes start as a zip file does.
bool looksLikeZip(QByteArrayView bytes);

// The package's note types and notes, their text made plain; or why it
// could not be read (not a zip, damaged, encrypted, no collection, a
// collection that is not SQLite, too large once uncompressed or looking
// like a zip bomb, a collection SQLite cannot read). Nothing is extracted
// to the file system but the collection itself, to a private temporary
// folder (under QDir::tempPath()) that is removed again.
//
// Types come in the order of their ids, each with its fields in their
// order and its notes in the order of their ids; types without notes are
// left out. Every field goes through plainTextOfHtml().
//
// The collection is read as a stranger's file deserves: only its tables
// (a "notes" that is a view is refused, triggers never run), with the
// schema untrusted, no string or row longer than 64 MiB, no more text than
// kMaxDeckCharacters, and its queries ended once they took
// `limits.queryTime` in all or `limits.stop` is set.
//
// May run on any thread: each call opens, uses and removes a database
// connection of its own on the calling thread. The bytes are let go of once
// the collection is unpacked.
Deck read(QByteArray package, const ReadLimits& limits = {});

} // namespace FlashcardPackage
