// Feeds the flashcard package reader collections of any schema: the input
// is SQL (one statement a line, each run on its own, errors ignored) that
// builds an SQLite file, which goes into a package as "collection.anki2".
// Views, virtual tables, triggers, generated columns and odd types in place
// of the tables the reader expects must give a deck or a refusal, never a
// crash and never a read without end. The seeds (corpus/deckschema) start
// from a collection the reader reads.
#include "decks/flashcardpackage.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>
#include <zip.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>

namespace {

// The script's own statements end after a while too: it is made by the fuzzer.
int endScript(void* data) {
    return std::chrono::steady_clock::now() > *static_cast<std::chrono::steady_clock::time_point*>(data);
}

QByteArray collectionOf(const QByteArray& script, const QString& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        return {};
    }
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, 1 << 20);
    sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 0);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    sqlite3_progress_handler(db, 1000, endScript, &deadline);
    for (const QByteArray& line : script.split('\n')) {
        if (std::chrono::steady_clock::now() > deadline)
            break;
        sqlite3_exec(db, line.constData(), nullptr, nullptr, nullptr);
    }
    sqlite3_close(db);
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray zipOf(const QByteArray& collection) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* archive = buffer ? zip_open_from_source(buffer, ZIP_TRUNCATE, &error) : nullptr;
    QByteArray bytes;
    if (archive) {
        zip_source_keep(buffer);
        zip_source_t* entry =
            zip_source_buffer(archive, collection.constData(), zip_uint64_t(collection.size()), 0);
        const zip_int64_t index = entry ? zip_file_add(archive, "collection.anki2", entry, 0) : -1;
        if (index >= 0)
            zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0);
        else if (entry)
            zip_source_free(entry);
        if (zip_close(archive) == 0 && zip_source_open(buffer) == 0) {
            zip_source_seek(buffer, 0, SEEK_END);
            const zip_int64_t size = zip_source_tell(buffer);
            zip_source_seek(buffer, 0, SEEK_SET);
            bytes.resize(qsizetype(size));
            zip_source_read(buffer, bytes.data(), zip_uint64_t(size));
            zip_source_close(buffer);
        } else if (zip_get_error(archive)) {
            zip_discard(archive);
        }
        zip_source_free(buffer);
    } else if (buffer) {
        zip_source_free(buffer);
    }
    zip_error_fini(&error);
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int argc = 1;
    static char name[] = "fuzz_deckschema";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    // A statement of the script can build one value for minutes (a printf of
    // a width far past the length limit) without ever reaching the progress
    // handler: SQLite's memory is bounded, so it fails soon instead.
    static const bool heapBounded = (sqlite3_hard_heap_limit64(qint64(256) << 20), true);
    (void)heapBounded;
    QTemporaryDir folder;
    if (!folder.isValid())
        return 0;
    const QByteArray collection =
        collectionOf(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)),
                     folder.filePath(QStringLiteral("collection.sqlite")));
    if (collection.isEmpty())
        return 0;
    ReadLimits limits;
    limits.queryTime = std::chrono::milliseconds(500);
    const Deck deck = FlashcardPackage::read(zipOf(collection), limits);
    if (!deck.ok() && !deck.types.isEmpty())
        std::abort();
    for (const NoteType& type : deck.types) {
        if (type.clozeField >= type.notes.fieldCount())
            std::abort();
        (void)pairsOf(deck, {});
    }
    return 0;
}
