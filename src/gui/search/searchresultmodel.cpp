/*
 * Holds one search result as a row count, a cell function and a sort permutation, so no cell is
 * stored. setRows resets the model and sorts again; sort rebuilds the permutation through
 * applySort and moves persistent indexes with their rows; resultRow and tableRow translate between
 * table rows and result rows. data reads every cell through that translation and tints the rows
 * the mark function picks.
 */
#include "gui/search/searchresultmodel.h"

#include <QColor>

#include "model/resulttable.h"

TSearchResultModel::TSearchResultModel(const QStringList &headers, QObject *parent)
    : QAbstractTableModel(parent), fHeaders(headers)
{}

void TSearchResultModel::setRows(int count, std::function<QString(int, int)> cell)
{
    beginResetModel();
    fCount = count;
    // With no rows the cell function is dropped, so data and applySort return early while rowCount
    // still reports one empty row.
    fCell = count > 0 ? std::move(cell) : nullptr;
    applySort();
    endResetModel();
}

void TSearchResultModel::sort(int column, Qt::SortOrder order)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Persistent indexes, such as the current row, are noted by their result row before sorting
    // and placed on that row's new table row after. Indexes on the empty row (result row -1) stay
    // where they were.
    const QModelIndexList before = persistentIndexList();
    QList<int> kept; // the result rows the persistent indexes stand on
    for (const QModelIndex &i : before)
        kept.append(resultRow(i.row()));
    fSortColumn = column;
    fSortOrder = order;
    applySort();
    QModelIndexList after;
    for (int k = 0; k < before.size(); ++k)
        after.append(kept[k] < 0 ? before[k] : index(tableRow(kept[k]), before[k].column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void TSearchResultModel::applySort()
{
    fOrder.clear();
    // A column of -1, a column past the headers, or no rows leaves fOrder empty, which means rows
    // in the order they came.
    if (fSortColumn < 0 || fSortColumn >= fHeaders.size() || !fCell)
        return;
    const int column = fSortColumn;
    fOrder = ResultTable::sortedRows(
        fCount, [this, column](int r) { return fCell(r, column); }, fSortOrder == Qt::AscendingOrder);
}

int TSearchResultModel::resultRow(int tableRow) const
{
    if (tableRow < 0 || tableRow >= fCount)
        return -1;
    return fOrder.isEmpty() ? tableRow : fOrder[tableRow];
}

int TSearchResultModel::tableRow(int resultRow) const
{
    if (resultRow < 0 || resultRow >= fCount)
        return -1;
    // With fOrder {2,0,1}, table row 0 shows result row 2, and tableRow(2) finds 0 by a linear
    // indexOf.
    return fOrder.isEmpty() ? resultRow : int(fOrder.indexOf(resultRow));
}

QStringList TSearchResultModel::rowTexts(int tableRow) const
{
    QStringList out;
    const int r = resultRow(tableRow);
    for (int c = 0; c < fHeaders.size(); ++c)
        out.append(r >= 0 ? fCell(r, c) : QString());
    return out;
}

int TSearchResultModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : qMax(1, fCount);
}

int TSearchResultModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(fHeaders.size());
}

void TSearchResultModel::setMarks(std::function<bool(int row)> marked, QString hint)
{
    fMarked = std::move(marked);
    fMarkHint = std::move(hint);
}

QVariant TSearchResultModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= fCount || !fCell)
        return {};
    // The mark function takes result rows, so a mark stays on its row whatever the sort.
    const bool marked = fMarked && fMarked(resultRow(index.row()));
    if (role == Qt::BackgroundRole)
        return marked ? QVariant(QColor(255, 236, 200)) : QVariant();
    if (role == Qt::ToolTipRole && marked)
        return fCell(resultRow(index.row()), index.column()) + QStringLiteral("\n") + fMarkHint;
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    return fCell(resultRow(index.row()), index.column());
}

QVariant TSearchResultModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return fHeaders.value(section);
    return {};
}
