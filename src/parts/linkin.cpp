// Both parts linked into the program itself.
#include "parts/entries.h"
#include "parts/parts.h"
#include "platform/parts.h"
#include "platform/printdialog.h"

#include <cstring>

namespace parts {

namespace {
// The name is compared by content, so it must not be null; an unknown name gives null. The pointer
// loses its type here, and a caller has to cast it back to the exact signature before calling it.
QFunctionPointer updatePart(const char* name) {
    if (std::strcmp(name, "glimmoraManifestRequest") == 0)
        return reinterpret_cast<QFunctionPointer>(&glimmoraManifestRequest);
    return nullptr;
}

// Answers to two names, where updatePart knows one.
QFunctionPointer printPart(const char* name) {
    if (std::strcmp(name, "glimmoraPrintHelp") == 0)
        return reinterpret_cast<QFunctionPointer>(&glimmoraPrintHelp);
    if (std::strcmp(name, "glimmoraPrintDialog") == 0)
        return reinterpret_cast<QFunctionPointer>(&glimmoraPrintDialog);
    return nullptr;
}
} // namespace

void linkIn() {
    platform::linkPart(QStringLiteral("update"), &updatePart);
    platform::linkPart(QStringLiteral("print"), &printPart);
}

} // namespace parts
