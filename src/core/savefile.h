#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QFile;
class QIODevice;

// Writes data to path through a temporary file renamed over the old one, so
// that a crash or a full disk never leaves a truncated file. Creates the
// folder when missing. Returns an empty text on success, else the reason.
QString writeFileAtomically(const QString& path, const QByteArray& data);

// The same, with the content written by `produce` (false when a write failed).
QString writeFileAtomically(const QString& path, const std::function<bool(QIODevice& out)>& produce);

// Opens a file for reading. Returns an empty text on success, else the reason.
QString openForReading(QFile& file);

// Reads a whole file. Returns an empty text on success, else the reason.
QString readWholeFile(const QString& path, QByteArray& data);
