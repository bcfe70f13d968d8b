#pragma once

#include <QString>

// The help text shown in the help window and printed from it: paragraphs
// separated by an empty line, without a line break at the end.
QString helpText();
