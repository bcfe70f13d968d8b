// What the benchmark helpers share besides their texts: milliseconds from a
// timer's nanoseconds, and the process's own memory figures.
#pragma once

#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace bench {

inline double ms(qint64 ns) {
    return double(ns) / 1e6;
}

// A value of /proc/self/status such as "VmHWM", in kB; -1 when there is none.
inline long long procStatusKb(const char* name) {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f)
        return -1;
    char line[256];
    long long value = -1;
    const size_t n = std::strlen(name);
    while (std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, name, n) == 0 && line[n] == ':') {
            value = std::strtoll(line + n + 1, nullptr, 10);
            break;
        }
    }
    std::fclose(f);
    return value;
}

} // namespace bench
