#pragma once

#include "core/speechoptions.h"

#include <QList>
#include <QObject>
#include <QString>

namespace platform {

// What is to be said, and how.
struct Utterance {
    QString text;
    // The language and voice by name; an empty language is the system's,
    // an empty voice the language's default. A language or voice the engine
    // does not have falls back the same way.
    VoiceChoice voice;
    double rate = 0.0;   // -1 (slowest) to 1 (fastest)
    double volume = 1.0; // 0 to 1
};

// The system's speech engine. It starts on its own (it may take seconds)
// and never holds up the caller: say() and stop() return at once, and what
// the engine does comes back through the signals.
class Speaker : public QObject {
    Q_OBJECT
public:
    enum class Status {
        Starting,    // the engine is being started; what is said meanwhile waits for it
        Available,   // voices() holds its voices
        Unavailable, // problem() says why; nothing is said
    };

    using QObject::QObject;

    virtual Status status() const = 0;
    // Why there is no speech, for the user; empty unless Unavailable.
    virtual QString problem() const = 0;
    // Every voice the engine has, with its language.
    virtual QList<SpeechVoice> voices() const = 0;

    // Says `utterance`, cutting off whatever is being said.
    virtual void say(const Utterance& utterance) = 0;
    // Stops what is being said, at once.
    virtual void stop() = 0;

signals:
    // The engine has started, or could not: see status().
    void statusChanged();
    // The engine has begun to speak what was said last.
    void begun();
    // What was said last has come to its end: spoken out or failed; not
    // when it was cut off by say() or stop().
    void finished();
};

} // namespace platform
