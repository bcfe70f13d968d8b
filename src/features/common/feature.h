#pragma once

#include "core/runcommand.h"

#include <QObject>

// A part of the program beyond the flashing itself (learning, the desktop's
// parts, speech): it owns its options, its state, its windows and their
// wiring, reaches the rest through the shell it is given and the run's
// signals, and asks for run commands through commandRequested().
class Feature : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Once the control window is on screen and the band is made: what the
    // first sight of the program does not need. Features begin in the order
    // they were made.
    virtual void firstFrameShown() {}
    // At quit, however the program quits, once: writes what it holds and
    // lets go of what it took from the desktop.
    virtual void quitting() {}

signals:
    // A command for the run, as one of the feature's surfaces asks.
    void commandRequested(RunCommand command);
};
