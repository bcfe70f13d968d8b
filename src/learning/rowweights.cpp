/*
 * Turns the boxes in the progress book into draw weights and keeps their sums in a Fenwick tree.
 * The constructor fills the weights, the tree and a list of rows sorted by hash; follow() later
 * finds a pair's rows through that list and hands their new weight to set(). rowAt() walks down
 * the tree from a point to a row, and nextWeighted() relies on it to pass over resting rows.
 */
#include "learning/rowweights.h"

#include "learning/progressbook.h"

#include <algorithm>

int RowWeights::weightOf(int box, bool restLearned) {
    if (restLearned && box >= ProgressBook::kBoxes)
        return 0;
    // The clamp keeps the shift within 0 to 4: box 3 gives 1 << 2 = 4.
    return 1 << (ProgressBook::kBoxes - std::clamp(box, 1, ProgressBook::kBoxes));
}

RowWeights::RowWeights(const PhraseTable& table, const ProgressBook& book, bool restLearned)
    : m_restLearned(restLearned) {
    const qsizetype n = table.size();
    m_weights.resize(n);
    m_tree.fill(0, n + 1);
    m_byHash.reserve(size_t(n));
    for (qsizetype row = 0; row < n; ++row) {
        const QStringView a = table.partA(row);
        const QStringView b = table.partB(row);
        const int w = book.isEmpty() ? kNewWeight : weightOf(book.box(a, b), restLearned);
        m_weights[row] = w;
        m_total += w;
        m_newRows += w == kNewWeight ? 1 : 0;
        m_byHash.emplace_back(pairHash(a, b), row);
    }
    std::sort(m_byHash.begin(), m_byHash.end());
    // The tree in one pass: each node adds itself to its parent.
    for (qsizetype i = 1; i <= n; ++i) {
        // Added, not assigned: lower nodes have already put their sums here.
        m_tree[i] += m_weights[i - 1];
        const qsizetype parent = i + (i & -i);
        if (parent <= n)
            m_tree[parent] += m_tree[i];
    }
}

void RowWeights::set(qsizetype row, int weight) {
    const int before = m_weights.at(row);
    if (before == weight)
        return;
    m_weights[row] = weight;
    m_total += weight - before;
    m_newRows += (weight == kNewWeight) - (before == kNewWeight);
    for (qsizetype i = row + 1; i <= size(); i += i & -i)
        m_tree[i] += weight - before;
}

qint64 RowWeights::sumBefore(qsizetype row) const {
    qint64 sum = 0;
    for (qsizetype i = row; i > 0; i -= i & -i)
        sum += m_tree[i];
    return sum;
}

qsizetype RowWeights::rowAt(qint64 point) const {
    // Down the tree: the largest prefix whose sum does not pass `point`.
    qsizetype at = 0;
    qsizetype step = 1;
    while (step * 2 <= size())
        step *= 2;
    for (; step > 0; step /= 2) {
        // An equal sum moves on too, which skips rows of weight 0: with weights 16, 0, 1, point 16
        // lands on row 2.
        if (at + step <= size() && m_tree[at + step] <= point) {
            at += step;
            point -= m_tree[at];
        }
    }
    return at < size() ? at : -1;
}

qsizetype RowWeights::nextWeighted(qsizetype row) const {
    if (row < 0 || row >= size())
        return -1;
    if (m_weights.at(row) > 0)
        return row;
    // The row itself weighs nothing, so this sum is the point where the next weighted row begins,
    // or the total when none follows.
    const qint64 before = sumBefore(row);
    return before < m_total ? rowAt(before) : -1;
}

void RowWeights::follow(const PhraseTable& table, const ProgressBook& book, const Phrase& pair) {
    const int w = weightOf(book.box(pair.partA, pair.partB), m_restLearned);
    const size_t hash = pairHash(pair.partA, pair.partB);
    auto it = std::lower_bound(m_byHash.cbegin(), m_byHash.cend(), std::pair<size_t, qsizetype>(hash, 0));
    for (; it != m_byHash.cend() && it->first == hash; ++it) {
        const qsizetype row = it->second;
        // Different pairs can share a hash, so the texts decide.
        if (row < table.size() && table.partA(row) == pair.partA && table.partB(row) == pair.partB)
            set(row, w);
    }
}
