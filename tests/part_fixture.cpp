// A part for the loader to find beside the test program.
#include <QtGlobal>

extern "C" Q_DECL_EXPORT int glimmoraAnswer() {
    return 42;
}
