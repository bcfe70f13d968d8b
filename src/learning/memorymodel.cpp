/*
 * Computes how a pair's memory changes with each grade and how recall fades between grades. A
 * grade first picks one of four stability rules: first grade, same day, later success or later
 * miss. The difficulty is then updated from its old value, and both results are kept within their
 * limits, which the powers and divisions here rely on.
 */
#include "learning/memorymodel.h"

#include <algorithm>
#include <cmath>

namespace {
// The model's ratings for the program's grades.
constexpr int kAgain = 1;
constexpr int kGood = 3;
// No grade maps to this; it only serves as the point difficulty drifts towards.
constexpr int kEasy = 4;

int ratingOf(Grade grade) {
    return grade == Grade::Knew ? kGood : kAgain;
}
} // namespace

// The factor is computed from m_decay, so m_decay must stay declared before it. With the defaults
// the factor is about 0.98, and 1.98 to the power -0.1542 gives 0.9.
MemoryModel::MemoryModel(const Parameters& parameters)
    : m_w(parameters), m_decay(-parameters[20]), m_factor(std::pow(0.9, 1.0 / m_decay) - 1) {}

// A clock set back gives negative days, which count as none: recall is then 1.
double MemoryModel::recall(double stability, double elapsedDays) const {
    return std::pow(1 + m_factor * std::max(0.0, elapsedDays) / std::max(stability, kMinStability), m_decay);
}

double MemoryModel::recall(const Memory& memory, qint64 nowMs) const {
    return recall(memory.stability, double(nowMs - memory.lastGradedMs) / kDayMs);
}

// The inverse of recall(): a target of 0.9 gives the stability itself, 1 gives no days, and 0 is
// never reached, so the result is infinite.
double MemoryModel::daysUntil(double stability, double target) const {
    return std::max(stability, kMinStability) / m_factor * (std::pow(target, 1 / m_decay) - 1);
}

// Not clamped here: with the defaults, ratings 1, 3 and 4 give about 6.41, 2.12 and -4.77.
double MemoryModel::initialDifficulty(int rating) const {
    return m_w[4] - std::exp(m_w[5] * (rating - 1)) + 1;
}

// With the defaults, a difficulty of 5 goes to about 8.34 after a miss and 4.99 after a success,
// where only the drift acts.
double MemoryModel::nextDifficulty(double difficulty, int rating) const {
    const double change = -m_w[6] * (rating - kGood);
    // The change shrinks towards 10, and the result drifts back towards the
    // difficulty of a first "easy".
    const double damped = difficulty + (10 - difficulty) * change / 9;
    const double next = m_w[7] * initialDifficulty(kEasy) + (1 - m_w[7]) * damped;
    return std::clamp(next, kMinDifficulty, kMaxDifficulty);
}

Memory MemoryModel::graded(const std::optional<Memory>& before, Grade grade, qint64 nowMs) const {
    const int rating = ratingOf(grade);
    Memory after;
    after.lastGradedMs = nowMs;
    if (!before) {
        // Ratings count from 1, the parameters from 0: by default a first success gives 2.3065
        // days, a first miss 0.212.
        after.stability = std::max(m_w[rating - 1], kMinStability);
        after.difficulty = std::clamp(initialDifficulty(rating), kMinDifficulty, kMaxDifficulty);
        return after;
    }
    const double s = before->stability;
    const double d = before->difficulty;
    const double elapsedDays = double(nowMs - before->lastGradedMs) / kDayMs;
    double next = 0;
    if (elapsedDays < 1) {
        // The same day: a small step, never down after a recall.
        double increase = std::exp(m_w[17] * (rating - kGood + m_w[18])) * std::pow(s, -m_w[19]);
        // At a stability of 2.3065 the default formula gives about 0.994, which is raised to 1.
        if (rating == kGood)
            increase = std::max(increase, 1.0);
        next = s * increase;
    } else {
        const double r = recall(s, elapsedDays);
        if (rating == kGood) {
            // The lower the recall was, the more a success adds: the spacing effect.
            next = s * (1 + std::exp(m_w[8]) * (11 - d) * std::pow(s, -m_w[9]) * (std::exp((1 - r) * m_w[10]) - 1));
        } else {
            const double longTerm =
                m_w[11] * std::pow(d, -m_w[12]) * (std::pow(s + 1, m_w[13]) - 1) * std::exp((1 - r) * m_w[14]);
            const double shortTerm = s / std::exp(m_w[17] * m_w[18]);
            // The cap keeps a miss from raising a low stability: by default at most about 95% of
            // it remains.
            next = std::min(longTerm, shortTerm);
        }
    }
    after.stability = std::max(next, kMinStability);
    after.difficulty = nextDifficulty(d, rating);
    return after;
}
