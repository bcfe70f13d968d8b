#pragma once

#include <QString>
#include <QStringView>

// Text that comes from outside the program (a manifest, a file name, a line of
// a file) may hold characters that show nothing themselves but change how the
// rest is shown: a right-to-left override turns the file name
// "<U+202E>gnp.exe" into what reads as "exe.png".
namespace OutsideText {

// `text` as it may be shown: every control and invisible formatting character
// is written out as "<U+XXXX>" (the bidirectional embeddings, overrides and
// isolates U+202A..U+202E and U+2066..U+2069, the marks U+200E, U+200F and
// U+061C, the other format characters such as U+200B and U+FEFF, control
// characters other than tab and line breaks, and unpaired surrogates). The
// zero-width joiner and non-joiner (U+200C, U+200D) stay: letters and emoji
// need them. With `maxChars` of 0 or more, at most that many characters are
// kept, and "…" stands for the rest; a "<U+XXXX>" or a surrogate pair is
// never cut in two.
QString visibleText(QStringView text, qsizetype maxChars = -1);

} // namespace OutsideText
