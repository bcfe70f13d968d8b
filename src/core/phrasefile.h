#pragma once

#include "phrase.h"

#include <QByteArray>
#include <QByteArrayView>

// Phrase text files: one row per line, Part A, TAB, Part B, in UTF-8.
namespace PhraseFile {

// Reads rows by the rules every phrase file follows: a line ends at CR, LF
// or CR LF; the first empty line ends the reading; a line without TAB is all
// Part A; text after a second TAB is dropped. A UTF-8 byte-order mark is
// skipped, a UTF-16 file with a byte-order mark is decoded as such, and
// invalid UTF-8 becomes U+FFFD.
PhraseTable parse(QByteArrayView bytes);

// The rows as a file: each line Part A, TAB, Part B, LF; no byte-order mark.
QByteArray serialize(const PhraseTable& rows);

// Reads a phrase file. On failure returns false with the reason in *error;
// rows is then left as it was.
bool read(const QString& path, PhraseTable& rows, QString* error);

// Writes a phrase file atomically; returns an empty text or the reason.
QString write(const QString& path, const PhraseTable& rows);

// Whether a table read from these bytes would hold less than they do: bytes
// that are not text, a third column, or anything after the first empty line.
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

// A TAB or a line break inside a part would split it when the file is read
// back: each becomes a space.
QString cleanPart(const QString& part);

// A row count through the pattern "###,###,###": groups of three digits
// separated by commas; zero gives an empty text.
QString formatRowCount(qint64 count);
