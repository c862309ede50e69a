#pragma once

// Spreadsheets: XLSX workbooks written and XLSX or CSV tables read as rows of text.

#include <QList>
#include <QString>
#include <QStringList>

struct lxw_worksheet;
struct lxw_format;

// How a column's texts go into cells.
enum class CellKind {
    Text,   // as written (insurance numbers, codes, names)
    Number, // a number when the text is one ("." as decimal point), else text
    Date,   // a date cell shown DD.MM.YYYY when the text is a date, else text
    Auto    // a date or a number when the text reads as one, else text (tables of results)
};

struct SheetColumn {
    QString caption;
    CellKind kind = CellKind::Text;
};

// One sheet of an XlsxBook: a bold header row, then rows of texts written in order. Rows go
// straight to the book's temporary storage, so a sheet of any length takes little memory.
class XlsxSheet {
public:
    struct Formats {
        lxw_format *header = nullptr;
        lxw_format *date = nullptr;
    };
    XlsxSheet(lxw_worksheet *sheet, const QList<SheetColumn> &columns, Formats formats);

    // One row, a text per column (missing cells are empty). SomratError on a failure of the
    // writer, naming the sheet's row.
    void addRow(const QStringList &cells);
    int rowCount() const { return fRows; }
    // The header frozen in place, the filter over all rows, the widths fitted to the texts.
    void finish();

private:
    void writeCell(int column, const QString &text);
    void check(int error, int column) const;

    lxw_worksheet *fSheet;
    QList<SheetColumn> fColumns;
    QList<int> fWidths; // the longest text of each column, in characters
    Formats fFormats;
    int fRows = 0; // data rows written
};
