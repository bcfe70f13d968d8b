#pragma once

// What the program's parts offer, by name: each is looked up in its part's
// module when first used (platform/parts.h). Plain C names, so that a module
// can be found by them on every system.

#include <QtGlobal>

class ManifestRequest;
class QTextDocument;
class QUrl;
class QWidget;

namespace platform {
class Dialogs;
}

extern "C" {

// The "update" part: a request for the manifest at `manifest`, owned by the caller.
Q_DECL_EXPORT ManifestRequest* glimmoraManifestRequest(const QUrl* manifest);

// The "print" part: takes the time stamp for the page footers, asks the user
// through `dialogs` how to print, and prints `text`. True when it printed.
Q_DECL_EXPORT bool glimmoraPrintHelp(QWidget* parent, const QTextDocument* text, platform::Dialogs* dialogs);

} // extern "C"
