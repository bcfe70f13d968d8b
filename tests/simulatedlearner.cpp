#include "simulatedlearner.h"

#include "core/settings.h"
#include "flash/flashcycle.h"
#include "learning/progressbook.h"
#include "platform/fake/manualclock.h"

#include <QDate>
#include <QRandomGenerator>

#include <cmath>
#include <random>

namespace SimulatedLearner {

double knowing(qint64 seen, double exposures) {
    return 1.0 - std::exp(-double(seen) / exposures);
}

Result run(const PhraseTable& table, Scheduling scheduling, quint32 seed, qint64 maxFlashes, const Model& model) {
    Result result;
    const qsizetype n = table.size();
    if (n == 0) {
        result.done = true;
        return result;
    }
    // The learner's own random source, apart from the run's.
    std::mt19937_64 learner(seed * 0x9E3779B97F4A7C15ull + 1);
    std::lognormal_distribution<double> exposuresOf(std::log(model.medianExposures), model.sigma);
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    std::vector<double> exposures(static_cast<size_t>(n));
    for (double& e : exposures)
        e = exposuresOf(learner);
    std::vector<qint64> seen(static_cast<size_t>(n), 0);
    std::vector<int> inARow(static_cast<size_t>(n), 0);
    std::vector<bool> learned(static_cast<size_t>(n), false); // known so many times in a row, once
    qsizetype pairsKnown = 0;

    // Each row by its text: the run says which phrase it shows.
    QHash<QString, qsizetype> rowOf;
    for (qsizetype row = 0; row < n; ++row)
        rowOf.insert(table.partA(row).toString() + QChar(0x1F) + table.partB(row).toString(), row);

    platform::ManualClock clock;
    FlashCycle cycle([&clock](QObject* parent) { return clock.createTimer(parent); }, QRandomGenerator(seed));
    ProgressBook book;
    cycle.setPhrases(table);
    cycle.setMode(SelectionMode::Random);
    constexpr int kPartA = 5000, kPartB = 2000, kPeriod = 10000;
    cycle.setTimes(kPartA, kPartB, kPeriod);
    if (scheduling != Scheduling::Plain)
        cycle.setProgress(&book, scheduling == Scheduling::Weighted);
    const QDate day(2026, 12, 14);
    QObject::connect(&cycle, &FlashCycle::phraseShown, [&](const Phrase& phrase) {
        ++result.flashes;
        const qsizetype row = rowOf.value(phrase.partA + QChar(0x1F) + phrase.partB, -1);
        if (row < 0)
            return;
        const size_t r = size_t(row);
        const bool knew = chance(learner) < knowing(seen[r], exposures[r]);
        ++seen[r];
        book.noteShown(phrase, day);
        // As the grading keys grade it: the book, then the run's draw.
        book.grade(phrase, knew ? Grade::Knew : Grade::Missed, day);
        cycle.progressChanged(phrase);
        if (knew) {
            ++result.knew;
            if (++inARow[r] >= model.knownInARow && !learned[r]) {
                learned[r] = true;
                ++pairsKnown;
            }
        } else {
            ++result.missed;
            inARow[r] = 0;
        }
    });
    cycle.start();
    // A run that shows nothing for a hundred periods (every phrase resting
    // before the learner is done) would never end.
    int idlePeriods = 0;
    while (pairsKnown < n && result.flashes < maxFlashes && idlePeriods < 100) {
        const qint64 before = result.flashes;
        clock.advance(kPeriod);
        idlePeriods = result.flashes == before ? idlePeriods + 1 : 0;
    }
    cycle.stop();
    result.done = pairsKnown == n;
    for (qsizetype row = 0; row < n; ++row)
        result.boxes.push_back(book.box(table.partA(row), table.partB(row)));
    return result;
}

} // namespace SimulatedLearner
