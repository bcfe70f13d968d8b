// macOS: keys taken from the whole desktop with the Carbon hot key service,
// which sends one kEventHotKeyPressed per press (none for auto-repeat) to the
// application's event target, which Qt's event loop serves.
#include "platform/globalshortcuts.h"
#include "platform/native.h"

#include <QCoreApplication>

#include <optional>
#include <vector>

#include <Carbon/Carbon.h>

namespace platform {

namespace {

// The signature of this program's hot keys: "Glmr".
constexpr OSType kSignature = (OSType('G') << 24) | (OSType('l') << 16) | (OSType('m') << 8) | OSType('r');

// Pairs a Qt key, without modifiers, with the virtual key code that Carbon registers it by.
struct KeyCodeEntry {
    int key;
    UInt32 code;
};

// Mac virtual key codes follow the keys' places on the board, not the alphabet.
constexpr KeyCodeEntry kKeyCodes[] = {
    {Qt::Key_A, kVK_ANSI_A},
    {Qt::Key_B, kVK_ANSI_B},
    {Qt::Key_C, kVK_ANSI_C},
    {Qt::Key_D, kVK_ANSI_D},
    {Qt::Key_E, kVK_ANSI_E},
    {Qt::Key_F, kVK_ANSI_F},
    {Qt::Key_G, kVK_ANSI_G},
    {Qt::Key_H, kVK_ANSI_H},
    {Qt::Key_I, kVK_ANSI_I},
    {Qt::Key_J, kVK_ANSI_J},
    {Qt::Key_K, kVK_ANSI_K},
    {Qt::Key_L, kVK_ANSI_L},
    {Qt::Key_M, kVK_ANSI_M},
    {Qt::Key_N, kVK_ANSI_N},
    {Qt::Key_O, kVK_ANSI_O},
    {Qt::Key_P, kVK_ANSI_P},
    {Qt::Key_Q, kVK_ANSI_Q},
    {Qt::Key_R, kVK_ANSI_R},
    {Qt::Key_S, kVK_ANSI_S},
    {Qt::Key_T, kVK_ANSI_T},
    {Qt::Key_U, kVK_ANSI_U},
    {Qt::Key_V, kVK_ANSI_V},
    {Qt::Key_W, kVK_ANSI_W},
    {Qt::Key_X, kVK_ANSI_X},
    {Qt::Key_Y, kVK_ANSI_Y},
    {Qt::Key_Z, kVK_ANSI_Z},
    {Qt::Key_0, kVK_ANSI_0},
    {Qt::Key_1, kVK_ANSI_1},
    {Qt::Key_2, kVK_ANSI_2},
    {Qt::Key_3, kVK_ANSI_3},
    {Qt::Key_4, kVK_ANSI_4},
    {Qt::Key_5, kVK_ANSI_5},
    {Qt::Key_6, kVK_ANSI_6},
    {Qt::Key_7, kVK_ANSI_7},
    {Qt::Key_8, kVK_ANSI_8},
    {Qt::Key_9, kVK_ANSI_9},
    {Qt::Key_F1, kVK_F1},
    {Qt::Key_F2, kVK_F2},
    {Qt::Key_F3, kVK_F3},
    {Qt::Key_F4, kVK_F4},
    {Qt::Key_F5, kVK_F5},
    {Qt::Key_F6, kVK_F6},
    {Qt::Key_F7, kVK_F7},
    {Qt::Key_F8, kVK_F8},
    {Qt::Key_F9, kVK_F9},
    {Qt::Key_F10, kVK_F10},
    {Qt::Key_F11, kVK_F11},
    {Qt::Key_F12, kVK_F12},
    {Qt::Key_F13, kVK_F13},
    {Qt::Key_F14, kVK_F14},
    {Qt::Key_F15, kVK_F15},
    {Qt::Key_F16, kVK_F16},
    {Qt::Key_F17, kVK_F17},
    {Qt::Key_F18, kVK_F18},
    {Qt::Key_F19, kVK_F19},
    {Qt::Key_F20, kVK_F20},
    {Qt::Key_Space, kVK_Space},
    {Qt::Key_Escape, kVK_Escape},
    {Qt::Key_Tab, kVK_Tab},
    {Qt::Key_Backspace, kVK_Delete},
    {Qt::Key_Return, kVK_Return},
    {Qt::Key_Enter, kVK_ANSI_KeypadEnter},
    {Qt::Key_Delete, kVK_ForwardDelete},
    {Qt::Key_Home, kVK_Home},
    {Qt::Key_End, kVK_End},
    {Qt::Key_Left, kVK_LeftArrow},
    {Qt::Key_Up, kVK_UpArrow},
    {Qt::Key_Right, kVK_RightArrow},
    {Qt::Key_Down, kVK_DownArrow},
    {Qt::Key_PageUp, kVK_PageUp},
    {Qt::Key_PageDown, kVK_PageDown},
    {Qt::Key_Minus, kVK_ANSI_Minus},
    {Qt::Key_Equal, kVK_ANSI_Equal},
    {Qt::Key_Comma, kVK_ANSI_Comma},
    {Qt::Key_Period, kVK_ANSI_Period},
    {Qt::Key_Slash, kVK_ANSI_Slash},
    {Qt::Key_Backslash, kVK_ANSI_Backslash},
    {Qt::Key_Semicolon, kVK_ANSI_Semicolon},
    {Qt::Key_Apostrophe, kVK_ANSI_Quote},
    {Qt::Key_QuoteLeft, kVK_ANSI_Grave},
    {Qt::Key_BracketLeft, kVK_ANSI_LeftBracket},
    {Qt::Key_BracketRight, kVK_ANSI_RightBracket},
};

// A plain scan of the table. A key that is not listed, such as Qt::Key_F21, gives nullopt, which
// take() turns into "not taken".
std::optional<UInt32> keyCodeFor(int key) {
    for (const KeyCodeEntry& entry : kKeyCodes) {
        if (entry.key == key)
            return entry.code;
    }
    return std::nullopt;
}

// Builds the Carbon modifier mask for a registration. Modifiers not tested here, such as the
// keypad one, are dropped.
UInt32 modifierFlags(Qt::KeyboardModifiers modifiers) {
    // Qt names the Command key Control and the Control key Meta, unless the
    // application asked it not to.
    const bool swapped = !QCoreApplication::testAttribute(Qt::AA_MacDontSwapCtrlAndMeta);
    UInt32 flags = 0;
    if (modifiers & Qt::ShiftModifier)
        flags |= shiftKey;
    if (modifiers & Qt::AltModifier)
        flags |= optionKey;
    // By default Ctrl+Alt+K in Qt's terms becomes cmdKey | optionKey; with the swap turned off it
    // becomes controlKey | optionKey.
    if (modifiers & Qt::ControlModifier)
        flags |= swapped ? cmdKey : controlKey;
    if (modifiers & Qt::MetaModifier)
        flags |= swapped ? controlKey : cmdKey;
    return flags;
}

// Each registered hot key carries its index in the list given to take() as its id. One event
// handler serves them all: it reads the id back from the event, looks it up in m_taken and emits
// pressed() with that index.
class MacGlobalShortcuts final : public GlobalShortcuts {
public:
    // The handler holds a raw pointer to this object, so it must be removed before the object
    // goes. It is null when take() was never called.
    ~MacGlobalShortcuts() override {
        release();
        if (m_handler)
            RemoveEventHandler(m_handler);
    }

    QList<QKeySequence> take(const QList<QKeySequence>& keys) override {
        // The old keys go first, so that a key in both lists is free to be registered again and no
        // old index lives on beside the new ones.
        release();
        // Installed at the first take() and kept across later calls and release(); a second
        // handler would be one more receiver for the same press.
        if (!m_handler) {
            const EventTypeSpec hotKeyPressed{kEventClassKeyboard, kEventHotKeyPressed};
            InstallApplicationEventHandler(NewEventHandlerUPP(&MacGlobalShortcuts::onHotKey), 1, &hotKeyPressed, this,
                                           &m_handler);
        }
        QList<QKeySequence> notTaken;
        for (int index = 0; index < keys.size(); ++index) {
            const QKeySequence& key = keys.at(index);
            // A skipped entry still uses up its index: for Ctrl+A, empty, Ctrl+B the ids are 0 and
            // 2, so pressed() matches the caller's list.
            if (key.isEmpty())
                continue;
            // A QKeySequence can hold several combinations pressed in turn, but a hot key is just
            // one; longer sequences get no code and end up in the returned list.
            const std::optional<UInt32> code = key.count() == 1 ? keyCodeFor(key[0].key()) : std::nullopt;
            EventHotKeyRef ref = nullptr;
            // eventHotKeyExistsErr where another program holds the
            // combination; any other failure leaves it untaken too.
            const OSStatus status =
                code ? RegisterEventHotKey(*code, modifierFlags(key[0].keyboardModifiers()),
                                           EventHotKeyID{kSignature, UInt32(index)},
                                           GetApplicationEventTarget(), 0, &ref)
                     : OSStatus(paramErr);
            // The reference is needed to unregister the key later, so a key counts as taken only
            // when there is one.
            if (status == noErr && ref) {
                m_taken.push_back({ref, index});
            } else {
                notTaken.append(key);
            }
        }
        return notTaken;
    }

    // With nothing taken this does nothing, so take() and the destructor call it without checking
    // first.
    void release() override {
        for (const Taken& taken : m_taken)
            UnregisterEventHotKey(taken.ref);
        m_taken.clear();
    }

private:
    struct Taken {
        EventHotKeyRef ref;
        // The place in the list given to take(), not in m_taken, which has gaps where keys were
        // skipped or refused.
        int index;
    };

    // Static because Carbon calls a plain function; self is the object pointer passed at
    // installation. Events that are not ours return eventNotHandledErr, so that other handlers can
    // still have them.
    static OSStatus onHotKey(EventHandlerCallRef, EventRef event, void* self) {
        EventHotKeyID id{};
        if (GetEventParameter(event, kEventParamDirectObject, typeEventHotKeyID, nullptr, sizeof id, nullptr,
                              &id) != noErr ||
            id.signature != kSignature)
            return eventNotHandledErr;
        auto* shortcuts = static_cast<MacGlobalShortcuts*>(self);
        // The id is looked up instead of being passed on directly, so an event for a key that is
        // no longer taken emits nothing.
        for (const Taken& taken : shortcuts->m_taken) {
            if (UInt32(taken.index) == id.id) {
                emit shortcuts->pressed(taken.index);
                // Return at once after the signal: a slot may call take() or release(), which
                // changes m_taken under this loop.
                return noErr;
            }
        }
        return eventNotHandledErr;
    }

    EventHandlerRef m_handler = nullptr;
    std::vector<Taken> m_taken;
};

} // namespace

std::unique_ptr<GlobalShortcuts> createGlobalShortcuts() {
    return std::make_unique<MacGlobalShortcuts>();
}

} // namespace platform
