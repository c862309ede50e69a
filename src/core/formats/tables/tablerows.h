#pragma once

#include "app/error.h"

#include <QString>
#include <QStringList>

#include <functional>

// A table read from a spreadsheet file: rows of cell texts handed over one at a time, with the
// row's number in the file (from 1, as the spreadsheet shows it). A cell holds its text as shown:
// a date cell as DD.MM.YYYY, a number with "." as decimal point. Trailing empty cells may be left out.
using TableRowSink = std::function<void(int rowNumber, const QStringList &cells)>;

// The bounds of every table read: a cell's text, the columns of a row.
namespace TableBounds {
constexpr int kMaxCellLength = 100000;
constexpr int kMaxColumns = 16384; // the widest sheet a spreadsheet program makes
} // namespace TableBounds

// A row of a table that cannot be read as rows at all (a quote that nothing closes): the message
// names the row, and the reading stops there. A name list read from such a file loads nothing.
class TableRowError : public SomratError {
public:
    using SomratError::SomratError;
};
