#pragma once

#include <QList>
#include <QString>
#include <QStringView>

// Cloze deletions in a text: "{{c1::Paris}} is the capital of {{c2::France::country}}".
struct ClozePair {
    QString prompt; // the text with this number's deletions blanked: "[...]", or "[hint]"
    QString answer; // what they hide, joined by ", " when a number is used more than once
};

// The most pairs one text gives: a note of more deletion numbers gives its
// first ones only.
inline constexpr int kMaxClozePairs = 100;

// One pair per deletion number, in increasing order of number (c2 before
// c10); in each prompt the other numbers' deletions show their answers. A
// text without deletions gives none.
//
// Each pair is written from the whole text, so the pairs of one text are
// held to kMaxClozePairs and to about 16 million characters written in all
// (a text of a million characters gives at most 16 pairs); `capped` (when
// given) tells whether numbers were left out. The work is linear in the text
// for each pair, however deep the deletions nest.
//
// A deletion is "{{c<number>::" (lower-case c, up to nine digits) up to the
// "}}" that closes it: markers and "}}" pair up as brackets do, so a
// deletion may hold others ("{{c1::outer {{c2::inner}}}}"); a marker that is
// never closed, and a "}}" that closes none, stay as text. The first "::" of
// a deletion outside those it holds starts its hint. Answers are trimmed;
// the blanks of one number are all "[...]" or "[hint]".
QList<ClozePair> clozePairs(QStringView text, bool* capped = nullptr);

// Whether the text holds a deletion marker "{{c<number>::" (closed or not).
bool hasClozeDeletion(QStringView text);
