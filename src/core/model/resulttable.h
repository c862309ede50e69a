#pragma once

// Result tables of the search windows as a user works with them: rows sorted by a column the way
// its values read (dates as dates, whole numbers as numbers, Russian text in alphabetical order),
// and rows copied as tab-separated text that pastes into a spreadsheet.

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace ResultTable {

// The rows 0..rows-1 in the order of their cells in one column. The column is read as dates when
// every non-empty cell is a DD.MM.YYYY date, as numbers when every one is a whole number, as text
// otherwise (alphabetical, letter case aside). Empty cells come first in ascending order; rows with
// equal cells keep their order.
QList<int> sortedRows(int rows, const std::function<QString(int row)> &cell, bool ascending);

// The header and the rows as lines of tab-separated cells (tabs and line breaks inside a cell
// become blanks), each line ended by a line break.
QString tabSeparated(const QStringList &header, const QList<QStringList> &rows);

} // namespace ResultTable
