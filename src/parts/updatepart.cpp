// The update part: the manifest request with the network library it needs.
#include "parts/entries.h"
#include "update/updatecheck.h"

ManifestRequest* glimmoraManifestRequest(const QUrl* manifest) {
    return new UpdateCheck(*manifest);
}
