#pragma once

#include "core/phrasetable.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include <array>

// What the user has shown of knowing one pair of texts.
struct PhraseProgress {
    int box = 1; // 1 (new, or missed last) to 5 (learned)
    qint64 shown = 0;
    qint64 known = 0;
    qint64 missed = 0;
    QDate lastShown; // not valid when never shown

    friend bool operator==(const PhraseProgress&, const PhraseProgress&) = default;
};

enum class Grade { Knew, Missed };

// The grades given on one day.
struct DayGrades {
    QDate day;
    qint64 knew = 0;
    qint64 missed = 0;
    friend bool operator==(const DayGrades&, const DayGrades&) = default;
};

// What the progress window shows.
struct ProgressSummary {
    static constexpr int kDays = 30;
    static constexpr int kMostMissed = 10;
    // How many phrases of the table are in each box (index 0 is box 1).
    std::array<qsizetype, 5> inBox{};
    // The last kDays days, oldest first, today last; days without a grade too.
    QList<DayGrades> days;
    struct Missed {
        QString partA;
        QString partB;
        qint64 missed = 0;
        qint64 known = 0;
        int box = 1;
    };
    // The phrases of the table missed most, most first; only those missed at least once.
    QList<Missed> mostMissed;
};
