#pragma once

#include "core/speechoptions.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

namespace platform {
class Speaker;
struct Utterance;
}

// Speaks the parts of the phrases as the run shows them, in the voice the
// options give each part. It only asks the speaker, which never holds it up,
// so the run's timeline is the same with speech as without.
//
// A part still being spoken when the next spoken one appears is cut off, or,
// when the options say to let it finish, the next one waits for it; only the
// newest part waits, so speech never falls behind by more than one part.
// Parts shown while the engine is still starting are not said.
class PhraseSpeech final : public QObject {
    Q_OBJECT
public:
    // `speaker` is asked for only when something is to be said, so that a
    // program that never speaks starts no engine.
    explicit PhraseSpeech(std::function<platform::Speaker&()> speaker, QObject* parent = nullptr);

    void setOptions(const SpeechOptions& options);
    // Starts the engine now, so that it is ready by the first phrase.
    void prepare() { speaker(); }
    const SpeechOptions& options() const { return m_options; }

    // A part of a phrase has appeared on the band.
    void partShown(PhrasePart part, const QString& text);
    // Stops what is being said, at once, and says nothing more of the phrase
    // under way (its Part B still to come): for Pause, Stop and quiet. The
    // next phrase is spoken again.
    void silence();
    // Says `text` now in the voice of `part`, whatever the options say to
    // speak (the options window's Test).
    void sayNow(PhrasePart part, const QString& text);

private:
    platform::Speaker& speaker();
    platform::Utterance utterance(PhrasePart part, const QString& text) const;
    void say(const platform::Utterance& utterance);
    void finished(int number);

    std::function<platform::Speaker&()> m_speakerFor;
    platform::Speaker* m_speaker = nullptr; // once asked for
    SpeechOptions m_options;
    int m_speaking = 0;      // the utterance said last, until it has finished or was stopped
    bool m_hushed = false;   // silenced until the next phrase
    std::optional<std::pair<PhrasePart, QString>> m_waiting; // the part waiting for the one being spoken
};
