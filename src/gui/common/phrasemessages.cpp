/*
 * Turns the results of loading and saving the phrase table into translated messages. tellLoaded()
 * shows a read error or else the number of cut lines, and after a first start also what the first
 * save did. saveFailure() and cutLines() only build the text and leave showing it to their caller.
 */
#include "gui/common/phrasemessages.h"

#include "core/outsidetext.h"
#include "platform/dialogs.h"

#include <QDir>

QString PhraseMessages::shownPath(const QString& path) {
    return OutsideText::visibleText(QDir::toNativeSeparators(path), 500);
}

QString PhraseMessages::cutLines(const QString& path, qsizetype lines) {
    const QString file = shownPath(path);
    const QString most = formatRowCount(PhraseStore::kMaxPartLength);
    if (lines == 1)
        return tr("One line of \"%1\" has a part longer than %2 characters: only its first %2 characters "
                  "were kept.")
            .arg(file, most);
    // One arg() call fills all the places together, so a "%2" inside a file name is not taken for
    // a placeholder.
    return tr("%1 lines of \"%2\" have a part longer than %3 characters: only the first %3 characters of "
              "each part were kept.")
        .arg(formatRowCount(lines), file, most);
}

QString PhraseMessages::saveFailure(const QString& storePath, const PhraseStore::Saved& saved) {
    if (saved.ok())
        return QString();
    // A failure to keep the old file takes precedence over writeError, since it is the reason that
    // nothing was written.
    const QString reason =
        saved.keepError.isEmpty()
            ? saved.writeError
            : tr("the old file could not be kept as \"%1\" (%2), so it was not replaced")
                  .arg(shownPath(saved.keptCopy), saved.keepError);
    return tr("The phrase table could not be saved to \"%1\": %2").arg(shownPath(storePath), reason);
}

void PhraseMessages::tellLoaded(const PhraseStore& store, const PhraseStore::Loaded& loaded,
                                platform::Dialogs& dialogs, QWidget* parent) {
    if (!loaded.readError.isEmpty())
        // The file is there but cannot be read: the built-in list serves
        // meanwhile, and the file is not replaced by it.
        dialogs.message(parent, tr("The phrase table \"%1\" could not be read: %2\nThe built-in list is used for "
                                   "now; the file is not replaced unless you change the table.")
                                    .arg(shownPath(store.path()), loaded.readError));
    else if (loaded.cutLines > 0)
        dialogs.message(parent, cutLines(store.path(), loaded.cutLines));
    // Both messages can appear in turn: the old file may have been kept and the write after it may
    // still have failed.
    if (loaded.firstStart) {
        tellKeptCopy(store, loaded.firstSave, dialogs, parent);
        if (const QString failure = saveFailure(store.path(), loaded.firstSave); !failure.isEmpty())
            dialogs.message(parent, failure);
    }
}

void PhraseMessages::tellKeptCopy(const PhraseStore& store, const PhraseStore::Saved& saved,
                                  platform::Dialogs& dialogs, QWidget* parent) {
    // With keepError set, keptCopy names a copy that was not made; saveFailure() reports that
    // case.
    if (saved.keptCopy.isEmpty() || !saved.keepError.isEmpty())
        return;
    dialogs.message(parent, tr("The phrase file \"%1\" held more than the table could read: lines after an empty "
                               "line, a third column, or text that is not UTF-8. It was kept as \"%2\" before the "
                               "table was saved in its place.")
                                .arg(shownPath(store.path()), shownPath(saved.keptCopy)));
}
