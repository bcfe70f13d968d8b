#pragma once

#include <QString>

class QSettings;

// The options files beside the settings file ("glimmora.ini"), read and
// written through QSettings.
namespace IniFile {
// "true" or "false" in any case, around any spaces; anything else, or nothing, is `fallback`.
bool readBool(const QSettings& file, const QString& key, bool fallback);
// Why the file could not be written after sync(), for the user; empty when it was.
QString writeError(const QSettings& file);
} // namespace IniFile
