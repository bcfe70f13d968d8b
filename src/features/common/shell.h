#pragma once

#include "core/optionsfile.h"
#include "core/phrasetable.h"

#include <QList>
#include <QString>

#include <functional>
#include <utility>

class MenuBarActions;
class QWidget;
namespace platform {
class Services;
}

// What the program offers each of its features, so that a feature reaches
// nothing of the others: the operating system's services, the menu bar for a
// window it makes, a word to the user when a file could not be written, the
// options file it keeps its group in, a place among the menu commands, and
// the phrase table the user sees.
class Shell {
public:
    using Command = std::pair<QString, std::function<bool()>>;
    using TableShown = std::function<const PhraseTable&()>;

    // `mainMenus`: the bar every window shows; `options`: the options file;
    // `tableShown`: the table the user sees.
    Shell(platform::Services& os, const MenuBarActions& mainMenus, OptionsFile options, TableShown tableShown);

    platform::Services& os() const { return m_os; }

    // Gives a window the main menu bar (where the system has one bar for
    // all windows, it has it already).
    void giveMenuBar(QWidget* window) const;

    // Tells the user that a file could not be written: `message` says which,
    // with %1 for its path and %2 for why.
    void tellNotSaved(QWidget* parent, const QString& message, const QString& path, const QString& error) const;

    // "glimmora.ini" in the Preferences folder: a group for each feature's options.
    const OptionsFile& options() const { return m_options; }

    // A menu command of the application: the item named `name` runs
    // `handler` when the frontmost window has no handler of its own.
    void addCommand(const QString& name, std::function<bool()> handler);
    // In the order they were added.
    const QList<Command>& commands() const { return m_commands; }

    // The phrase table the user sees: the one being edited while the phrase
    // table is open, else the run's own.
    const PhraseTable& tableShown() const { return m_tableShown(); }

    // Shows a window, in front and active.
    static void bringToFront(QWidget* window);

private:
    platform::Services& m_os;
    const MenuBarActions& m_mainMenus;
    OptionsFile m_options;
    TableShown m_tableShown;
    QList<Command> m_commands;
};
