#pragma once

#include <QLatin1StringView>
#include <QMap>
#include <QString>
#include <QtGlobal>

// The values of one group of the options file, by key, as text.
using OptionValues = QMap<QString, QString>;

// "glimmora.ini" beside the settings file (which holds its eight lines and
// nothing else): a group of options for each feature ("Learning",
// "Desktop", "Speech"), read and written through QSettings. Each options
// record knows its group's name (kGroup) and turns its values into the
// record and back (fromValues(), values()); this is the one place that reads
// and writes them.
class OptionsFile {
public:
    // The most the file may hold: its options take a few hundred bytes, and
    // QSettings holds the whole file, parsed, for every read and write. Like
    // the desktop's autostart entry, another file of keys and values.
    static constexpr qint64 kMaxBytes = 1024 * 1024;
    // Its name, in the Preferences folder.
    static constexpr QLatin1StringView kFileName{"glimmora.ini"};

    explicit OptionsFile(QString path) : m_path(std::move(path)) {}
    const QString& path() const { return m_path; }

    // Why QSettings may not be given the file, checked before each read and
    // each write: QSettings opens what it finds unchecked, and opening a pipe
    // waits for a writer for ever, a device may never end. Empty when it may:
    // a regular file of at most kMaxBytes (or a link to one), or nothing there
    // yet. For writing, a link to nothing is refused too.
    QString readProblem() const;
    QString writeProblem() const;

    // The values of `group`'s keys, trimmed; a key the file does not give is
    // not there. Nothing when the file cannot be read.
    OptionValues read(const QString& group) const;
    // Writes the values into `group`, leaving the file's other groups and
    // keys as they are; an empty text, or why they could not be written.
    QString write(const QString& group, const OptionValues& values) const;

    // The options of the record's group: the defaults for what is missing or unreadable.
    template <typename Options> Options read() const { return Options::fromValues(read(Options::kGroup)); }
    template <typename Options> QString write(const Options& options) const {
        return write(Options::kGroup, options.values());
    }

private:
    QString m_path;
};

// How the records read and write their values.
namespace OptionText {
// "true" or "false" in any case; anything else, or nothing, is `fallback`.
bool boolOf(const QString& text, bool fallback);
QString textOf(bool value);
// A whole number brought into [low, high]; anything else, or nothing, is `fallback`.
int numberOf(const QString& text, int fallback, int low, int high);
} // namespace OptionText
