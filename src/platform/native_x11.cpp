// X11: the key state and the compositor test. Xlib's macros clash with Qt's
// headers, so Xlib is included here only, after Qt, and nothing of it leaks out.
#include "keystate.h"
#include "native.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <fcntl.h>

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
    ~X11KeyState() override {
        if (m_own)
            XCloseDisplay(m_own);
    }

    bool downArrowHeld() override {
        Display* display = keyDisplay();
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
    // A connection of the key state's own to the server Qt uses. The query
    // waits for the server's answer; on Qt's connection, that answer would
    // also wake Qt's event thread, twenty times a second during a run.
    Display* keyDisplay() {
        Display* qt = qtDisplay();
        if (!qt)
            return nullptr;
        if (!m_own && !m_ownFailed) {
            m_own = XOpenDisplay(DisplayString(qt));
            m_ownFailed = m_own == nullptr;
            if (m_own) // not handed to a browser or a print job started from here
                fcntl(ConnectionNumber(m_own), F_SETFD, FD_CLOEXEC);
        }
        return m_own ? m_own : qt;
    }

    Display* m_own = nullptr;
    bool m_ownFailed = false;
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
