#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>

class QWidget;

// The menu commands a window handles itself while it is the frontmost one,
// by menu item name ("FilePrintHelp"). A window that has any makes one of
// these its child; the application's dispatcher asks it first.
class CommandHandlers final : public QObject {
    Q_OBJECT
public:
    explicit CommandHandlers(QWidget* window);

    // A handler says whether it handled the command. The first one added for a name is the one that runs.
    void add(const QString& name, std::function<bool()> handler);
    // Runs the handler for name; false when there is none or it did not handle the command.
    bool run(const QString& name) const;

    // The handlers of a window, if it has any.
    static CommandHandlers* of(const QWidget* window);

private:
    QHash<QString, std::function<bool()>> m_handlers;
};
