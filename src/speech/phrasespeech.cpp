/*
 * Decides for each part shown whether it is spoken at once, kept waiting or dropped. say() hands
 * an utterance to the speaker and keeps its number in m_speaking; finished() acts only on that
 * number, clears it and says the part held in m_waiting. The speaker is fetched and connected
 * once, at its first use.
 */
#include "speech/phrasespeech.h"

#include "platform/speaker.h"

PhraseSpeech::PhraseSpeech(std::function<platform::Speaker&()> speaker, QObject* parent)
    : QObject(parent), m_speakerFor(std::move(speaker)) {}

void PhraseSpeech::setOptions(const SpeechOptions& options) {
    m_options = options;
    // Turning letFinish off drops the waiting part, but what is being spoken goes on; only None
    // cuts it off.
    if (options.parts == SpokenParts::None)
        silence();
    else if (m_waiting && (!options.letFinish || !speaks(options.parts, m_waiting->first)))
        m_waiting.reset();
}

void PhraseSpeech::partShown(PhrasePart part, const QString& text) {
    // A new phrase lifts the hush even when its Part A is not itself to be spoken, so this comes
    // before the tests that return.
    if (part == PhrasePart::A)
        m_hushed = false;
    if (m_hushed || !speaks(m_options.parts, part) || text.trimmed().isEmpty())
        return;
    if (m_speaking && m_options.letFinish) {
        m_waiting = {part, text};
        return;
    }
    say(utterance(part, text));
}

void PhraseSpeech::silence() {
    m_hushed = true;
    m_waiting.reset();
    m_speaking = 0;
    // Whatever it is saying: news of an end may be on its way.
    if (m_speaker)
        m_speaker->stop();
}

void PhraseSpeech::sayNow(PhrasePart part, const QString& text) {
    m_waiting.reset();
    if (!text.trimmed().isEmpty())
        say(utterance(part, text));
}

platform::Utterance PhraseSpeech::utterance(PhrasePart part, const QString& text) const {
    platform::Utterance utterance;
    utterance.text = text;
    utterance.voice = m_options.voiceOf(part);
    utterance.rate = double(m_options.rate) / SpeechOptions::kMaxRate;
    utterance.volume = double(m_options.volume) / SpeechOptions::kMaxVolume;
    return utterance;
}

platform::Speaker& PhraseSpeech::speaker() {
    if (!m_speaker) {
        m_speaker = &m_speakerFor();
        connect(m_speaker, &platform::Speaker::finished, this, &PhraseSpeech::finished);
    }
    return *m_speaker;
}

void PhraseSpeech::say(const platform::Utterance& utterance) {
    // With no engine available m_speaking keeps its value and the text is dropped, not queued.
    if (speaker().status() != platform::Speaker::Status::Available)
        return;
    m_speaking = m_speaker->say(utterance);
}

void PhraseSpeech::finished(int number) {
    // The end of one cut off since is no news.
    if (number != m_speaking)
        return;
    m_speaking = 0;
    if (!m_waiting)
        return;
    const auto [part, text] = *m_waiting;
    m_waiting.reset();
    say(utterance(part, text));
}
