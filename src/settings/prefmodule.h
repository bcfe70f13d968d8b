#pragma once

#include <QList>
#include <QString>

// One directive line of the settings file: "#name value".
struct directiveClass {
    QString text; // everything after the first space
    QString name; // between "#" and the first space, lower case
};

// The settings that belong to no other record.
struct SettingsRecord {
    int Window1Top = 0;
    int Window1Left = 0;
    QString RGBcolor;   // "r,g,b"
    QString MyFontBold; // "True" or "False"
    QString MyFontSize; // "Normal", "UpOne" or "DownOne"
    QList<directiveClass> gDirectives;
};

extern SettingsRecord prefModule;

// Puts the default settings into prefModule and the flash state.
void setDefaultPrefs();

// Reads the settings at start-up. Until the settings file is read, this
// gives the defaults.
void loadPrefs();
