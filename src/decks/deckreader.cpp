#include "decks/deckreader.h"

#include "core/phrasefile.h"
#include "decks/delimitedtext.h"
#include "decks/flashcardpackage.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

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

QString notRegularError() {
    return tr("It is not a regular file (a pipe, a device or a socket), so it is not read.");
}

QString tooLargeError() {
    return tr("The file is larger than 1 GiB, more than a deck to import may be.");
}

QString textTooLargeError() {
    return tr("The file is larger than %1 MiB, more than a text file to import may be.")
        .arg(kMaxTextFileBytes >> 20);
}

// Opens the file for reading if it is a regular file. On Unix it is opened
// without waiting (a FIFO would hold open() until a writer comes) and then
// checked, so that nothing put in its place meanwhile is read either.
bool openRegularFile(QFile& file, const QString& path, QString& error) {
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error = QString::fromLocal8Bit(strerror(errno));
        return false;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        error = notRegularError();
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        error = file.errorString();
        return false;
    }
    return true;
#else
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return false;
    }
    return true;
#endif
}

// The file's bytes, a block at a time, up to `most` of them: a file that
// grows while it is read is still held to that.
bool readAtMost(QFile& file, qint64 most, const ReadLimits& limits, QByteArray& bytes, QString& error) {
    constexpr qint64 kBlock = qint64(4) << 20;
    for (;;) {
        if (limits.stopped()) {
            error = readStoppedError();
            return false;
        }
        const qsizetype at = bytes.size();
        const qint64 room = most + 1 - at; // one more shows the file is too large
        if (room <= 0)
            return true;
        bytes.resize(at + qsizetype(std::min(kBlock, room)));
        const qint64 n = file.read(bytes.data() + at, bytes.size() - at);
        if (n < 0) {
            error = file.errorString();
            return false;
        }
        bytes.resize(at + qsizetype(n));
        if (n == 0)
            return true;
    }
}

} // namespace

Deck readDeck(const QString& path, const ReadLimits& limits) {
    const QFileInfo info(path);
    if (info.isDir())
        return failed(tr("It is a folder, not a file."));
    if (info.exists() && !info.isFile())
        return failed(notRegularError());
    // Whatever the file is, its bytes are read whole: a package's zip is
    // opened in memory.
    if (info.size() > FlashcardPackage::kMaxUncompressedBytes)
        return failed(tooLargeError());
    QFile file(path);
    QString error;
    if (!openRegularFile(file, path, error))
        return failed(error);
    QByteArray bytes;
    bytes.reserve(qsizetype(std::min(info.size(), FlashcardPackage::kMaxUncompressedBytes)));
    if (!readAtMost(file, FlashcardPackage::kMaxUncompressedBytes, limits, bytes, error))
        return failed(error);
    file.close();
    if (bytes.size() > FlashcardPackage::kMaxUncompressedBytes)
        return failed(tooLargeError());

    const QString suffix = info.suffix().toLower();
    if (FlashcardPackage::looksLikeZip(bytes) || suffix == QLatin1String("apkg") ||
        suffix == QLatin1String("colpkg"))
        return FlashcardPackage::read(std::move(bytes), limits);
    if (bytes.size() > kMaxTextFileBytes)
        return failed(textTooLargeError());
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
