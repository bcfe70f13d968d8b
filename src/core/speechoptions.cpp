#include "core/speechoptions.h"
#include "core/inifile.h"

#include <QSettings>

#include <algorithm>
#include <array>
#include <utility>

namespace {
const QString kParts = QStringLiteral("Speech/speak");
const QString kPartALanguage = QStringLiteral("Speech/partALanguage");
const QString kPartAVoice = QStringLiteral("Speech/partAVoice");
const QString kPartBLanguage = QStringLiteral("Speech/partBLanguage");
const QString kPartBVoice = QStringLiteral("Speech/partBVoice");
const QString kRate = QStringLiteral("Speech/rate");
const QString kVolume = QStringLiteral("Speech/volume");
const QString kLetFinish = QStringLiteral("Speech/letFinish");

const std::array<std::pair<SpokenParts, QLatin1String>, 4> kPartNames{{
    {SpokenParts::None, QLatin1String("nothing")},
    {SpokenParts::PartA, QLatin1String("partA")},
    {SpokenParts::PartB, QLatin1String("partB")},
    {SpokenParts::Both, QLatin1String("both")},
}};

int readNumber(const QSettings& file, const QString& key, int fallback, int low, int high) {
    bool ok = false;
    const qlonglong number = file.value(key).toString().trimmed().toLongLong(&ok);
    return ok ? int(std::clamp<qlonglong>(number, low, high)) : fallback;
}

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
    return false;
}

SpeechOptions readSpeechOptions(const QString& path) {
    SpeechOptions options;
    if (!IniFile::readProblem(path).isEmpty())
        return options;
    const QSettings file(path, QSettings::IniFormat);
    const QString parts = file.value(kParts).toString().trimmed();
    for (const auto& [value, name] : kPartNames)
        if (parts.compare(name, Qt::CaseInsensitive) == 0)
            options.parts = value;
    options.partA = {file.value(kPartALanguage).toString().trimmed(), file.value(kPartAVoice).toString().trimmed()};
    options.partB = {file.value(kPartBLanguage).toString().trimmed(), file.value(kPartBVoice).toString().trimmed()};
    options.rate = readNumber(file, kRate, options.rate, SpeechOptions::kMinRate, SpeechOptions::kMaxRate);
    options.volume = readNumber(file, kVolume, options.volume, 0, SpeechOptions::kMaxVolume);
    options.letFinish = IniFile::readBool(file, kLetFinish, options.letFinish);
    return options;
}

QString writeSpeechOptions(const QString& path, const SpeechOptions& options) {
    if (QString problem = IniFile::writeProblem(path); !problem.isEmpty())
        return problem;
    QSettings file(path, QSettings::IniFormat);
    for (const auto& [value, name] : kPartNames)
        if (value == options.parts)
            file.setValue(kParts, QString(name));
    file.setValue(kPartALanguage, options.partA.language);
    file.setValue(kPartAVoice, options.partA.voice);
    file.setValue(kPartBLanguage, options.partB.language);
    file.setValue(kPartBVoice, options.partB.voice);
    file.setValue(kRate, options.rate);
    file.setValue(kVolume, options.volume);
    file.setValue(kLetFinish, options.letFinish);
    file.sync();
    return IniFile::writeError(file);
}
