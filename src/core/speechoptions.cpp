/*
 * Converts the speech options to and from the key and text pairs of their options group, and
 * decides whether a given phrase part is spoken. fromValues and values share the key constants and
 * kPartNames, so what one writes the other finds again.
 */
#include "core/speechoptions.h"

#include <array>
#include <utility>

namespace {
const QString kParts = QStringLiteral("speak");
const QString kPartALanguage = QStringLiteral("partALanguage");
const QString kPartAVoice = QStringLiteral("partAVoice");
const QString kPartBLanguage = QStringLiteral("partBLanguage");
const QString kPartBVoice = QStringLiteral("partBVoice");
const QString kRate = QStringLiteral("rate");
const QString kVolume = QStringLiteral("volume");
const QString kLetFinish = QStringLiteral("letFinish");

// Searched by name when reading and by value when writing. A SpokenParts value without a row here
// would be written with no "speak" entry.
const std::array<std::pair<SpokenParts, QLatin1String>, 4> kPartNames{{
    {SpokenParts::None, QLatin1String("nothing")},
    {SpokenParts::PartA, QLatin1String("partA")},
    {SpokenParts::PartB, QLatin1String("partB")},
    {SpokenParts::Both, QLatin1String("both")},
}};

} // namespace

bool speaks(SpokenParts parts, PhrasePart part) {
    switch (parts) {
    case SpokenParts::None:
        return false;
    case SpokenParts::PartA:
        return part == PhrasePart::A;
    case SpokenParts::PartB:
        return part == PhrasePart::B;
    case SpokenParts::Both:
        return true;
    }
    // Reached only by a value outside the four enumerators.
    return false;
}

SpeechOptions SpeechOptions::fromValues(const OptionValues& values) {
    SpeechOptions options;
    const QString parts = values.value(kParts);
    // A text that matches no name leaves parts at its initial None; "PARTA" matches PartA.
    for (const auto& [value, name] : kPartNames)
        if (parts.compare(name, Qt::CaseInsensitive) == 0)
            options.parts = value;
    // Languages and voices are taken as found, with no check here that the speech engine has them.
    options.partA = {values.value(kPartALanguage), values.value(kPartAVoice)};
    options.partB = {values.value(kPartBLanguage), values.value(kPartBVoice)};
    // The members passed here and below still hold their initial values, 0, 100 and false, which
    // serve as the fallbacks.
    options.rate = OptionText::numberOf(values.value(kRate), options.rate, kMinRate, kMaxRate);
    options.volume = OptionText::numberOf(values.value(kVolume), options.volume, 0, kMaxVolume);
    options.letFinish = OptionText::boolOf(values.value(kLetFinish), options.letFinish);
    return options;
}

OptionValues SpeechOptions::values() const {
    OptionValues values{{kPartALanguage, partA.language}, {kPartAVoice, partA.voice},
                        {kPartBLanguage, partB.language}, {kPartBVoice, partB.voice},
                        {kRate, QString::number(rate)},   {kVolume, QString::number(volume)},
                        {kLetFinish, OptionText::textOf(letFinish)}};
    for (const auto& [value, name] : kPartNames)
        if (value == parts)
            values.insert(kParts, QString(name));
    return values;
}
