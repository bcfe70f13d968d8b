#pragma once

#include "parts/entries.h"

#include <QString>

#include <memory>

// The parts of the program that are loaded when first used, as the rest of it
// calls them. Each call loads its part if need be; when that fails, it says
// nothing itself and *why holds the reason.
namespace parts {

// A request for the update manifest at `manifest`; null when the update part
// cannot be loaded.
std::unique_ptr<ManifestRequest> manifestRequest(const QUrl& manifest, QString* why);

// Prints the help text, after the print dialog (through `dialogs`). False when
// the print part cannot be loaded; true otherwise, whether or not the user printed.
bool printHelp(QWidget* parent, const QTextDocument& text, platform::Dialogs& dialogs, QString* why);

// Links both parts into this program (they are then never looked for as
// modules): for programs built with them, such as the tests.
void linkIn();

} // namespace parts
