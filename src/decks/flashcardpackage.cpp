#include "decks/flashcardpackage.h"

namespace FlashcardPackage {

bool looksLikeZip(QByteArrayView bytes) {
    return bytes.startsWith("PK\x03\x04");
}

Deck read(QByteArrayView) {
    return Deck{{}, {}, QStringLiteral("not yet")};
}

} // namespace FlashcardPackage
