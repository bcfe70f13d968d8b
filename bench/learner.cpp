// What the learning model is worth: a simulated learner (tests/simulatedlearner)
// on the 193 built-in pairs, with the boxes' weighting and "Rest learned
// phrases" on, with the weighting alone, and with plain random drawing, SEEDS
// seeds each (20 unless given). Prints the median and range of the flashes until the learner knows
// every pair, their ratio and the hours it means at the default period, and
// "result=pass|fail" against the target: weighted <= 0.25x plain.
//
//   learner [SEEDS]
#include "simulatedlearner.h"

#include "core/builtinphrases.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr qint64 kMaxFlashes = 10'000'000;
constexpr double kPeriodSeconds = 10.0;
constexpr double kTarget = 0.25;

struct Figures {
    qint64 median = 0;
    qint64 least = 0;
    qint64 most = 0;
    bool allDone = true;
};

Figures measure(SimulatedLearner::Scheduling scheduling, int seeds) {
    std::vector<qint64> flashes;
    Figures figures;
    for (int seed = 1; seed <= seeds; ++seed) {
        const SimulatedLearner::Result result =
            SimulatedLearner::run(builtInPhrases(), scheduling, quint32(seed), kMaxFlashes);
        figures.allDone = figures.allDone && result.done;
        flashes.push_back(result.flashes);
    }
    std::sort(flashes.begin(), flashes.end());
    const size_t n = flashes.size();
    figures.median = n % 2 ? flashes[n / 2] : (flashes[n / 2 - 1] + flashes[n / 2]) / 2;
    figures.least = flashes.front();
    figures.most = flashes.back();
    return figures;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const int seeds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    const Figures weighted = measure(SimulatedLearner::Scheduling::Weighted, seeds);
    const Figures boxesOnly = measure(SimulatedLearner::Scheduling::BoxesOnly, seeds);
    const Figures plain = measure(SimulatedLearner::Scheduling::Plain, seeds);
    const double ratio = double(weighted.median) / double(plain.median);
    const auto hours = [](qint64 flashes) { return double(flashes) * kPeriodSeconds / 3600.0; };
    std::printf("Simulated learner: %lld pairs, %d seeds each, period %.0f s\n",
                qlonglong(builtInPhrases().size()), seeds, kPeriodSeconds);
    std::printf("%-34s %8s %8s %8s %10s\n", "scheduling", "median", "least", "most", "hours");
    std::printf("%-34s %8lld %8lld %8lld %10.1f\n", "weighted, learned phrases resting", qlonglong(weighted.median),
                qlonglong(weighted.least), qlonglong(weighted.most), hours(weighted.median));
    std::printf("%-34s %8lld %8lld %8lld %10.1f\n", "weighted, nothing resting", qlonglong(boxesOnly.median),
                qlonglong(boxesOnly.least), qlonglong(boxesOnly.most), hours(boxesOnly.median));
    std::printf("%-34s %8lld %8lld %8lld %10.1f\n", "plain random", qlonglong(plain.median), qlonglong(plain.least),
                qlonglong(plain.most), hours(plain.median));
    std::printf("ratio=%.3f (target <= %.2f)\n", ratio, kTarget);
    // Each pair is missed at first sight and then known four times: the least there can be.
    std::printf("fewest possible=%lld\n", qlonglong(builtInPhrases().size() * 5));
    const bool pass = weighted.allDone && boxesOnly.allDone && plain.allDone && ratio <= kTarget;
    if (!weighted.allDone || !boxesOnly.allDone || !plain.allDone)
        std::printf("a run did not finish within %lld flashes\n", qlonglong(kMaxFlashes));
    std::printf("result=%s\n", pass ? "pass" : "fail");
    return pass ? 0 : 1;
}
