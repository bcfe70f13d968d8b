#pragma once

#include "core/optionsfile.h"
#include "core/phrasetable.h"

#include <QList>
#include <QLocale>
#include <QString>

// Which parts of each phrase are spoken as they are flashed.
enum class SpokenParts { None, PartA, PartB, Both };

bool speaks(SpokenParts parts, PhrasePart part);

// A voice of the speech engine, and the language it speaks.
struct SpeechVoice {
    QString name;
    QLocale language;

    friend bool operator==(const SpeechVoice&, const SpeechVoice&) = default;
};

// The language and voice one part is spoken in.
struct VoiceChoice {
    // A locale's name ("de_DE"); empty: the system's language.
    QString language;
    // A voice's name as the engine gives it; empty: the language's own default.
    QString voice;

    friend bool operator==(const VoiceChoice&, const VoiceChoice&) = default;
};

// The speech options, kept in "glimmora.ini" beside the settings file (which
// holds its eight lines and nothing else). Off unless the user turns them on.
struct SpeechOptions {
    static constexpr int kMinRate = -10;
    static constexpr int kMaxRate = 10;
    static constexpr int kMaxVolume = 100;

    SpokenParts parts = SpokenParts::None;
    VoiceChoice partA;
    VoiceChoice partB;
    // -10 (slowest) to 10 (fastest); 0 is the voice's normal speed.
    int rate = 0;
    // 0 (silent) to 100 (loudest).
    int volume = kMaxVolume;
    // A part still being spoken when the next one appears finishes first
    // (true), or is cut off (false).
    bool letFinish = false;

    const VoiceChoice& voiceOf(PhrasePart part) const { return part == PhrasePart::A ? partA : partB; }

    // Their group of the options file, read (the defaults for what is
    // missing or not understood, numbers brought into their range) and written.
    static inline const QString kGroup = QStringLiteral("Speech");
    static SpeechOptions fromValues(const OptionValues& values);
    OptionValues values() const;

    friend bool operator==(const SpeechOptions&, const SpeechOptions&) = default;
};
