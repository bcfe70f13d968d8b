#include "decks/deckreader.h"

#include "core/phrasefile.h"
#include "decks/delimitedtext.h"
#include "decks/flashcardpackage.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("DeckReader", text);
}

Deck failed(const QString& error) {
    Deck deck;
    deck.error = error;
    return deck;
}

// A phrase file's bytes read as Load File reads them, as a deck of one type.
Deck readPhraseFile(QByteArrayView bytes) {
    PhraseTable rows;
    QString error;
    if (!PhraseFile::parseText(bytes, rows, &error))
        return failed(error);
    Deck deck;
    deck.format = tr("Text, TAB-separated");
    NoteType type;
    type.name = tr("Phrases");
    type.fieldNames = {tr("Part A"), tr("Part B")};
    type.notes = FieldRows(2);
    type.notes.reserve(rows.size(), 0);
    for (qsizetype r = 0; r < rows.size(); ++r) {
        type.notes.addField(rows.partA(r));
        type.notes.addField(rows.partB(r));
        type.notes.endRow();
    }
    deck.types.append(std::move(type));
    return deck;
}

QByteArrayView firstLine(QByteArrayView bytes) {
    const qsizetype end = bytes.indexOf('\n');
    return end < 0 ? bytes : bytes.first(end);
}

bool startsAsUtf16(QByteArrayView bytes) {
    return bytes.startsWith("\xff\xfe") || bytes.startsWith("\xfe\xff");
}

} // namespace

Deck readDeck(const QString& path) {
    const QFileInfo info(path);
    if (info.isDir())
        return failed(tr("It is a folder, not a file."));
    // Whatever the file is, its bytes are read whole: a package's zip is
    // opened in memory.
    if (info.size() > FlashcardPackage::kMaxUncompressedBytes)
        return failed(tr("The file is larger than 1 GiB, more than a deck to import may be."));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failed(file.errorString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return failed(file.errorString());
    file.close();

    const QString suffix = info.suffix().toLower();
    if (FlashcardPackage::looksLikeZip(bytes) || suffix == QLatin1String("apkg") ||
        suffix == QLatin1String("colpkg"))
        return FlashcardPackage::read(bytes);
    if (bytes.contains('\0') && !startsAsUtf16(bytes))
        return failed(tr("The file is neither a flashcard package nor text. Glimmora imports flashcard "
                         "packages (.apkg), CSV files and text files."));
    if (DelimitedText::isFlashcardExport(bytes))
        return DelimitedText::readFlashcardExport(bytes);
    // A phrase file (also one in UTF-16) keeps its TAB-separated rows as
    // Load File reads them; any other text is read as CSV.
    if (suffix != QLatin1String("csv") && (firstLine(bytes).contains('\t') || startsAsUtf16(bytes)))
        return readPhraseFile(bytes);
    return DelimitedText::readCsv(bytes);
}
