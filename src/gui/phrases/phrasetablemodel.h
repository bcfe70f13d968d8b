#pragma once

#include "core/phrasetable.h"

#include <QAbstractTableModel>

// The phrase table as an editable two-column list: Part A, Part B.
class PhraseTableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    const PhraseTable& rows() const { return m_rows; }
    void setRows(PhraseTable rows);
    void appendRow(const Phrase& phrase);
    // Removes the rows in [first, last] ranges; the ranges may be in any order.
    void removeRanges(QList<std::pair<int, int>> ranges);
    void clear();
    // Sorts by Part A ignoring case.
    void sortByPartA();

private:
    PhraseTable m_rows;
};
