#pragma once

#include "core/speechoptions.h"
#include "gui/common/defaultbuttons.h"

#include <QList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;

// "Speech": which parts of each phrase are spoken as they are flashed, the
// language and voice of each part, the rate and the volume, and whether a
// part still being spoken finishes before the next. Each change applies at
// once and is reported; Test says a sample in a part's voice.
class SpeechWindow final : public QWidget {
    Q_OBJECT
public:
    SpeechWindow();

    // Shows the options. A language or voice the engine does not have (or
    // not yet: it may still be starting) stays chosen and is shown as such,
    // so that it is not lost.
    void showOptions(const SpeechOptions& options);
    // The engine's voices, grouped into languages for the lists, and the
    // language it speaks when none is chosen ("System language"); `note` a
    // line about the engine (starting, or why there is none), empty when it
    // is ready; `canSpeak` whether Test can say anything.
    void showEngine(const QList<SpeechVoice>& voices, const QLocale& defaultLanguage, const QString& note,
                    bool canSpeak);

    SpeechOptions options() const { return m_options; }

signals:
    void optionsChanged(const SpeechOptions& options);
    // The user asked to hear a sample in the voice of `part`.
    void testRequested(PhrasePart part);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The lists and buttons of one part.
    struct PartControls {
        QComboBox* language = nullptr;
        QComboBox* voice = nullptr;
        QPushButton* test = nullptr;
    };
    QWidget* makePart(PhrasePart part, const QString& title);
    PartControls& controls(PhrasePart part) { return part == PhrasePart::A ? m_partA : m_partB; }
    VoiceChoice& choice(PhrasePart part) { return part == PhrasePart::A ? m_options.partA : m_options.partB; }
    // Fills a part's lists from the engine's voices, the part's choice selected.
    void fillLists(PhrasePart part);
    void fillVoices(PhrasePart part);
    void languageChosen(PhrasePart part);
    void voiceChosen(PhrasePart part);
    void sliderMoved();
    void changed();

    SpeechOptions m_options;
    QList<SpeechVoice> m_voices;
    QLocale m_defaultLanguage = QLocale::system();
    QComboBox* m_speak = nullptr;
    PartControls m_partA;
    PartControls m_partB;
    QSlider* m_rate = nullptr;
    QSlider* m_volume = nullptr;
    QCheckBox* m_letFinish = nullptr;
    QLabel* m_note = nullptr;
    QPushButton* m_close = nullptr;
    DefaultButtons m_defaults;
};
