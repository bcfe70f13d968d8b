/*
 * Builds the version record from build-time macros on the first call, then returns that same
 * object.
 */
#include "core/version.h"

#include "core/glimmora_version.h"

const AppVersion& appVersion() {
    static const AppVersion v{GLIMMORA_VERSION_MAJOR, GLIMMORA_VERSION_MINOR, GLIMMORA_VERSION_PATCH,
                              QStringLiteral(GLIMMORA_VERSION_TEXT),
                              QStringLiteral(GLIMMORA_VERSION_LONG_TEXT)};
    return v;
}
