#pragma once

#include "decks/deck.h"

#include <QByteArrayView>
#include <QString>

// Decks in text files: CSV as spreadsheets write it, and the text exports
// of flashcard programs (lines of "#separator:", "#html:", "#columns:"
// headers, then fields separated as they say).
namespace DelimitedText {

// The text is UTF-8, with or without its byte-order mark; a file that is not
// valid UTF-8 is read as Latin-1 (with Windows' characters for the bytes
// 0x80 to 0x9F, as spreadsheets on Windows write them).
//
// Fields follow RFC 4180: a field in double quotes may hold the separator,
// line breaks (LF, CRLF or CR) and doubled quotes. Leniently, as spreadsheets
// read: text after a closing quote joins the field, a quote inside an
// unquoted field is text, and a quote never closed takes the rest of the
// file. Rows whose fields are all empty or white space are skipped. A type
// has as many fields as its longest row (at most 64); shorter rows get empty
// fields.

// Whether the bytes start with a flashcard program's export headers: the
// first line is "#<key>:" for one of the keys readFlashcardExport knows.
bool isFlashcardExport(QByteArrayView bytes);

// CSV as spreadsheets write it. The fields are plain text, never HTML.
//
// The separator is the one among TAB, semicolon and comma that splits the
// first 20 rows most consistently (outside quotes): the most rows with one
// same number of fields, two or more. A tie goes to the one less usual in
// text: TAB, then semicolon, then comma.
//
// One note type, "Rows", with fields "Column 1", "Column 2", ... and
// headerChoosable set. firstRowNamesFields is the guess that the first row
// names the columns: it is set when the file has more than one row and the
// first row's first two cells are both known column names. A cell is
// compared case-insensitively, trimmed, without a final colon, with the
// names Front, Back, Question, Answer, Term, Definition, Word, Meaning,
// Translation, Prompt, Notes, Hint, Extra, Example, ..., the names of the
// common languages in English (English, German, ...), and "Side", "Part",
// "Column" or "Field" followed by a number or one letter ("Side 1",
// "Part B").
//
// A CSV's columns are taken as they are: clozeField is -1.
//
// Errors: a file without rows, and one whose rows all have fewer than two
// fields ("The file has only one column: a pair needs two.").
Deck readCsv(QByteArrayView bytes);

// A flashcard program's text export: lines of "#key:value" headers, then one
// note a line, its fields read as CSV's are with the export's separator.
// - "#separator:" Tab, Comma, Semicolon, Space, Pipe or Colon (any case), or
//   one character itself (even a space); TAB when the header is missing.
// - "#html:true" turns each field from HTML to plain text (plainTextOfHtml);
//   without it, or with any other value, the fields are taken as they are.
// - "#columns:" names the columns, separated by the separator; otherwise
//   they are "Column N", N counting the file's columns.
// - "#tags column:N", "#notetype column:N", "#deck column:N" and
//   "#guid column:N" (1-based) are columns that are not fields: they are
//   left out. With a note type column, each note type (in the order first
//   seen) is a type of its own; otherwise there is one type, named by the
//   "#notetype:" header, or "Notes".
// - "#deck:" and "#tags:" are read and ignored.
// A type's clozeField is its first field that holds a deletion marker
// ("{{c1::") in more than half of its notes. The first row is a note:
// headerChoosable and firstRowNamesFields are false.
//
// Errors: an unknown separator, no notes, and types that all have one field
// without deletions.
Deck readFlashcardExport(QByteArrayView bytes);

} // namespace DelimitedText
