/*
 * Carries the settings between the text file and the two records that hold them, prefModule and
 * Module1. A SettingsValues is the middle form both ways: loading lays the file's directives over
 * the current values, and saving serializes those values. A new setting therefore needs a place in
 * currentValues() and in setValues() alike.
 */
#include "prefmodule.h"

#include "app/module1.h"
#include "platform/services.h"
#include "savefile.h"

#include <QCoreApplication>
#include <QDir>

SettingsRecord prefModule;

namespace {

SettingsValues currentValues() {
    // Matched by position: the order here must be the one SettingsValues takes its values in, and
    // two swapped ints would still compile.
    return SettingsValues{prefModule.Window1Top, prefModule.Window1Left,       Module1.AOnscreenTime,
                          Module1.BOnScreenTime, Module1.PeriodBetweenFlashes, Module1.RandomSeqMode,
                          prefModule.RGBcolor,   prefModule.MyFontBold,        prefModule.MyFontSize};
}

void setValues(const SettingsValues& v) {
    prefModule.Window1Top = v.window1Top;
    prefModule.Window1Left = v.window1Left;
    Module1.AOnscreenTime = v.aOnscreenTime;
    Module1.BOnScreenTime = v.bOnScreenTime;
    Module1.PeriodBetweenFlashes = v.periodBetweenFlashes;
    Module1.RandomSeqMode = v.randomSeqMode;
    prefModule.RGBcolor = v.rgbColor;
    prefModule.MyFontBold = v.myFontBold;
    prefModule.MyFontSize = v.myFontSize;
}

} // namespace

QString settingsFilePath() {
    return QDir(platform::services().folders().preferencesFolder()).filePath(QStringLiteral("glimmora3.txt"));
}

bool extractDirectives(const QString& file) {
    if (file.isEmpty())
        return false;
    QByteArray bytes;
    // readWholeFile() returns an error text, so an empty result means success.
    if (!readWholeFile(file, bytes).isEmpty())
        return false;
    prefModule.gDirectives += parseDirectives(bytes);
    return true;
}

void loadPrefs() {
    if (extractDirectives(settingsFilePath())) {
        // Values whose directive is missing keep what they hold now.
        SettingsValues values = currentValues();
        applyDirectives(prefModule.gDirectives, values);
        setValues(values);
    } else {
        // Without a readable file the current values are overwritten too, not kept.
        setValues(SettingsValues::defaults());
    }
}

void savePrefs() {
    const QString path = settingsFilePath();
    const QString error = writeFileAtomically(path, serializeSettings(currentValues()));
    if (!error.isEmpty())
        platform::services().dialogs().message(
            nullptr,
            QCoreApplication::translate("prefModule", "The settings could not be saved to \"%1\": %2")
                .arg(QDir::toNativeSeparators(path), error));
}
