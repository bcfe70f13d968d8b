#include "platform/qtspeaker.h"

#include <QPointer>
#include <QTextToSpeech>
#include <QVoice>

namespace platform {

// The engine's side, on the speaker's thread: QTextToSpeech and what it is
// doing. Everything here runs on that thread; what the speaker is to know
// goes back to it as queued calls.
class SpeechEngine final : public QObject {
public:
    explicit SpeechEngine(QtSpeaker* speaker) : m_speaker(speaker) {}

    void start() {
        if (QTextToSpeech::availableEngines().isEmpty()) {
            report({}, QObject::tr("No speech engine is installed.") + installHint());
            return;
        }
        m_speech = new QTextToSpeech(this);
        if (m_speech->state() == QTextToSpeech::Error) {
            const QString reason = m_speech->errorString();
            report({}, (reason.isEmpty() ? QObject::tr("The speech engine could not start.")
                                         : QObject::tr("The speech engine could not start (%1).").arg(reason)) +
                           installHint());
            return;
        }
        // Every language's voices: the engine lists those of its current language.
        QList<SpeechVoice> voices;
        const QLocale current = m_speech->locale();
        for (const QLocale& language : m_speech->availableLocales()) {
            m_speech->setLocale(language);
            for (const QVoice& voice : m_speech->availableVoices())
                voices.append({voice.name(), voice.locale()});
        }
        m_speech->setLocale(current);
        m_systemLanguage = current;
        connect(m_speech, &QTextToSpeech::stateChanged, this, &SpeechEngine::stateChanged);
        if (voices.isEmpty()) {
            report({}, QObject::tr("The speech engine has no voices."));
            return;
        }
        report(voices, QString());
    }

    void say(const Utterance& utterance) {
        if (!m_speech || m_speech->state() == QTextToSpeech::Error) {
            finish();
            return;
        }
        if (m_speech->state() == QTextToSpeech::Speaking)
            m_speech->stop();
        choose(utterance.voice);
        m_speech->setRate(utterance.rate);
        m_speech->setVolume(utterance.volume);
        // What the engine says about the part cut off comes before it begins this one.
        m_saying = true;
        m_begun = false;
        m_speech->say(utterance.text);
    }

    void stop() {
        m_saying = false;
        if (m_speech)
            m_speech->stop();
    }

private:
    // What to install where it is missing, after a sentence saying so.
    static QString installHint() {
#if defined(Q_OS_LINUX)
        return QLatin1Char(' ') +
               QObject::tr("Speech needs speech-dispatcher with a voice engine (on Debian and Ubuntu, the "
                           "packages speech-dispatcher-espeak-ng and qt6-speech-speechd-plugin).");
#else
        return QString();
#endif
    }

    void choose(const VoiceChoice& choice) {
        QLocale language = choice.language.isEmpty() ? m_systemLanguage : QLocale(choice.language);
        if (!m_speech->availableLocales().contains(language))
            language = m_systemLanguage;
        if (m_speech->locale() != language)
            m_speech->setLocale(language);
        if (choice.voice.isEmpty())
            return;
        for (const QVoice& voice : m_speech->availableVoices())
            if (voice.name() == choice.voice) {
                if (!(m_speech->voice() == voice))
                    m_speech->setVoice(voice);
                return;
            }
    }

    void stateChanged(QTextToSpeech::State state) {
        if (!m_saying)
            return;
        if (state == QTextToSpeech::Speaking) {
            m_begun = true;
            QMetaObject::invokeMethod(m_speaker, [speaker = m_speaker] { emit speaker->begun(); });
        } else if (state == QTextToSpeech::Error || (state == QTextToSpeech::Ready && m_begun)) {
            m_saying = false;
            finish();
        }
    }

    void finish() {
        QMetaObject::invokeMethod(m_speaker, [speaker = m_speaker] { emit speaker->finished(); });
    }

    void report(const QList<SpeechVoice>& voices, const QString& problem) {
        QMetaObject::invokeMethod(m_speaker, [speaker = m_speaker, voices, problem] {
            speaker->started(voices, problem);
        });
    }

    QtSpeaker* m_speaker;
    QTextToSpeech* m_speech = nullptr;
    QLocale m_systemLanguage;
    bool m_saying = false; // between say() and its end, unless stopped
    bool m_begun = false;  // the engine has begun what was said last
};

QtSpeaker::QtSpeaker() {
    m_thread.setObjectName(QStringLiteral("speech"));
    m_engine = new SpeechEngine(this);
    m_engine->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_engine, &QObject::deleteLater);
    m_thread.start();
    QMetaObject::invokeMethod(m_engine, [engine = m_engine] { engine->start(); });
}

QtSpeaker::~QtSpeaker() {
    QMetaObject::invokeMethod(m_engine, [engine = m_engine] { engine->stop(); });
    m_thread.quit();
    m_thread.wait();
}

void QtSpeaker::say(const Utterance& utterance) {
    QMetaObject::invokeMethod(m_engine, [engine = m_engine, utterance] { engine->say(utterance); });
}

void QtSpeaker::stop() {
    QMetaObject::invokeMethod(m_engine, [engine = m_engine] { engine->stop(); });
}

void QtSpeaker::started(const QList<SpeechVoice>& voices, const QString& problem) {
    m_voices = voices;
    m_problem = problem;
    m_status = problem.isEmpty() ? Status::Available : Status::Unavailable;
    emit statusChanged();
}

} // namespace platform
