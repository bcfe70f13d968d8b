#pragma once

#include <QList>
#include <QString>

// One pair to memorise: a prompt (Part A) and its answer (Part B).
struct Phrase {
    QString partA;
    QString partB;

    friend bool operator==(const Phrase&, const Phrase&) = default;
};

using PhraseList = QList<Phrase>;
