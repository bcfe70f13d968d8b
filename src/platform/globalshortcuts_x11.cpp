// X11: keys taken from the whole desktop by passive grabs on the root window,
// made on Qt's own xcb connection so that the presses arrive with Qt's other
// events. Only xcb is included here, and <X11/keysym.h>, which holds nothing
// but the numbers of the key symbols: no Xlib macro can reach Qt's headers.
#include "platform/globalshortcuts.h"
#include "platform/native.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QSet>
#include <QtGui/qguiapplication_platform.h>

#include <X11/keysym.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace platform {

namespace {

// The X connection Qt uses; none under another platform (offscreen, Wayland).
xcb_connection_t* qtConnection() {
    if (!qGuiApp)
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// The X key symbol of a Qt key; 0 for a key this program does not know.
xcb_keysym_t keysymFor(int key) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return XK_a + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return XK_0 + (key - Qt::Key_0);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return XK_F1 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Space:
        return XK_space;
    case Qt::Key_Minus:
        return XK_minus;
    case Qt::Key_Equal:
        return XK_equal;
    case Qt::Key_Comma:
        return XK_comma;
    case Qt::Key_Period:
        return XK_period;
    case Qt::Key_Slash:
        return XK_slash;
    case Qt::Key_Backslash:
        return XK_backslash;
    case Qt::Key_Semicolon:
        return XK_semicolon;
    case Qt::Key_Apostrophe:
        return XK_apostrophe;
    case Qt::Key_QuoteLeft:
        return XK_grave;
    case Qt::Key_BracketLeft:
        return XK_bracketleft;
    case Qt::Key_BracketRight:
        return XK_bracketright;
    case Qt::Key_Escape:
        return XK_Escape;
    case Qt::Key_Tab:
        return XK_Tab;
    case Qt::Key_Backspace:
        return XK_BackSpace;
    case Qt::Key_Return:
        return XK_Return;
    case Qt::Key_Enter:
        return XK_KP_Enter;
    case Qt::Key_Insert:
        return XK_Insert;
    case Qt::Key_Delete:
        return XK_Delete;
    case Qt::Key_Pause:
        return XK_Pause;
    case Qt::Key_Print:
        return XK_Print;
    case Qt::Key_Home:
        return XK_Home;
    case Qt::Key_End:
        return XK_End;
    case Qt::Key_Left:
        return XK_Left;
    case Qt::Key_Up:
        return XK_Up;
    case Qt::Key_Right:
        return XK_Right;
    case Qt::Key_Down:
        return XK_Down;
    case Qt::Key_PageUp:
        return XK_Prior;
    case Qt::Key_PageDown:
        return XK_Next;
    default:
        return 0;
    }
}

// Which modifier bits the server gives to Alt, Super and the two locks besides
// Caps Lock, read from its modifier mapping: the keyboard decides them.
struct ModifierMasks {
    uint16_t alt = 0;
    uint16_t super = 0;
    uint16_t numLock = 0;
    uint16_t scrollLock = 0;
};

ModifierMasks readModifierMasks(xcb_connection_t* connection, xcb_key_symbols_t* symbols) {
    ModifierMasks masks;
    // A key symbol named on two modifiers counts on the first, as Xlib's own
    // programs read the mapping. Shift, Lock and Control (the first three)
    // are fixed and never Alt or Super.
    const auto note = [](uint16_t& found, uint16_t mask) {
        if (found == 0)
            found = mask;
    };
    xcb_get_modifier_mapping_reply_t* reply =
        xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr);
    if (reply) {
        const xcb_keycode_t* keycodes = xcb_get_modifier_mapping_keycodes(reply);
        const int perModifier = reply->keycodes_per_modifier;
        for (int modifier = 3; modifier < 8; ++modifier) {
            const auto mask = uint16_t(1u << modifier);
            for (int i = 0; i < perModifier; ++i) {
                const xcb_keycode_t keycode = keycodes[modifier * perModifier + i];
                if (keycode == 0)
                    continue;
                for (int column = 0; column < 4; ++column) {
                    switch (xcb_key_symbols_get_keysym(symbols, keycode, column)) {
                    case XK_Num_Lock:
                        note(masks.numLock, mask);
                        break;
                    case XK_Scroll_Lock:
                        note(masks.scrollLock, mask);
                        break;
                    case XK_Alt_L:
                    case XK_Alt_R:
                        note(masks.alt, mask);
                        break;
                    case XK_Super_L:
                    case XK_Super_R:
                        note(masks.super, mask);
                        break;
                    default:
                        break;
                    }
                }
            }
        }
        std::free(reply);
    }
    // The usual places where the mapping names no Alt or Super key.
    note(masks.alt, XCB_MOD_MASK_1);
    note(masks.super, XCB_MOD_MASK_4);
    return masks;
}

// The modifier bits that make up a combination; those X cannot express (the
// keypad flag, which lies in the key itself) are left out.
uint16_t modifierBits(Qt::KeyboardModifiers modifiers, const ModifierMasks& masks) {
    uint16_t bits = 0;
    if (modifiers & Qt::ShiftModifier)
        bits |= XCB_MOD_MASK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        bits |= XCB_MOD_MASK_CONTROL;
    if (modifiers & Qt::AltModifier)
        bits |= masks.alt;
    if (modifiers & Qt::MetaModifier)
        bits |= masks.super;
    return bits;
}

// Every set of the lock bits, the empty one first: a grab holds one exact
// modifier set, so each key is grabbed once with each of them.
std::vector<uint16_t> lockSets(const ModifierMasks& masks) {
    std::vector<uint16_t> sets{0};
    for (const uint16_t lock : {uint16_t(XCB_MOD_MASK_LOCK), masks.numLock, masks.scrollLock}) {
        if (lock == 0)
            continue;
        const std::size_t count = sets.size();
        for (std::size_t i = 0; i < count; ++i) {
            if ((sets[i] & lock) == 0)
                sets.push_back(sets[i] | lock);
        }
    }
    return sets;
}

class X11GlobalShortcuts final : public GlobalShortcuts, public QAbstractNativeEventFilter {
public:
    ~X11GlobalShortcuts() override { release(); }

    QList<QKeySequence> take(const QList<QKeySequence>& keys) override {
        release();
        QList<QKeySequence> notTaken;
        xcb_connection_t* connection = qtConnection();
        if (!connection) {
            for (const QKeySequence& key : keys) {
                if (!key.isEmpty())
                    notTaken.append(key);
            }
            return notTaken;
        }
        if (!m_filtering) {
            QCoreApplication::instance()->installNativeEventFilter(this);
            m_filtering = true;
        }
        m_connection = connection;
        xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(connection);
        const ModifierMasks masks = readModifierMasks(connection, symbols);
        m_lockBits = XCB_MOD_MASK_LOCK | masks.numLock | masks.scrollLock;
        const std::vector<uint16_t> locks = lockSets(masks);
        for (int index = 0; index < keys.size(); ++index) {
            const QKeySequence& key = keys.at(index);
            if (key.isEmpty())
                continue;
            if (!grab(index, key, symbols, masks, locks))
                notTaken.append(key);
        }
        xcb_key_symbols_free(symbols);
        xcb_flush(connection);
        return notTaken;
    }

    void release() override {
        m_keys.clear();
        m_down.clear();
        m_lastRelease = {};
        if (m_grabs.empty())
            return;
        // Closing the connection gave everything back already.
        if (qtConnection() == m_connection) {
            ungrab(m_grabs);
            xcb_flush(m_connection);
        }
        m_grabs.clear();
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (m_keys.empty() || eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_KEY_PRESS) {
            const auto* press = reinterpret_cast<const xcb_key_press_event_t*>(event);
            const int index = indexOf(press->detail, press->state);
            if (index < 0)
                return false;
            // Auto-repeat of a held key: where the server reports it as
            // presses alone (Qt asks for that), the key is still down; where
            // it sends a release before each, that release came the same
            // moment (the server reads its clock for each, so allow 1 ms).
            const bool repeat = m_down.contains(press->detail) || (m_lastRelease.keycode == press->detail &&
                                                                   press->time - m_lastRelease.time <= 1);
            m_down.insert(press->detail);
            if (!repeat)
                emit pressed(index);
            return true;
        }
        if (type == XCB_KEY_RELEASE) {
            const auto* keyRelease = reinterpret_cast<const xcb_key_release_event_t*>(event);
            if (!m_down.remove(keyRelease->detail))
                return false;
            m_lastRelease = {keyRelease->detail, keyRelease->time};
            return true;
        }
        return false;
    }

private:
    struct Grab {
        xcb_window_t root;
        xcb_keycode_t keycode;
        uint16_t modifiers; // with lock bits
    };
    struct TakenKey {
        int index;
        std::vector<xcb_keycode_t> keycodes;
        uint16_t modifiers; // without lock bits
    };
    struct KeyRelease {
        xcb_keycode_t keycode = 0;
        xcb_timestamp_t time = 0;
    };

    // Grabs one key with every lock set on every screen; all or nothing.
    bool grab(int index, const QKeySequence& key, xcb_key_symbols_t* symbols, const ModifierMasks& masks,
              const std::vector<uint16_t>& locks) {
        if (key.count() != 1)
            return false;
        const xcb_keysym_t keysym = keysymFor(key[0].key());
        if (keysym == 0)
            return false;
        std::vector<xcb_keycode_t> keycodes;
        if (xcb_keycode_t* found = xcb_key_symbols_get_keycode(symbols, keysym)) {
            for (const xcb_keycode_t* code = found; *code != XCB_NO_SYMBOL; ++code)
                keycodes.push_back(*code);
            std::free(found);
        }
        if (keycodes.empty())
            return false; // this keyboard has no such key
        const uint16_t modifiers = modifierBits(key[0].keyboardModifiers(), masks);

        std::vector<Grab> grabs;
        std::vector<xcb_void_cookie_t> cookies;
        for (auto screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection)); screens.rem;
             xcb_screen_next(&screens)) {
            for (const xcb_keycode_t keycode : keycodes) {
                for (const uint16_t lock : locks) {
                    const Grab grab{screens.data->root, keycode, uint16_t(modifiers | lock)};
                    grabs.push_back(grab);
                    cookies.push_back(xcb_grab_key_checked(m_connection, 0, grab.root, grab.modifiers,
                                                           grab.keycode, XCB_GRAB_MODE_ASYNC,
                                                           XCB_GRAB_MODE_ASYNC));
                }
            }
        }
        // BadAccess: another program holds the combination (with some lock
        // set, at least). Any other error leaves the key untaken just as well.
        bool grabbed = true;
        for (const xcb_void_cookie_t cookie : cookies) {
            if (xcb_generic_error_t* error = xcb_request_check(m_connection, cookie)) {
                grabbed = false;
                std::free(error);
            }
        }
        if (!grabbed) {
            // Ungrabbing touches only this program's grabs, never the other's.
            ungrab(grabs);
            return false;
        }
        m_grabs.insert(m_grabs.end(), grabs.begin(), grabs.end());
        m_keys.push_back({index, keycodes, modifiers});
        return true;
    }

    void ungrab(const std::vector<Grab>& grabs) {
        for (const Grab& grab : grabs)
            xcb_ungrab_key(m_connection, grab.keycode, grab.root, grab.modifiers);
    }

    // The index of the taken key that a press of `keycode` with `state` is, or -1.
    int indexOf(xcb_keycode_t keycode, uint16_t state) const {
        // The low eight bits are the modifiers; the pointer buttons and the
        // keyboard group lie above them.
        const uint16_t modifiers = state & 0xff & ~m_lockBits;
        for (const TakenKey& key : m_keys) {
            if (key.modifiers != modifiers)
                continue;
            for (const xcb_keycode_t code : key.keycodes) {
                if (code == keycode)
                    return key.index;
            }
        }
        return -1;
    }

    xcb_connection_t* m_connection = nullptr;
    bool m_filtering = false;
    uint16_t m_lockBits = 0;
    std::vector<Grab> m_grabs;
    std::vector<TakenKey> m_keys;
    QSet<xcb_keycode_t> m_down; // taken keys pressed and not yet released
    KeyRelease m_lastRelease;
};

} // namespace

std::unique_ptr<GlobalShortcuts> createGlobalShortcuts() {
    return std::make_unique<X11GlobalShortcuts>();
}

} // namespace platform
