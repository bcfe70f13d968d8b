// A system where the program knows no way to take keys from the desktop:
// every key stays with it.
#include "platform/globalshortcuts.h"
#include "platform/native.h"

namespace platform {

namespace {

class NoGlobalShortcuts final : public GlobalShortcuts {
public:
    QList<QKeySequence> take(const QList<QKeySequence>& keys) override {
        QList<QKeySequence> notTaken;
        for (const QKeySequence& key : keys) {
            if (!key.isEmpty())
                notTaken.append(key);
        }
        return notTaken;
    }
    void release() override {}
};

} // namespace

std::unique_ptr<GlobalShortcuts> createGlobalShortcuts() {
    return std::make_unique<NoGlobalShortcuts>();
}

} // namespace platform
