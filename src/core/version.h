#pragma once

#include <QString>

// The running application's version, fixed when it is built.
struct AppVersion {
    int majorNumber = 0;
    int minorNumber = 0;
    int patchNumber = 0;
    QString shortText; // "3.0.0"
    QString longText;  // "3.0.0 Linux x86_64"
};

const AppVersion& appVersion();
