/*
 * Encodes UTF-16 text as UTF-8 into a buffer the caller has sized, with a quick path for ASCII.
 */
#include "core/utf8.h"

#include <QChar>

#include <cstring>

char* appendUtf8(char* out, QStringView part) {
    const char16_t* p = part.utf16();
    const char16_t* const end = p + part.size();
    while (p < end) {
        // Runs of ASCII, four units at a time.
        while (end - p >= 4) {
            quint64 four;
            // Copying avoids reading a 64-bit value through a pointer aligned only for 16-bit
            // units.
            std::memcpy(&four, p, sizeof four);
            // Each 16-bit lane of the mask is 0xFF80, so a unit of 0x80 or more leaves a bit set,
            // whatever the byte order.
            if (four & 0xFF80FF80FF80FF80ULL)
                break;
            out[0] = char(p[0]);
            out[1] = char(p[1]);
            out[2] = char(p[2]);
            out[3] = char(p[3]);
            out += 4;
            p += 4;
        }
        if (p == end)
            break;
        char32_t c = *p++;
        if (c < 0x80) {
            *out++ = char(c);
            continue;
        }
        // A pair uses two units and gives four bytes, within the six reserved for them.
        if (QChar::isHighSurrogate(c) && p < end && QChar::isLowSurrogate(*p)) {
            c = QChar::surrogateToUcs4(char16_t(c), *p++);
        } else if (QChar::isSurrogate(c)) {
            c = 0xFFFD;
        }
        // U+00E9 gives 0xC3 here and 0xA9 from the shared last line.
        if (c < 0x800) {
            *out++ = char(0xC0 | (c >> 6));
        } else if (c < 0x10000) {
            *out++ = char(0xE0 | (c >> 12));
            *out++ = char(0x80 | ((c >> 6) & 0x3F));
        } else {
            *out++ = char(0xF0 | (c >> 18));
            *out++ = char(0x80 | ((c >> 12) & 0x3F));
            *out++ = char(0x80 | ((c >> 6) & 0x3F));
        }
        *out++ = char(0x80 | (c & 0x3F));
    }
    return out;
}
