#include "deckfixtures.h"
