#pragma once

#include "core/phrasefile.h"
#include "core/phrasetable.h"

#include <QString>

// The phrase table file "glimmora4.txt" in the Preferences folder, and the
// other phrase files the user loads and saves: where the table lives, how it
// is read (the built-in list when there is none yet), and how it is saved
// whole. Every outcome comes back as a typed result; what the user is told
// about it is the caller's to say.
class PhraseStore {
public:
    static constexpr QLatin1StringView kFileName{"glimmora4.txt"};
    // The most characters a part keeps from a file.
    static constexpr qsizetype kMaxPartLength = PhraseFile::kMaxPartLength;

    // The store in `preferencesFolder`.
    explicit PhraseStore(const QString& preferencesFolder);

    const QString& path() const { return m_path; }

    // How a save went.
    struct Saved {
        // The old file held more than a table can hold, and was kept here
        // first; or, with keepError, should have been.
        QString keptCopy;
        // Why the old file could not be kept: the table was then not written.
        QString keepError;
        // Why writing the table failed.
        QString writeError;

        bool ok() const { return keepError.isEmpty() && writeError.isEmpty(); }
    };

    // How a reading went.
    struct Loaded {
        PhraseTable table; // sorted by Part A
        // The file is there but could not be read, and why: `table` is then
        // the built-in list, and the file is left alone.
        QString readError;
        // Lines of the file that had a part cut to PhraseFile::kMaxPartLength.
        qsizetype cutLines = 0;
        // There was no file yet: `table` is the built-in list, written as the
        // file on the way, as `firstSave` tells.
        bool firstStart = false;
        Saved firstSave;
    };

    // The table in the file.
    Loaded load() const;
    // Replaces the file with `table`, keeping the old file first when it held
    // more than a table could read from it.
    Saved save(const PhraseTable& table) const;

    // Any other phrase file, as Load File and Save File read and write it.
    struct Read {
        PhraseTable table;
        QString error;          // why it could not be read; `table` is then empty
        qsizetype cutLines = 0; // lines that had a part cut
    };
    static Read readFile(const QString& path);
    // An empty text, or why it could not be written.
    static QString writeFile(const QString& path, const PhraseTable& table);

private:
    QString m_path;
};
