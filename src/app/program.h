#pragma once

#include <QUrl>

// The program as it runs, from the command line to the end of its event loop:
// the display, the one running copy per set of files, the application and its
// quit on the system's request. `manifestUrl` is where its update check asks
// for the manifest. Returns main()'s exit status.
int runProgram(int& argc, char** argv, const QUrl& manifestUrl);
