#pragma once

#include "core/phrasestore.h"

#include <QCoreApplication>
#include <QString>

class QWidget;
namespace platform {
class Dialogs;
}

// What the user is told about the phrase table's file: shared by the
// program's start-up and the phrase editor, so that both say it alike.
class PhraseMessages {
    Q_DECLARE_TR_FUNCTIONS(PhraseMessages)
public:
    // A file's path as a message shows it: characters that would disguise it
    // (a right-to-left override, say) written out, and a very long one cut.
    static QString shownPath(const QString& path);

    // Says that `lines` lines of the file at path had a part cut.
    static QString cutLines(const QString& path, qsizetype lines);

    // Why the table could not be saved to the store at `storePath`; empty
    // when it was saved.
    static QString saveFailure(const QString& storePath, const PhraseStore::Saved& saved);

    // Tells, over `parent`, what reading the store found: a file that could
    // not be read, lines cut, a first save that failed or kept a fuller file.
    static void tellLoaded(const PhraseStore& store, const PhraseStore::Loaded& loaded, platform::Dialogs& dialogs,
                           QWidget* parent);

    // Tells, over `parent`, that a fuller old file was kept before the save.
    static void tellKeptCopy(const PhraseStore& store, const PhraseStore::Saved& saved, platform::Dialogs& dialogs,
                             QWidget* parent);
};
