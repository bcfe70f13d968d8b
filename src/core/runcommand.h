#pragma once

#include <QString>
#include <QStringView>

#include <optional>
#include <span>

// What the user can ask of the run, from wherever they ask it: the control
// window, the tray, the command line (and so a key the desktop binds to it),
// the desktop's own shortcuts and the grading keys. Every surface sends one
// of these; one function of the program carries it out or says why not.
enum class RunCommand { Start, Stop, Pause, Continue, Toggle, Knew, Missed, ShowTable, Quit };

struct RunCommandInfo {
    RunCommand command;
    // The command-line option without its dashes, and the command's name on
    // the single-instance channel: "show-table".
    const char* name;
    // The command line's help for it (translated in the context "RunCommand").
    const char* help;
    // Its id among the desktop's shortcuts, kept by the desktop with the key
    // the user bound to it; null when it is not offered there.
    const char* shortcutId;
    // What the desktop shows for that shortcut (translated likewise).
    const char* shortcutDescription;
};

// Every command, in the order above.
std::span<const RunCommandInfo> runCommands();
const RunCommandInfo& infoOf(RunCommand command);
// The command with the command-line name `name`, or with the shortcut id `id`.
std::optional<RunCommand> runCommandNamed(QStringView name);
std::optional<RunCommand> runCommandOfShortcut(QStringView id);
// The help and the shortcut's description, translated.
QString helpOf(RunCommand command);
QString shortcutDescriptionOf(RunCommand command);
