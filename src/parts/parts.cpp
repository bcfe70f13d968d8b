/*
 * Turns the name of a part and of a function in it into a typed call. Both public functions go
 * through find() and give null or false when it returns no function.
 */
#include "parts/parts.h"

#include "parts/entries.h"
#include "platform/parts.h"
#include "update/manifestrequest.h"

namespace parts {

namespace {
// The cast checks nothing: Function must match the declaration in entries.h, which decltype
// ensures.
template <typename Function> Function find(const char* part, const char* name, QString* why) {
    return reinterpret_cast<Function>(platform::partFunction(QLatin1String(part), name, why));
}
} // namespace

std::unique_ptr<ManifestRequest> manifestRequest(const QUrl& manifest, QString* why) {
    const auto make = find<decltype(&glimmoraManifestRequest)>("update", "glimmoraManifestRequest", why);
    return std::unique_ptr<ManifestRequest>(make ? make(&manifest) : nullptr);
}

bool printHelp(QWidget* parent, const QTextDocument& text, platform::Dialogs& dialogs, QString* why) {
    const auto print = find<decltype(&glimmoraPrintHelp)>("print", "glimmoraPrintHelp", why);
    if (!print)
        return false;
    print(parent, &text, &dialogs);
    return true;
}

} // namespace parts
