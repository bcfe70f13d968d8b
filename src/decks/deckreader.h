#pragma once

#include "decks/deck.h"

#include <QString>

// The largest text file (CSV, a text export, a phrase file) that is read:
// its text is held two or three times over while it becomes rows.
inline constexpr qint64 kMaxTextFileBytes = qint64(64) << 20;

// Reads a deck from any file the phrase table can import: a flashcard
// package, CSV, a flashcard program's text export, or a phrase file (TAB-
// separated, as Load File reads it). What the file is comes from its
// content first, then from its name's extension.
//
// Only a regular file is read (a FIFO, a device or a socket is refused
// without being waited on), at most FlashcardPackage::kMaxUncompressedBytes
// of a package and kMaxTextFileBytes of text; `limits` may stop the read.
Deck readDeck(const QString& path, const ReadLimits& limits = {});
