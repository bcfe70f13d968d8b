#pragma once

#include <QList>
#include <QObject>
#include <QString>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

// One entry of a menu bar: a menu title (level 0) or an item of the menu
// above it (level 1). The name is the command the item sends.
struct MenuEntry {
    enum class Kind { Ordinary, ApplicationMenu, Quit };
    int level;
    const char* name;
    const char* caption;  // "-" for a separator; "&" marks the mnemonic
    const char* shortcut; // "Cmd+P": the platform's command key (Ctrl outside macOS), or nullptr
    Kind kind = Kind::Ordinary;
};

// The main bar, shown by every window without a bar of its own, and the
// help window's reduced bar.
const QList<MenuEntry>& mainMenuBar();
const QList<MenuEntry>& helpMenuBar();

// The menus and actions of one bar, made once and shared by every window
// that shows the bar. Each action's object name is its item's name; choosing
// an item (or its shortcut) sends that name.
class MenuBarActions final : public QObject {
    Q_OBJECT
public:
    MenuBarActions(const QList<MenuEntry>& entries, QObject* parent = nullptr);
    ~MenuBarActions() override;

    // A bar over these menus, for one window.
    QMenuBar* createBar(QWidget* parent = nullptr) const;
    QAction* action(const QString& name) const;
    const QList<QMenu*>& menus() const { return m_menus; }

signals:
    void commandChosen(const QString& name);

private:
    QList<QMenu*> m_menus;
};

// Whether the system shows one menu bar for all of a program's windows
// (macOS): the main bar is then made once, without a window.
bool menuBarIsSystemWide();

// Shows a bar in a window. Where the system has one menu bar for all
// programs (macOS) the window's bar becomes it while the window is in front.
// Elsewhere the bar sits above the window's content, whose controls keep
// their places below it; the window grows by the bar's height, and is made
// as wide as the bar, so that every menu title stays in sight. The content
// then sits in the middle of that width, unless the window keeps it at the
// left (keepContentAtLeft() in gui/common/placement.h).
void showMenuBar(QWidget* window, QMenuBar* bar);

// The height of the bar shown in a window, 0 when it has none in it.
int menuBarHeight(const QWidget* window);
