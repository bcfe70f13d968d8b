#pragma once

namespace platform {

// The keyboard as it is at this moment, whichever application is in front.
class KeyState {
public:
    virtual ~KeyState() = default;
    virtual bool downArrowHeld() = 0;
};

} // namespace platform
