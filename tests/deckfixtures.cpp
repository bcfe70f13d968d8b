/*
 * Builds flashcard packages in memory for tests. A real SQLite collection is written to a
 * temporary file, read back as bytes and packed by libzip with the entries that go with its
 * generation, zstd-compressed for the newest one. The overloads that take bytes let a caller
 * change the collection between those steps. Note types are named by their position in a list, and
 * typeId() turns that position into the stored id, so notes, note types and handwritten SQL agree.
 * A failed step gives an empty result, which the later steps pass on. The last functions make
 * extreme content for the same path.
 */
#include "deckfixtures.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>
#include <QtDebug>

#include <sqlite3.h>
#include <zip.h>
#include <zstd.h>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace DeckFixtures {

namespace {

// Ids of this size do not fit 32 bits, so they are carried as qint64 all the way into the
// database.
constexpr qint64 kFirstTypeId = 1'342'697'561'419;
// Counting starts after this number: the first note without an id of its own gets 1700000000001.
constexpr qint64 kFirstNoteId = 1'700'000'000'000;
// Joins a note's fields in the flds column. The handwritten view in hostilePackage() uses the same
// character as char(31).
const QChar kFieldSeparator(0x1f);

// The newest generation's collation: case-insensitive, as the real one is
// for the names the tables hold.
int compareUnicase(void*, int leftSize, const void* left, int rightSize, const void* right) {
    // SQLite passes sizes in bytes and no terminating zero, so both sizes must be given. Names
    // that differ only in case compare as equal, and the unique indexes on unicase columns then
    // refuse the second one.
    const QString a = QString::fromUtf8(static_cast<const char*>(left), leftSize);
    const QString b = QString::fromUtf8(static_cast<const char*>(right), rightSize);
    return a.compare(b, Qt::CaseInsensitive);
}

// A protocol-buffer field of length-delimited bytes.
QByteArray protoBytes(int field, const QByteArray& bytes) {
    QByteArray out;
    // The key byte is the field number shifted by three, with wire type 2 in the low bits: field 3
    // gives 0x1a. One byte has room for field numbers up to 15.
    out.append(char((field << 3) | 2));
    quint64 size = quint64(bytes.size());
    // The length goes out seven bits at a time, lowest first, with the top bit set while more
    // follow: 300 becomes 0xac 0x02. The test stands at the end so that empty bytes still get
    // their length byte, 0.
    do {
        const quint8 low = size & 0x7f;
        size >>= 7;
        out.append(char(size ? (low | 0x80) : low));
    } while (size);
    out.append(bytes);
    return out;
}

// A protocol-buffer field of a small number.
QByteArray protoNumber(int field, quint8 value) {
    QByteArray out;
    // Wire type 0 leaves the low three bits clear, so field 1 gives 0x08. The value is written as
    // a single byte and must stay below 128, because a set top bit would announce another byte.
    out.append(char(field << 3));
    out.append(char(value));
    return out;
}

// A clozeField of 0 or more marks a cloze type and says which field holds the deletions: the
// sample types give {{cloze:Text}} and {{Front}}. value() turns a position outside the list into
// an empty name instead of failing.
QString questionFormat(const FixtureNoteType& type) {
    if (type.clozeField >= 0)
        return QStringLiteral("{{cloze:") + type.fields.value(type.clozeField) + QStringLiteral("}}");
    return QStringLiteral("{{") + type.fields.value(0) + QStringLiteral("}}");
}

// The answer shows the last field, so a type with one field has the same field on both sides.
QString answerFormat(const FixtureNoteType& type) {
    return QStringLiteral("{{FrontSide}}<hr id=answer>{{") + type.fields.value(type.fields.size() - 1) +
           QStringLiteral("}}");
}

// Runs one statement and reports its text when it fails. The SQLite driver takes a single
// statement per call, which is why the schemas are lists and not one script. The call also
// replaces whatever was prepared on `query`.
bool run(QSqlQuery& query, const QString& statement) {
    if (query.exec(statement))
        return true;
    qWarning() << "fixture statement failed:" << statement << query.lastError().text();
    return false;
}

// The note types as schema 11 keeps them: JSON in col.models, each field
// list written last field first (its "ord" gives the order).
QString modelsJson(const QList<FixtureNoteType>& types) {
    QJsonObject models;
    for (int t = 0; t < types.size(); ++t) {
        const FixtureNoteType& type = types.at(t);
        QJsonArray fields;
        for (int f = type.fields.size() - 1; f >= 0; --f)
            fields.append(QJsonObject{{"name", type.fields.at(f)}, {"ord", f}, {"sticky", false},
                                      {"font", "Arial"}, {"size", 20}});
        const QJsonArray templates{QJsonObject{{"name", "Card 1"},
                                               {"ord", 0},
                                               {"qfmt", questionFormat(type)},
                                               {"afmt", answerFormat(type)}}};
        // The id is needed twice, as the key and as a number inside the object. JSON numbers are
        // doubles here, which hold ids of this size exactly, as they are far below 2^53.
        models.insert(QString::number(typeId(t)),
                      QJsonObject{{"id", double(typeId(t))},
                                  {"name", type.name},
                                  {"type", type.clozeField >= 0 ? 1 : 0},
                                  {"flds", fields},
                                  {"tmpls", templates},
                                  {"css", ".card { font-family: arial; }"},
                                  {"sortf", 0}});
    }
    return QString::fromUtf8(QJsonDocument(models).toJson(QJsonDocument::Compact));
}

// Writes the single row of col, with version 11 and all note types in its models column. The notes
// come from writeNotes(), which both schemas share.
bool writeSchema11(QSqlQuery& query, const QList<FixtureNoteType>& types) {
    if (!run(query, QStringLiteral("CREATE TABLE col (id integer PRIMARY KEY, crt integer NOT NULL, mod integer "
                                   "NOT NULL, scm integer NOT NULL, ver integer NOT NULL, dty integer NOT NULL, "
                                   "usn integer NOT NULL, ls integer NOT NULL, conf text NOT NULL, models text "
                                   "NOT NULL, decks text NOT NULL, dconf text NOT NULL, tags text NOT NULL)")))
        return false;
    query.prepare(QStringLiteral("INSERT INTO col VALUES (1, 1600000000, 1600000000000, 1600000000000, 11, 0, 0, "
                                 "0, '{}', ?, '{}', '{}', '{}')"));
    // Bound instead of pasted into the statement, so that quotes in type or field names need no
    // escaping.
    query.addBindValue(modelsJson(types));
    if (!query.exec()) {
        qWarning() << "fixture col failed:" << query.lastError().text();
        return false;
    }
    return true;
}

// Schema 18: note types, fields and templates in tables of their own, whose
// names are compared with the unicase collation.
bool writeSchema18(QSqlQuery& query, const QList<FixtureNoteType>& types) {
    // The order matters: a table comes before its indexes and rows. The unicase collation must
    // already be registered on this connection, since SQLite refuses to build an index with a
    // collation it does not know.
    const QStringList statements{
        QStringLiteral("CREATE TABLE col (id integer PRIMARY KEY, crt integer NOT NULL, mod integer NOT NULL, "
                       "scm integer NOT NULL, ver integer NOT NULL, dty integer NOT NULL, usn integer NOT NULL, "
                       "ls integer NOT NULL, conf text NOT NULL, models text NOT NULL, decks text NOT NULL, "
                       "dconf text NOT NULL, tags text NOT NULL)"),
        QStringLiteral("INSERT INTO col VALUES (1, 1600000000, 1600000000000, 1600000000000, 18, 0, 0, 0, '', "
                       "'', '', '', '')"),
        QStringLiteral("CREATE TABLE notetypes (id integer NOT NULL PRIMARY KEY, name text NOT NULL COLLATE "
                       "unicase, mtime_secs integer NOT NULL, usn integer NOT NULL, config blob NOT NULL)"),
        QStringLiteral("CREATE UNIQUE INDEX idx_notetypes_name ON notetypes (name)"),
        QStringLiteral("CREATE INDEX idx_notetypes_usn ON notetypes (usn)"),
        QStringLiteral("CREATE TABLE fields (ntid integer NOT NULL, ord integer NOT NULL, name text NOT NULL "
                       "COLLATE unicase, config blob NOT NULL, PRIMARY KEY (ntid, ord)) WITHOUT ROWID"),
        QStringLiteral("CREATE UNIQUE INDEX idx_fields_name_ntid ON fields (name, ntid)"),
        QStringLiteral("CREATE TABLE templates (ntid integer NOT NULL, ord integer NOT NULL, name text NOT NULL "
                       "COLLATE unicase, mtime_secs integer NOT NULL, usn integer NOT NULL, config blob NOT "
                       "NULL, PRIMARY KEY (ntid, ord)) WITHOUT ROWID"),
        QStringLiteral("CREATE UNIQUE INDEX idx_templates_name_ntid ON templates (name, ntid)"),
        QStringLiteral("CREATE INDEX idx_templates_usn ON templates (usn)"),
        QStringLiteral("CREATE TABLE tags (tag text NOT NULL PRIMARY KEY COLLATE unicase, usn integer NOT NULL, "
                       "collapsed boolean NOT NULL, config blob NULL) WITHOUT ROWID"),
        QStringLiteral("CREATE TABLE decks (id integer PRIMARY KEY NOT NULL, name text NOT NULL COLLATE "
                       "unicase, mtime_secs integer NOT NULL, usn integer NOT NULL, common blob NOT NULL, "
                       "kind blob NOT NULL)"),
        QStringLiteral("CREATE UNIQUE INDEX idx_decks_name ON decks (name)"),
        QStringLiteral("INSERT INTO decks VALUES (1, 'Default', 0, 0, x'', x'')"),
        QStringLiteral("INSERT INTO tags VALUES ('Vocabulary', 0, 0, NULL), ('vocabulary::verbs', 0, 0, NULL)"),
    };
    // Stops at the first failure, as later statements build on the earlier ones.
    for (const QString& statement : statements) {
        if (!run(query, statement))
            return false;
    }
    for (int t = 0; t < types.size(); ++t) {
        const FixtureNoteType& type = types.at(t);
        query.prepare(QStringLiteral("INSERT INTO notetypes VALUES (?, ?, 0, 0, ?)"));
        query.addBindValue(typeId(t));
        query.addBindValue(type.name);
        // Two protocol-buffer fields one after the other: number 1 is 1 for a cloze type and 0
        // otherwise, number 3 is the style sheet. The explicit QByteArray turns the sum into one
        // value, which is bound as a blob.
        query.addBindValue(QByteArray(protoNumber(1, type.clozeField >= 0 ? 1 : 0) +
                                      protoBytes(3, QByteArrayLiteral(".card { font-family: arial; }"))));
        // Fails when two types have names that differ only in case, because of idx_notetypes_name.
        if (!query.exec()) {
            qWarning() << "fixture note type failed:" << query.lastError().text();
            return false;
        }
        // Written last field first: "ord" gives the order.
        for (int f = type.fields.size() - 1; f >= 0; --f) {
            query.prepare(QStringLiteral("INSERT INTO fields VALUES (?, ?, ?, ?)"));
            query.addBindValue(typeId(t));
            query.addBindValue(f);
            query.addBindValue(type.fields.at(f));
            query.addBindValue(protoBytes(3, QByteArrayLiteral("Arial")));
            // Fails when one type has two fields such as Front and front: idx_fields_name_ntid
            // compares without case. The same name in two different types is accepted, as ntid is
            // part of the index.
            if (!query.exec()) {
                qWarning() << "fixture field failed:" << query.lastError().text();
                return false;
            }
        }
        // One template per type. They can all be called Card 1 because the unique index on names
        // includes the type's id.
        query.prepare(QStringLiteral("INSERT INTO templates VALUES (?, 0, 'Card 1', 0, 0, ?)"));
        query.addBindValue(typeId(t));
        // Field 1 of the config is the question format and field 2 the answer format, the same
        // texts that schema 11 keeps as qfmt and afmt.
        query.addBindValue(
            QByteArray(protoBytes(1, questionFormat(type).toUtf8()) + protoBytes(2, answerFormat(type).toUtf8())));
        if (!query.exec()) {
            qWarning() << "fixture template failed:" << query.lastError().text();
            return false;
        }
    }
    return true;
}

// Writes the notes table, which has the same columns in both schemas; the newest generation only
// adds an index on mid. Must run after the schema's own tables are written and before the caller's
// extra statements, which may drop or replace the table.
bool writeNotes(QSqlQuery& query, Generation generation, const QList<FixtureNote>& notes) {
    const QStringList statements{
        QStringLiteral("CREATE TABLE notes (id integer PRIMARY KEY, guid text NOT NULL, mid integer NOT NULL, mod "
                       "integer NOT NULL, usn integer NOT NULL, tags text NOT NULL, flds text NOT NULL, sfld "
                       "integer NOT NULL, csum integer NOT NULL, flags integer NOT NULL, data text NOT NULL)"),
        QStringLiteral("CREATE INDEX ix_notes_usn ON notes (usn)"),
        QStringLiteral("CREATE INDEX ix_notes_csum ON notes (csum)"),
    };
    for (const QString& statement : statements) {
        if (!run(query, statement))
            return false;
    }
    if (generation == Generation::Newest && !run(query, QStringLiteral("CREATE INDEX idx_notes_mid ON notes (mid)")))
        return false;
    // Prepared once and run for each note. The six places are, in order, id, guid, mid, flds, sfld
    // and csum, and the numbers given to bindValue() below follow that order.
    if (!query.prepare(QStringLiteral("INSERT INTO notes VALUES (?, ?, ?, 1600000000, -1, ' vocabulary ', ?, ?, "
                                      "?, 0, '')"))) {
        qWarning() << "fixture notes failed:" << query.lastError().text();
        return false;
    }
    qint64 id = kFirstNoteId;
    for (qsizetype n = 0; n < notes.size(); ++n) {
        const FixtureNote& note = notes.at(n);
        // An id of 0 means one more than the note before. Ids given as 0, 5, 0 are stored as
        // 1700000000001, 5 and 6. A repeated id breaks the primary key and ends the writing with a
        // warning.
        id = note.id ? note.id : id + 1;
        query.bindValue(0, id);
        query.bindValue(1, QStringLiteral("guid%1").arg(id));
        // The note's type is a position in the list of types. It is not checked against that list,
        // so a position beyond its end gives an id that no note type has.
        query.bindValue(2, typeId(note.type));
        query.bindValue(3, note.fields.join(kFieldSeparator));
        // A note without fields gets an empty text here, as value() does not fail on an empty
        // list.
        query.bindValue(4, note.fields.value(0));
        // Keeps the low 32 bits of the hash, so the number is not negative once it is a qint64.
        query.bindValue(5, qint64(qHash(note.fields.value(0)) & 0xffffffff));
        if (!query.exec()) {
            qWarning() << "fixture note failed:" << query.lastError().text();
            return false;
        }
    }
    return true;
}

// Gives each collection a connection name of its own. Qt replaces an open connection when its name
// is used again, and the counter is atomic so that two threads cannot draw the same number.
std::atomic_int connectionCount{0};

// Adds the collation to this one connection. SQLite does not store collations in the file, so
// whoever opens the finished collection and compares these names has to register one as well.
bool registerUnicase(QSqlDatabase& db) {
    const QVariant handle = db.driver()->handle();
    // The handle comes as a QVariant whose type depends on the driver. The name is checked before
    // the cast below, which would otherwise read some other type as a pointer to sqlite3.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return false;
    // constData() points at the stored pointer, not at the connection, hence the one dereference.
    sqlite3* connection = *static_cast<sqlite3* const*>(handle.constData());
    return connection &&
           sqlite3_create_collation(connection, "unicase", SQLITE_UTF8, nullptr, compareUnicase) == SQLITE_OK;
}

// Writes the collection into `path`.
bool writeCollection(const QString& path, Generation generation, const QList<FixtureNoteType>& types,
                     const QList<FixtureNote>& notes, const QStringList& afterwards) {
    const QString name = QStringLiteral("fixture-%1").arg(connectionCount.fetch_add(1));
    bool written = false;
    {
        // This block ends the life of `db` and `query` before removeDatabase() is called. Qt warns
        // that a connection is still in use when copies or queries of it are left.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open()) {
            qWarning() << "fixture database failed:" << db.lastError().text();
        } else if (generation == Generation::Newest && !registerUnicase(db)) {
            qWarning() << "fixture: the unicase collation could not be registered";
        } else {
            QSqlQuery query(db);
            // One transaction for the whole collection, so SQLite does not have to sync the file
            // after every single insert.
            db.transaction();
            // The schema comes first and the notes follow only if it succeeded.
            written = (generation == Generation::Newest ? writeSchema18(query, types) : writeSchema11(query, types)) &&
                      writeNotes(query, generation, notes);
            // The caller's statements see the finished tables and can drop or replace them. After
            // the first failure the remaining ones are skipped.
            for (const QString& statement : afterwards)
                written = written && run(query, statement);
            // commit() stands first so that it is called even after a failure and the transaction
            // is ended. The result stays false in that case.
            written = db.commit() && written;
            // As the newest generation leaves its collection: in WAL mode,
            // everything checkpointed into the main file.
            if (written && generation == Generation::Newest) {
                written = query.exec(QStringLiteral("PRAGMA journal_mode=WAL")) && query.next() &&
                          query.value(0).toString() == QLatin1String("wal") &&
                          query.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
                if (!written)
                    qWarning() << "fixture: WAL mode failed:" << query.lastError().text();
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return written;
}

} // namespace

// The id stored for the type at position `type`: position 2 gives 1342697561421. Both schemas, the
// notes and the SQL in hostilePackage() get it here, so they cannot drift apart.
qint64 typeId(int type) {
    return kFirstTypeId + type;
}

// The name under which a package holds the collection of this generation. Packages of the two
// later generations also carry an entry under the oldest name, with the placeholder in it.
QByteArray collectionEntryName(Generation generation) {
    switch (generation) {
    case Generation::Oldest:
        return QByteArrayLiteral("collection.anki2");
    case Generation::Anki21:
        return QByteArrayLiteral("collection.anki21");
    case Generation::Newest:
        return QByteArrayLiteral("collection.anki21b");
    }
    return {};
}

QByteArray collection(Generation generation, const QList<FixtureNoteType>& types,
                      const QList<FixtureNote>& notes, const QStringList& afterwards) {
    // SQLite needs a real file. The folder is removed with everything in it on return, including
    // files SQLite may have put beside the database.
    QTemporaryDir dir;
    if (!dir.isValid()) {
        qWarning() << "fixture: no temporary folder:" << dir.errorString();
        return {};
    }
    const QString path = dir.filePath(QStringLiteral("collection.sqlite"));
    if (!writeCollection(path, generation, types, notes, afterwards))
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning() << "fixture: cannot read the collection back:" << file.errorString();
        return {};
    }
    const QByteArray bytes = file.readAll();
    // Bytes 18 and 19 of SQLite's 100-byte header are the write and read versions, and 2 in both
    // means WAL. The size is tested first so that at() stays within the bytes. A mismatch is only
    // reported; the bytes are returned all the same.
    if (generation == Generation::Newest && (bytes.size() < 100 || bytes.at(18) != 2 || bytes.at(19) != 2))
        qWarning() << "fixture: the newest collection is not in WAL mode";
    return bytes;
}

// A complete collection of the oldest generation with a single note, whose front is
// kPlaceholderText. A reader that opens this entry instead of the real collection gives itself
// away by that text.
QByteArray placeholderCollection() {
    return collection(Generation::Oldest, {{QStringLiteral("Basic"), {QStringLiteral("Front"), QStringLiteral("Back")}}},
                      {{0, {kPlaceholderText, QString()}}});
}

QList<ZipEntry> packageEntries(Generation generation, const QList<FixtureNoteType>& types,
                               const QList<FixtureNote>& notes) {
    return packageEntries(generation, collection(generation, types, notes));
}

// Takes the collection uncompressed; the newest generation is compressed here. Empty bytes mean
// that the collection could not be made, and they give an empty list instead of a package with an
// empty database.
QList<ZipEntry> packageEntries(Generation generation, const QByteArray& bytes) {
    if (bytes.isEmpty())
        return {};
    switch (generation) {
    case Generation::Oldest:
        return {{collectionEntryName(generation), bytes},
                {QByteArrayLiteral("0"), QByteArrayLiteral("\x89PNG not really")},
                {QByteArrayLiteral("media"), QByteArrayLiteral(R"({"0": "picture.png"})")}};
    case Generation::Anki21:
        // The real collection comes before the placeholder here and after it in the newest
        // generation, so a reader has to choose by name and not by position.
        return {{collectionEntryName(generation), bytes},
                {collectionEntryName(Generation::Oldest), placeholderCollection()},
                {QByteArrayLiteral("0"), QByteArrayLiteral("\x89PNG not really")},
                {QByteArrayLiteral("media"), QByteArrayLiteral(R"({"0": "picture.png"})")}};
    case Generation::Newest:
        // Entries marked true hold zstd data already and are stored in the zip as they are. The
        // placeholder and meta are not zstd-compressed. The media list is one message inside
        // another, starting 0a 0d 0a 0b: 13 bytes outside, then the 11 of picture.png.
        return {{collectionEntryName(Generation::Oldest), placeholderCollection()},
                {collectionEntryName(generation), zstdOf(bytes), true},
                {QByteArrayLiteral("0"), zstdOf(QByteArrayLiteral("\x89PNG not really")), true},
                {QByteArrayLiteral("media"), zstdOf(protoBytes(1, protoBytes(1, QByteArrayLiteral("picture.png")))),
                 true},
                {QByteArrayLiteral("meta"), protoNumber(1, 3)}};
    }
    return {};
}

QByteArray package(Generation generation, const QList<FixtureNoteType>& types, const QList<FixtureNote>& notes) {
    return package(generation, collection(generation, types, notes));
}

// Inside this overload `collection` is the parameter and hides the function of that name. An empty
// list of entries stands for an earlier failure and is passed on as empty bytes.
QByteArray package(Generation generation, const QByteArray& collection) {
    const QList<ZipEntry> entries = packageEntries(generation, collection);
    return entries.isEmpty() ? QByteArray() : zipOf(entries);
}

namespace {

// libzip writing into memory: the archive's bytes, once closed.
class ZipWriter {
public:
    ZipWriter() {
        zip_error_init(&m_error);
        m_source = zip_source_buffer_create(nullptr, 0, 0, &m_error);
        if (!m_source)
            return;
        // The archive takes over one reference to the source. This second one keeps the buffer
        // alive after zip_close() has dropped the archive's, so that close() can read the result
        // from it.
        zip_source_keep(m_source);
        m_archive = zip_open_from_source(m_source, ZIP_TRUNCATE, &m_error);
    }
    // The archive goes first because it still uses the source. After a successful close() there is
    // no archive left to discard, only the source kept for reading.
    ~ZipWriter() {
        if (m_archive)
            zip_discard(m_archive);
        if (m_source)
            zip_source_free(m_source);
        zip_error_fini(&m_error);
    }
    // A copy would free the same archive and source a second time.
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    zip_t* archive() const { return m_archive; }

    // Adds an entry from a source (which it takes); its index, or -1.
    zip_int64_t add(const QByteArray& name, zip_source_t* data) {
        if (!m_archive || !data)
            return -1;
        // libzip takes over the source only when this succeeds, so the failure branch frees it.
        // Without the overwrite flag a second entry of the same name is refused.
        const zip_int64_t index = zip_file_add(m_archive, name.constData(), data, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            qWarning() << "fixture zip: cannot add" << name << zip_strerror(m_archive);
            zip_source_free(data);
        }
        return index;
    }

    // The source refers to the entry's bytes without copying them, and libzip reads them when the
    // archive is closed. The entry must therefore outlive the call to close(), as the lists passed
    // to zipOf() and encryptedZipOf() do.
    zip_int64_t add(const ZipEntry& entry) {
        return m_archive ? add(entry.name, zip_source_buffer(m_archive, entry.data.constData(),
                                                             zip_uint64_t(entry.data.size()), 0))
                         : -1;
    }

    // Works once: after a success the archive is gone, and a second call gives a warning and empty
    // bytes.
    QByteArray close() {
        if (!m_archive) {
            qWarning() << "fixture zip: cannot open:" << zip_error_strerror(&m_error);
            return {};
        }
        // Compression and encryption happen here, so a problem with an entry's data shows up now
        // and not in add(). After a failure the archive still exists and the destructor discards
        // it.
        if (zip_close(m_archive) != 0) {
            qWarning() << "fixture zip: cannot close:" << zip_strerror(m_archive);
            return {};
        }
        // zip_close() has freed the archive, and the destructor must not discard it again.
        m_archive = nullptr;
        QByteArray bytes;
        if (zip_source_open(m_source) != 0)
            return {};
        // The size is found by going to the end and asking for the position; then the source is
        // rewound for the read.
        zip_source_seek(m_source, 0, SEEK_END);
        bytes.resize(zip_source_tell(m_source));
        zip_source_seek(m_source, 0, SEEK_SET);
        const zip_int64_t read = zip_source_read(m_source, bytes.data(), zip_uint64_t(bytes.size()));
        zip_source_close(m_source);
        // A short read, or -1 for an error, gives empty bytes and not a truncated archive.
        return read == bytes.size() ? bytes : QByteArray();
    }

private:
    zip_error_t m_error;
    zip_source_t* m_source = nullptr;
    zip_t* m_archive = nullptr;
};

// A libzip source of `size` zero bytes, made as they are read.
struct Zeros {
    // `size` is the length of the whole stream, and `done` counts what has been handed out since
    // the last open. The object is made with new and belongs to the libzip source once that
    // exists.
    zip_uint64_t size = 0;
    zip_uint64_t done = 0;
    zip_error_t error;
};

// The callback through which libzip drives the source: each command is one request, and the
// meaning of `data` and of the result depends on it.
zip_int64_t readZeros(void* userData, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    auto* zeros = static_cast<Zeros*>(userData);
    switch (command) {
    case ZIP_SOURCE_OPEN:
        // Starts over, so the source can be opened and read more than once.
        zeros->done = 0;
        return 0;
    case ZIP_SOURCE_READ: {
        // Hands out what is left when that is less than asked for. With 10 bytes and reads of 4
        // the results are 4, 4, 2 and then 0, which libzip takes as the end.
        const zip_uint64_t n = std::min(length, zeros->size - zeros->done);
        std::memset(data, 0, n);
        zeros->done += n;
        return zip_int64_t(n);
    }
    case ZIP_SOURCE_CLOSE:
        return 0;
    case ZIP_SOURCE_STAT: {
        // Checks that libzip's buffer has room for a zip_stat_t and records an error in `zeros` if
        // not.
        auto* stat = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &zeros->error);
        if (!stat)
            return -1;
        zip_stat_init(stat);
        stat->size = zeros->size;
        // libzip ignores a value in the structure unless its bit is set here.
        stat->valid |= ZIP_STAT_SIZE;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&zeros->error, data, length);
    case ZIP_SOURCE_FREE:
        // The last command for a source. It destroys the object, so nothing may touch `zeros`
        // afterwards.
        zip_error_fini(&zeros->error);
        delete zeros;
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        // Lists the commands handled above, ended by -1. Seeking is not among them, so the stream
        // can be read from start to end only.
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
        zip_error_set(&zeros->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

} // namespace

// Packs the entries in the order given. They are compressed by libzip's default method unless
// `store` asks for plain storage of all of them or an entry asks for it itself.
QByteArray zipOf(const QList<ZipEntry>& entries, bool store) {
    ZipWriter writer;
    for (const ZipEntry& entry : entries) {
        const zip_int64_t index = writer.add(entry);
        // One entry that cannot be added gives up the whole archive; the writer's destructor
        // discards what was begun.
        if (index < 0)
            return {};
        if (store || entry.store)
            zip_set_file_compression(writer.archive(), zip_uint64_t(index), ZIP_CM_STORE, 0);
    }
    return writer.close();
}

QByteArray encryptedZipOf(const QList<ZipEntry>& entries, int method, const char* password) {
    // The 1 asks about encrypting, not decrypting. When this libzip cannot do it the result is
    // empty without a warning, so empty bytes can also mean that the method is not available.
    if (!zip_encryption_method_supported(zip_uint16_t(method), 1))
        return {};
    ZipWriter writer;
    for (const ZipEntry& entry : entries) {
        const zip_int64_t index = writer.add(entry);
        // Encryption is set for each entry, all with the same password. An entry's own `store`
        // mark is not looked at here.
        if (index < 0 || zip_file_set_encryption(writer.archive(), zip_uint64_t(index), zip_uint16_t(method),
                                                 password) != 0)
            return {};
    }
    return writer.close();
}

// An archive with one entry of `size` zero bytes. They are made block by block while the archive
// is closed, so even a huge entry needs little memory, and it compresses to a small part of its
// size.
QByteArray zipOfZeros(const QByteArray& name, qint64 size) {
    ZipWriter writer;
    auto* zeros = new Zeros;
    zeros->size = zip_uint64_t(size);
    zip_error_init(&zeros->error);
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_function_create(readZeros, zeros, &error);
    zip_error_fini(&error);
    // Without a source nobody will send ZIP_SOURCE_FREE, so the object is destroyed by hand. Once
    // the source exists, its free command does that.
    if (!source) {
        zip_error_fini(&zeros->error);
        delete zeros;
        return {};
    }
    if (writer.add(name, source) < 0)
        return {};
    return writer.close();
}

QByteArray zstdOf(QByteArrayView bytes) {
    // ZSTD_compressBound() gives the largest size the result can have, so the single call below
    // cannot run out of room. The surplus is cut off at the end.
    QByteArray out(qsizetype(ZSTD_compressBound(size_t(bytes.size()))), Qt::Uninitialized);
    const size_t size = ZSTD_compress(out.data(), size_t(out.size()), bytes.data(), size_t(bytes.size()), 3);
    if (ZSTD_isError(size)) {
        qWarning() << "fixture zstd:" << ZSTD_getErrorName(size);
        return {};
    }
    out.truncate(qsizetype(size));
    return out;
}

// Makes one zstd frame that unpacks to `size` bytes in all: the prefix, then zeros. The prefix
// counts towards `size` and is meant to fit in the first block of 1 MiB.
QByteArray zstdOfZeros(QByteArrayView prefix, qint64 size, bool declareSize) {
    ZSTD_CCtx* context = ZSTD_createCCtx();
    ZSTD_CCtx_setParameter(context, ZSTD_c_compressionLevel, 1);
    // With the flag off the frame does not say how long its content is, even where zstd could tell
    // because all input comes in one call. A reader then learns the length only by unpacking.
    ZSTD_CCtx_setParameter(context, ZSTD_c_contentSizeFlag, declareSize ? 1 : 0);
    // Streaming does not know the total in advance, so it is announced here, before any input.
    // zstd reports an error if the input does not add up to it.
    if (declareSize)
        ZSTD_CCtx_setPledgedSrcSize(context, (unsigned long long)size);
    QByteArray out;
    const QByteArray block(1 << 20, '\0');
    QByteArray first = block;
    // Overwrites the start of the block with as many bytes as it inserts, so the block keeps its
    // length.
    first.replace(0, prefix.size(), prefix.toByteArray());
    QByteArray buffer(qsizetype(ZSTD_CStreamOutSize()), Qt::Uninitialized);
    qint64 left = size;
    bool failed = false;
    // A size of 0 never enters the loop and gives empty bytes, not an empty frame.
    while (left > 0 && !failed) {
        // `left` equals `size` in the first round only, so the prefix goes out once. For 2.5 MiB
        // the rounds take 1, 1 and 0.5 MiB, and the last one, with nothing left after it, ends the
        // frame.
        const QByteArray& input = left == size ? first : block;
        const qint64 n = std::min<qint64>(left, input.size());
        left -= n;
        ZSTD_inBuffer in{input.constData(), size_t(n), 0};
        const ZSTD_EndDirective mode = left > 0 ? ZSTD_e_continue : ZSTD_e_end;
        size_t remaining = 0;
        // One block may need several rounds of the output buffer. In the middle of the stream it
        // is enough that all input has been taken; at the end zstd must report that nothing
        // remains to be flushed, or the frame would lack its tail.
        do {
            ZSTD_outBuffer outBuffer{buffer.data(), size_t(buffer.size()), 0};
            remaining = ZSTD_compressStream2(context, &outBuffer, &in, mode);
            if (ZSTD_isError(remaining)) {
                qWarning() << "fixture zstd:" << ZSTD_getErrorName(remaining);
                failed = true;
                // Leaves the inner loop only; `failed` then stops the outer one, and the context
                // is still freed.
                break;
            }
            out.append(buffer.constData(), qsizetype(outBuffer.pos));
        } while (mode == ZSTD_e_end ? remaining != 0 : in.pos < in.size);
    }
    ZSTD_freeCCtx(context);
    return failed ? QByteArray() : out;
}

// Makes `notes` plain notes of type 0 and, if asked, a few samples with clozes and with four
// fields. The numbers in the texts start at 1, so a test can work out what any note must hold.
SampleDeck sampleDeck(int notes, bool withSamples) {
    SampleDeck deck;
    deck.types.append({QStringLiteral("Basic"), {QStringLiteral("Front"), QStringLiteral("Back")}});
    deck.notes.reserve(notes + (withSamples ? 6 : 0));
    for (int n = 1; n <= notes; ++n)
        deck.notes.append({0, {QStringLiteral("<b>word %1</b>").arg(n), QStringLiteral("meaning&nbsp;%1<br>x").arg(n)}});
    if (!withSamples)
        return deck;
    // The order of these two calls gives the types positions 1 and 2, which the notes below refer
    // to. The final 0 makes the first field the cloze field.
    deck.types.append({QStringLiteral("Cloze"), {QStringLiteral("Text"), QStringLiteral("Back Extra")}, 0});
    deck.types.append({QStringLiteral("Vocabulary (4 fields)"),
                       {QStringLiteral("Word"), QStringLiteral("Reading"), QStringLiteral("Meaning"),
                        QStringLiteral("Example")}});
    deck.notes.append({1, {QStringLiteral("The capital of France is {{c1::Paris}}."), QString()}});
    // Two deletions in one text, the second with a hint after another pair of colons.
    deck.notes.append({1, {QStringLiteral("{{c1::Water}} boils at {{c2::100 °C::temperature}}."),
                           QStringLiteral("at sea level")}});
    deck.notes.append({2, {QStringLiteral("猫"), QStringLiteral("ねこ"), QStringLiteral("cat"),
                           QStringLiteral("猫が好きです。")}});
    deck.notes.append({2, {QStringLiteral("犬"), QStringLiteral("いぬ"), QStringLiteral("dog"),
                           QStringLiteral("犬と散歩します。")}});
    return deck;
}

// Depth 2 gives {{c1::{{c2::x}}}}, and depth 0 just x. The numbers go from 1 to 9 and start again,
// so each level adds eight characters at any depth and the reserved room is enough.
QString nestedClozes(int depth) {
    QString text;
    text.reserve(qsizetype(depth) * 9 + 1);
    for (int level = 0; level < depth; ++level)
        text += QStringLiteral("{{c%1::").arg(level % 9 + 1);
    text += u'x';
    for (int level = 0; level < depth; ++level)
        text += QStringLiteral("}}");
    return text;
}

// A count of 2 gives {{c1::w}} {{c2::w}} with a space after each. Unlike in nestedClozes() the
// numbers keep growing, so each deletion has its own. With six digits one piece is 15 characters,
// within the 16 reserved.
QString manyClozes(int count) {
    QString text;
    text.reserve(qsizetype(count) * 16);
    for (int n = 1; n <= count; ++n)
        text += QStringLiteral("{{c%1::w}} ").arg(n);
    return text;
}

// Each name here has a branch in hostilePackage(), which compares the same texts. A new kind has
// to be added in both places.
QStringList hostileKinds() {
    return {QStringLiteral("deep-cloze"),  QStringLiteral("many-deletions"), QStringLiteral("comment-flood"),
            QStringLiteral("sound-flood"), QStringLiteral("quote-tags"),     QStringLiteral("recursive-view"),
            QStringLiteral("huge-view"),   QStringLiteral("virtual-notes"),  QStringLiteral("trigger")};
}

// Makes a package whose structure is valid but whose content is extreme. Each kind changes the
// types, the notes or the statements run after them; the common end of the function builds the
// package from these three.
QByteArray hostilePackage(const QString& kind) {
    const FixtureNoteType basic{QStringLiteral("Basic"), {QStringLiteral("Front"), QStringLiteral("Back")}};
    const FixtureNoteType cloze{
        QStringLiteral("Cloze"), {QStringLiteral("Text"), QStringLiteral("Back Extra")}, 0};
    // Repeats the piece as long as a whole one fits, so the text is never cut inside a piece. With
    // 2 << 20 characters the four of <!-- fit 524288 times. The piece must not be empty, or the
    // loop would not end.
    const auto flood = [](const QString& piece, qsizetype size) {
        QString text;
        text.reserve(size);
        while (text.size() + piece.size() <= size)
            text += piece;
        return text;
    };
    // The views below put this id into mid, so their rows belong to a note type that the
    // collection really has.
    const QString type0 = QString::number(typeId(0));
    QList<FixtureNoteType> types{basic};
    QList<FixtureNote> notes{{0, {QStringLiteral("word"), QStringLiteral("meaning")}}};
    QStringList afterwards;
    if (kind == QLatin1String("deep-cloze")) {
        // Replaces the Basic type, so the cloze type is now at position 0, which the note refers
        // to.
        types = {cloze};
        notes = {{0, {nestedClozes(100000), QString()}}};
    } else if (kind == QLatin1String("many-deletions")) {
        types = {cloze};
        notes = {{0, {manyClozes(100000), QString()}}};
    } else if (kind == QLatin1String("comment-flood")) {
        notes.append({0, {flood(QStringLiteral("<!--"), 2 << 20), QStringLiteral("b")}});
    } else if (kind == QLatin1String("sound-flood")) {
        notes.append({0, {flood(QStringLiteral("[sound:"), 2 << 20), QStringLiteral("b")}});
    } else if (kind == QLatin1String("quote-tags")) {
        notes.append({0, {flood(QStringLiteral("<a \">\""), 2 << 20), QStringLiteral("b")}});
    } else if (kind == QLatin1String("recursive-view")) {
        // The view takes the name of the dropped table. Its recursion has no end condition, so
        // rows come for as long as a reader asks for more; creating the view computes none of
        // them.
        afterwards = {QStringLiteral("DROP TABLE notes"),
                      QStringLiteral("CREATE VIEW notes AS WITH RECURSIVE r(id, mid, flds) AS (SELECT 1, %1, "
                                     "'a' || char(31) || 'b' UNION ALL SELECT id + 1, mid, flds FROM r) "
                                     "SELECT * FROM r")
                          .arg(type0)};
    } else if (kind == QLatin1String("huge-view")) {
        // The recursion stops at 200 rows, but each flds value is 100000000 characters,
        // 20000000000 in all. SQLite produces them when the view is read, so the collection file
        // itself stays small.
        afterwards = {
            QStringLiteral("DROP TABLE notes"),
            QStringLiteral("CREATE VIEW notes AS WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 "
                           "FROM r WHERE n < 200) SELECT n AS id, %1 AS mid, printf('%.*c', 100000000, "
                           "'x') AS flds FROM r")
                .arg(type0)};
    } else if (kind == QLatin1String("virtual-notes")) {
        // Here notes is a virtual table without rows. It needs an SQLite built with fts4;
        // otherwise the statement fails and the result is empty.
        afterwards = {QStringLiteral("DROP TABLE notes"),
                      QStringLiteral("CREATE VIRTUAL TABLE notes USING fts4(id, mid, flds)")};
    } else if (kind == QLatin1String("trigger")) {
        // Triggers run on writes only: the reader never writes.
        afterwards = {
            QStringLiteral("CREATE TRIGGER grow AFTER INSERT ON notes BEGIN INSERT INTO notes "
                           "SELECT id + 1, guid, mid, mod, usn, tags, flds, sfld, csum, flags, data "
                           "FROM notes WHERE id = new.id; END")};
    } else {
        // An unknown kind gives a warning and empty bytes, so a misspelt name does not pass for an
        // ordinary package.
        qWarning() << "fixture: no hostile package" << kind;
        return {};
    }
    // This generation is written with schema 11, so the collection can be opened and changed
    // without the unicase collation.
    const QByteArray bytes = collection(Generation::Anki21, types, notes, afterwards);
    return bytes.isEmpty() ? QByteArray() : package(Generation::Anki21, bytes);
}

} // namespace DeckFixtures
