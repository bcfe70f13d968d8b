#include "decks/delimitedtext.h"

namespace DelimitedText {

bool isFlashcardExport(QByteArrayView) {
    return false;
}

Deck readCsv(QByteArrayView) {
    return Deck{{}, {}, QStringLiteral("not yet")};
}

Deck readFlashcardExport(QByteArrayView) {
    return Deck{{}, {}, QStringLiteral("not yet")};
}

} // namespace DelimitedText
