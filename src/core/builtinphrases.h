#pragma once

#include "core/phrasetable.h"

// The 193 countries and capitals that fill the table when there is nothing else.
const PhraseTable& builtInPhrases();
