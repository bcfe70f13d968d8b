#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QLatin1StringView>
#include <QList>
#include <QString>

#include <array>

// Whether a text is a keyword, ignoring case ("random" is "Random").
bool isKeyword(QStringView text, QLatin1StringView keyword);

// One line of the settings file: "#" + name + " " + value.
struct Directive {
    QString name;  // between "#" and the first space, lower case
    QString value; // everything after the first space
};

// The directive lines of a settings file, in file order. A line that begins
// with "#" is a directive (skipped when it has no space), one that begins
// with "'" a comment; any other line, an empty one included, ends the reading.
QList<Directive> parseDirectives(QByteArrayView bytes);

// Field n (from 1) of a comma-separated value: the whole text when it holds
// no comma, empty when it has fewer than n fields.
QString directiveField(const QString& text, int n);

// The leading decimal number of a field ("-" allowed), 0 when it does not
// begin with one. A fraction keeps its integer part; a number beyond 32 bits
// is clamped to the nearest 32-bit value.
int directiveNumber(const QString& field);

enum class SelectionMode { Random, StepThrough };

// The font-size steps: as stored in the file, as the setup window shows them,
// and how many text size steps each adds to the screen's own.
struct FontSizeKeyword {
    QLatin1StringView stored;
    QLatin1StringView shown;
    int offset;
};
inline constexpr std::array<FontSizeKeyword, 3> kFontSizes{{
    {QLatin1StringView("Normal"), QLatin1StringView("Normal"), 0},
    {QLatin1StringView("UpOne"), QLatin1StringView("Up One"), 1},
    {QLatin1StringView("DownOne"), QLatin1StringView("Down One"), -1},
}};
// The index in kFontSizes of a stored keyword (ignoring case), -1 for any other text.
int fontSizeIndex(QStringView stored);

// The ranges of the three times, in milliseconds, and the rule between them:
// the period between Part A displays is never shorter than Part A's time plus
// Part B's time plus three seconds.
inline constexpr int kShortestOnScreen = 1000;
inline constexpr int kLongestOnScreen = 10000;
inline constexpr int kShortestPeriod = 5000;
inline constexpr int kLongestPeriod = 30000;
inline constexpr int kClearAfterPartB = 3000;
int leastPeriod(int partATime, int partBTime);

// Everything the settings file "glimmora3.txt" holds. Texts are kept as read
// (keywords are compared ignoring case) and written back as held.
struct Settings {
    int windowTop = 0; // the control window's content area, screen pixels
    int windowLeft = 0;
    int partATime = 0; // ms Part A stays on screen
    int partBTime = 0; // ms Part B stays on screen
    int period = 0;    // ms from one Part A to the next
    QString mode;      // "Random" or "StepThrough"
    QString color;     // "r,g,b", each 0 to 255
    QString bold;      // "True" or "False"
    QString fontSize;  // "Normal", "UpOne" or "DownOne"

    // The values of a first start, when there is no file to read.
    static Settings defaults();

    SelectionMode selectionMode() const;
    bool isBold() const;
    // Red, green and blue, each brought into 0 to 255.
    std::array<int, 3> rgb() const;

    friend bool operator==(const Settings&, const Settings&) = default;
};

// Applies the directives in order, matching names ignoring case: the last of
// a repeated directive wins, unknown ones are ignored, a value missing from
// the file keeps what `settings` held.
void applyDirectives(const QList<Directive>& directives, Settings& settings);

// The eight lines of the file, in their fixed order, each ending in LF.
QByteArray serializeSettings(const Settings& settings);

// The settings as the program works with them: each time brought into its
// range, the period rule applied, and any mode but "Random" (ignoring case)
// taken as "StepThrough", any bold but "True" as "False", a font size that
// names another step than the first in its own spelling.
Settings settled(Settings settings);

// The period rule after one of the times changed: the period is raised to
// the least it may be, never lowered.
Settings withPeriodRule(Settings settings);

// Reads the settings file: the defaults when there is no file that can be
// read, else the directives it holds over zero values.
Settings readSettingsFile(const QString& path);

// Replaces the settings file with the eight lines; an empty text or the reason it failed.
QString writeSettingsFile(const QString& path, const Settings& settings);
