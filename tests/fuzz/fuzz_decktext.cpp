// Feeds arbitrary bytes to the deck readers for text (CSV, flashcard text
// exports, field HTML, cloze deletions), then checks that what they read
// holds together and that its pairs are parts the phrase table can keep.
#include "core/phrasefile.h"
#include "decks/cloze.h"
#include "decks/delimitedtext.h"
#include "decks/htmltext.h"

#include <cstdint>
#include <cstdlib>

namespace {

// A tab counts as a break too, because a phrase file line uses it between its two parts.
bool breaksALine(QStringView text) {
    return text.contains(u'\n') || text.contains(u'\r') || text.contains(u'\t');
}

void check(const Deck& deck) {
    // A refused deck must carry no types, so an error never comes with half a deck.
    if (!deck.ok() && !deck.types.isEmpty())
        std::abort();
    for (const NoteType& type : deck.types) {
        if (type.fieldNames.size() != type.notes.fieldCount() ||
            type.clozeField >= type.notes.fieldCount())
            std::abort();
        // The sizes are dropped: the calls are there to make the table look up every field of
        // every note.
        for (qsizetype n = 0; n < type.notes.size(); ++n)
            for (int f = 0; f < type.notes.fieldCount(); ++f)
                (void)type.notes.field(n, f).size();
    }
    const DeckPairs pairs = pairsOf(deck, {});
    for (qsizetype r = 0; r < pairs.pairs.size(); ++r) {
        const QStringView a = pairs.pairs.partA(r);
        const QStringView b = pairs.pairs.partB(r);
        if (a.isEmpty() || b.isEmpty() || breaksALine(a) || breaksALine(b) ||
            a.size() > PhraseFile::kMaxPartLength || b.size() > PhraseFile::kMaxPartLength)
            std::abort();
    }
    PhraseTable table = pairs.pairs;
    // Counted against an empty table, this is the number of different pairs. For rows A, A, B it
    // is 2, and merging them into their own copy with true must return 2 and leave 2 rows, so the
    // old rows may not stay beside the new.
    const qsizetype counted = countNewPairs(PhraseTable(), pairs.pairs);
    if (mergePairs(table, pairs.pairs, true) != counted || table.size() != counted)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    check(DelimitedText::readCsv(bytes));
    check(DelimitedText::readFlashcardExport(bytes));
    // Invalid UTF-8 becomes U+FFFD here, so any input reaches the two text functions below.
    const QString text = QString::fromUtf8(bytes);
    const QString plain = plainTextOfHtml(text);
    if (plain != plain.trimmed() || breaksALine(plain))
        std::abort();
    bool capped = false;
    const QList<ClozePair> pairs = clozePairs(text, &capped);
    // Exactly kMaxClozePairs is allowed, and capped may be set only when some pairs were kept.
    if (pairs.size() > kMaxClozePairs || (capped && pairs.isEmpty()))
        std::abort();
    return 0;
}
