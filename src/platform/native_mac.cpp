// macOS: the key state through Quartz event services.
#include "platform/keystate.h"
#include "platform/native.h"

#include <ApplicationServices/ApplicationServices.h>

namespace platform {

namespace {

constexpr CGKeyCode kVirtualKeyDownArrow = 125;

class MacKeyState final : public KeyState {
public:
    bool downArrowHeld() override {
        return CGEventSourceKeyState(kCGEventSourceStateCombinedSessionState, kVirtualKeyDownArrow);
    }
};

} // namespace

std::unique_ptr<KeyState> createNativeKeyState() {
    return std::make_unique<MacKeyState>();
}

bool nativeTranslucentWindows() {
    return true; // the window server always composes
}

} // namespace platform
