#pragma once

#include "platform/desktop.h"
#include "platform/dialogs.h"
#include "platform/folders.h"
#include "platform/keystate.h"
#include "platform/screen.h"
#include "platform/timer.h"

class QObject;

namespace platform {

// Everything the program asks of the operating system. Code outside this
// folder reaches the OS only through here; tests install a fake.
class Services {
public:
    virtual ~Services() = default;

    virtual Timer* createTimer(QObject* parent) = 0;
    virtual Dialogs& dialogs() = 0;
    virtual Desktop& desktop() = 0;
    virtual KeyState& keyState() = 0;
    virtual Screen& screen() = 0;
    virtual Folders& folders() = 0;
};

// The services in use: the real ones unless others were installed.
Services& services();

// Installs other services (not owned); nullptr goes back to the real ones.
void installServices(Services* services);

} // namespace platform
