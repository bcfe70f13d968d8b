#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

// The settings file: lines of "#name value" directives.

// One directive line: "#" + name + " " + value.
struct directiveClass {
    QString text; // everything after the first space
    QString name; // between "#" and the first space, lower case
};

// The directive lines of a settings file, in file order. A line that begins
// with "#" is a directive (skipped when it has no space), one that begins
// with "'" a comment; any other line, an empty one included, ends the reading.
QList<directiveClass> parseDirectives(QByteArrayView bytes);

// Field n (from 1) of a comma-separated value: the whole text when it holds
// no comma, empty when it has fewer than n fields.
QString directiveField(const QString& text, int n);

// The leading decimal number of a field ("-" allowed), 0 when it does not
// begin with one. A fraction keeps its integer part; a number beyond 32 bits
// is clamped to the nearest 32-bit value.
int directiveNumber(const QString& field);

// Everything the settings file holds.
struct SettingsValues {
    int window1Top = 0;
    int window1Left = 0;
    int aOnscreenTime = 0;
    int bOnScreenTime = 0;
    int periodBetweenFlashes = 0;
    QString randomSeqMode;
    QString rgbColor;
    QString myFontBold;
    QString myFontSize;

    static SettingsValues defaults();
    friend bool operator==(const SettingsValues&, const SettingsValues&) = default;
};

// Applies the directives in order, matching names ignoring case; the last
// of a repeated directive wins, unknown ones are ignored.
void applyDirectives(const QList<directiveClass>& directives, SettingsValues& values);

// The eight lines of the file, in their fixed order, each ending in LF.
QByteArray serializeSettings(const SettingsValues& values);
