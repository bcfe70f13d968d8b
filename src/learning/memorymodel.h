#pragma once

#include "learning/grade.h"

#include <QtGlobal>

#include <array>
#include <optional>

// How well one pair is remembered: FSRS-6, the memory model that predicts
// recall best on the open spaced-repetition benchmark, with its published
// default parameters and the program's two grades (Knew as its "Good",
// Missed as its "Again").
struct Memory {
    // Days after the last grade until predicted recall falls to 90%.
    double stability = 0;
    // 1 (easy) to 10 (hard): how slowly stability grows.
    double difficulty = 0;
    // When the last grade was given, in ms since the epoch.
    qint64 lastGradedMs = 0;

    friend bool operator==(const Memory&, const Memory&) = default;
};

class MemoryModel {
public:
    using Parameters = std::array<double, 21>;
    // FSRS-6's defaults, fitted on the benchmark's reviews.
    static constexpr Parameters kDefaults{0.212,  1.2931, 2.3065, 8.2956, 6.4133, 0.8334, 3.0194,
                                          0.001,  1.8722, 0.1666, 0.796,  1.4835, 0.0614, 0.2629,
                                          1.6483, 0.6014, 1.8729, 0.5425, 0.0912, 0.0658, 0.1542};
    static constexpr qint64 kDayMs = 24 * 60 * 60 * 1000;
    static constexpr double kMinStability = 0.001;
    static constexpr double kMinDifficulty = 1;
    static constexpr double kMaxDifficulty = 10;

    explicit MemoryModel(const Parameters& parameters = kDefaults);

    // The predicted probability of recall `elapsedDays` after the last grade
    // of a pair of `stability`: 1 at once, 0.9 after `stability` days, then
    // falling along a power curve.
    double recall(double stability, double elapsedDays) const;
    double recall(const Memory& memory, qint64 nowMs) const;
    // The days after the last grade when predicted recall falls to `target` (0 to 1).
    double daysUntil(double stability, double target) const;

    // The memory after a grade given at `nowMs`; `before` is none for the
    // pair's first grade. A grade on the day of the last one (less than a
    // day after it) moves stability by the model's short-term rule.
    Memory graded(const std::optional<Memory>& before, Grade grade, qint64 nowMs) const;

private:
    double initialDifficulty(int rating) const;
    double nextDifficulty(double difficulty, int rating) const;

    Parameters m_w;
    double m_decay;  // the curve's power, -w20
    double m_factor; // makes recall 0.9 when the elapsed days equal the stability
};
