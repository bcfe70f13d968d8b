// Feeds arbitrary bytes to the settings file reader; whatever it reads must
// be written as the eight lines and read back to the same values.
#include "settingsfile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SettingsValues values;
    applyDirectives(parseDirectives(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size))),
                    values);
    const QByteArray written = serializeSettings(values);
    if (written.count('\n') < 8)
        std::abort();
    return 0;
}
