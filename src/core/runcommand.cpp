/*
 * Holds one constant table of commands with their names, help and shortcut texts, and answers
 * every lookup from it. infoOf() uses the enum value as the index, which relies on the
 * compile-time order check, while the two searches scan the rows. Texts are translated when asked
 * for, not when the table is built.
 */
#include "core/runcommand.h"

#include <QCoreApplication>

#include <array>

namespace {
constexpr std::array<RunCommandInfo, 9> kCommands{{
    {RunCommand::Start, "start", QT_TRANSLATE_NOOP("RunCommand", "Start a run, as the Start button does."), nullptr,
     nullptr},
    {RunCommand::Stop, "stop", QT_TRANSLATE_NOOP("RunCommand", "Stop the run."), nullptr, nullptr},
    {RunCommand::Pause, "pause", QT_TRANSLATE_NOOP("RunCommand", "Pause the run."), nullptr, nullptr},
    {RunCommand::Continue, "continue", QT_TRANSLATE_NOOP("RunCommand", "Continue the paused run."), nullptr,
     nullptr},
    // Its shortcut id stays "pause": the desktop keeps the user's key under it.
    {RunCommand::Toggle, "toggle", QT_TRANSLATE_NOOP("RunCommand", "Pause the run, or continue it when it is paused."),
     "pause", QT_TRANSLATE_NOOP("RunCommand", "Pause or continue the run")},
    {RunCommand::Knew, "knew", QT_TRANSLATE_NOOP("RunCommand", "Grade the phrase shown last: I knew it."), "knew",
     QT_TRANSLATE_NOOP("RunCommand", "I knew it: grade the phrase shown")},
    {RunCommand::Missed, "missed", QT_TRANSLATE_NOOP("RunCommand", "Grade the phrase shown last: I missed it."),
     "missed", QT_TRANSLATE_NOOP("RunCommand", "I missed it: grade the phrase shown")},
    {RunCommand::ShowTable, "show-table", QT_TRANSLATE_NOOP("RunCommand", "Open the phrase table."), nullptr, nullptr},
    {RunCommand::Quit, "quit", QT_TRANSLATE_NOOP("RunCommand", "Quit Glimmora, saving what it holds."), nullptr,
     nullptr},
}};

// Checks each row against its index. A row left out would leave a zeroed last entry, whose command
// equals Start and not 8, so the build fails.
constexpr bool inOrder() {
    for (std::size_t i = 0; i < kCommands.size(); ++i)
        if (static_cast<std::size_t>(kCommands[i].command) != i)
            return false;
    return true;
}
static_assert(inOrder(), "the table lists the commands in the enum's order");
} // namespace

std::span<const RunCommandInfo> runCommands() {
    return kCommands;
}

const RunCommandInfo& infoOf(RunCommand command) {
    return kCommands[static_cast<std::size_t>(command)];
}

std::optional<RunCommand> runCommandNamed(QStringView name) {
    for (const RunCommandInfo& info : kCommands)
        if (name == QLatin1String(info.name))
            return info.command;
    return std::nullopt;
}

std::optional<RunCommand> runCommandOfShortcut(QStringView id) {
    // Rows without a shortcut are skipped first; otherwise an empty id would match the first null
    // one. The id "pause" gives Toggle here, while runCommandNamed() gives Pause for the same
    // word.
    for (const RunCommandInfo& info : kCommands)
        if (info.shortcutId && id == QLatin1String(info.shortcutId))
            return info.command;
    return std::nullopt;
}

QString helpOf(RunCommand command) {
    // The context must match the one in the table's QT_TRANSLATE_NOOP marks, or the lookup finds
    // no translation.
    return QCoreApplication::translate("RunCommand", infoOf(command).help);
}

QString shortcutDescriptionOf(RunCommand command) {
    const char* description = infoOf(command).shortcutDescription;
    return description ? QCoreApplication::translate("RunCommand", description) : QString();
}
