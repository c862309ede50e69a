#pragma once

#include <QAbstractTableModel>

#include <functional>

// The result table of the two search windows: the rows of the last search, read through a cell
// function, so that a result of hundreds of thousands of rows needs no widget per cell. Without
// rows it shows one empty row under its header.
class TSearchResultModel : public QAbstractTableModel {
    Q_OBJECT
public:
    TSearchResultModel(const QStringList &headers, QObject *parent = nullptr);

    // The rows in the order of the column sorted by (as they came while none is).
    void setRows(int count, std::function<QString(int row, int column)> cell);
    // Rows to draw attention to (a row of the result, as set), with the hint their cells show.
    void setMarks(std::function<bool(int row)> marked, QString hint);
    int resultRows() const { return fCount; }
    // The row of the result (as set) that a row of the table shows; -1 for none.
    int resultRow(int tableRow) const;
    // The table row that shows a row of the result; -1 for none.
    int tableRow(int resultRow) const;
    QStringList headers() const { return fHeaders; }
    // A row of the table as texts, in the column order.
    QStringList rowTexts(int tableRow) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // A column of -1 shows the rows as they came.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    void applySort();

    QStringList fHeaders;
    int fCount = 0;
    std::function<QString(int, int)> fCell;
    std::function<bool(int)> fMarked;
    QString fMarkHint;
    int fSortColumn = -1;
    Qt::SortOrder fSortOrder = Qt::AscendingOrder;
    QList<int> fOrder; // result rows by table row; empty: as they came
};
