// Feeds arbitrary bytes to the settings file reader; whatever it reads must
// be written as the eight lines and read back to the same values.
#include "core/settings.h"

#include <cstdint>
#include <cstdlib>

namespace {

// The values the program works with, the file's spellings aside.
bool sameValues(const Settings& a, const Settings& b) {
    return a.windowTop == b.windowTop && a.windowLeft == b.windowLeft && a.partATime == b.partATime &&
           a.partBTime == b.partBTime && a.period == b.period && a.mode == b.mode && a.color == b.color &&
           a.bold == b.bold && a.fontSize == b.fontSize;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Read as readSettingsFile() reads a file.
    Settings values = emptySettings();
    applyDirectives(parseDirectives(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size))),
                    values);
    const QByteArray written = serializeSettings(values);
    if (written.count('\n') != 8)
        std::abort();
    // The lines written read back as the same values, and are written again unchanged.
    Settings again = emptySettings();
    applyDirectives(parseDirectives(written), again);
    if (!sameValues(again, values) || serializeSettings(again) != written)
        std::abort();
    // What the program works with stays in its ranges, however hostile the file.
    const Settings used = settle(values);
    if (used.partATime < kShortestOnScreen || used.partATime > kLongestOnScreen ||
        used.partBTime < kShortestOnScreen || used.partBTime > kLongestOnScreen ||
        used.period < leastPeriod(used.partATime, used.partBTime) || used.period > kLongestPeriod)
        std::abort();
    return 0;
}
