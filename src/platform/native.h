#pragma once

#include <memory>

namespace platform {

class FullScreenWatch;
class GlobalShortcuts;
class KeyState;

// Implemented once per operating system (native_*.cpp, chosen by CMake).
std::unique_ptr<KeyState> createNativeKeyState();
bool nativeTranslucentWindows();
// Implemented once per operating system (globalshortcuts_*.cpp, chosen by CMake).
std::unique_ptr<GlobalShortcuts> createGlobalShortcuts();
// Implemented once per desktop (fullscreenwatch_*.cpp, chosen by CMake).
std::unique_ptr<FullScreenWatch> createFullScreenWatch();

} // namespace platform
