#include "core/phrasestore.h"

#include "core/builtinphrases.h"
#include "core/phrasefile.h"

#include <QDir>
#include <QFileInfo>

PhraseStore::PhraseStore(const QString& preferencesFolder)
    : m_path(QDir(preferencesFolder).filePath(kFileName)) {}

PhraseStore::Loaded PhraseStore::load() const {
    Loaded loaded;
    const QFileInfo info(m_path);
    // A link that leads nowhere is the user's, not a missing file: it is not
    // replaced by the built-in list either.
    if (info.exists() || info.isSymLink()) {
        if (!PhraseFile::read(m_path, loaded.table, &loaded.readError, &loaded.cutLines))
            loaded.table = builtInPhrases();
    } else {
        loaded.firstStart = true;
        loaded.table = builtInPhrases();
        loaded.firstSave = save(loaded.table);
    }
    loaded.table.sortByPartA();
    return loaded;
}

PhraseStore::Saved PhraseStore::save(const PhraseTable& table) const {
    Saved saved;
    // The table must not silently replace a file that held more than it could read.
    const PhraseFile::KeptCopy kept = PhraseFile::keepCopyIfFuller(m_path);
    saved.keptCopy = kept.path;
    saved.keepError = kept.error;
    if (!saved.keepError.isEmpty())
        return saved;
    saved.writeError = PhraseFile::write(m_path, table);
    return saved;
}

PhraseStore::Read PhraseStore::readFile(const QString& path) {
    Read read;
    PhraseFile::read(path, read.table, &read.error, &read.cutLines);
    return read;
}

QString PhraseStore::writeFile(const QString& path, const PhraseTable& table) {
    return PhraseFile::write(path, table);
}
