#pragma once

#include <QUrl>

// Where the update check finds the manifest: the build's address.
QUrl updateManifestUrl();
