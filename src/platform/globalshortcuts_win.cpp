// Windows: keys taken from the whole desktop with RegisterHotKey for the
// program's main thread; their WM_HOTKEY messages are picked out of Qt's event
// loop, which shows every message of the thread to the native event filters.
#include "platform/globalshortcuts.h"
#include "platform/native.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>

#include <vector>

#include <windows.h>

namespace platform {

namespace {

// The virtual-key code of a Qt key; 0 for a key this program does not know.
UINT virtualKeyFor(int key) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return 'A' + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return '0' + (key - Qt::Key_0);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return VK_F1 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Space:
        return VK_SPACE;
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_Tab:
        return VK_TAB;
    case Qt::Key_Backspace:
        return VK_BACK;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Insert:
        return VK_INSERT;
    case Qt::Key_Delete:
        return VK_DELETE;
    case Qt::Key_Pause:
        return VK_PAUSE;
    case Qt::Key_Print:
        return VK_SNAPSHOT;
    case Qt::Key_Home:
        return VK_HOME;
    case Qt::Key_End:
        return VK_END;
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Down:
        return VK_DOWN;
    case Qt::Key_PageUp:
        return VK_PRIOR;
    case Qt::Key_PageDown:
        return VK_NEXT;
    default:
        break;
    }
    // Punctuation: the key that types the character on this keyboard layout
    // without Shift (Qt's code of a printable key is its character).
    if (key > 0x20 && key < 0x7f) {
        const SHORT scan = VkKeyScanW(wchar_t(key));
        if (scan != -1 && HIBYTE(scan) == 0)
            return LOBYTE(scan);
    }
    return 0;
}

UINT modifierFlags(Qt::KeyboardModifiers modifiers) {
    UINT flags = MOD_NOREPEAT; // a held key sends one WM_HOTKEY
    if (modifiers & Qt::ShiftModifier)
        flags |= MOD_SHIFT;
    if (modifiers & Qt::ControlModifier)
        flags |= MOD_CONTROL;
    if (modifiers & Qt::AltModifier)
        flags |= MOD_ALT;
    if (modifiers & Qt::MetaModifier)
        flags |= MOD_WIN;
    return flags;
}

class WinGlobalShortcuts final : public GlobalShortcuts, public QAbstractNativeEventFilter {
public:
    ~WinGlobalShortcuts() override { release(); }

    QList<QKeySequence> take(const QList<QKeySequence>& keys) override {
        release();
        if (!m_filtering) {
            QCoreApplication::instance()->installNativeEventFilter(this);
            m_filtering = true;
        }
        QList<QKeySequence> notTaken;
        for (int index = 0; index < keys.size(); ++index) {
            const QKeySequence& key = keys.at(index);
            if (key.isEmpty())
                continue;
            const UINT virtualKey = key.count() == 1 ? virtualKeyFor(key[0].key()) : 0;
            // Fails with ERROR_HOTKEY_ALREADY_REGISTERED where another program
            // holds the combination; any other failure leaves it untaken too.
            const int id = idFor(index);
            if (virtualKey != 0 &&
                RegisterHotKey(nullptr, id, modifierFlags(key[0].keyboardModifiers()), virtualKey))
                m_ids.push_back(id);
            else
                notTaken.append(key);
        }
        return notTaken;
    }

    void release() override {
        for (const int id : m_ids)
            UnregisterHotKey(nullptr, id);
        m_ids.clear();
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != "windows_generic_MSG")
            return false;
        const auto* msg = static_cast<const MSG*>(message);
        // Hot keys registered without a window come to the thread itself.
        if (msg->message != WM_HOTKEY || msg->hwnd != nullptr)
            return false;
        const int id = int(msg->wParam);
        for (const int taken : m_ids) {
            if (taken == id) {
                emit pressed(id - kFirstId);
                return true;
            }
        }
        return false;
    }

private:
    // Ids 0 to 0xBFFF are the application's own.
    static constexpr int kFirstId = 1;
    static int idFor(int index) { return kFirstId + index; }

    bool m_filtering = false;
    std::vector<int> m_ids;
};

} // namespace

std::unique_ptr<GlobalShortcuts> createGlobalShortcuts() {
    return std::make_unique<WinGlobalShortcuts>();
}

} // namespace platform
