#pragma once

#include <QString>
#include <QtGlobal>

class QSettings;

// The options files beside the settings file ("glimmora.ini"), read and
// written through QSettings.
namespace IniFile {
// The most an options file may hold: its options take a few hundred bytes,
// and QSettings holds the whole file, parsed, for every read and write. Like
// the desktop's autostart entry, another file of keys and values.
inline constexpr qint64 kMaxBytes = 1024 * 1024;

// Why QSettings may not be given the file at `path`, checked before each
// read and each write: QSettings opens what it finds unchecked, and opening a
// pipe waits for a writer for ever, a device may never end. Empty when it may:
// a regular file of at most kMaxBytes (or a link to one), or nothing there yet.
// For writing, a link to nothing is refused too (see writeTarget).
QString readProblem(const QString& path);
QString writeProblem(const QString& path);

// "true" or "false" in any case, around any spaces; anything else, or nothing, is `fallback`.
bool readBool(const QSettings& file, const QString& key, bool fallback);
// Why the file could not be written after sync(), for the user; empty when it was.
QString writeError(const QSettings& file);
} // namespace IniFile
