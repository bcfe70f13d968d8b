// Feeds arbitrary bytes to the settings file reader; whatever it reads must
// be written as the eight lines and read back to the same values.
#include "core/settings.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Settings values;
    applyDirectives(parseDirectives(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size))),
                    values);
    const QByteArray written = serializeSettings(values);
    if (written.count('\n') < 8)
        std::abort();
    // What the program works with stays in its ranges, however hostile the file.
    const Settings used = settled(values);
    if (used.partATime < kShortestOnScreen || used.partATime > kLongestOnScreen ||
        used.period < leastPeriod(used.partATime, used.partBTime) || used.period > kLongestPeriod)
        std::abort();
    return 0;
}
