#pragma once

#include "platform/desktop.h"
#include "platform/dialogs.h"
#include "platform/folders.h"
#include "platform/globalshortcuts.h"
#include "platform/keystate.h"
#include "platform/screen.h"
#include "platform/timer.h"

class QObject;

namespace platform {

// Everything the program asks of the operating system. main() makes the real
// ones and hands them to the application, which hands each window what it
// needs; tests hand it the fakes instead.
class Services {
public:
    virtual ~Services() = default;

    virtual Timer* createTimer(QObject* parent) = 0;
    virtual Dialogs& dialogs() = 0;
    virtual Desktop& desktop() = 0;
    virtual KeyState& keyState() = 0;
    virtual Screen& screen() = 0;
    virtual Folders& folders() = 0;
    virtual GlobalShortcuts& globalShortcuts() = 0;
};

} // namespace platform
