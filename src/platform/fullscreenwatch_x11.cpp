#include "platform/fullscreenwatch.h"
#include "platform/native.h"

namespace platform {

namespace {
// Where the desktop does not tell which window is active and full screen.
class NoFullScreenWatch final : public FullScreenWatch {
public:
    bool fullScreen() const override { return false; }
};
} // namespace

std::unique_ptr<FullScreenWatch> createFullScreenWatch() {
    return std::make_unique<NoFullScreenWatch>();
}

} // namespace platform
