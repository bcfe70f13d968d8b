#pragma once

#include "core/phrasetable.h"

#include <QList>

#include <utility>
#include <vector>

class ProgressBook;

// How often each row of the run's table comes up in a random draw: a phrase
// in box k weighs 2^(5-k), sixteen times as much in box 1 as in box 5, and
// nothing when it is resting (box 5 while learned phrases rest). The weights
// sit in a sum tree, so that drawing a row and changing the weight of one
// both take a time that grows with the logarithm of the rows.
class RowWeights {
public:
    // The weight of a new phrase, in box 1.
    static constexpr int kNewWeight = 16;
    static int weightOf(int box, bool restLearned);

    RowWeights() = default;
    // The weights of `table`'s rows from the boxes in `book`.
    RowWeights(const PhraseTable& table, const ProgressBook& book, bool restLearned);

    qsizetype size() const { return m_weights.size(); }
    qint64 total() const { return m_total; }
    int weight(qsizetype row) const { return m_weights.at(row); }
    // Every row weighs as a new phrase: the draw is even.
    bool even() const { return m_newRows == size(); }

    // The row that `point` (0 <= point < total()) falls on, the rows laid
    // end to end, each as long as its weight.
    qsizetype rowAt(qint64 point) const;
    // The first row from `row` on that weighs anything; -1 when none does.
    qsizetype nextWeighted(qsizetype row) const;

    // The rows of `pair` in `table` (the table the weights were made from)
    // take the weight of its box in `book` now.
    void follow(const PhraseTable& table, const ProgressBook& book, const Phrase& pair);

private:
    void set(qsizetype row, int weight);
    // The sum of the weights of the rows before `row`.
    qint64 sumBefore(qsizetype row) const;

    bool m_restLearned = false;
    QList<int> m_weights;
    QList<qint64> m_tree; // Fenwick tree over m_weights, 1-based
    qint64 m_total = 0;
    qsizetype m_newRows = 0;
    // Each row by the hash of its pair, in the order of the hashes, for
    // follow() to find the rows of a pair.
    std::vector<std::pair<size_t, qsizetype>> m_byHash;
};
