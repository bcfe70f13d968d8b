#include "platform/quitsignals.h"

namespace platform {

// Windows ends a GUI program through its windows (WM_CLOSE, WM_ENDSESSION),
// which Qt turns into the usual close events: there are no signals to watch.
QuitSignals::QuitSignals(QObject* parent) : QObject(parent) {}

QuitSignals::~QuitSignals() = default;

} // namespace platform
