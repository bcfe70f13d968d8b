#pragma once

#include <QByteArray>
#include <QString>

// Writes data to path through a temporary file renamed over the old one, so
// that a crash or a full disk never leaves a truncated file. Creates the
// folder when missing. Returns an empty text on success, else the reason.
QString writeFileAtomically(const QString& path, const QByteArray& data);

// Reads a whole file. Returns an empty text on success, else the reason.
QString readWholeFile(const QString& path, QByteArray& data);
