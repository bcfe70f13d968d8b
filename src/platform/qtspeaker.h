#pragma once

#include "platform/speaker.h"

class QThread;

namespace platform {

class SpeechEngine;
class SpeakerRelay;

// The speaker over Qt's TextToSpeech. On Linux its engine lives on a thread
// of its own: starting speech-dispatcher and listing every voice of every
// module takes a second or more, and no window waits for that. Elsewhere the
// system's engine answers on the main thread, where it is kept.
class QtSpeaker final : public Speaker {
public:
    QtSpeaker();
    // Silences the engine and waits a few seconds at most for its thread to
    // end; one that hangs (a speech server that does not answer) is left to
    // end with the process rather than hold up the quit.
    ~QtSpeaker() override;

    Status status() const override { return m_status; }
    QString problem() const override { return m_problem; }
    QList<SpeechVoice> voices() const override { return m_voices; }
    QLocale defaultLanguage() const override { return m_defaultLanguage; }
    int say(const Utterance& utterance) override;
    void stop() override;

private:
    friend class SpeakerRelay;
    void started(const QList<SpeechVoice>& voices, const QLocale& defaultLanguage, const QString& problem);

    QThread* m_thread = nullptr;      // null where the engine lives on the main thread
    SpeechEngine* m_engine = nullptr; // lives on m_thread
    SpeakerRelay* m_relay = nullptr;  // what the engine tells, on the main thread
    int m_lastUtterance = 0;
    Status m_status = Status::Starting;
    QString m_problem;
    QList<SpeechVoice> m_voices;
    QLocale m_defaultLanguage;
};

} // namespace platform
