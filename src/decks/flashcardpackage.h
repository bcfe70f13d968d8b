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

// The most a package may hold once uncompressed, in all.
inline constexpr qint64 kMaxUncompressedBytes = qint64(1) << 30;

// Whether the bytes start as a zip file does.
bool looksLikeZip(QByteArrayView bytes);

// The package's note types and notes, their text made plain; or why it
// could not be read (not a zip, damaged, encrypted, no collection, a
// collection that is not SQLite, too large once uncompressed). Nothing is
// extracted to the file system but the collection itself, to a private
// temporary folder that is removed again.
Deck read(QByteArrayView package);

} // namespace FlashcardPackage
