/*
 * Presents a PhraseTable to Qt's views as a flat list of two columns, and tells them of every
 * change made through it. Each change to the rows sits between the matching begin and end calls,
 * which views need to keep their indexes and selection right. Replacing, clearing and sorting are
 * resets, while adding and removing report the exact rows.
 */
#include "gui/phrases/phrasetablemodel.h"

#include "core/phrasetable.h"

#include <algorithm>

int PhraseTableModel::rowCount(const QModelIndex& parent) const {
    // Rows have no children, so any valid parent has none; only the invalid root index gives the
    // table's size.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int PhraseTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 2;
}

QVariant PhraseTableModel::data(const QModelIndex& index, int role) const {
    // Both roles give the same text, so a cell's editor opens with what the list shows.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid) ||
        (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return (index.column() == 0 ? m_rows.partA(index.row()) : m_rows.partB(index.row())).toString();
}

bool PhraseTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid) || role != Qt::EditRole)
        return false;
    // Cleaned like the parts from the entry fields. The row keeps its place, even if its Part A
    // now sorts elsewhere.
    const QString text = cleanPart(value.toString());
    if (index.column() == 0)
        m_rows.setPartA(index.row(), text);
    else
        m_rows.setPartB(index.row(), text);
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

Qt::ItemFlags PhraseTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemNeverHasChildren;
}

void PhraseTableModel::setRows(PhraseTable rows) {
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void PhraseTableModel::appendRow(const Phrase& phrase) {
    const int row = int(m_rows.size());
    beginInsertRows({}, row, row);
    m_rows.append(phrase);
    endInsertRows();
}

void PhraseTableModel::removeRanges(QList<std::pair<int, int>> ranges) {
    // Merge overlapping and touching ranges, then remove from the last row to
    // the first, so that earlier indexes stay valid.
    std::sort(ranges.begin(), ranges.end());
    QList<std::pair<int, int>> merged;
    for (const auto& r : ranges) {
        // Reversed ranges and those reaching outside the table are skipped whole, not trimmed.
        if (r.first > r.second || r.first < 0 || r.second >= m_rows.size())
            continue;
        // For 5-7, 0-2 and 3-4, sorting gives 0-2 first; 3 <= 2 + 1 extends it to 0-4, and 5 <= 4
        // + 1 to 0-7, so eight rows go in one removal.
        if (!merged.isEmpty() && r.first <= merged.last().second + 1)
            merged.last().second = std::max(merged.last().second, r.second);
        else
            merged.append(r);
    }
    for (auto it = merged.crbegin(); it != merged.crend(); ++it) {
        const auto [first, last] = *it;
        beginRemoveRows({}, first, last);
        m_rows.remove(first, last - first + 1);
        endRemoveRows();
    }
}

void PhraseTableModel::clear() {
    setRows({});
}

void PhraseTableModel::sortByPartA() {
    // A reset also drops the selection, as sorting does.
    beginResetModel();
    m_rows.sortByPartA();
    endResetModel();
}
