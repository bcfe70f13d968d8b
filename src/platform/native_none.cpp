// A system without a key-state service the program knows: the key is never held.
#include "platform/keystate.h"
#include "platform/native.h"

namespace platform {

namespace {

class NoKeyState final : public KeyState {
public:
    bool downArrowHeld() override { return false; }
};

} // namespace

std::unique_ptr<KeyState> createNativeKeyState() {
    return std::make_unique<NoKeyState>();
}

bool nativeTranslucentWindows() {
    return true;
}

} // namespace platform
