/*
 * Hands the run's signals to a PhraseSpeech object, which does the speaking, and keeps one set of
 * options in step between that object, the options file and the Speech window. A change made in
 * the window comes back through setOptions(), and a test request through testSpeech(). The
 * speaker's status reaches the window through showEngine(), both when the window is asked for and
 * at each later change.
 */
#include "features/speech/speechfeature.h"

#include "features/common/shell.h"
#include "flash/flashcycle.h"
#include "gui/speech/speechwindow.h"
#include "platform/services.h"
#include "speech/phrasespeech.h"

#include <QLocale>

SpeechFeature::SpeechFeature(Shell& shell, const FlashCycle& run, QObject* parent)
    : Feature(parent), m_shell(shell), m_run(run), m_options(shell.options().read<SpeechOptions>()) {
    platform::Services& os = shell.os();
    // Passed as a function, the speaker is not asked for in this constructor. The function keeps a
    // reference to `os`, which must outlive m_speech.
    m_speech = new PhraseSpeech([&os]() -> platform::Speaker& { return os.speaker(); }, this);
    m_speech->setOptions(m_options);
    // Each part said as it appears, silenced at Pause and Stop, and while the run keeps quiet.
    connect(&run, &FlashCycle::partShown, m_speech, &PhraseSpeech::partShown);
    // Held silences too, not just Paused and Stopped.
    connect(&run, &FlashCycle::stateChanged, m_speech, [this](RunState state) {
        if (state != RunState::Running)
            m_speech->silence();
    });
    connect(&run, &FlashCycle::quietChanged, m_speech, [this](bool quiet) {
        if (quiet)
            m_speech->silence();
    });
    shell.addCommand(QStringLiteral("PhrasesSpeech"), [this] {
        Shell::bringToFront(speechWindow());
        return true;
    });
}

SpeechFeature::~SpeechFeature() {
    // The window has no parent to delete it. If it is already gone, the QPointer is null and the
    // delete does nothing.
    delete m_window;
}

void SpeechFeature::firstFrameShown() {
    if (m_options.parts != SpokenParts::None)
        m_speech->prepare();
}

void SpeechFeature::setOptions(const SpeechOptions& options) {
    m_options = options;
    // A failed write is told but does not stop the change: the new options still apply in this
    // session.
    if (const QString error = m_shell.options().write(options); !error.isEmpty())
        m_shell.tellNotSaved(m_window, tr("The speech options could not be saved to \"%1\": %2"),
                             m_shell.options().path(), error);
    m_speech->setOptions(options);
    if (options.parts != SpokenParts::None)
        m_speech->prepare();
}

void SpeechFeature::testSpeech(PhrasePart part) {
    const PhraseTable& phrases = m_run.phrases();
    QString sample;
    if (!phrases.isEmpty())
        sample = (part == PhrasePart::A ? phrases.partA(0) : phrases.partB(0)).toString();
    // Without a phrase, the language's own name for itself.
    if (sample.trimmed().isEmpty()) {
        // With an empty table and the language "de", the sample is "Deutsch"; with no language
        // set, the system's is used.
        const QString language = m_options.voiceOf(part).language;
        sample = (language.isEmpty() ? QLocale::system() : QLocale(language)).nativeLanguageName();
    }
    if (sample.trimmed().isEmpty()) // the "C" locale has no name
        sample = QStringLiteral("Glimmora");
    m_speech->sayNow(part, sample);
}

SpeechWindow* SpeechFeature::speechWindow() {
    if (!m_window) {
        m_window = new SpeechWindow;
        m_shell.giveMenuBar(m_window);
        connect(m_window, &SpeechWindow::optionsChanged, this, &SpeechFeature::setOptions);
        connect(m_window, &SpeechWindow::testRequested, this, &SpeechFeature::testSpeech);
    }
    // The lists need the engine's voices: it starts now if it has not.
    if (!m_speakerFollowed) {
        // Connected once for the feature's lifetime, not once per window, so a reopened window
        // does not double the updates.
        m_speakerFollowed = true;
        m_speech->prepare();
        connect(&m_shell.os().speaker(), &platform::Speaker::statusChanged, this, &SpeechFeature::showEngine);
    }
    m_window->showOptions(m_options);
    // An engine already started may send no further signal, so its present status is shown here.
    showEngine();
    return m_window;
}

void SpeechFeature::showEngine() {
    // The connection outlasts the window, so a status change can come when there is none.
    if (!m_window)
        return;
    const platform::Speaker& speaker = m_shell.os().speaker();
    switch (speaker.status()) {
    case platform::Speaker::Status::Starting:
        m_window->showEngine({}, QLocale::system(), tr("Starting the speech engine..."), false);
        break;
    case platform::Speaker::Status::Available:
        m_window->showEngine(speaker.voices(), speaker.defaultLanguage(), QString(), true);
        break;
    case platform::Speaker::Status::Unavailable:
        m_window->showEngine({}, QLocale::system(),
                             tr("%1 Phrases are flashed without speech.").arg(speaker.problem()), false);
        break;
    }
}
