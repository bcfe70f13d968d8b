#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QColor>
#include <QLatin1StringView>
#include <QList>
#include <QString>

#include <optional>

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

// How the run picks the next phrase.
enum class SelectionMode { Random, StepThrough };

// The size of the flashed text: the screen's own text size step, one up, or one down.
enum class FontSize { Normal, UpOne, DownOne };

// The ranges of the three times, in milliseconds, and the rule between them:
// the period between Part A displays is never shorter than Part A's time plus
// Part B's time plus three seconds.
inline constexpr int kShortestOnScreen = 1000;
inline constexpr int kLongestOnScreen = 10000;
inline constexpr int kShortestPeriod = 5000;
inline constexpr int kLongestPeriod = 30000;
inline constexpr int kClearAfterPartB = 3000;
int leastPeriod(int partATime, int partBTime);

// Everything the settings file "glimmora3.txt" holds, as the program works
// with it. The file's texts are read into these values once (keywords
// ignoring case), and written back from them.
struct Settings {
    int windowTop = 0; // the control window's content area, screen pixels
    int windowLeft = 0;
    int partATime = 0; // ms Part A stays on screen
    int partBTime = 0; // ms Part B stays on screen
    int period = 0;    // ms from one Part A to the next
    SelectionMode mode = SelectionMode::Random;
    QColor color{0, 0, 0};
    bool bold = true;
    FontSize fontSize = FontSize::Normal;

    // The texts of the last four directives as the file spelled them. Each
    // is written back as it was read as long as it still reads as the value
    // held ("random" stays "random", a colour "300,0,0" stays so while the
    // colour is red); otherwise, and once the user has set the value (the
    // setup window then drops its spelling), in the file's own spelling.
    struct Spelling {
        std::optional<QString> mode;
        std::optional<QString> color;
        std::optional<QString> bold;
        std::optional<QString> fontSize;
        friend bool operator==(const Spelling&, const Spelling&) = default;
    };
    Spelling asRead;
    // A spelling longer than this is not kept: no value needs it, and a line
    // of megabytes (a file that is no settings file) is not written back.
    static constexpr qsizetype kMaxKeptSpelling = 100;

    // The values of a first start, when there is no file to read.
    static Settings defaults();

    friend bool operator==(const Settings&, const Settings&) = default;
};

// Applies the directives in order, matching names ignoring case: the last of
// a repeated directive wins, unknown ones are ignored, a value missing from
// the file keeps what `settings` held.
void applyDirectives(const QList<Directive>& directives, Settings& settings);

// The settings a file without a single directive gives: every directive
// read as an empty text (times 0, Step Through, not bold).
Settings emptySettings();

// The eight lines of the file, in their fixed order, each ending in LF.
QByteArray serializeSettings(const Settings& settings);

// The settings as the program works with them: each time brought into its
// range, and the period rule applied.
Settings settle(Settings settings);

// The period rule after one of the times changed: the period is raised to
// the least it may be, never lowered.
Settings withPeriodRule(Settings settings);

// The settings file's name, in the Preferences folder.
inline constexpr QLatin1StringView kSettingsFileName{"glimmora3.txt"};

// Reads the settings file: the defaults when there is no file that can be
// read, else the directives it holds over emptySettings().
Settings readSettingsFile(const QString& path);

// Replaces the settings file with the eight lines; an empty text or the reason it failed.
QString writeSettingsFile(const QString& path, const Settings& settings);
