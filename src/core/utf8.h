#pragma once

#include <QStringView>

// Appends text as UTF-8 at `out`, which has room for three bytes for each
// UTF-16 unit, and returns where it ended; a lone surrogate becomes U+FFFD.
// The files the program writes in bulk are encoded with it, a row at a time
// into one buffer.
char* appendUtf8(char* out, QStringView text);
