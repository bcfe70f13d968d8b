#pragma once

#include "settingsfile.h"

#include <QList>
#include <QString>

// The settings that belong to no other record. With the three times and the
// selection mode of the flash state, they are kept in "glimmora3.txt".
struct SettingsRecord {
    int Window1Top = 0;
    int Window1Left = 0;
    QString RGBcolor;   // "r,g,b"
    QString MyFontBold; // "True" or "False"
    QString MyFontSize; // "Normal", "UpOne" or "DownOne"
    QList<directiveClass> gDirectives;
};

extern SettingsRecord prefModule;

// The settings file in the Preferences folder.
QString settingsFilePath();

// Appends the directives of the file to gDirectives; false when there is no
// file or it cannot be read.
bool extractDirectives(const QString& file);

// Reads the settings file at start-up; the defaults when there is no file
// that can be read.
void loadPrefs();

// Writes the settings file, replacing the old one whole. Tells the user when
// it cannot be written.
void savePrefs();
