/*
 * Hands features the means they share: the menu bar, the message about a failed write, the list of
 * menu commands and a way to raise a window.
 */
#include "features/common/shell.h"

#include "core/outsidetext.h"
#include "gui/shell/menubars.h"
#include "platform/services.h"

#include <QDir>
#include <QWidget>

Shell::Shell(platform::Services& os, const MenuBarActions& mainMenus, OptionsFile options, TableShown tableShown)
    : m_os(os), m_mainMenus(mainMenus), m_options(std::move(options)), m_tableShown(std::move(tableShown)) {}

void Shell::giveMenuBar(QWidget* window) const {
    if (!menuBarIsSystemWide())
        showMenuBar(window, m_mainMenus.createBar());
}

void Shell::tellNotSaved(QWidget* parent, const QString& message, const QString& path, const QString& error) const {
    // Both values go into one arg() call, so a "%2" within the path stays as text and is not
    // replaced by the error.
    m_os.dialogs().message(parent,
                           message.arg(OutsideText::visibleText(QDir::toNativeSeparators(path), 500), error));
}

void Shell::addCommand(const QString& name, std::function<bool()> handler) {
    m_commands.append({name, std::move(handler)});
}

void Shell::bringToFront(QWidget* window) {
    window->show();
    window->raise();
    window->activateWindow();
}
