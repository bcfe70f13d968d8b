// The program as it ships, but asking for the update manifest at the address
// in GLIMMORA_TEST_MANIFEST_URL (a server of the test's on this machine).
#include "app/program.h"

#include <cstdio>

int main(int argc, char* argv[]) {
    const QString manifest = qEnvironmentVariable("GLIMMORA_TEST_MANIFEST_URL");
    if (manifest.isEmpty()) {
        std::fputs("GLIMMORA_TEST_MANIFEST_URL is not set: it names the update manifest to ask for\n", stderr);
        return 2;
    }
    return runProgram(argc, argv, QUrl(manifest));
}
