#pragma once

#include "core/speechoptions.h"

#include <QList>
#include <QLocale>
#include <QObject>
#include <QString>

namespace platform {

// What is to be said, and how.
struct Utterance {
    QString text;
    // The language and voice by name; an empty language is the engine's
    // default, an empty voice the language's default. A language or voice
    // the engine does not have falls back the same way.
    VoiceChoice voice;
    double rate = 0.0;   // -1 (slowest) to 1 (fastest)
    double volume = 1.0; // 0 to 1
};

// The system's speech engine. It starts on its own (it may take seconds)
// and never holds up the caller: say() and stop() return at once, and what
// the engine does comes back through the signals, each naming the
// utterance by the number say() gave it.
class Speaker : public QObject {
    Q_OBJECT
public:
    enum class Status {
        Starting,    // the engine is being started
        Available,   // voices() holds its voices
        Unavailable, // problem() says why; nothing is said
    };

    using QObject::QObject;

    virtual Status status() const = 0;
    // Why there is no speech, for the user; empty unless Unavailable.
    virtual QString problem() const = 0;
    // Every voice the engine has, with the language it is listed under.
    virtual QList<SpeechVoice> voices() const = 0;
    // The language the engine speaks when none is chosen.
    virtual QLocale defaultLanguage() const = 0;

    // Says `utterance`, cutting off whatever is being said; returns the
    // utterance's number (counting from 1).
    virtual int say(const Utterance& utterance) = 0;
    // Stops what is being said, at once.
    virtual void stop() = 0;

signals:
    // The engine has started, or could not: see status().
    void statusChanged();
    // The engine has begun to speak the utterance.
    void begun(int utterance);
    // The utterance has come to its end: spoken out, failed, or unanswered
    // for far longer than it could take; not when cut off by say() or stop().
    void finished(int utterance);
};

} // namespace platform
