#include "decks/cloze.h"

QList<ClozePair> clozePairs(QStringView) {
    return {};
}
