/*
 * Writes a table as a one-sheet XLSX workbook, each column typed as dates or text by its caption.
 * writeProtocolWorkbook feeds it the protocol lines, with a second column for each line's kind.
 */
#include "formats/tables/tableworkbook.h"

#include "app/protocol.h"
#include "formats/tables/xlsxbook.h"

// rowCells is called once per row, in order from 0 to rowCount-1, and its cells go into the sheet
// as returned; the book is closed only after the last row.
void writeTableWorkbook(const QString &fileName, const QString &sheetName, const QStringList &headers, int rowCount,
                        const std::function<QStringList(int row)> &rowCells)
{
    QList<SheetColumn> columns;
    for (const QString &h : headers)
        columns.append({h, h.startsWith(QStringLiteral("Дата")) ? CellKind::Date : CellKind::Text});
    XlsxBook book(fileName);
    XlsxSheet &sheet = book.addSheet(sheetName, columns);
    for (int r = 0; r < rowCount; ++r)
        sheet.addRow(rowCells(r));
    book.close();
}

void writeProtocolWorkbook(const QString &fileName, const QStringList &lines)
{
    writeTableWorkbook(fileName, QStringLiteral("Протокол"), {QStringLiteral("Протокол"), QStringLiteral("Вид")},
                       int(lines.size()), [&](int r) {
                           const QString &line = lines[r];
                           const ProtocolModel::Kind k = ProtocolModel::kindOf(line);
                           // A heading gets an empty kind, a warning "предупреждение", and every
                           // other kind "ошибка".
                           const QString kind = k == ProtocolModel::Heading ? QString()
                                                : k == ProtocolModel::Warning ? QStringLiteral("предупреждение")
                                                                              : QStringLiteral("ошибка");
                           return QStringList{line, kind};
                       });
}
