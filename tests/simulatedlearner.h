#pragma once

#include "core/phrasetable.h"

#include <QtGlobal>

#include <vector>

// A learner simulated on the real run (FlashCycle, on the manual clock) and
// the real learning model (ProgressBook, RowWeights), without windows:
//
// - each pair takes some number of exposures to learn, drawn for it from a
//   log-normal distribution (median 3, sigma 0.6);
// - at each Part A the learner knows the pair with probability
//   1 - exp(-seen / exposures), seen being how often it was shown before,
//   and grades it as the grading keys do (the book's grade, then the run's
//   progressChanged);
// - it is done when every pair has been known four times in a row (once a
//   pair has, a later miss does not undo it).
namespace SimulatedLearner {

struct Model {
    double medianExposures = 3.0;
    double sigma = 0.6;
    int knownInARow = 4;
};

// How the run draws: by the boxes with learned phrases resting (grading on,
// "Rest learned phrases" on); by the boxes with nothing resting (grading on
// alone); or plain random drawing as without grading, the grades recorded
// but not used.
enum class Scheduling { Weighted, BoxesOnly, Plain };

struct Result {
    qint64 flashes = 0; // Part A shown
    bool done = false;  // within the limit
    qint64 knew = 0;
    qint64 missed = 0;
    std::vector<int> boxes; // each pair's box at the end, row for row
};

// The chance that a pair needing `exposures` is known after being shown `seen` times.
double knowing(qint64 seen, double exposures);

// Runs the learner over `table` until done, or until `maxFlashes`. The same
// seed gives the same run: it seeds the run's draw and the learner alike.
Result run(const PhraseTable& table, Scheduling scheduling, quint32 seed, qint64 maxFlashes,
           const Model& model = Model());

} // namespace SimulatedLearner
