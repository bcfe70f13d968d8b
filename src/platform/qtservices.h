/*
 * Gathers the Qt-backed implementations of the platform interfaces behind one Services object,
 * which owns them. Dialogs, desktop, screen and folders are plain members that exist as long as it
 * does. The other services are held by pointer; keyState() and globalShortcuts() dereference
 * theirs unchecked, so both must be set before the first call. The references handed out end with
 * this object, so it must outlive whoever keeps one.
 */
#pragma once

#include "platform/services.h"

#include <QDialog>
#include <QList>
#include <QPointer>

#include <memory>

namespace platform {

// Whether the program runs in a Wayland session (XDG_SESSION_TYPE, or a
// Wayland display named), whichever Qt platform it draws through.
bool inWaylandSession();

class QtDialogs final : public Dialogs {
public:
    void message(QWidget* parent, const QString& text, const QString& title = QString()) override;
    bool confirm(QWidget* parent, const QString& text) override;
    std::optional<QColor> pickColor(QWidget* parent, const QColor& initial, const QString& prompt) override;
    QString openFile(QWidget* parent, const QString& title, const QString& folder,
                     const QStringList& filters = {}) override;
    QString saveFile(QWidget* parent, const QString& title, const QString& folder,
                     const QString& suggestedName) override;
    AlertButton alert(QWidget* parent, const Alert& alert) override;
    bool print(QWidget* parent, QPrinter& printer) override;

protected:
    void dismissOpen() override;

private:
    // Runs `dialog` until it is answered; `text` is what it says, for
    // standard error should it be closed unanswered.
    int run(QDialog* dialog, const QString& text);

    struct Open {
        // Turns null by itself when the dialog is destroyed, for instance along with its parent
        // window, so an entry still listed never dangles.
        QPointer<QDialog> dialog;
        QString text;
    };
    QList<Open> m_open;
};

class QtDesktop final : public Desktop {
public:
    void openUrl(const QUrl& url) override;
    void beep() override;
};

class QtScreen final : public Screen {
public:
    QRect mainUsableGeometry() override;
    QList<QRect> usableGeometries() override;
    bool translucentWindows() override;
};

class QtFolders final : public Folders {
public:
    QString preferencesFolder() override;
    QString documentsFolder() override;
};

class QtServices final : public Services {
public:
    QtServices();
    ~QtServices() override;

    Timer* createTimer(QObject* parent) override;
    Dialogs& dialogs() override { return m_dialogs; }
    Desktop& desktop() override { return m_desktop; }
    KeyState& keyState() override { return *m_keyState; }
    Screen& screen() override { return m_screen; }
    Folders& folders() override { return m_folders; }
    GlobalShortcuts& globalShortcuts() override { return *m_globalShortcuts; }
    FullScreenWatch& fullScreenWatch() override;
    Autostart& autostart() override;
    DesktopShortcuts* desktopShortcuts() override;
    Speaker& speaker() override;

private:
    QtDialogs m_dialogs;
    QtDesktop m_desktop;
    std::unique_ptr<KeyState> m_keyState;
    QtScreen m_screen;
    QtFolders m_folders;
    std::unique_ptr<GlobalShortcuts> m_globalShortcuts;
    std::unique_ptr<FullScreenWatch> m_fullScreenWatch;
    std::unique_ptr<Autostart> m_autostart;
    std::unique_ptr<DesktopShortcuts> m_desktopShortcuts;
    // Tells the first call from later ones: m_desktopShortcuts is null both before anyone has
    // asked and where the desktop keeps no shortcuts.
    bool m_desktopShortcutsAsked = false;
    // Members are destroyed in reverse order, so the speaker goes first, while the other services
    // still exist.
    std::unique_ptr<Speaker> m_speaker;
};

} // namespace platform
