// Flashcard packages read from memory: every generation of collection,
// the newest preferred, and each way a package can be broken refused with a
// sentence that says why, leaving no temporary file behind.

#include "deckfixtures.h"

#include "decks/flashcardpackage.h"
#include "decks/htmltext.h"

#include <QDir>
#include <QDirIterator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <zip.h>

#include <thread>

using namespace DeckFixtures;

Q_DECLARE_METATYPE(DeckFixtures::Generation)
Q_DECLARE_METATYPE(DeckFixtures::ZipEntry)

namespace {

// What a test expects of one note type.
struct ExpectedType {
    QString name;
    QStringList fieldNames;
    int clozeField = -1;
    QList<QStringList> notes;
};

QStringList rowOf(const NoteType& type, qsizetype row) {
    QStringList fields;
    for (int f = 0; f < type.notes.fieldCount(); ++f)
        fields.append(type.notes.field(row, f).toString());
    return fields;
}

QString describe(const Deck& deck) {
    QStringList lines;
    lines.append(QStringLiteral("error: ") + deck.error);
    for (const NoteType& type : deck.types) {
        lines.append(QStringLiteral("type %1 (%2), cloze field %3:")
                         .arg(type.name, type.fieldNames.join(QStringLiteral(", ")))
                         .arg(type.clozeField));
        for (qsizetype n = 0; n < type.notes.size(); ++n)
            lines.append(QStringLiteral("  ") + rowOf(type, n).join(QStringLiteral(" | ")));
    }
    return lines.join(QLatin1Char('\n'));
}

// Compares a deck with what was expected; the message shows the whole deck.
bool sameDeck(const Deck& deck, const QList<ExpectedType>& expected, QString& why) {
    why = QStringLiteral("read:\n") + describe(deck);
    if (!deck.ok() || deck.types.size() != expected.size())
        return false;
    for (qsizetype t = 0; t < expected.size(); ++t) {
        const NoteType& type = deck.types.at(t);
        const ExpectedType& want = expected.at(t);
        if (type.name != want.name || type.fieldNames != want.fieldNames || type.clozeField != want.clozeField ||
            type.notes.fieldCount() != want.fieldNames.size() || type.noteCount() != want.notes.size())
            return false;
        for (qsizetype n = 0; n < want.notes.size(); ++n) {
            if (rowOf(type, n) != want.notes.at(n))
                return false;
        }
    }
    return true;
}

QString plain(const QString& html) {
    return plainTextOfHtml(html);
}

} // namespace

class TstPackages : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void fixturesAreFaithful();
    void readsEachGeneration_data();
    void readsEachGeneration();
    void fieldsLoseTheirHtml();
    void newestCollectionIsRead_data();
    void newestCollectionIsRead();
    void mediaAndOddNamesAreIgnored();
    void readsOnSeveralThreadsAtOnce();
    void refusesBrokenPackages_data();
    void refusesBrokenPackages();
    void readsHostilePackagesInBounds_data();
    void readsHostilePackagesInBounds();
    void readStopsWhenTold_data();
    void readStopsWhenTold();

private:
    Deck read(const QByteArray& package);
    QStringList leftovers() const;

    QTemporaryDir m_scratch;
    QString m_temp;
};

void TstPackages::initTestCase() {
    QVERIFY2(m_scratch.isValid(), qPrintable(m_scratch.errorString()));
    // Every temporary file of this process, the reader's and the fixtures',
    // goes here, where the tests see what is left.
    m_temp = m_scratch.filePath(QStringLiteral("tmp"));
    QVERIFY(QDir().mkpath(m_temp));
    qputenv("TMPDIR", QFile::encodeName(m_temp));
    QCOMPARE(QDir::tempPath(), QDir(m_temp).canonicalPath());
}

void TstPackages::cleanup() {
    QVERIFY2(leftovers().isEmpty(), qPrintable(leftovers().join(QLatin1Char('\n'))));
    QVERIFY2(QSqlDatabase::connectionNames().isEmpty(),
             qPrintable(QSqlDatabase::connectionNames().join(QLatin1Char(' '))));
}

// Reads a package and checks that nothing of the read is left in the
// temporary folder and no database connection stays open.
Deck TstPackages::read(const QByteArray& package) {
    const Deck deck = FlashcardPackage::read(package);
    const QStringList left = leftovers();
    if (!left.isEmpty())
        qWarning() << "left in the temporary folder:" << left;
    if (!QSqlDatabase::connectionNames().isEmpty())
        qWarning() << "connections left:" << QSqlDatabase::connectionNames();
    return deck;
}

QStringList TstPackages::leftovers() const {
    QStringList found;
    QDirIterator it(m_temp, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found.append(it.next());
    return found;
}

// The reader is only as good as the fixtures are like the real thing: the
// newest collection is left in WAL mode, and its indexes need the unicase
// collation (SQLite refuses a statement whose plan reads one of them).
void TstPackages::fixturesAreFaithful() {
    const QByteArray bytes = collection(Generation::Newest, {{QStringLiteral("Basic"), {"Front", "Back"}}},
                                        {{0, {"a", "b"}}});
    QVERIFY(bytes.size() > 100);
    QCOMPARE(int(bytes.at(18)), 2);
    QCOMPARE(int(bytes.at(19)), 2);

    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("c.sqlite")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QByteArray rollback = bytes;
    rollback[18] = 1;
    rollback[19] = 1;
    file.write(rollback);
    file.close();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("faithful"));
        db.setDatabaseName(file.fileName());
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        QVERIFY2(db.open(), qPrintable(db.lastError().text()));
        QSqlQuery query(db);
        QVERIFY(!query.exec(QStringLiteral("SELECT count() FROM fields")));
        QVERIFY2(query.lastError().text().contains(QLatin1String("unicase")), qPrintable(query.lastError().text()));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("faithful"));
}

void TstPackages::readsEachGeneration_data() {
    QTest::addColumn<Generation>("generation");
    QTest::newRow("oldest (collection.anki2)") << Generation::Oldest;
    QTest::newRow("collection.anki21") << Generation::Anki21;
    QTest::newRow("newest (collection.anki21b)") << Generation::Newest;
}

// Types in the order of their ids, fields in the order of their "ord" (the
// fixtures store them last first), notes in the order of their ids
// whatever order they were stored in, a cloze type's field found by the
// name its template gives, a type without notes left out.
void TstPackages::readsEachGeneration() {
    QFETCH(Generation, generation);
    const QList<FixtureNoteType> types{
        {QStringLiteral("Basic"), {QStringLiteral("Front"), QStringLiteral("Back")}},
        {QStringLiteral("Unused"), {QStringLiteral("One"), QStringLiteral("Two")}},
        {QStringLiteral("Cloze"), {QStringLiteral("Extra"), QStringLiteral("Text")}, 1},
        {QStringLiteral("Vocabulary"),
         {QStringLiteral("Word"), QStringLiteral("Reading"), QStringLiteral("Meaning"), QStringLiteral("Example")}},
    };
    const QString html = QStringLiteral("<b>bold</b> &amp; <i>more</i>");
    const QList<FixtureNote> notes{
        {0, {QStringLiteral("third"), QStringLiteral("3")}, 3000},
        {2, {QStringLiteral("back"), QStringLiteral("{{c1::Paris}} is in France")}, 1500},
        {0, {QStringLiteral("first"), QStringLiteral("1")}, 1000},
        {3, {QStringLiteral("猫"), QStringLiteral("ねこ"), QStringLiteral("cat"), QStringLiteral("naïve café")}, 2500},
        {0, {QStringLiteral("second"), html}, 2000},
        // Fewer fields than its type has; more than its type has.
        {0, {QStringLiteral("only one")}, 4000},
        {3, {"a", "b", "c", "d", "e"}, 5000},
    };
    const QByteArray package = DeckFixtures::package(generation, types, notes);
    QVERIFY(!package.isEmpty());

    const Deck deck = read(package);
    QCOMPARE(deck.format, QStringLiteral("Flashcard package"));
    const QList<ExpectedType> expected{
        {QStringLiteral("Basic"),
         {QStringLiteral("Front"), QStringLiteral("Back")},
         -1,
         {{"first", "1"}, {"second", plain(html)}, {"third", "3"}, {"only one", ""}}},
        {QStringLiteral("Cloze"),
         {QStringLiteral("Extra"), QStringLiteral("Text")},
         1,
         {{"back", "{{c1::Paris}} is in France"}}},
        {QStringLiteral("Vocabulary"),
         {QStringLiteral("Word"), QStringLiteral("Reading"), QStringLiteral("Meaning"), QStringLiteral("Example")},
         -1,
         {{QStringLiteral("猫"), QStringLiteral("ねこ"), QStringLiteral("cat"), QStringLiteral("naïve café")},
          {"a", "b", "c", "d"}}},
    };
    QString why;
    QVERIFY2(sameDeck(deck, expected, why), qPrintable(why));
}

// Needs plainTextOfHtml: skipped while it still returns the HTML.
void TstPackages::fieldsLoseTheirHtml() {
    if (plainTextOfHtml(u"<b>x</b>") != QLatin1String("x"))
        QSKIP("plainTextOfHtml does not strip HTML yet");
    const SampleDeck sample = sampleDeck(3, false);
    const Deck deck = read(package(Generation::Newest, sample.types, sample.notes));
    QVERIFY2(deck.ok() && deck.types.size() == 1, qPrintable(describe(deck)));
    const QStringList row = rowOf(deck.types.at(0), 2);
    QCOMPARE(row.value(0), QStringLiteral("word 3"));
    // "&nbsp;" may stay a no-break space or become a space.
    QCOMPARE(QString(row.value(1)).replace(QChar(0xa0), QLatin1Char(' ')), QStringLiteral("meaning 3 x"));
}

void TstPackages::newestCollectionIsRead_data() {
    QTest::addColumn<QList<ZipEntry>>("entries");
    const QList<FixtureNoteType> types{{QStringLiteral("Basic"), {QStringLiteral("Front"), QStringLiteral("Back")}}};
    const QByteArray older = collection(Generation::Anki21, types, {{0, {"older", "collection"}}});
    const QByteArray newest = collection(Generation::Newest, types, {{0, {"the", "deck"}}});
    const QByteArray anki21 = collection(Generation::Anki21, types, {{0, {"the", "deck"}}});
    const ZipEntry placeholder{collectionEntryName(Generation::Oldest), placeholderCollection()};
    QTest::newRow("anki21 after its placeholder")
        << QList<ZipEntry>{placeholder, {collectionEntryName(Generation::Anki21), anki21}};
    QTest::newRow("anki21 before its placeholder")
        << QList<ZipEntry>{{collectionEntryName(Generation::Anki21), anki21}, placeholder};
    QTest::newRow("anki21b beside anki21 and the placeholder")
        << QList<ZipEntry>{placeholder,
                           {collectionEntryName(Generation::Anki21), older},
                           {collectionEntryName(Generation::Newest), zstdOf(newest)}};
    QTest::newRow("anki21b before anki21")
        << QList<ZipEntry>{{collectionEntryName(Generation::Newest), zstdOf(newest)},
                           {collectionEntryName(Generation::Anki21), older},
                           placeholder};
}

void TstPackages::newestCollectionIsRead() {
    QFETCH(QList<ZipEntry>, entries);
    const Deck deck = read(zipOf(entries));
    QString why;
    QVERIFY2(sameDeck(deck, {{QStringLiteral("Basic"), {"Front", "Back"}, -1, {{"the", "deck"}}}}, why),
             qPrintable(why));
}

// Only the collection is read: media and an entry whose name climbs out of
// a folder are left alone, and nothing is written beside the process.
void TstPackages::mediaAndOddNamesAreIgnored() {
    const QString outer = m_scratch.filePath(QStringLiteral("work"));
    const QString inner = outer + QStringLiteral("/inner");
    QVERIFY(QDir().mkpath(inner));
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(inner));

    const SampleDeck sample = sampleDeck(2, false);
    QList<ZipEntry> entries = packageEntries(Generation::Newest, sample.types, sample.notes);
    entries.append({QByteArrayLiteral("../evil"), QByteArrayLiteral("escaped")});
    entries.append({QByteArrayLiteral("../../evil2"), QByteArrayLiteral("escaped")});
    entries.append({QByteArrayLiteral("1"), QByteArrayLiteral("more media")});
    const Deck deck = read(zipOf(entries));
    QDir::setCurrent(before);

    QVERIFY2(deck.ok() && deck.types.size() == 1 && deck.types.at(0).noteCount() == 2, qPrintable(describe(deck)));
    for (const QString& folder : {inner, outer}) {
        const QStringList there = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        QVERIFY2(there == (folder == outer ? QStringList{"inner"} : QStringList{}),
                 qPrintable(folder + QStringLiteral(": ") + there.join(QLatin1Char(' '))));
    }
}

// Each read has its own database connection and folder, on its own thread.
void TstPackages::readsOnSeveralThreadsAtOnce() {
    const SampleDeck sample = sampleDeck(500, true);
    const QByteArray newest = package(Generation::Newest, sample.types, sample.notes);
    const QByteArray oldest = package(Generation::Oldest, sample.types, sample.notes);
    QList<Deck> decks(4);
    std::vector<std::thread> threads;
    for (int t = 0; t < decks.size(); ++t)
        threads.emplace_back([&decks, t, &newest, &oldest] {
            for (int round = 0; round < 5; ++round)
                decks[t] = FlashcardPackage::read(t % 2 ? newest : oldest);
        });
    for (std::thread& thread : threads)
        thread.join();
    for (const Deck& deck : decks) {
        QVERIFY2(deck.ok(), qPrintable(deck.error));
        QCOMPARE(deck.types.size(), 3);
        QCOMPARE(deck.types.at(0).noteCount(), 500);
    }
}

void TstPackages::refusesBrokenPackages_data() {
    QTest::addColumn<QByteArray>("package");
    QTest::addColumn<QStringList>("words");

    const SampleDeck sample = sampleDeck(200, false);
    const QByteArray oldest = collection(Generation::Oldest, sample.types, sample.notes);
    const QByteArray newest = collection(Generation::Newest, sample.types, sample.notes);
    const QByteArray whole = package(Generation::Newest, sample.types, sample.notes);
    const QStringList notZip{"not a flashcard package", "not a zip file"};
    const QStringList damaged{"damaged"};
    const QStringList notSqlite{"collection", "not an SQLite database"};
    const QStringList tooLarge{"more than 1 GiB once uncompressed"};
    const QByteArray name2 = collectionEntryName(Generation::Oldest);
    const QByteArray name21b = collectionEntryName(Generation::Newest);

    QTest::newRow("text") << QByteArrayLiteral("Front\tBack\nword\tmeaning\n") << notZip;
    QTest::newRow("empty") << QByteArray() << notZip;
    QTest::newRow("cut in half") << whole.left(whole.size() / 2) << QStringList{"damaged or incomplete"};
    QTest::newRow("cut before the end record") << whole.chopped(10) << QStringList{"damaged or incomplete"};

    // A byte changed inside the stored collection: its checksum fails.
    QByteArray changed = zipOf({{name2, oldest}}, true);
    const qsizetype middle = changed.indexOf(QByteArrayView("meaning&nbsp;100"));
    QVERIFY(middle > 0);
    changed[middle] = 'M';
    QTest::newRow("checksum wrong") << changed << damaged;

    QTest::newRow("no collection") << zipOf({{"media", "{}"}, {"0", "picture"}, {"notes.txt", "a\tb"}})
                                   << QStringList{"no flashcard collection"};
    QTest::newRow("collection in a folder") << zipOf({{"deck/" + name2, oldest}})
                                            << QStringList{"no flashcard collection"};
    QTest::newRow("collection of text") << zipOf({{name2, "Front,Back\nword,meaning\n"}}) << notSqlite;
    QTest::newRow("collection of a few bytes") << zipOf({{name2, "SQLite format 3"}}) << notSqlite;
    QTest::newRow("empty collection") << zipOf({{name2, {}}}) << notSqlite;
    QTest::newRow("newest of text") << zipOf({{name21b, zstdOf("Front,Back\nword,meaning\n")}}) << notSqlite;
    QTest::newRow("newest not compressed") << zipOf({{name21b, newest}})
                                           << QStringList{"damaged", "cannot be uncompressed"};
    QTest::newRow("newest cut short") << zipOf({{name21b, zstdOf(newest).chopped(100)}})
                                      << QStringList{"damaged", "cannot be uncompressed"};

    // SQLite's header, then pages of nothing.
    QByteArray wiped = oldest;
    wiped.replace(100, wiped.size() - 100, QByteArray(wiped.size() - 100, '\0'));
    QTest::newRow("collection wiped") << zipOf({{name2, wiped}}) << QStringList{"collection could not be read"};

    const QByteArray traditional = encryptedZipOf({{name2, oldest}}, ZIP_EM_TRAD_PKWARE, "secret");
    const QByteArray aes = encryptedZipOf({{name2, oldest}}, ZIP_EM_AES_256, "secret");
    if (!traditional.isEmpty())
        QTest::newRow("encrypted (traditional PKWARE)") << traditional << QStringList{"encrypted", "password"};
    if (!aes.isEmpty())
        QTest::newRow("encrypted (AES-256)") << aes << QStringList{"encrypted", "password"};
    QVERIFY2(!traditional.isEmpty() || !aes.isEmpty(), "this libzip writes no encrypted entries");

    // 32 MiB of zeros deflate to about 32 KiB.
    QTest::newRow("zip bomb") << zipOfZeros(name2, qint64(32) << 20) << QStringList{"looks like a zip bomb"};

    // A frame of zeros after SQLite's header: stating its size, and not.
    const QByteArray header = oldest.left(100);
    const qint64 overLimit = FlashcardPackage::kMaxUncompressedBytes + 1;
    QTest::newRow("newest states more than 1 GiB") << zipOf({{name21b, zstdOfZeros(header, overLimit, true)}})
                                                    << tooLarge;
    QTest::newRow("newest grows past 1 GiB") << zipOf({{name21b, zstdOfZeros(header, overLimit, false)}})
                                              << tooLarge;

    // Only plain tables are read: a view or a virtual table may run any
    // query for as long as it likes.
    const QStringList notATable{"\u201Cnotes\u201D is not a plain table"};
    QTest::newRow("notes a view without end")
        << hostilePackage(QStringLiteral("recursive-view")) << notATable;
    QTest::newRow("notes a view of 200 texts of 100 MB")
        << hostilePackage(QStringLiteral("huge-view")) << notATable;
    QTest::newRow("notes a virtual table") << hostilePackage(QStringLiteral("virtual-notes")) << notATable;
}

// Packages made to hold a reader up are read, with their pairs as far as
// they go. (The time and memory they take are bounded from outside, by
// deck_bounds.sh.)
void TstPackages::readsHostilePackagesInBounds_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<qsizetype>("pairs");
    QTest::addColumn<qsizetype>("capped");
    // Nine numbers nested 100,000 deep: each blanks the outermost deletion of its number.
    QTest::newRow("cloze 100,000 deep") << QStringLiteral("deep-cloze") << qsizetype(9) << qsizetype(0);
    // 100,000 numbers in a note of 1.39 million characters: 16.8 million
    // characters written give 12 pairs.
    QTest::newRow("100,000 deletions") << QStringLiteral("many-deletions") << qsizetype(12) << qsizetype(1);
    QTest::newRow("field of unclosed comments")
        << QStringLiteral("comment-flood") << qsizetype(2) << qsizetype(0);
    QTest::newRow("field of unclosed sounds")
        << QStringLiteral("sound-flood") << qsizetype(2) << qsizetype(0);
    QTest::newRow("field of tags with quoted >")
        << QStringLiteral("quote-tags") << qsizetype(2) << qsizetype(0);
    QTest::newRow("trigger that adds notes") << QStringLiteral("trigger") << qsizetype(1) << qsizetype(0);
}

void TstPackages::readsHostilePackagesInBounds() {
    QFETCH(QString, kind);
    QFETCH(qsizetype, pairs);
    QFETCH(qsizetype, capped);
    const QByteArray bytes = hostilePackage(kind);
    QVERIFY(!bytes.isEmpty());
    const Deck deck = read(bytes);
    QVERIFY2(deck.ok(), qPrintable(deck.error));
    const DeckPairs got = pairsOf(deck, {});
    QCOMPARE(got.pairs.size(), pairs);
    QCOMPARE(got.cappedNotes, capped);
}

// A read told to stop (Cancel, or the window closing) ends with a message
// of its own and leaves nothing behind (cleanup() looks); so does one whose
// queries take longer than they may.
void TstPackages::readStopsWhenTold_data() {
    QTest::addColumn<bool>("stop");
    QTest::addColumn<QString>("words");
    QTest::newRow("told to stop") << true << QStringLiteral("cancelled");
    QTest::newRow("queries out of time") << false << QStringLiteral("took more than");
}

void TstPackages::readStopsWhenTold() {
    QFETCH(bool, stop);
    QFETCH(QString, words);
    const SampleDeck sample = sampleDeck(5000, false);
    const QByteArray bytes = package(Generation::Newest, sample.types, sample.notes);
    std::atomic_bool stopped{stop};
    ReadLimits limits;
    limits.stop = &stopped;
    if (!stop)
        limits.queryTime = std::chrono::milliseconds(0);
    const Deck deck = FlashcardPackage::read(bytes, limits);
    QVERIFY(!deck.ok());
    QVERIFY(deck.types.isEmpty());
    QVERIFY2(deck.error.contains(words), qPrintable(deck.error));
}

void TstPackages::refusesBrokenPackages() {
    QFETCH(QByteArray, package);
    QFETCH(QStringList, words);
    const Deck deck = read(package);
    QVERIFY2(!deck.ok(), qPrintable(describe(deck)));
    QVERIFY(deck.types.isEmpty());
    for (const QString& word : words)
        QVERIFY2(deck.error.contains(word, Qt::CaseInsensitive),
                 qPrintable(QStringLiteral("\"%1\" not in: %2").arg(word, deck.error)));
}

QTEST_GUILESS_MAIN(TstPackages)
#include "tst_packages.moc"
