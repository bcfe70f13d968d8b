// Feeds arbitrary text to the update manifest reader and the version
// comparison: they must neither crash nor read past the text, and a value
// found must be a piece of the text.
#include "core/manifest.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const std::optional<Manifest::Contents> m = Manifest::read(text)) {
        if (!text.contains(m->version) || !text.contains(m->description))
            std::abort();
        Manifest::isRunningVersion(m->version, 3, 0, 0);
    }
    Manifest::isRunningVersion(text, 0, 0, 0);
    return 0;
}
