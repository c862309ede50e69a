#pragma once

#include "model/records.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// One table of the subdivision editor as a grid of text cells, the way the checks and the save see
// it. Row 0 is the header row; rows 1 .. rowCount()-2 are data rows, each with its row record
// (TDBData) and a mark per cell (the box states); the last row is always the empty entry row, which
// has a record too. Cells are addressed (row, column), columns by PosCol / NlCol.
//
// The grid itself runs no follow-ups: writing a cell here only stores the text and tells the views.
// Edits that a user or a command makes go through the editor (TSubdivisionEditor::setCell), which
// keeps the trailing row, the numbers, the tariff and the checks in step.
enum class GridKind { Positions, NameList };

class TGrid : public QObject {
    Q_OBJECT
public:
    TGrid(GridKind kind, const QStringList &headers, QObject *parent = nullptr);
    ~TGrid() override;

    GridKind kind() const { return fKind; }
    int columnCount() const { return fColumns; }
    // Header row included, as in the table the user sees.
    int rowCount() const { return int(fRows.size()); }
    // The empty entry row at the bottom.
    int trailingRow() const { return rowCount() - 1; }
    int dataRowCount() const { return rowCount() - 2; }
    bool isDataRow(int row) const { return row >= 1 && row < trailingRow(); }
    // Data row or trailing row.
    bool isRow(int row) const { return row >= 1 && row < rowCount(); }

    // An empty text outside the grid.
    const QString &cell(int row, int column) const;
    void setCell(int row, int column, const QString &text);
    QStringList rowCells(int row) const;
    // The header texts of row 0.
    const QStringList &headers() const { return fHeaders; }

    // The row record; nullptr for the header row and outside the grid.
    TDBData *data(int row);
    const TDBData *data(int row) const;
    // Replaces the record of a row (row >= 1).
    void setData(int row, std::unique_ptr<TDBData> record);
    // Takes the record out of the row (the row then has none until setData).
    std::unique_ptr<TDBData> takeData(int row);

    // Per-cell marks: the box states (PosCol::Num / NlCol::Num hold the select box, NlCol::Snils the
    // fire flag). 0 outside the grid.
    int mark(int row, int column) const;
    void setMark(int row, int column, int value);

    // True when any cell of the row holds text.
    bool hasDataInRow(int row) const;

    // Inserts an empty row with a fresh record before `row` (1 .. rowCount()); rows below move
    // down with their records and marks.
    TDBData &insertRow(int row);
    // Removes the row; rows below move up. Returns its record.
    std::unique_ptr<TDBData> removeRow(int row);
    // Empties the cells and marks of a row and gives it a fresh record.
    void clearRow(int row);
    // Header plus `rows` empty rows with fresh records (the last one being the trailing row).
    void reset(int rows = 1);
    // Adds a data row with the given cells (at most columnCount) and record above the trailing row;
    // used while loading.
    // Call inside beginLoad() / endLoad() for whole tables.
    void appendRow(QStringList cells, std::unique_ptr<TDBData> record);
    // The same without a list of cells made for it: adds a data row above the trailing row, with
    // empty cells, no marks and a fresh record, for the loader to fill through `cells` (columnCount()
    // of them, valid until the rows change).
    struct LoadRow {
        QString *cells;
        TDBData &data;
    };
    LoadRow appendLoadRow();
    // On: a reset keeps the rows it drops, and appendLoadRow fills them again instead of making new
    // ones (for a table refilled over and over, as the whole-list check does with one subdivision
    // after another). Off (the default): a reset frees them.
    void setRowReuse(bool on);

    // Whole-table changes without one notice per cell: the views are reset once at endLoad().
    void beginLoad();
    void endLoad();
    bool loading() const { return fLoading > 0; }

signals:
    void cellChanged(int row, int column);
    // A mark or the record of the row changed (box drawn, colour of the row).
    void rowDecorationChanged(int row);
    void rowsAboutToBeInserted(int first, int last);
    void rowsInserted(int first, int last);
    void rowsAboutToBeRemoved(int first, int last);
    void rowsRemoved(int first, int last);
    void aboutToReset();
    void wasReset();

private:
    struct Row {
        QStringList cells;
        std::unique_ptr<TDBData> data;
        std::vector<qint8> marks;
    };
    Row makeRow() const;
    // Inserts before the trailing empty row; returns where.
    int insertBeforeTrailing(Row &&r);

    GridKind fKind;
    int fColumns;
    QStringList fHeaders;
    std::vector<Row> fRows;
    std::vector<Row> fSpare; // rows kept for reuse
    bool fReuse = false;
    int fLoading = 0;
};
