/*
 * Keeps a window's named command handlers in a hash on a child object, which of() finds again by
 * its object name.
 */
#include "gui/common/commands.h"

#include <QWidget>

CommandHandlers::CommandHandlers(QWidget* window) : QObject(window) {
    setObjectName(QStringLiteral("commandHandlers"));
}

void CommandHandlers::add(const QString& name, std::function<bool()> handler) {
    if (!m_handlers.contains(name))
        m_handlers.insert(name, std::move(handler));
}

bool CommandHandlers::run(const QString& name) const {
    const auto it = m_handlers.constFind(name);
    return it != m_handlers.cend() && (*it)();
}

CommandHandlers* CommandHandlers::of(const QWidget* window) {
    // Only direct children are searched, so a window nested inside this one does not lend its
    // handlers.
    return window ? window->findChild<CommandHandlers*>(QStringLiteral("commandHandlers"),
                                                        Qt::FindDirectChildrenOnly)
                  : nullptr;
}
