// X11: the key state and the compositor test. Xlib's macros clash with Qt's
// headers, so Xlib is included here only, after Qt, and nothing of it leaks out.
#include "platform/keystate.h"
#include "platform/native.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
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

// The down arrow's state, from a connection of the key state's own to the
// server Qt uses. Where the server has the X Input extension 2, it follows
// the key's raw presses and releases, which come whichever client has the
// focus, so that a question costs no round trip to the server: asked twenty
// times a second during a run, each answer would otherwise wake the program
// once more. Elsewhere it asks the server for the keymap each time.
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
        if (display == m_own && m_inputOpcode >= 0) {
            if (!m_following)
                follow();
            readEvents();
            return m_held;
        }
        return keymapSaysHeld(display);
    }

    void rest() override {
        if (!m_following)
            return;
        // Raw key events of every program would otherwise pile up unread.
        selectRawKeys(false);
        XSync(m_own, False);
        readEvents();
        m_following = false;
    }

private:
    Display* keyDisplay() {
        Display* qt = qtDisplay();
        if (!qt)
            return nullptr;
        if (!m_own && !m_ownFailed) {
            m_own = XOpenDisplay(DisplayString(qt));
            m_ownFailed = m_own == nullptr;
            if (m_own) {
                // Not handed to a browser or a print job started from here.
                fcntl(ConnectionNumber(m_own), F_SETFD, FD_CLOEXEC);
                // From 2.1 on, raw events come to every client that asks,
                // even while another holds a grab (a window manager's keys).
                int event = 0, error = 0, major = 2, minor = 1;
                const bool raw = XQueryExtension(m_own, "XInputExtension", &m_inputOpcode, &event, &error) &&
                                 XIQueryVersion(m_own, &major, &minor) == Success &&
                                 (major > 2 || (major == 2 && minor >= 1));
                if (!raw)
                    m_inputOpcode = -1;
            }
        }
        return m_own ? m_own : qt;
    }

    bool keymapSaysHeld(Display* display) const {
        // The keymap of the whole server: works whichever client has the focus.
        char keys[32] = {};
        XQueryKeymap(display, keys);
        return (keys[m_downKey / 8] & (1 << (m_downKey % 8))) != 0;
    }

    void selectRawKeys(bool on) {
        unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
        if (on) {
            XISetMask(bits, XI_RawKeyPress);
            XISetMask(bits, XI_RawKeyRelease);
        }
        XIEventMask mask{XIAllMasterDevices, int(sizeof bits), bits};
        XISelectEvents(m_own, DefaultRootWindow(m_own), &mask, 1);
    }

    // Starts following the key: events from now on, over the state asked for
    // once. Events that came before the answer are older than it, and read
    // after it, in order, they leave the key as its last change left it.
    void follow() {
        selectRawKeys(true);
        m_held = keymapSaysHeld(m_own);
        m_following = true;
    }

    void readEvents() {
        while (XPending(m_own) > 0) {
            XEvent event;
            XNextEvent(m_own, &event);
            XGenericEventCookie* cookie = &event.xcookie;
            if (cookie->type != GenericEvent || cookie->extension != m_inputOpcode || !XGetEventData(m_own, cookie))
                continue;
            if (cookie->evtype == XI_RawKeyPress || cookie->evtype == XI_RawKeyRelease) {
                const auto* raw = static_cast<const XIRawEvent*>(cookie->data);
                if (raw->detail == m_downKey)
                    m_held = cookie->evtype == XI_RawKeyPress;
            }
            XFreeEventData(m_own, cookie);
        }
    }

    Display* m_own = nullptr;
    bool m_ownFailed = false;
    int m_inputOpcode = -1;
    bool m_following = false;
    bool m_held = false;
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
