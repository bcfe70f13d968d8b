#include "decks/flashcardpackage.h"

#include "decks/htmltext.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include <sqlite3.h>
#include <zip.h>
#include <zstd.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>

namespace FlashcardPackage {

namespace {

// An entry smaller than this may compress as well as it likes; a larger one
// that shrank more than kMaxRatio times is taken for a zip bomb.
constexpr qint64 kBombMinimum = qint64(8) << 20;
constexpr qint64 kMaxRatio = 100;
// How much is read from the zip at a time.
constexpr qint64 kChunkBytes = qint64(1) << 20;
// SQLite's file header: its first bytes name the format, bytes 18 and 19
// say whether the file is in WAL mode (2) or uses a rollback journal (1).
constexpr qsizetype kHeaderBytes = 100;
const char kSqliteMagic[] = "SQLite format 3"; // and its terminating zero
constexpr int kWriteVersionByte = 18;
constexpr int kReadVersionByte = 19;

const QChar kFieldSeparator(0x1f);
const QLatin1String kClozeMarker("{{cloze:");

QString text(const char* sentence) {
    return QCoreApplication::translate("FlashcardPackage", sentence);
}

QString notZipError() {
    return text(QT_TRANSLATE_NOOP("FlashcardPackage", "The file is not a flashcard package: it is not a zip file."));
}
QString damagedError() {
    return text(QT_TRANSLATE_NOOP("FlashcardPackage",
                                  "The flashcard package is damaged or incomplete: its zip file cannot be read."));
}
QString encryptedError() {
    return text(QT_TRANSLATE_NOOP("FlashcardPackage",
                                  "The flashcard package is encrypted with a password, so it cannot be read."));
}
QString noCollectionError() {
    return text(QT_TRANSLATE_NOOP("FlashcardPackage",
                                  "The zip file holds no flashcard collection: it is not a flashcard package."));
}
QString notSqliteError() {
    return text(QT_TRANSLATE_NOOP("FlashcardPackage", "The flashcard package's collection is not an SQLite "
                                                      "database: the package is damaged or of an unknown kind."));
}
QString tooLargeError() {
    return text(QT_TRANSLATE_NOOP("FlashcardPackage", "The flashcard package holds more than 1 GiB once "
                                                      "uncompressed, more than can be read."));
}
QString zipBombError() {
    return text(QT_TRANSLATE_NOOP("FlashcardPackage",
                                  "The flashcard package looks like a zip bomb: its collection would grow more "
                                  "than a hundredfold once uncompressed."));
}
QString unknownCompressionError() {
    return text(QT_TRANSLATE_NOOP("FlashcardPackage",
                                  "The flashcard package is compressed in a way that cannot be read."));
}
QString undecompressableError() {
    return text(QT_TRANSLATE_NOOP("FlashcardPackage",
                                  "The flashcard package's collection is damaged: it cannot be uncompressed."));
}
QString temporaryError(const QString& why) {
    return text(QT_TRANSLATE_NOOP("FlashcardPackage",
                                  "The collection could not be written to a temporary folder: %1."))
        .arg(why);
}
QString sqlError(const QString& why) {
    return text(QT_TRANSLATE_NOOP("FlashcardPackage", "The flashcard package's collection could not be read: %1."))
        .arg(why);
}
QString noteTypesError() {
    return text(QT_TRANSLATE_NOOP("FlashcardPackage",
                                  "The flashcard package's collection could not be read: its note types are "
                                  "damaged."));
}

QString notATableError(const QString& name) {
    return text(QT_TRANSLATE_NOOP(
                    "FlashcardPackage",
                    "The flashcard package's collection cannot be read: its \u201C%1\u201D is not "
                    "a plain table (a view or a virtual table), as no flashcard program writes it."))
        .arg(name);
}
QString tooSlowError(qint64 seconds) {
    return text(QT_TRANSLATE_NOOP(
                    "FlashcardPackage",
                    "The flashcard package's collection could not be read: its queries took more "
                    "than %1 seconds."))
        .arg(seconds);
}

// The longest string, blob or row the collection may hand over: far more
// than any note, and a bound on what one row can cost.
constexpr int kMaxSqlLength = 64 << 20;

// The error a libzip error code stands for.
QString zipError(int code) {
    switch (code) {
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD:
    case ZIP_ER_ENCRNOTSUPP:
        return encryptedError();
    case ZIP_ER_COMPNOTSUPP:
        return unknownCompressionError();
    default:
        return damagedError();
    }
}

struct ZipDiscard {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ZipDiscard>;

struct ZipFileClose {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using ZipFile = std::unique_ptr<zip_file_t, ZipFileClose>;

struct DStreamFree {
    void operator()(ZSTD_DStream* stream) const { ZSTD_freeDStream(stream); }
};
using DStream = std::unique_ptr<ZSTD_DStream, DStreamFree>;

// The collection written to its file as it comes: at most
// kMaxUncompressedBytes, refused at once unless it starts as an SQLite
// file, and switched from WAL mode to a rollback journal (the package holds
// no WAL file, and SQLite opens a file in WAL mode, even read-only, only by
// making -wal and -shm files beside it).
class CollectionFile {
public:
    explicit CollectionFile(const QString& path) : m_file(path) {}

    bool open() {
        if (m_file.open(QIODevice::WriteOnly))
            return true;
        m_error = temporaryError(m_file.errorString());
        return false;
    }

    bool append(const char* data, qint64 size) {
        m_size += size;
        if (m_size > kMaxUncompressedBytes) {
            m_error = tooLargeError();
            return false;
        }
        if (m_header.size() < kHeaderBytes) {
            const qint64 taken = std::min<qint64>(size, kHeaderBytes - m_header.size());
            m_header.append(data, qsizetype(taken));
            data += taken;
            size -= taken;
            if (m_header.size() < kHeaderBytes)
                return true;
            if (!writeHeader())
                return false;
        }
        return size == 0 || write(data, size);
    }

    bool finish() {
        if (m_header.size() < kHeaderBytes) {
            m_error = notSqliteError();
            return false;
        }
        if (!m_file.flush()) {
            m_error = temporaryError(m_file.errorString());
            return false;
        }
        m_file.close();
        return true;
    }

    QString error() const { return m_error; }

private:
    bool writeHeader() {
        if (!m_header.startsWith(QByteArrayView(kSqliteMagic, sizeof kSqliteMagic))) {
            m_error = notSqliteError();
            return false;
        }
        for (int at : {kWriteVersionByte, kReadVersionByte}) {
            if (m_header.at(at) == 2)
                m_header[at] = 1;
        }
        return write(m_header.constData(), m_header.size());
    }

    bool write(const char* data, qint64 size) {
        if (m_file.write(data, size) == size)
            return true;
        m_error = temporaryError(m_file.errorString());
        return false;
    }

    QFile m_file;
    QByteArray m_header;
    qint64 m_size = 0;
    QString m_error;
};

// Where the collection entry's bytes go: straight to the file, or through
// zstd first.
class Unpacker {
public:
    Unpacker(CollectionFile& file, bool zstd) : m_file(file), m_zstd(zstd) {
        if (zstd) {
            m_stream.reset(ZSTD_createDStream());
            m_buffer.resize(qsizetype(ZSTD_DStreamOutSize()));
        }
    }

    bool valid() const { return !m_zstd || m_stream; }

    bool take(const char* data, qint64 size) {
        if (!m_stream)
            return m_file.append(data, size);
        if (m_first) {
            m_first = false;
            // A frame that states its size is refused before anything is
            // written; one that does not is stopped at the limit.
            const unsigned long long declared = ZSTD_getFrameContentSize(data, size_t(size));
            if (declared != ZSTD_CONTENTSIZE_UNKNOWN && declared != ZSTD_CONTENTSIZE_ERROR &&
                declared > quint64(kMaxUncompressedBytes)) {
                m_error = tooLargeError();
                return false;
            }
        }
        ZSTD_inBuffer in{data, size_t(size), 0};
        while (in.pos < in.size) {
            ZSTD_outBuffer out{m_buffer.data(), size_t(m_buffer.size()), 0};
            m_pending = ZSTD_decompressStream(m_stream.get(), &out, &in);
            if (ZSTD_isError(m_pending)) {
                m_error = undecompressableError();
                return false;
            }
            if (out.pos > 0 && !m_file.append(m_buffer.constData(), qint64(out.pos)))
                return false;
        }
        return true;
    }

    bool finish() {
        if (!m_stream)
            return m_file.finish();
        // Whatever the decoder still holds, then: a frame must be complete.
        while (m_pending != 0) {
            ZSTD_inBuffer in{nullptr, 0, 0};
            ZSTD_outBuffer out{m_buffer.data(), size_t(m_buffer.size()), 0};
            m_pending = ZSTD_decompressStream(m_stream.get(), &out, &in);
            if (ZSTD_isError(m_pending) || out.pos == 0) {
                m_error = undecompressableError();
                return false;
            }
            if (!m_file.append(m_buffer.constData(), qint64(out.pos)))
                return false;
        }
        return m_file.finish();
    }

    QString error() const { return m_error.isEmpty() ? m_file.error() : m_error; }

private:
    CollectionFile& m_file;
    bool m_zstd = false;
    DStream m_stream;
    QByteArray m_buffer;
    size_t m_pending = 1; // nonzero until a frame has ended
    bool m_first = true;
    QString m_error;
};

// Opens the package's zip, in memory.
Archive openZip(QByteArrayView package, QString& error) {
    zip_error_t zipError;
    zip_error_init(&zipError);
    zip_source_t* source = zip_source_buffer_create(package.data(), zip_uint64_t(package.size()), 0, &zipError);
    zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &zipError) : nullptr;
    if (!archive) {
        const int code = zip_error_code_zip(&zipError);
        if (code == ZIP_ER_NOZIP)
            error = looksLikeZip(package) ? damagedError() : notZipError();
        else
            error = FlashcardPackage::zipError(code);
        if (source)
            zip_source_free(source);
    }
    zip_error_fini(&zipError);
    return Archive(archive);
}

// Writes the newest collection the zip holds to `path`; why not, if not.
QString unpackCollection(zip_t* archive, const QString& path, const ReadLimits& limits) {
    // Newest first: a newer package also holds an older collection that
    // only asks for a newer program.
    struct Collection {
        const char* name;
        bool zstd;
    };
    static const Collection collections[] = {
        {"collection.anki21b", true}, {"collection.anki21", false}, {"collection.anki2", false}};
    zip_int64_t index = -1;
    bool zstd = false;
    for (const Collection& collection : collections) {
        index = zip_name_locate(archive, collection.name, ZIP_FL_ENC_RAW);
        if (index >= 0) {
            zstd = collection.zstd;
            break;
        }
    }
    if (index < 0)
        return noCollectionError();

    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive, zip_uint64_t(index), 0, &stat) != 0)
        return damagedError();
    if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE)
        return encryptedError();
    if (stat.valid & ZIP_STAT_SIZE) {
        if (stat.size > zip_uint64_t(kMaxUncompressedBytes))
            return tooLargeError();
        if ((stat.valid & ZIP_STAT_COMP_SIZE) && stat.size > zip_uint64_t(kBombMinimum) &&
            stat.size / kMaxRatio > stat.comp_size)
            return zipBombError();
    }

    const ZipFile entry(zip_fopen_index(archive, zip_uint64_t(index), 0));
    if (!entry)
        return zipError(zip_error_code_zip(zip_get_error(archive)));
    CollectionFile file(path);
    if (!file.open())
        return file.error();
    Unpacker unpacker(file, zstd);
    if (!unpacker.valid())
        return undecompressableError();
    QByteArray chunk(qsizetype(kChunkBytes), Qt::Uninitialized);
    qint64 read = 0;
    for (;;) {
        if (limits.stopped())
            return readStoppedError();
        const zip_int64_t n = zip_fread(entry.get(), chunk.data(), zip_uint64_t(chunk.size()));
        if (n < 0)
            return zipError(zip_error_code_zip(zip_file_get_error(entry.get())));
        if (n == 0)
            break;
        read += n;
        if (read > kMaxUncompressedBytes)
            return tooLargeError();
        if (!unpacker.take(chunk.constData(), n))
            return unpacker.error();
    }
    if (!unpacker.finish())
        return unpacker.error();
    return {};
}

// The collation the newest collections' names declare: never needed by the
// queries below as such, but SQLite refuses any statement whose plan reads
// an index built with a collation it does not know (as "SELECT count() FROM
// fields" does), and the plan is SQLite's choice.
int compareUnicase(void*, int leftSize, const void* left, int rightSize, const void* right) {
    const QString a = QString::fromUtf8(static_cast<const char*>(left), leftSize);
    const QString b = QString::fromUtf8(static_cast<const char*>(right), rightSize);
    return a.compare(b, Qt::CaseInsensitive);
}

sqlite3* connectionOf(const QSqlDatabase& db) {
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

// What SQLite's progress handler checks while a statement runs: whether
// the reader was told to stop, or the queries took their time.
struct Watch {
    const ReadLimits* limits = nullptr;
    QDeadlineTimer deadline;
    bool timedOut = false;
};

int interruptWhenDue(void* data) {
    auto* watch = static_cast<Watch*>(data);
    if (watch->limits->stopped())
        return 1;
    if (watch->deadline.hasExpired()) {
        watch->timedOut = true;
        return 1;
    }
    return 0;
}

// Makes the connection fit for a stranger's file: nothing in the schema
// trusted, bounded lengths, no attached databases, the collation of the
// newest collections, and statements that end when due. False when the
// driver gives no SQLite handle to do that with.
bool guard(const QSqlDatabase& db, Watch& watch) {
    sqlite3* connection = connectionOf(db);
    if (!connection)
        return false;
    sqlite3_limit(connection, SQLITE_LIMIT_LENGTH, kMaxSqlLength);
    sqlite3_limit(connection, SQLITE_LIMIT_SQL_LENGTH, 1 << 20);
    sqlite3_limit(connection, SQLITE_LIMIT_ATTACHED, 0);
    sqlite3_limit(connection, SQLITE_LIMIT_TRIGGER_DEPTH, 1);
    sqlite3_progress_handler(connection, 1000, interruptWhenDue, &watch);
    sqlite3_create_collation(connection, "unicase", SQLITE_UTF8, nullptr, compareUnicase);
    return sqlite3_exec(connection, "PRAGMA trusted_schema = OFF", nullptr, nullptr, nullptr) == SQLITE_OK;
}

// The first of `names` that the schema has as something else than a plain
// table (a view, a virtual table), or an empty text.
QString firstNotATable(QSqlDatabase& db, const QStringList& names, QString& error) {
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // Views, virtual tables and triggers have no pages of their own.
    if (!query.exec(QStringLiteral("SELECT name, type, rootpage FROM sqlite_master"))) {
        error = query.lastError().text();
        return {};
    }
    while (query.next()) {
        const QString name = query.value(0).toString();
        if (!names.contains(name, Qt::CaseInsensitive))
            continue;
        if (query.value(1).toString() != QLatin1String("table") || query.value(2).toLongLong() <= 0)
            return name;
    }
    return {};
}

// The field a cloze template names in "{{cloze:Field}}", or -1.
int clozeFieldOf(QStringView format, const QStringList& fieldNames) {
    const qsizetype start = format.indexOf(kClozeMarker);
    if (start < 0)
        return -1;
    const qsizetype nameStart = start + kClozeMarker.size();
    const qsizetype end = format.indexOf(QLatin1String("}}"), nameStart);
    const QString name = format.mid(nameStart, end < 0 ? -1 : end - nameStart).trimmed().toString();
    return std::max<int>(0, fieldNames.indexOf(name));
}

QString failed(const QSqlQuery& query) {
    return sqlError(query.lastError().text());
}

// Schema 11: the note types as JSON in col.models.
QString readModels(QSqlDatabase& db, std::map<qint64, NoteType>& types) {
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT models FROM col")))
        return failed(query);
    if (!query.next())
        return noteTypesError();
    const QJsonDocument document = QJsonDocument::fromJson(query.value(0).toString().toUtf8());
    if (!document.isObject())
        return noteTypesError();
    const QJsonObject models = document.object();
    for (auto it = models.begin(); it != models.end(); ++it) {
        const QJsonObject model = it.value().toObject();
        bool ok = false;
        qint64 id = it.key().toLongLong(&ok);
        if (!ok)
            id = qint64(model.value(QLatin1String("id")).toDouble());
        NoteType type;
        type.name = model.value(QLatin1String("name")).toString();
        std::vector<std::pair<int, QString>> fields;
        const QJsonArray fieldArray = model.value(QLatin1String("flds")).toArray();
        for (qsizetype f = 0; f < fieldArray.size(); ++f) {
            const QJsonObject field = fieldArray.at(f).toObject();
            fields.emplace_back(field.value(QLatin1String("ord")).toInt(int(f)),
                                field.value(QLatin1String("name")).toString());
        }
        std::stable_sort(fields.begin(), fields.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& field : fields)
            type.fieldNames.append(field.second);
        if (model.value(QLatin1String("type")).toInt() == 1) {
            const QString format = model.value(QLatin1String("tmpls"))
                                       .toArray()
                                       .at(0)
                                       .toObject()
                                       .value(QLatin1String("qfmt"))
                                       .toString();
            // A cloze type that names no fields has none to read deletions from.
            if (!type.fieldNames.isEmpty())
                type.clozeField = std::max(0, clozeFieldOf(format, type.fieldNames));
        }
        types.insert_or_assign(id, std::move(type));
    }
    return {};
}

// Schema 18: note types, their fields and templates in tables of their own.
QString readNoteTypes(QSqlDatabase& db, std::map<qint64, NoteType>& types) {
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT id, name FROM notetypes ORDER BY id")))
        return failed(query);
    while (query.next()) {
        NoteType type;
        type.name = query.value(1).toString();
        types.insert_or_assign(query.value(0).toLongLong(), std::move(type));
    }
    if (!query.exec(QStringLiteral("SELECT ntid, name FROM fields ORDER BY ntid, ord")))
        return failed(query);
    while (query.next()) {
        const auto type = types.find(query.value(0).toLongLong());
        if (type != types.end())
            type->second.fieldNames.append(query.value(1).toString());
    }
    // A template's config holds its question format as a UTF-8 string.
    if (!query.exec(QStringLiteral("SELECT ntid, config FROM templates ORDER BY ntid, ord")))
        return failed(query);
    while (query.next()) {
        const auto type = types.find(query.value(0).toLongLong());
        if (type == types.end() || type->second.clozeField >= 0)
            continue;
        const QByteArray config = query.value(1).toByteArray();
        if (config.contains(QByteArrayView("{{cloze:")))
            type->second.clozeField = clozeFieldOf(QString::fromUtf8(config), type->second.fieldNames);
    }
    return {};
}

// Every note, in the order of its id, into its type's rows.
QString readNotes(QSqlDatabase& db, std::map<qint64, NoteType>& types, const ReadLimits& limits) {
    for (auto& [id, type] : types)
        type.notes = FieldRows(int(type.fieldNames.size()));
    // Room for each type's rows, counted first: growing the list of where
    // each field starts, note by note, costs more than the count. The text
    // is left to grow: measuring it takes a pass over all of it, and it
    // shrinks on its way from HTML.
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT mid, count() FROM notes GROUP BY mid")))
        return failed(query);
    while (query.next()) {
        const auto type = types.find(query.value(0).toLongLong());
        if (type != types.end())
            type->second.notes.reserve(query.value(1).toLongLong(), 0);
    }
    if (!query.exec(QStringLiteral("SELECT mid, flds FROM notes ORDER BY id")))
        return failed(query);
    qint64 lastTypeId = 0;
    NoteType* type = nullptr;
    qsizetype characters = 0;
    while (query.next()) {
        if (limits.stopped())
            return readStoppedError();
        const qint64 typeId = query.value(0).toLongLong();
        if (typeId != lastTypeId || !type) {
            const auto found = types.find(typeId);
            type = found == types.end() ? nullptr : &found->second;
            lastTypeId = typeId;
        }
        if (!type)
            continue;
        const QString fields = query.value(1).toString();
        characters += fields.size();
        if (characters > kMaxDeckCharacters)
            return tooMuchTextError();
        FieldRows& rows = type->notes;
        QStringView rest(fields);
        for (int f = 0; f < rows.fieldCount(); ++f) {
            const qsizetype end = rest.indexOf(kFieldSeparator);
            rows.addField(plainTextOfHtml(end < 0 ? rest : rest.first(end)));
            if (end < 0)
                break;
            rest = rest.sliced(end + 1);
        }
        rows.endRow();
    }
    if (query.lastError().isValid())
        return failed(query);
    return {};
}

// Reads the collection's note types and notes.
QString readCollection(const QString& path, QList<NoteType>& out, const ReadLimits& limits) {
    // Connections are per thread: each read has its own, made, used and
    // removed on the calling thread.
    static std::atomic_int connections{0};
    const QString name = QStringLiteral("glimmora-package-%1").arg(connections.fetch_add(1));
    Watch watch;
    watch.limits = &limits;
    watch.deadline = QDeadlineTimer(limits.queryTime);
    QString error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open()) {
            error = sqlError(db.lastError().text());
        } else if (!guard(db, watch)) {
            error = sqlError(db.lastError().text());
        } else {
            std::map<qint64, NoteType> types;
            QSqlQuery query(db);
            query.setForwardOnly(true);
            const bool schema18 = query.exec(QStringLiteral("SELECT count() FROM sqlite_master WHERE "
                                                            "name = 'notetypes'")) &&
                                  query.next() && query.value(0).toInt() > 0;
            if (query.lastError().isValid())
                error = failed(query);
            query.finish();
            // Only plain tables are read: a view or a virtual table may run
            // any query for as long as it likes.
            const QStringList tables =
                schema18 ? QStringList{QStringLiteral("notetypes"), QStringLiteral("fields"),
                                       QStringLiteral("templates"), QStringLiteral("notes")}
                         : QStringList{QStringLiteral("col"), QStringLiteral("notes")};
            if (error.isEmpty()) {
                QString why;
                const QString notATable = firstNotATable(db, tables, why);
                if (!why.isEmpty())
                    error = sqlError(why);
                else if (!notATable.isEmpty())
                    error = notATableError(notATable);
            }
            if (error.isEmpty())
                error = schema18 ? readNoteTypes(db, types) : readModels(db, types);
            if (error.isEmpty())
                error = readNotes(db, types, limits);
            if (error.isEmpty()) {
                for (auto& [id, type] : types) {
                    if (!type.notes.isEmpty())
                        out.append(std::move(type));
                }
            }
        }
        if (limits.stopped())
            error = readStoppedError();
        else if (watch.timedOut)
            error = tooSlowError(std::chrono::duration_cast<std::chrono::seconds>(limits.queryTime).count());
        if (sqlite3* connection = db.isOpen() ? connectionOf(db) : nullptr)
            sqlite3_progress_handler(connection, 0, nullptr, nullptr);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return error;
}

} // namespace

bool looksLikeZip(QByteArrayView bytes) {
    return bytes.startsWith("PK\x03\x04");
}

Deck read(QByteArray package, const ReadLimits& limits) {
    Deck deck;
    deck.format = text(QT_TRANSLATE_NOOP("FlashcardPackage", "Flashcard package"));
    // libzip takes no bytes at all for an empty zip.
    if (package.isEmpty()) {
        deck.error = notZipError();
        return deck;
    }
    Archive archive = openZip(package, deck.error);
    if (!archive)
        return deck;
    // The collection is the only file written, into a folder of its own
    // that goes again with everything SQLite made beside it.
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/glimmora-package-XXXXXX"));
    if (!folder.isValid()) {
        deck.error = temporaryError(folder.errorString());
        return deck;
    }
    const QString path = folder.filePath(QStringLiteral("collection.sqlite"));
    deck.error = unpackCollection(archive.get(), path, limits);
    // The package's bytes are not needed any more: no more memory is held
    // for them while the notes are read.
    archive.reset();
    package = QByteArray();
    if (deck.error.isEmpty())
        deck.error = readCollection(path, deck.types, limits);
    if (!deck.ok())
        deck.types.clear();
    return deck;
}

} // namespace FlashcardPackage
