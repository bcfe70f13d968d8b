/*
 * Hands the command line and the build's manifest address to runProgram().
 */
#include "app/program.h"
#include "core/addresses.h"

int main(int argc, char* argv[]) {
    return runProgram(argc, argv, QUrl(QStringLiteral(GLIMMORA_MANIFEST_URL)));
}
