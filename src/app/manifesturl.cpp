#include "manifesturl.h"

#include "addresses.h"

QUrl updateManifestUrl() {
    return QUrl(QStringLiteral(GLIMMORA_MANIFEST_URL));
}
