// Writes a made-up flashcard package, for the end-to-end tests and the
// benchmarks:
//
//   make_deck OUT.apkg [--generation oldest|anki21|newest] [--notes N]
//                      [--collection OUT.sqlite]
//   make_deck OUT.apkg --hostile KIND
//
// The package holds N Basic notes (default 20; fields Front and Back, with a
// little HTML: "<b>word 17</b>", "meaning&nbsp;17<br>x"); below 1000 notes
// also two cloze notes (type "Cloze", fields Text and Back Extra) and two of
// a four-field type ("Vocabulary (4 fields)": Word, Reading, Meaning,
// Example). The generation defaults to newest. --collection also writes the
// raw, uncompressed SQLite collection. --hostile writes one of the packages
// made to hold a reader up (DeckFixtures::hostilePackage: deep-cloze,
// many-deletions, comment-flood, ...) instead. Prints nothing on success;
// errors go to stderr, with exit status 1.

#include "deckfixtures.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <cstdio>

namespace {

constexpr int kSamplesBelow = 1000;

int fail(const QString& message) {
    std::fprintf(stderr, "make_deck: %s\n", qPrintable(message));
    return 1;
}

bool writeFile(const QString& path, const QByteArray& bytes, QString& error) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() ||
        !file.flush()) {
        error = path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString usage = QStringLiteral(
        "usage: make_deck OUT.apkg [--generation oldest|anki21|newest] [--notes N] [--collection OUT.sqlite]");
    QStringList args = app.arguments().mid(1);
    QString packagePath;
    QString collectionPath;
    DeckFixtures::Generation generation = DeckFixtures::Generation::Newest;
    int notes = 20;
    QString hostile;
    while (!args.isEmpty()) {
        const QString arg = args.takeFirst();
        if (arg == QLatin1String("--generation") && !args.isEmpty()) {
            const QString name = args.takeFirst();
            if (name == QLatin1String("oldest"))
                generation = DeckFixtures::Generation::Oldest;
            else if (name == QLatin1String("anki21"))
                generation = DeckFixtures::Generation::Anki21;
            else if (name == QLatin1String("newest"))
                generation = DeckFixtures::Generation::Newest;
            else
                return fail(QStringLiteral("unknown generation \"%1\"\n").arg(name) + usage);
        } else if (arg == QLatin1String("--notes") && !args.isEmpty()) {
            bool ok = false;
            notes = args.takeFirst().toInt(&ok);
            if (!ok || notes < 0)
                return fail(QStringLiteral("--notes needs a number of notes\n") + usage);
        } else if (arg == QLatin1String("--hostile") && !args.isEmpty()) {
            hostile = args.takeFirst();
            if (!DeckFixtures::hostileKinds().contains(hostile))
                return fail(QStringLiteral("unknown hostile package \"%1\"; one of: %2")
                                .arg(hostile, DeckFixtures::hostileKinds().join(QLatin1String(", "))));
        } else if (arg == QLatin1String("--collection") && !args.isEmpty()) {
            collectionPath = args.takeFirst();
        } else if (!arg.startsWith(QLatin1String("--")) && packagePath.isEmpty()) {
            packagePath = arg;
        } else {
            return fail(usage);
        }
    }
    if (packagePath.isEmpty())
        return fail(usage);

    QString error;
    if (!hostile.isEmpty()) {
        const QByteArray package = DeckFixtures::hostilePackage(hostile);
        if (package.isEmpty())
            return fail(QStringLiteral("the package could not be made"));
        return writeFile(packagePath, package, error) ? 0 : fail(error);
    }
    const DeckFixtures::SampleDeck deck = DeckFixtures::sampleDeck(notes, notes < kSamplesBelow);
    const QByteArray collection = DeckFixtures::collection(generation, deck.types, deck.notes);
    if (collection.isEmpty())
        return fail(QStringLiteral("the collection could not be made"));
    const QByteArray package = DeckFixtures::package(generation, collection);
    if (package.isEmpty())
        return fail(QStringLiteral("the package could not be made"));
    if (!writeFile(packagePath, package, error) ||
        (!collectionPath.isEmpty() && !writeFile(collectionPath, collection, error)))
        return fail(error);
    return 0;
}
