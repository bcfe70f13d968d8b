/*
 * Lets the user choose what is spoken, in which language and voice, how fast and how loud. The
 * owner pushes state in through showOptions() and showEngine(), which may come in either order, as
 * each refills the lists from what is stored. The user's changes go into m_options and leave as a
 * whole through changed(). Filling runs one way, languages and then the voices of the chosen
 * language, and does not report anything. A choice the engine lacks is kept and shown, not
 * replaced.
 */
#include "gui/speech/speechwindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A language as the lists show it: "German (Germany)".
QString languageTitle(const QLocale& language) {
    const QString name = QLocale::languageToString(language.language());
    if (language.territory() == QLocale::AnyTerritory)
        return name;
    return QStringLiteral("%1 (%2)").arg(name, QLocale::territoryToString(language.territory()));
}

// Part A with "VoiceBox" gives "partAVoiceBox".
QString partObjectName(PhrasePart part, const char* what) {
    return (part == PhrasePart::A ? QStringLiteral("partA") : QStringLiteral("partB")) + QLatin1String(what);
}

// Selects the item whose data is `value`.
void select(QComboBox* box, const QString& value) {
    // findData() gives -1 for a value not in the list; that becomes 0, the default entry at the
    // top of both kinds of list.
    box->setCurrentIndex(std::max(0, box->findData(value)));
}

QSlider* makeSlider(QWidget* parent, const char* name, int low, int high) {
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setObjectName(QLatin1String(name));
    slider->setRange(low, high);
    // A tenth of the range, but at least 1: a range of 0 to 5 would otherwise give 5 / 10 = 0.
    slider->setPageStep(std::max(1, (high - low) / 10));
    slider->setTickPosition(QSlider::TicksBelow);
    slider->setTickInterval(std::max(1, (high - low) / 10));
    return slider;
}

} // namespace

SpeechWindow::SpeechWindow()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("speechWindow"));
    setWindowTitle(tr("Speech"));

    m_speak = new QComboBox(this);
    m_speak->setObjectName(QStringLiteral("speakBox"));
    // The item data carries the enum value, so the captions and their order can change without
    // touching the code that reads the choice.
    m_speak->addItem(tr("Nothing"), int(SpokenParts::None));
    m_speak->addItem(tr("Part A"), int(SpokenParts::PartA));
    m_speak->addItem(tr("Part B"), int(SpokenParts::PartB));
    m_speak->addItem(tr("Part A and Part B"), int(SpokenParts::Both));
    auto* speakRow = new QFormLayout;
    speakRow->addRow(tr("Speak:"), m_speak);

    QWidget* partA = makePart(PhrasePart::A, tr("Part A"));
    QWidget* partB = makePart(PhrasePart::B, tr("Part B"));

    m_rate = makeSlider(this, "rateSlider", SpeechOptions::kMinRate, SpeechOptions::kMaxRate);
    m_volume = makeSlider(this, "volumeSlider", 0, SpeechOptions::kMaxVolume);
    // Label, low end, slider, high end: the two sliders in line.
    auto* sliders = new QGridLayout;
    sliders->setColumnStretch(2, 1);
    const auto addSlider = [this, sliders](int row, const QString& label, const QString& low, QSlider* slider,
                                           const QString& high) {
        sliders->addWidget(new QLabel(label, this), row, 0);
        sliders->addWidget(new QLabel(low, this), row, 1, Qt::AlignRight);
        sliders->addWidget(slider, row, 2);
        sliders->addWidget(new QLabel(high, this), row, 3);
    };
    addSlider(0, tr("Rate:"), tr("Slower"), m_rate, tr("Faster"));
    addSlider(1, tr("Volume:"), tr("Softer"), m_volume, tr("Louder"));

    m_letFinish = new QCheckBox(tr("Let a part finish before the next one is spoken"), this);
    m_letFinish->setObjectName(QStringLiteral("letFinishBox"));
    m_letFinish->setToolTip(tr("Off: a part still being spoken when the next one appears is cut off."));

    m_note = new QLabel(this);
    m_note->setObjectName(QStringLiteral("engineNote"));
    m_note->setTextFormat(Qt::PlainText);
    m_note->setWordWrap(true);
    m_note->hide();

    m_close = new QPushButton(tr("Close"), this);
    m_close->setObjectName(QStringLiteral("closeButton"));
    m_close->setAutoDefault(false);
    // The two Test buttons were added by makePart(), so Close is the third one the helper knows.
    m_defaults.add(m_close);
    m_defaults.set(m_close);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(speakRow);
    layout->addWidget(partA);
    layout->addWidget(partB);
    layout->addLayout(sliders);
    layout->addWidget(m_letFinish);
    layout->addWidget(m_note);
    layout->addSpacing(layout->spacing());
    layout->addLayout(buttons);
    // The window follows its layout's size, so it grows when the note appears and shrinks when it
    // goes.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Measured while the note is hidden, so the other controls alone set the width. A long note
    // then wraps instead of widening the window.
    m_note->setMaximumWidth(layout->sizeHint().width());

    // activated comes only from the user's choice, not from setCurrentIndex(), so showOptions()
    // needs no signal blocker for this box.
    connect(m_speak, &QComboBox::activated, this, [this] {
        m_options.parts = SpokenParts(m_speak->currentData().toInt());
        changed();
    });
    for (QSlider* slider : {m_rate, m_volume}) {
        connect(slider, &QSlider::valueChanged, this, [this, slider] {
            // During a drag the values in between are not reported; sliderReleased reports the
            // last one. Keys and clicks beside the handle change the value with the slider not
            // held down, and are reported at once.
            if (!slider->isSliderDown())
                sliderMoved();
        });
        connect(slider, &QSlider::sliderReleased, this, &SpeechWindow::sliderMoved);
    }
    connect(m_letFinish, &QCheckBox::toggled, this, [this](bool on) {
        m_options.letFinish = on;
        changed();
    });
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    // Gives the lists their default entries even before the owner has called showOptions() or
    // showEngine().
    fillLists(PhrasePart::A);
    fillLists(PhrasePart::B);
}

// Creates one part's group and stores its controls under `part`. It has to run for both parts
// before fillLists(), which uses those pointers.
QWidget* SpeechWindow::makePart(PhrasePart part, const QString& title) {
    auto* group = new QGroupBox(title, this);
    group->setObjectName(partObjectName(part, "Group"));
    PartControls& parts = controls(part);
    parts.language = new QComboBox(group);
    parts.language->setObjectName(partObjectName(part, "LanguageBox"));
    // As wide as a usual language's name; a longer one shows whole in the list.
    parts.language->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    parts.language->setMinimumContentsLength(26);
    parts.voice = new QComboBox(group);
    parts.voice->setObjectName(partObjectName(part, "VoiceBox"));
    parts.voice->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    parts.voice->setMinimumContentsLength(18);
    parts.test = new QPushButton(tr("Test"), group);
    parts.test->setObjectName(partObjectName(part, "TestButton"));
    parts.test->setAutoDefault(false);
    parts.test->setToolTip(tr("Says a sample in this voice."));
    m_defaults.add(parts.test);
    auto* voiceRow = new QHBoxLayout;
    voiceRow->addWidget(parts.voice, 1);
    voiceRow->addWidget(parts.test);
    auto* form = new QFormLayout(group);
    form->addRow(tr("Language:"), parts.language);
    form->addRow(tr("Voice:"), voiceRow);

    connect(parts.language, &QComboBox::activated, this, [this, part] { languageChosen(part); });
    connect(parts.voice, &QComboBox::activated, this, [this, part] { voiceChosen(part); });
    connect(parts.test, &QPushButton::clicked, this, [this, part] { emit testRequested(part); });
    return group;
}

// Takes over the options without reporting them back. The blockers matter beyond the echo: an
// unblocked setValue() on the rate would run sliderMoved(), which would copy the volume slider's
// old value over the volume just stored.
void SpeechWindow::showOptions(const SpeechOptions& options) {
    m_options = options;
    const QSignalBlocker blockRate(m_rate);
    const QSignalBlocker blockVolume(m_volume);
    const QSignalBlocker blockFinish(m_letFinish);
    m_speak->setCurrentIndex(std::max(0, m_speak->findData(int(options.parts))));
    m_rate->setValue(options.rate);
    m_volume->setValue(options.volume);
    m_letFinish->setChecked(options.letFinish);
    fillLists(PhrasePart::A);
    fillLists(PhrasePart::B);
}

// Takes what the engine offers and rebuilds both parts' lists from it. The voices and the default
// language must be stored first, because the filling reads them. An empty voice list counts as
// "not known yet", so no choice is then marked as unavailable.
void SpeechWindow::showEngine(const QList<SpeechVoice>& voices, const QLocale& defaultLanguage, const QString& note,
                              bool canSpeak) {
    m_voices = voices;
    m_defaultLanguage = defaultLanguage;
    m_note->setText(note);
    m_note->setVisible(!note.isEmpty());
    m_partA.test->setEnabled(canSpeak);
    m_partB.test->setEnabled(canSpeak);
    fillLists(PhrasePart::A);
    fillLists(PhrasePart::B);
}

void SpeechWindow::fillLists(PhrasePart part) {
    QComboBox* box = controls(part).language;
    // As the engine takes it: "de" is "de_DE".
    const QString chosen = choice(part).language.isEmpty() ? QString() : QLocale(choice(part).language).name();
    // Each language once (an engine may have a hundred voices of one), by its title.
    // Voices of no language (the "C" locale) are the system language's where that is "C".
    QMap<QString, QLocale> byName;
    // The map keeps one entry for each locale name, so three voices of "de_DE" give one language.
    for (const SpeechVoice& voice : std::as_const(m_voices))
        if (voice.language.language() != QLocale::C)
            byName.insert(voice.language.name(), voice.language);
    QList<std::pair<QString, QString>> languages; // title, name
    for (auto it = byName.cbegin(); it != byName.cend(); ++it)
        languages.append({languageTitle(it.value()), it.key()});
    // The map is in order of locale names, which is not the order of the titles: "de_DE" comes
    // before "en_US", but "English" before "German".
    std::sort(languages.begin(), languages.end(),
              [](const auto& a, const auto& b) { return QString::localeAwareCompare(a.first, b.first) < 0; });
    const QSignalBlocker block(box);
    box->clear();
    box->addItem(tr("System language"), QString());
    for (const auto& [title, name] : std::as_const(languages))
        box->addItem(title, name);
    // A language chosen before and not among these: still chosen, and said so
    // once the engine has told what it has.
    if (!chosen.isEmpty() && !byName.contains(chosen)) {
        const QString title = languageTitle(QLocale(chosen));
        // Added after the sorting, so it stands last whatever its title. Its data is the full
        // locale name, which lets select() find it.
        box->addItem(m_voices.isEmpty() ? title : tr("%1 (not available)").arg(title), chosen);
    }
    select(box, chosen);
    fillVoices(part);
}

// Lists the voices of the part's language, or of the default language when none is chosen. It
// reads the stored choice and not the language box, so the choice must be up to date before the
// call.
void SpeechWindow::fillVoices(PhrasePart part) {
    QComboBox* box = controls(part).voice;
    const VoiceChoice& chosen = choice(part);
    const QString language = (chosen.language.isEmpty() ? m_defaultLanguage : QLocale(chosen.language)).name();
    const QSignalBlocker block(box);
    box->clear();
    box->addItem(tr("Default voice"), QString());
    // Full locale names are compared, so a "de_AT" voice is not offered under "de_DE". Of several
    // voices with the same name only the first is listed, since the name is all that is stored.
    for (const SpeechVoice& voice : std::as_const(m_voices))
        if (voice.language.name() == language && box->findData(voice.name) < 0)
            box->addItem(voice.name, voice.name);
    // The missing voice gets an item of its own; otherwise select() would fall back to "Default
    // voice" while the options still named another.
    if (!chosen.voice.isEmpty() && box->findData(chosen.voice) < 0)
        box->addItem(m_voices.isEmpty() ? chosen.voice : tr("%1 (not available)").arg(chosen.voice), chosen.voice);
    select(box, chosen.voice);
}

void SpeechWindow::languageChosen(PhrasePart part) {
    VoiceChoice& chosen = choice(part);
    const QString language = controls(part).language->currentData().toString();
    // Choosing the same language again must not reset the voice. A stored "de" also counts as the
    // same as the item "de_DE", and stays stored as "de".
    if (language == chosen.language || (!language.isEmpty() && language == QLocale(chosen.language).name()))
        return;
    // Voices belong to their language: the new one's default.
    chosen = {language, QString()};
    // The voice list is refilled before the report, so receivers find the window already in step
    // with the options. The refill itself does not trigger voiceChosen().
    fillVoices(part);
    changed();
}

void SpeechWindow::voiceChosen(PhrasePart part) {
    choice(part).voice = controls(part).voice->currentData().toString();
    changed();
}

// Reads both sliders whichever one moved, and reports only a real difference: a handle pressed and
// released in place stays silent.
void SpeechWindow::sliderMoved() {
    const SpeechOptions before = m_options;
    m_options.rate = m_rate->value();
    m_options.volume = m_volume->value();
    if (!(m_options == before))
        changed();
}

// Each change by the user ends here, once m_options is up to date, and receivers get the full set
// of options, not just the changed one.
void SpeechWindow::changed() {
    emit optionsChanged(m_options);
}

void SpeechWindow::keyPressEvent(QKeyEvent* event) {
    if (!m_defaults.pressOrClose(this, event))
        QWidget::keyPressEvent(event);
}
