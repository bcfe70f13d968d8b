#pragma once

#include "platform/autostart.h"
#include "platform/desktop.h"
#include "platform/desktopshortcuts.h"
#include "platform/dialogs.h"
#include "platform/folders.h"
#include "platform/fullscreenwatch.h"
#include "platform/globalshortcuts.h"
#include "platform/keystate.h"
#include "platform/screen.h"
#include "platform/speaker.h"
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
    // Made at the first call, so that a program that never asks opens no
    // second connection to the display.
    virtual FullScreenWatch& fullScreenWatch() = 0;
    virtual Autostart& autostart() = 0;
    // The desktop's own shortcuts, where the desktop keeps them for the
    // programs (a Wayland session with the desktop portal's GlobalShortcuts);
    // null elsewhere, where the program takes its keys itself.
    virtual DesktopShortcuts* desktopShortcuts() = 0;
    // The speech engine, started at the first call: a program that never
    // speaks starts none.
    virtual Speaker& speaker() = 0;
};

} // namespace platform
