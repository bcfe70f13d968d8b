#pragma once

#include "decks/deck.h"

#include <QString>

// Reads a deck from any file the phrase table can import: a flashcard
// package, CSV, a flashcard program's text export, or a phrase file (TAB-
// separated, as Load File reads it). What the file is comes from its
// content first, then from its name's extension.
Deck readDeck(const QString& path);
