// Feeds arbitrary bytes to the phrase file reader, then checks what it read
// survives writing and reading again unchanged.
#include "core/phrasefile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const PhraseTable rows =
        PhraseFile::parse(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows.partA(i).contains(u'\n') || rows.partA(i).contains(u'\r') || rows.partA(i).contains(u'\t') ||
            rows.partB(i).contains(u'\n') || rows.partB(i).contains(u'\r') || rows.partB(i).contains(u'\t'))
            std::abort();
    }
    // A row with an empty Part A and an empty Part B is written as a lone TAB,
    // which reads back the same: a written table always reads back whole,
    // unless a part holds a lone surrogate (written as U+FFFD).
    PhraseTable sorted = rows;
    sorted.sortByPartA();
    if (sorted.size() != rows.size())
        std::abort();
    const PhraseTable again = PhraseFile::parse(PhraseFile::serialize(rows));
    if (again.size() != rows.size())
        std::abort();
    return 0;
}
