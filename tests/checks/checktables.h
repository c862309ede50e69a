#pragma once

#include "checks/ttest.h"

#include <QMap>

#include <vector>

// A plain table for the check tests: row 0 is the header, the last row the empty entry row.
class TestTable : public checks::CheckTable {
public:
    explicit TestTable(int columns) : fColumns(columns) { addRow({}); } // the entry row

    // A data row from {column: text}, inserted before the entry row. Returns its row number.
    int add(const QMap<int, QString> &cells, qint16 rowType = 1)
    {
        std::vector<QString> r(static_cast<size_t>(fColumns));
        for (auto it = cells.begin(); it != cells.end(); ++it)
            r[size_t(it.key())] = it.value();
        TDBData d;
        d.rowType = rowType;
        rows.insert(rows.end() - 1, r);
        data.insert(data.end() - 1, d);
        return int(rows.size()) - 1;
    }
    void removeRow(int row)
    {
        rows.erase(rows.begin() + (row - 1));
        data.erase(data.begin() + (row - 1));
    }

    int rowCount() const override { return int(rows.size()) + 1; }
    int columnCount() const override { return fColumns; }
    QString cell(int row, int column) const override
    {
        return row >= 1 && column < fColumns ? rows[size_t(row - 1)][size_t(column)] : QString();
    }
    void setCell(int row, int column, const QString &text) override { rows[size_t(row - 1)][size_t(column)] = text; }
    const TDBData *rowData(int row) const override { return row >= 1 ? &data[size_t(row - 1)] : nullptr; }

    std::vector<std::vector<QString>> rows;
    std::vector<TDBData> data;

private:
    void addRow(const QMap<int, QString> &) { rows.emplace_back(size_t(fColumns)); data.emplace_back(); }
    int fColumns;
};

inline QStringList captions(const checks::ErrorList &l)
{
    QStringList r;
    for (int i = 0; i < l.size(); ++i)
        r << l.at(i).caption;
    r.sort();
    return r;
}
