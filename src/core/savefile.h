#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

class QFile;
class QIODevice;

// Writes data to path through a temporary file renamed over the old one, so
// that a crash or a full disk never leaves a truncated file: the old file
// stays whole unless every byte of the new one was written. A link to a
// regular file is written through (the link stays); anything that is not a
// regular file, nor a link to one, is refused (see writeTarget). Creates the
// folder when missing. Returns an empty text on success, else the reason.
QString writeFileAtomically(const QString& path, const QByteArray& data);

// The same, with the content written by `produce` (false when a write failed).
QString writeFileAtomically(const QString& path, const std::function<bool(QIODevice& out)>& produce);

// Where writing to path would write: path itself, or the file a link names.
// Returns an empty text when a file may be written there, else why not: a
// folder, a device, a pipe or a socket, or a link to one of them or to
// nothing at all.
QString writeTarget(const QString& path, QString* target = nullptr);

// The most that reading takes from one file: far above any real table (a
// phrase file of a million rows is about 27 MB), yet low enough that a file
// without end cannot use up the memory.
inline constexpr qint64 kMaxReadBytes = qint64(256) * 1024 * 1024;

// Why the file at `path` may not be opened for reading, judged without
// opening it: a folder, a pipe, a device or a socket (a link is judged by its
// target), a link to nothing, or a file larger than maxBytes. Empty when it
// may, or when nothing is there (the open then says why).
QString readableProblem(const QString& path, qint64 maxBytes = kMaxReadBytes);

// Opens a file for reading. Only a regular file, or a link to one, is opened:
// a folder, a pipe, a device or a socket is refused before any open (opening
// a pipe would wait for a writer), and so is a file larger than maxBytes.
// Returns an empty text on success, else the reason.
QString openForReading(QFile& file, qint64 maxBytes = kMaxReadBytes);

// Reads an open file to its end, handing each piece to `take`. Stops with a
// reason as soon as more than maxBytes arrive (a file that grows while it is
// read). Returns an empty text on success, else the reason.
QString readInPieces(QFile& file, const std::function<void(QByteArrayView piece)>& take,
                     qint64 maxBytes = kMaxReadBytes);

// Reads a whole file through openForReading and readInPieces; data is left as
// it was on failure. Returns an empty text on success, else the reason.
QString readWholeFile(const QString& path, QByteArray& data, qint64 maxBytes = kMaxReadBytes);

// The reason given for a file larger than maxBytes.
QString fileTooLargeReason(qint64 maxBytes);
