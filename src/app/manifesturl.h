#pragma once

#include <QUrl>

// Where the update check finds the manifest: the build's address. A test
// build, one given its own address on the compiler's command line, takes the
// address in the environment variable GLIMMORA_TEST_MANIFEST_URL instead when
// it is set (a server of the test's on a free port); the program as it ships
// never looks at the environment for it.
QUrl updateManifestUrl();
