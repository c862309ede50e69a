#pragma once

#include "formats/tables/tablerows.h"

#include <QByteArray>
#include <QString>

// A table saved as CSV: UTF-8 (with or without the byte-order mark) or Windows-1251, the cells
// separated by ";" (as a spreadsheet program with Russian settings saves it) or ",", a cell in
// double quotes when it holds the separator, a quote (doubled) or a line break.
namespace Csv {

// The separator of the text: ";" when the first line that has either has a ";" outside quotes,
// else ",".
QChar separatorOf(const QString &text);

// Hands the rows of the text to the sink. SomratError for a cell longer than the bound or a row
// wider than it, naming the row; TableRowError, after the rows before it, for a quote that nothing
// closes.
void readText(const QString &text, const TableRowSink &sink);
// Reads a file within the bound of the program's text files, piece by piece: the memory taken is
// that of one row, whatever the size of the file.
void readFile(const QString &fileName, const TableRowSink &sink);

} // namespace Csv
