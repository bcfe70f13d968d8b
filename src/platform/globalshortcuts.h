#pragma once

#include <QKeySequence>
#include <QList>
#include <QObject>

namespace platform {

// Keys taken from the whole desktop, whichever application has the focus.
class GlobalShortcuts : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Takes `keys` (each one key combination, e.g. Ctrl+Alt+K), giving back any taken before.
    // Returns those that could not be taken (another program holds it, or this desktop
    // lets no program take keys); the others are taken. An empty QKeySequence is skipped.
    virtual QList<QKeySequence> take(const QList<QKeySequence>& keys) = 0;
    // Gives every key back to the desktop.
    virtual void release() = 0;
signals:
    // The key at `index` in the list last given to take() was pressed (once per press:
    // auto-repeat of a held key does not repeat it).
    void pressed(int index);
};

} // namespace platform
