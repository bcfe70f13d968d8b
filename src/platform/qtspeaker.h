#pragma once

#include "platform/speaker.h"

#include <QThread>

namespace platform {

class SpeechEngine;

// The speaker over Qt's TextToSpeech, whose engine lives on a thread of its
// own: starting it takes seconds on some systems (speech-dispatcher lists
// every voice of every module), and no window waits for that.
class QtSpeaker final : public Speaker {
public:
    QtSpeaker();
    // Silences the engine and waits for its thread to end.
    ~QtSpeaker() override;

    Status status() const override { return m_status; }
    QString problem() const override { return m_problem; }
    QList<SpeechVoice> voices() const override { return m_voices; }
    void say(const Utterance& utterance) override;
    void stop() override;

private:
    friend class SpeechEngine;
    void started(const QList<SpeechVoice>& voices, const QString& problem);

    QThread m_thread;
    SpeechEngine* m_engine = nullptr; // lives on m_thread
    Status m_status = Status::Starting;
    QString m_problem;
    QList<SpeechVoice> m_voices;
};

} // namespace platform
