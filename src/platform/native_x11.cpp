// X11: the key state and the compositor test. Xlib's macros clash with Qt's
// headers, so Xlib is included here only, after Qt, and nothing of it leaks out.
#include "keystate.h"
#include "native.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace platform {

namespace {

// The X connection Qt uses; none under another platform (offscreen, Wayland).
Display* qtDisplay() {
    if (!qGuiApp)
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->display() : nullptr;
}

class X11KeyState final : public KeyState {
public:
    bool downArrowHeld() override {
        Display* display = qtDisplay();
        if (!display)
            return false;
        if (m_display != display) {
            m_display = display;
            m_downKey = XKeysymToKeycode(display, XK_Down);
        }
        if (m_downKey == 0)
            return false;
        // The keymap of the whole server: works whichever client has the focus.
        char keys[32] = {};
        XQueryKeymap(display, keys);
        return (keys[m_downKey / 8] & (1 << (m_downKey % 8))) != 0;
    }

private:
    Display* m_display = nullptr;
    KeyCode m_downKey = 0;
};

} // namespace

std::unique_ptr<KeyState> createNativeKeyState() {
    return std::make_unique<X11KeyState>();
}

bool nativeTranslucentWindows() {
    Display* display = qtDisplay();
    if (!display)
        return true; // not X11: Wayland and the offscreen platform compose windows themselves
    // A compositing manager owns the _NET_WM_CM_S<screen> selection.
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(DefaultScreen(display));
    const Atom atom = XInternAtom(display, name.constData(), False);
    return XGetSelectionOwner(display, atom) != 0;
}

} // namespace platform
