#pragma once

#include <QString>
#include <QStringView>

// The text a flashcard field's HTML shows, on one line:
// - tags are dropped; <br> and the tags of blocks (div, p, li, tr, td,
//   h1-h6, ...) part the words on either side with a space, inline ones
//   (b, span, a, ...) do not; the contents of <script> and <style>, images,
//   comments and "[sound:...]" references are left out;
// - a '<' that starts no tag ("a < b", "x<3"), or a tag, comment or sound
//   reference that is never closed, is text;
// - character references are decoded: numeric ones (a zero, surrogate or
//   too large code point gives U+FFFD) and a table of the usual named ones
//   (markup characters, spaces, dashes, quotation marks, the Latin-1
//   letters and signs); an unknown name stays as written;
// - then each run of white space (ASCII's, the no-break space, the line and
//   paragraph separators, whether written or decoded) becomes one space,
//   with none at either end.
// One pass over the text, fit for every field of a large deck.
QString plainTextOfHtml(QStringView html);
