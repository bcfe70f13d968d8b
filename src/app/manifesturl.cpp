#include "app/manifesturl.h"

// Only a test build names the address before addresses.h does.
#ifdef GLIMMORA_MANIFEST_URL
#define GLIMMORA_TEST_BUILD_MANIFEST 1
#endif

#include "core/addresses.h"

QUrl updateManifestUrl() {
#ifdef GLIMMORA_TEST_BUILD_MANIFEST
    const QByteArray given = qgetenv("GLIMMORA_TEST_MANIFEST_URL");
    if (!given.isEmpty())
        return QUrl(QString::fromUtf8(given));
#endif
    return QUrl(QStringLiteral(GLIMMORA_MANIFEST_URL));
}
