#include "decks/deckreader.h"

Deck readDeck(const QString&) {
    return Deck{{}, {}, QStringLiteral("not yet")};
}
