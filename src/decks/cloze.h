#pragma once

#include <QList>
#include <QString>
#include <QStringView>

// Cloze deletions in a text: "{{c1::Paris}} is the capital of {{c2::France::country}}".
struct ClozePair {
    QString prompt; // the text with this number's deletions blanked: "[...]", or "[hint]"
    QString answer; // what they hide, joined by ", " when a number is used more than once
};

// One pair per deletion number, in increasing order of number; in each
// prompt the other numbers' deletions show their answers. A text without
// deletions gives none.
QList<ClozePair> clozePairs(QStringView text);
