// Reads a deck as "Import Phrases" does and tells what it holds, for the
// tests that bound the reader's time and memory from outside the process
// (tests/deck_bounds.sh runs it under ulimit and timeout):
//
//   read_deck FILE [--query-ms N] [--stop-after-ms N]
//
// --query-ms is the time a package's queries may take (ReadLimits); with
// --stop-after-ms the read is told to stop that long after it started, as
// Cancel tells it. Prints one line: "error: <why>" with exit status 1, or
// "types=N notes=N pairs=N new=N cut=N empty=N capped=N" (the pairs under
// the usual choices, and how many of them are different) with status 0.
// Status 2 is a usage error.

#include "decks/deckreader.h"

#include <QCoreApplication>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString path;
    ReadLimits limits;
    int stopAfterMs = -1;
    while (!args.isEmpty()) {
        const QString arg = args.takeFirst();
        bool ok = true;
        if (arg == QLatin1String("--query-ms") && !args.isEmpty())
            limits.queryTime = std::chrono::milliseconds(args.takeFirst().toInt(&ok));
        else if (arg == QLatin1String("--stop-after-ms") && !args.isEmpty())
            stopAfterMs = args.takeFirst().toInt(&ok);
        else if (path.isEmpty() && !arg.startsWith(QLatin1String("--")))
            path = arg;
        else
            ok = false;
        if (!ok) {
            std::fprintf(stderr, "usage: read_deck FILE [--query-ms N] [--stop-after-ms N]\n");
            return 2;
        }
    }
    if (path.isEmpty()) {
        std::fprintf(stderr, "usage: read_deck FILE [--query-ms N] [--stop-after-ms N]\n");
        return 2;
    }
    static std::atomic_bool stop{false}; // outlives a stopper still asleep
    limits.stop = &stop;
    std::thread stopper;
    if (stopAfterMs >= 0) {
        stopper = std::thread([&stop, stopAfterMs] {
            std::this_thread::sleep_for(std::chrono::milliseconds(stopAfterMs));
            stop = true;
        });
    }
    const Deck deck = readDeck(path, limits);
    if (stopper.joinable())
        stopper.detach(); // the read is over: no need to wait for the stop
    if (!deck.ok()) {
        std::printf("error: %s\n", qPrintable(deck.error));
        return 1;
    }
    qsizetype notes = 0;
    for (const NoteType& type : deck.types)
        notes += type.noteCount();
    const DeckPairs pairs = pairsOf(deck, {});
    std::printf("types=%lld notes=%lld pairs=%lld new=%lld cut=%lld empty=%lld capped=%lld\n",
                qlonglong(deck.types.size()), qlonglong(notes), qlonglong(pairs.pairs.size()),
                qlonglong(countNewPairs(PhraseTable(), pairs.pairs)), qlonglong(pairs.cutParts),
                qlonglong(pairs.emptyNotes), qlonglong(pairs.cappedNotes));
    return 0;
}
