#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// The update manifest: a small text with three elements, each an opening tag,
// a value and a closing tag, e.g. <CurrentVersion>3.1.0</CurrentVersion>. It
// is searched as text, not parsed as XML: the elements may stand anywhere,
// in any order, inside other elements or not.
namespace Manifest {

// The text between the first opening tag of `name` and the first closing tag
// after it, unchanged (spaces and line breaks kept, entities not decoded);
// tags match ignoring case. None when either tag is missing.
std::optional<QString> value(QStringView source, QStringView name);

struct Contents {
    QString version;     // "CurrentVersion": dot-separated numbers, major first
    QString description; // "Description": shown as written
    bool free = false;   // "Free" equal to "Yes", ignoring case
};

// The three values of a manifest (a missing one is empty); none when the text
// has no version element at all, and so is no manifest.
std::optional<Contents> read(QStringView source);

// Whether a published version is the running one: its first three
// dot-separated fields, each read from its leading digits (an empty, missing
// or other field is 0), equal major, minor and patch. Further fields are ignored.
bool isRunningVersion(QStringView published, int major, int minor, int patch);

// The new-version dialog's message.
QString upgradeMessage(const QString& published, const QString& running, bool free);

} // namespace Manifest
