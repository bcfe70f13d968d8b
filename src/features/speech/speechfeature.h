#pragma once

#include "core/speechoptions.h"
#include "features/common/feature.h"

#include <QPointer>

class FlashCycle;
class PhraseSpeech;
class Shell;
class SpeechWindow;

// Speech: the parts of the phrases said as the run flashes them, silenced
// when the run pauses, stops or keeps quiet, and the Speech window. Its
// options are the "Speech" group of the options file.
class SpeechFeature final : public Feature {
    Q_OBJECT
public:
    // Reads the options and follows `run`. The speech engine is started
    // only when speech is on, or the Speech window opens.
    SpeechFeature(Shell& shell, const FlashCycle& run, QObject* parent = nullptr);
    ~SpeechFeature() override;

    // The engine takes a while to start: started now, it is ready by the first phrase.
    void firstFrameShown() override;

    const SpeechOptions& options() const { return m_options; }
    // Applies options, as the Speech window sets them, and writes them.
    void setOptions(const SpeechOptions& options);
    // Says a sample in the voice of `part`: that part of the run's first phrase.
    void testSpeech(PhrasePart part);
    // The Speech window, made when there is none; opening it starts the speech engine.
    SpeechWindow* speechWindow();

private:
    // The Speech window shows the engine as it is now.
    void showEngine();

    Shell& m_shell;
    const FlashCycle& m_run;
    SpeechOptions m_options;
    PhraseSpeech* m_speech = nullptr;
    QPointer<SpeechWindow> m_window;
    bool m_speakerFollowed = false; // the Speech window follows the engine's start
};
