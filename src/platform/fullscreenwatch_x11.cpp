#include "platform/fullscreenwatch.h"
#include "platform/native.h"

#include <QGuiApplication>
#include <QSocketNotifier>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace platform {

namespace {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using XcbReply = std::unique_ptr<T, FreeDeleter>;

// The active window as the window manager names it on the root window
// (_NET_ACTIVE_WINDOW), and whether its _NET_WM_STATE holds
// _NET_WM_STATE_FULLSCREEN. Both are followed through PropertyNotify events
// on a connection of the watch's own, so that the event masks of Qt's
// connection stay as Qt set them: the root window for the active window,
// and the active window itself for its state, the selection moving along
// with the active window. Errors (a window destroyed before its state could
// be read) come back as events or replies and are taken as "not full screen".
class X11FullScreenWatch final : public FullScreenWatch {
public:
    X11FullScreenWatch();
    ~X11FullScreenWatch() override;

    bool fullScreen() const override { return m_fullScreen; }

private:
    void readEvents();
    void handle(const xcb_generic_event_t* event);
    void followActiveWindow();
    void readState();
    void setFullScreen(bool fullScreen);
    void selectEvents(xcb_window_t window, uint32_t mask);
    // Ends the watch when the connection broke (the X server went away).
    bool broken();

    xcb_connection_t* m_connection = nullptr;
    QSocketNotifier* m_notifier = nullptr;
    xcb_window_t m_root = XCB_NONE;
    xcb_window_t m_active = XCB_NONE;
    xcb_atom_t m_activeWindowAtom = XCB_NONE;
    xcb_atom_t m_stateAtom = XCB_NONE;
    xcb_atom_t m_fullScreenAtom = XCB_NONE;
    bool m_fullScreen = false;
};

X11FullScreenWatch::X11FullScreenWatch() {
    // Under another Qt platform (offscreen, Wayland) the program's windows
    // are not on the X server's screen, whatever DISPLAY says.
    if (qGuiApp && QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return;
    int screenNumber = 0;
    m_connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(m_connection)) {
        xcb_disconnect(m_connection);
        m_connection = nullptr;
        return;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    if (screens.rem == 0) {
        xcb_disconnect(m_connection);
        m_connection = nullptr;
        return;
    }
    m_root = screens.data->root;

    const auto intern = [this](const char* name) {
        return xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name);
    };
    const xcb_intern_atom_cookie_t cookies[] = {intern("_NET_ACTIVE_WINDOW"), intern("_NET_WM_STATE"),
                                                intern("_NET_WM_STATE_FULLSCREEN")};
    xcb_atom_t* atoms[] = {&m_activeWindowAtom, &m_stateAtom, &m_fullScreenAtom};
    for (int i = 0; i < 3; ++i) {
        XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(m_connection, cookies[i], nullptr));
        if (reply)
            *atoms[i] = reply->atom;
    }

    selectEvents(m_root, XCB_EVENT_MASK_PROPERTY_CHANGE);
    followActiveWindow(); // nothing is connected yet: this only sets where the watch starts

    m_notifier = new QSocketNotifier(xcb_get_file_descriptor(m_connection), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &X11FullScreenWatch::readEvents);
    // Events that came in with the replies above wait in xcb's queue, where
    // the notifier does not see them.
    readEvents();
}

X11FullScreenWatch::~X11FullScreenWatch() {
    delete m_notifier;
    if (m_connection)
        xcb_disconnect(m_connection);
}

void X11FullScreenWatch::selectEvents(xcb_window_t window, uint32_t mask) {
    // Only this connection's interest in the window changes; an error (the
    // window is gone) comes back as an event, and is passed over there.
    xcb_change_window_attributes(m_connection, window, XCB_CW_EVENT_MASK, &mask);
}

void X11FullScreenWatch::readEvents() {
    if (!m_connection || broken())
        return;
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
        handle(event);
        std::free(event);
    }
    xcb_flush(m_connection);
    broken();
}

void X11FullScreenWatch::handle(const xcb_generic_event_t* event) {
    switch (event->response_type & 0x7f) {
    case 0:
        // An error of a request without a reply, as when the active window
        // was destroyed before its selection was taken off: nothing to do.
        return;
    case XCB_PROPERTY_NOTIFY: {
        const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (notify->window == m_root && notify->atom == m_activeWindowAtom)
            followActiveWindow();
        else if (notify->window == m_active && notify->atom == m_stateAtom)
            readState();
        return;
    }
    case XCB_DESTROY_NOTIFY: {
        const auto* notify = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
        if (notify->window == m_active) {
            m_active = XCB_NONE;
            setFullScreen(false);
        }
        return;
    }
    default:
        return;
    }
}

void X11FullScreenWatch::followActiveWindow() {
    xcb_window_t active = XCB_NONE;
    if (m_activeWindowAtom != XCB_NONE) {
        const xcb_get_property_cookie_t cookie =
            xcb_get_property(m_connection, 0, m_root, m_activeWindowAtom, XCB_ATOM_WINDOW, 0, 1);
        XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(m_connection, cookie, nullptr));
        // Missing (no window manager) or of another type: no active window.
        if (reply && reply->type == XCB_ATOM_WINDOW && reply->format == 32
            && xcb_get_property_value_length(reply.get()) >= int(sizeof(xcb_window_t)))
            active = *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
    }
    if (active == m_root)
        active = XCB_NONE;
    if (active != m_active) {
        if (m_active != XCB_NONE)
            selectEvents(m_active, XCB_EVENT_MASK_NO_EVENT);
        m_active = active;
        // Selected before its state is read: a change from then on comes as an event.
        if (m_active != XCB_NONE)
            selectEvents(m_active, XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY);
    }
    readState();
}

void X11FullScreenWatch::readState() {
    bool fullScreen = false;
    if (m_active != XCB_NONE && m_stateAtom != XCB_NONE && m_fullScreenAtom != XCB_NONE) {
        const xcb_get_property_cookie_t cookie =
            xcb_get_property(m_connection, 0, m_active, m_stateAtom, XCB_ATOM_ATOM, 0, 1024);
        xcb_generic_error_t* error = nullptr;
        XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(m_connection, cookie, &error));
        std::free(error); // BadWindow: the window is gone, so not full screen
        if (reply && reply->type == XCB_ATOM_ATOM && reply->format == 32) {
            const auto* states = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
            const int count = xcb_get_property_value_length(reply.get()) / int(sizeof(xcb_atom_t));
            for (int i = 0; i < count && !fullScreen; ++i)
                fullScreen = states[i] == m_fullScreenAtom;
        }
    }
    setFullScreen(fullScreen);
}

void X11FullScreenWatch::setFullScreen(bool fullScreen) {
    if (fullScreen == m_fullScreen)
        return;
    m_fullScreen = fullScreen;
    emit fullScreenChanged(fullScreen);
}

bool X11FullScreenWatch::broken() {
    if (!xcb_connection_has_error(m_connection))
        return false;
    m_notifier->setEnabled(false);
    m_active = XCB_NONE;
    setFullScreen(false);
    return true;
}

} // namespace

std::unique_ptr<FullScreenWatch> createFullScreenWatch() {
    return std::make_unique<X11FullScreenWatch>();
}

} // namespace platform
