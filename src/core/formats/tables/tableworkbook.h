#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// A table of results (the protocol, the search, the retirement list) as a one-sheet workbook, the
// rows as the window shows them. Columns whose caption begins with "Дата" hold date cells; every
// other cell stays text (numbers of results are identifiers: insurance numbers, codes).
// SomratError naming the file.
void writeTableWorkbook(const QString &fileName, const QString &sheetName, const QStringList &headers, int rowCount,
                        const std::function<QStringList(int row)> &rowCells);

// The protocol's lines, one row each, with the kind of each detail line beside it.
void writeProtocolWorkbook(const QString &fileName, const QStringList &lines);
