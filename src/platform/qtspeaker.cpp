#include "platform/qtspeaker.h"

#include <QHash>
#include <QTextToSpeech>
#include <QThread>
#include <QTimer>
#include <QVoice>

#include <optional>
#include <utility>

namespace platform {

namespace {

// Whether the engine gets a thread of its own: speech-dispatcher takes
// seconds to start. The systems' own engines (macOS, Windows) answer on the
// thread that made them, which must run their kind of event loop.
#if defined(Q_OS_LINUX) || defined(Q_OS_FREEBSD) || defined(Q_OS_OPENBSD) || defined(Q_OS_NETBSD)
constexpr bool kEngineThread = true;
#else
constexpr bool kEngineThread = false;
#endif

// After a cut-off, what the engine still says of the utterance cut off (its
// "speaking", its "ready") is let pass before the next one is said: until
// the engine is ready, or this long at most (ms).
constexpr int kSettleTime = 250;

// An utterance the engine has not finished after this long (ms, and as much
// again for each character) is given up.
constexpr int kGiveUpTime = 5000;
constexpr int kGiveUpTimePerCharacter = 200;

// What to install where speech is missing, after a sentence saying so.
QString installHint() {
#if defined(Q_OS_LINUX)
    return QLatin1Char(' ') + QObject::tr("Speech needs speech-dispatcher with a voice engine (on Debian and "
                                          "Ubuntu, the packages speech-dispatcher-espeak-ng and "
                                          "qt6-speech-speechd-plugin).");
#else
    return QLatin1Char(' ') + QObject::tr("Voices are added in the system's settings.");
#endif
}

} // namespace

// What the engine tells the speaker, delivered on the main thread. It is
// left behind, pointing nowhere, should the engine's thread not end.
class SpeakerRelay final : public QObject {
public:
    explicit SpeakerRelay(QtSpeaker* speaker) : speaker(speaker) {}
    void started(const QList<SpeechVoice>& voices, const QLocale& language, const QString& problem) {
        if (speaker)
            speaker->started(voices, language, problem);
    }
    void begun(int utterance) {
        if (speaker)
            emit speaker->begun(utterance);
    }
    void finished(int utterance) {
        if (speaker)
            emit speaker->finished(utterance);
    }
    QtSpeaker* speaker;
};

// The engine's side: QTextToSpeech and what it is saying. Everything here
// runs on the engine's thread; what the speaker is to know goes to the relay
// as queued calls.
class SpeechEngine final : public QObject {
public:
    explicit SpeechEngine(SpeakerRelay* relay) : m_relay(relay) {
        m_settle.setSingleShot(true);
        m_settle.setInterval(kSettleTime);
        connect(&m_settle, &QTimer::timeout, this, &SpeechEngine::settled);
        m_giveUp.setSingleShot(true);
        connect(&m_giveUp, &QTimer::timeout, this, &SpeechEngine::giveUp);
    }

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
            delete m_speech;
            m_speech = nullptr;
            return;
        }
        // Every language's voices, listed under the language they were asked
        // for (the engine lists those of its current language), and each
        // language's own default voice.
        m_defaultLanguage = m_speech->locale();
        QList<SpeechVoice> voices;
        for (const QLocale& language : m_speech->availableLocales()) {
            m_speech->setLocale(language);
            m_defaultVoices.insert(language.name(), m_speech->voice());
            for (const QVoice& voice : m_speech->availableVoices())
                voices.append({voice.name(), language});
        }
        m_speech->setLocale(m_defaultLanguage);
        connect(m_speech, &QTextToSpeech::stateChanged, this, &SpeechEngine::stateChanged);
        if (voices.isEmpty()) {
            report({}, QObject::tr("The speech engine has no voices.") + installHint());
            return;
        }
        report(voices, QString());
    }

    void say(const Utterance& utterance, int number) {
        if (!m_speech) {
            told(&SpeakerRelay::finished, number);
            return;
        }
        if (m_saying || m_settling) {
            // The newest waits until what is cut off has ended.
            m_waiting = {utterance, number};
            if (m_saying)
                cutOff();
            return;
        }
        begin(utterance, number);
    }

    void stop() {
        m_waiting.reset();
        if (m_saying)
            cutOff();
    }

private:
    void begin(const Utterance& utterance, int number) {
        choose(utterance.voice);
        m_speech->setRate(utterance.rate);
        m_speech->setVolume(utterance.volume);
        m_saying = number;
        m_begun = false;
        m_giveUp.start(kGiveUpTime + kGiveUpTimePerCharacter * int(utterance.text.size()));
        m_speech->say(utterance.text);
    }

    // Stops what is being said. What the engine then says about it is not
    // taken for news of the next utterance: that waits until it has settled.
    void cutOff() {
        m_saying = 0;
        m_begun = false;
        m_giveUp.stop();
        m_settling = true;
        m_settle.start();
        m_speech->stop();
    }

    void settled() {
        m_settling = false;
        m_settle.stop();
        if (!m_waiting)
            return;
        const auto [utterance, number] = *m_waiting;
        m_waiting.reset();
        begin(utterance, number);
    }

    void stateChanged(QTextToSpeech::State state) {
        if (m_settling) {
            if (state == QTextToSpeech::Ready || state == QTextToSpeech::Error)
                settled();
            return;
        }
        if (!m_saying)
            return;
        if (state == QTextToSpeech::Speaking && !m_begun) {
            m_begun = true;
            told(&SpeakerRelay::begun, m_saying);
        } else if (state == QTextToSpeech::Error || (state == QTextToSpeech::Ready && m_begun)) {
            const int number = std::exchange(m_saying, 0);
            m_begun = false;
            m_giveUp.stop();
            told(&SpeakerRelay::finished, number);
        }
    }

    // The engine never said when it began or ended: the utterance is over,
    // as far as anyone waits for it.
    void giveUp() {
        const int number = m_saying;
        if (!number)
            return;
        cutOff();
        told(&SpeakerRelay::finished, number);
    }

    void choose(const VoiceChoice& choice) {
        QLocale language = choice.language.isEmpty() ? m_defaultLanguage : QLocale(choice.language);
        if (!m_defaultVoices.contains(language.name()))
            language = m_defaultLanguage;
        if (m_speech->locale() != language)
            m_speech->setLocale(language);
        // The voice chosen, else the language's own default: never the voice
        // the part before was said in.
        QVoice voice = m_defaultVoices.value(language.name(), m_speech->voice());
        if (!choice.voice.isEmpty())
            for (const QVoice& candidate : m_speech->availableVoices())
                if (candidate.name() == choice.voice) {
                    voice = candidate;
                    break;
                }
        if (!(m_speech->voice() == voice))
            m_speech->setVoice(voice);
    }

    void told(void (SpeakerRelay::*what)(int), int number) {
        QMetaObject::invokeMethod(
            m_relay, [relay = m_relay, what, number] { (relay->*what)(number); }, Qt::QueuedConnection);
    }

    void report(const QList<SpeechVoice>& voices, const QString& problem) {
        QMetaObject::invokeMethod(
            m_relay,
            [relay = m_relay, voices, language = m_defaultLanguage, problem] {
                relay->started(voices, language, problem);
            },
            Qt::QueuedConnection);
    }

    SpeakerRelay* m_relay;
    QTextToSpeech* m_speech = nullptr; // none: no engine
    QLocale m_defaultLanguage;
    QHash<QString, QVoice> m_defaultVoices; // each language's, by its name
    int m_saying = 0;                       // the utterance under way, from say() until its end
    bool m_begun = false;                   // the engine has begun it
    bool m_settling = false;                // what was cut off may still be heard of
    std::optional<std::pair<Utterance, int>> m_waiting; // said while something was cut off
    QTimer m_settle{this};
    QTimer m_giveUp{this};
};

QtSpeaker::QtSpeaker() {
    m_relay = new SpeakerRelay(this);
    m_engine = new SpeechEngine(m_relay);
    if (kEngineThread) {
        m_thread = new QThread;
        m_thread->setObjectName(QStringLiteral("speech"));
        m_engine->moveToThread(m_thread);
        connect(m_thread, &QThread::finished, m_engine, &QObject::deleteLater);
        m_thread->start();
    }
    QMetaObject::invokeMethod(m_engine, [engine = m_engine] { engine->start(); }, Qt::QueuedConnection);
}

QtSpeaker::~QtSpeaker() {
    m_relay->speaker = nullptr;
    if (!m_thread) {
        delete m_engine;
        delete m_relay;
        return;
    }
    QMetaObject::invokeMethod(m_engine, [engine = m_engine] { engine->stop(); }, Qt::QueuedConnection);
    m_thread->quit();
    if (!m_thread->wait(QDeadlineTimer(3000))) {
        // Hung in the speech server: left to end with the process. The relay
        // stays, pointing nowhere, for what the engine might still tell.
        qWarning("The speech engine did not answer; it is left behind.");
        return;
    }
    delete m_thread;
    delete m_relay;
}

int QtSpeaker::say(const Utterance& utterance) {
    const int number = ++m_lastUtterance;
    QMetaObject::invokeMethod(
        m_engine, [engine = m_engine, utterance, number] { engine->say(utterance, number); }, Qt::QueuedConnection);
    return number;
}

void QtSpeaker::stop() {
    QMetaObject::invokeMethod(m_engine, [engine = m_engine] { engine->stop(); }, Qt::QueuedConnection);
}

void QtSpeaker::started(const QList<SpeechVoice>& voices, const QLocale& defaultLanguage, const QString& problem) {
    m_voices = voices;
    m_defaultLanguage = defaultLanguage;
    m_problem = problem;
    m_status = problem.isEmpty() ? Status::Available : Status::Unavailable;
    emit statusChanged();
}

} // namespace platform
