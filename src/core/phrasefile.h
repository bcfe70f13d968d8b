#pragma once

#include "core/phrasetable.h"

#include <QByteArray>
#include <QByteArrayView>

// Phrase text files: one row per line, Part A, TAB, Part B, in UTF-8.
namespace PhraseFile {

// The most characters a part keeps from a file: far more than the band
// shows (50), and few enough that a line of megabytes, from a file that is
// no phrase table, cannot freeze the table that shows it.
inline constexpr qsizetype kMaxPartLength = 1000;

// A file with more than this share (in percent) of characters that are not
// text (bytes that are not UTF-8, control characters), and more than a few
// of them, is no phrase file.
inline constexpr qsizetype kMaxNonTextPercent = 10;
inline constexpr qsizetype kMinNonTextCharacters = 8;

// Reads rows by the rules every phrase file follows: a line ends at CR, LF
// or CR LF; the first empty line ends the reading; a line without TAB is all
// Part A; text after a second TAB is dropped; a part keeps its first
// kMaxPartLength characters. A UTF-8 byte-order mark is
// skipped, a UTF-16 file with a byte-order mark is decoded as such, and
// invalid UTF-8 becomes U+FFFD.
PhraseTable parse(QByteArrayView bytes);

// The rows as a file: each line Part A, TAB, Part B, LF; no byte-order mark.
QByteArray serialize(const PhraseTable& rows);

// parse(), refusing bytes that are plainly not text as read() refuses a
// file: false with the reason in *error, rows then left as they were.
bool parseText(QByteArrayView bytes, PhraseTable& rows, QString* error);

// Reads a phrase file as parse() does. A file that is plainly not text (it
// holds NUL characters, or more than kMaxNonTextPercent of it is not text)
// is refused. On failure returns false with the reason in *error; rows is
// then left as it was. *cutLines tells how many lines had a part cut.
bool read(const QString& path, PhraseTable& rows, QString* error, qsizetype* cutLines = nullptr);

// Writes a phrase file atomically; returns an empty text or the reason.
QString write(const QString& path, const PhraseTable& rows);

// Whether a table read from these bytes would hold less than they do: bytes
// that are not text, a third column, a part cut to kMaxPartLength, or
// anything after the first empty line.
// Line ends, a byte-order mark and the text's encoding do not count.
bool holdsMoreThanTable(QByteArrayView bytes);

// Before a table replaces the file at path: when the file holds more than a
// table read from it (see holdsMoreThanTable), or cannot be read at all, it is
// kept beside it as path + ".bak". `path` of the result is the copy's path when
// one was made; `error` says why it could not be made.
struct KeptCopy {
    QString path;
    QString error;
};
KeptCopy keepCopyIfFuller(const QString& path);

} // namespace PhraseFile
