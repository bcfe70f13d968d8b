// Windows: the key state of the whole desktop.
#include "platform/keystate.h"
#include "platform/native.h"

#include <windows.h>

namespace platform {

namespace {

class WinKeyState final : public KeyState {
public:
    bool downArrowHeld() override { return (GetAsyncKeyState(VK_DOWN) & 0x8000) != 0; }
};

} // namespace

std::unique_ptr<KeyState> createNativeKeyState() {
    return std::make_unique<WinKeyState>();
}

bool nativeTranslucentWindows() {
    return true; // the desktop window manager always composes
}

} // namespace platform
