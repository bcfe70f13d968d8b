#pragma once

namespace platform {

// The keyboard as it is at this moment, whichever application is in front.
class KeyState {
public:
    virtual ~KeyState() = default;
    virtual bool downArrowHeld() = 0;
    // No key is asked about until the next downArrowHeld(): a backend that
    // follows the keyboard by its events stops following it here.
    virtual void rest() {}
};

} // namespace platform
