#pragma once

#include <memory>

namespace platform {

class KeyState;

// Implemented once per operating system (native_*.cpp, chosen by CMake).
std::unique_ptr<KeyState> createNativeKeyState();
bool nativeTranslucentWindows();

} // namespace platform
