#pragma once

#include "decks/deck.h"

#include <QByteArrayView>
#include <QString>

// Decks in text files: CSV as spreadsheets write it, and the text exports
// of flashcard programs (lines of "#separator:", "#html:", "#columns:"
// headers, then fields separated as they say).
namespace DelimitedText {

// Whether the bytes start with a flashcard program's export headers.
bool isFlashcardExport(QByteArrayView bytes);

// CSV (RFC 4180: quoted fields, doubled quotes, separators and line breaks
// inside quotes), the separator found among comma, semicolon and TAB, and a
// first line of column names recognised when it is one.
Deck readCsv(QByteArrayView bytes);

// A flashcard program's text export.
Deck readFlashcardExport(QByteArrayView bytes);

} // namespace DelimitedText
