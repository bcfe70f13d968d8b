// Deck-import figures for bench/run-import. Each mode does one thing and
// prints what it measured as NAME=VALUE pairs on one line of standard output.
//
//   import_bench package FILE        readDeck of a flashcard package, then the pairs under
//                                    the usual choices and how many are different: what the
//                                    "Import Phrases" preview shows
//   import_bench generate-csv DIR N  N made-up pairs (the texts of phrase_bench), the same every
//                                    time, as DIR/pairs.csv (comma-separated; a tenth of the
//                                    fields quoted, holding a comma or a doubled quote) and as
//                                    DIR/pairs.txt, the same pairs as a phrase file
//   import_bench csv FILE            readDeck of the CSV file, its pairs, and the table they make
//                                    (duplicates left out)
//   import_bench load FILE           Load File's reading of a phrase file
//
// Times are wall-clock milliseconds (ms); memory is in kB: rss_kb before the
// work, hwm_kb the peak of the process afterwards. Exit status 0 when the mode
// did its work, 1 when it failed (the reason on standard error), 2 on a usage
// error.

#include "benchsupport.h"
#include "core/phrasestore.h"
#include "decks/deckreader.h"
#include "madeupphrases.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

using bench::ms;
using bench::procStatusKb;

int fail(const QString& reason) {
    std::fprintf(stderr, "import_bench: %s\n", qPrintable(reason));
    return 1;
}

// readDeck, then the pairs under the usual choices, then their duplicates:
// counted as the "Import Phrases" preview counts them, or left out as the
// import into an (empty) table leaves them out.
int timeImport(const QString& path, bool intoTable) {
    const long long rss = procStatusKb("VmRSS");
    QElapsedTimer clock;
    clock.start();
    const Deck deck = readDeck(path);
    const qint64 readNs = clock.nsecsElapsed();
    if (!deck.ok())
        return fail(deck.error);
    const DeckPairs pairs = pairsOf(deck, {});
    const qint64 pairsNs = clock.nsecsElapsed();
    PhraseTable table;
    const qsizetype different =
        intoTable ? mergePairs(table, pairs.pairs, true) : countNewPairs(table, pairs.pairs);
    const qint64 allNs = clock.nsecsElapsed();
    qsizetype notes = 0;
    for (const NoteType& type : deck.types)
        notes += type.noteCount();
    std::printf("ms=%.1f read_ms=%.1f pairs_ms=%.1f merge_ms=%.1f notes=%lld pairs=%lld rows=%lld rss_kb=%lld "
                "hwm_kb=%lld\n",
                ms(allNs), ms(readNs), ms(pairsNs - readNs), ms(allNs - pairsNs), static_cast<long long>(notes),
                static_cast<long long>(pairs.pairs.size()), static_cast<long long>(different), rss,
                procStatusKb("VmHWM"));
    return 0;
}

// A CSV field as a spreadsheet writes it.
void appendCsvField(std::string& out, const std::string& text, bool quoted) {
    if (!quoted) {
        out += text;
        return;
    }
    out += '"';
    for (char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

int generateCsv(const QString& dir, qsizetype rows) {
    madeup::Lcg rng(20261214);
    std::string csv;
    std::string tsv;
    csv.reserve(size_t(rows) * 40);
    tsv.reserve(size_t(rows) * 40);
    for (qsizetype r = 0; r < rows; ++r) {
        std::string a;
        std::string b;
        const bool accented = rng.chance(5);
        madeup::appendPartA(a, rng, accented);
        madeup::appendPartB(b, rng, accented);
        // Every part different, so that each line is a pair of its own.
        a += ' ' + std::to_string(r);
        const bool quoted = rng.chance(10);
        if (quoted)
            b += rng.chance(50) ? ", too" : " \"so\"";
        appendCsvField(csv, a, false);
        csv += ',';
        appendCsvField(csv, b, quoted);
        csv += "\r\n";
        tsv += a + '\t' + b + '\n';
    }
    for (const auto& [name, bytes] : {std::pair{"pairs.csv", &csv}, std::pair{"pairs.txt", &tsv}}) {
        QFile f(QDir(dir).filePath(QLatin1String(name)));
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes->data(), qint64(bytes->size())) != qint64(bytes->size()))
            return fail(f.fileName() + QStringLiteral(": ") + f.errorString());
    }
    std::printf("rows=%lld csv_bytes=%zu txt_bytes=%zu\n", static_cast<long long>(rows), csv.size(), tsv.size());
    return 0;
}

int loadFile(const QString& path) {
    QElapsedTimer clock;
    clock.start();
    const PhraseStore::Read read = PhraseStore::readFile(path);
    const qint64 ns = clock.nsecsElapsed();
    if (!read.error.isEmpty())
        return fail(read.error);
    std::printf("ms=%.1f rows=%lld hwm_kb=%lld\n", ms(ns), static_cast<long long>(read.table.size()),
                procStatusKb("VmHWM"));
    return 0;
}

int usage() {
    std::fprintf(stderr, "usage: import_bench package FILE | generate-csv DIR N | csv FILE | load FILE\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return usage();
    const QString mode = args.at(1);
    if (mode == QLatin1String("package") && args.size() == 3)
        return timeImport(args.at(2), false);
    if (mode == QLatin1String("generate-csv") && args.size() == 4)
        return generateCsv(args.at(2), args.at(3).toLongLong());
    if (mode == QLatin1String("csv") && args.size() == 3)
        return timeImport(args.at(2), true);
    if (mode == QLatin1String("load") && args.size() == 3)
        return loadFile(args.at(2));
    return usage();
}
