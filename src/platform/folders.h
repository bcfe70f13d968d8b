#pragma once

#include <QString>

namespace platform {

class Folders {
public:
    virtual ~Folders() = default;
    // The user's folder for preference files, created when missing.
    virtual QString preferencesFolder() = 0;
    // "Documents" at the top of the startup volume when it exists, else the user's documents.
    virtual QString documentsFolder() = 0;
};

} // namespace platform
