/*
 * Keeps a table as a vector of rows. Row 0 is a header whose texts come from fHeaders, and every
 * other row owns its cells, a TDBData record and one qint8 mark per column. Changes emit Qt
 * model-style signals unless a load is open. beginLoad/endLoad keep a nesting counter and emit a
 * single aboutToReset/wasReset pair around the whole load. With reuse on, reset parks dropped rows
 * in fSpare, and appendLoadRow takes them back instead of allocating.
 */
#include "editor/grid.h"

#include <algorithm>

namespace {
// A static empty string, so cell() can return a reference even for addresses outside the grid.
const QString kEmpty;
}

TGrid::TGrid(GridKind kind, const QStringList &headers, QObject *parent)
    : QObject(parent), fKind(kind), fColumns(int(headers.size())), fHeaders(headers)
{
    // A new grid is a header plus one empty trailing row.
    reset();
}

TGrid::~TGrid() = default;

TGrid::Row TGrid::makeRow() const
{
    Row r;
    // Each row has exactly fColumns cells and marks, all empty or 0, which cell() and mark() rely
    // on when indexing by column.
    r.cells.reserve(fColumns);
    for (int c = 0; c < fColumns; ++c)
        r.cells.append(QString());
    r.data = std::make_unique<TDBData>();
    r.marks.assign(size_t(fColumns), 0);
    return r;
}

const QString &TGrid::cell(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= fColumns)
        return kEmpty;
    // The header Row has no cells, so row 0 is read from fHeaders.
    if (row == 0)
        return fHeaders[column];
    return fRows[size_t(row)].cells[column];
}

void TGrid::setCell(int row, int column, const QString &text)
{
    // The header row cannot be written. Storing an equal text changes nothing and emits nothing.
    if (row < 1 || row >= rowCount() || column < 0 || column >= fColumns)
        return;
    QString &c = fRows[size_t(row)].cells[column];
    if (c == text)
        return;
    c = text;
    if (!fLoading)
        emit cellChanged(row, column);
}

QStringList TGrid::rowCells(int row) const
{
    if (row < 0 || row >= rowCount())
        return {};
    return row == 0 ? fHeaders : fRows[size_t(row)].cells;
}

TDBData *TGrid::data(int row)
{
    // The header row and addresses outside the grid give nullptr.
    return row >= 1 && row < rowCount() ? fRows[size_t(row)].data.get() : nullptr;
}

const TDBData *TGrid::data(int row) const
{
    return row >= 1 && row < rowCount() ? fRows[size_t(row)].data.get() : nullptr;
}

void TGrid::setData(int row, std::unique_ptr<TDBData> record)
{
    if (row < 1 || row >= rowCount())
        return;
    fRows[size_t(row)].data = std::move(record);
    if (!fLoading)
        emit rowDecorationChanged(row);
}

std::unique_ptr<TDBData> TGrid::takeData(int row)
{
    if (row < 1 || row >= rowCount())
        return nullptr;
    // The row keeps a null record afterwards, so data(row) returns nullptr until setData.
    return std::move(fRows[size_t(row)].data);
}

int TGrid::mark(int row, int column) const
{
    if (row < 1 || row >= rowCount() || column < 0 || column >= fColumns)
        return 0;
    return fRows[size_t(row)].marks[size_t(column)];
}

void TGrid::setMark(int row, int column, int value)
{
    if (row < 1 || row >= rowCount() || column < 0 || column >= fColumns)
        return;
    qint8 &m = fRows[size_t(row)].marks[size_t(column)];
    // Setting the value the mark already has emits no decoration signal.
    if (m == value)
        return;
    m = qint8(value);
    if (!fLoading)
        emit rowDecorationChanged(row);
}

bool TGrid::hasDataInRow(int row) const
{
    if (row < 1 || row >= rowCount())
        return false;
    for (const QString &c : fRows[size_t(row)].cells)
        if (!c.isEmpty())
            return true;
    return false;
}

TDBData &TGrid::insertRow(int row)
{
    // The index is clamped: 0 becomes 1, and rowCount() appends below the trailing row, making the
    // new row the trailing one.
    row = qBound(1, row, rowCount());
    if (!fLoading)
        emit rowsAboutToBeInserted(row, row);
    fRows.insert(fRows.begin() + row, makeRow());
    if (!fLoading)
        emit rowsInserted(row, row);
    return *fRows[size_t(row)].data;
}

std::unique_ptr<TDBData> TGrid::removeRow(int row)
{
    if (row < 1 || row >= rowCount())
        return nullptr;
    if (!fLoading)
        emit rowsAboutToBeRemoved(row, row);
    auto record = std::move(fRows[size_t(row)].data);
    fRows.erase(fRows.begin() + row);
    if (!fLoading)
        emit rowsRemoved(row, row);
    return record;
}

void TGrid::clearRow(int row)
{
    if (row < 1 || row >= rowCount())
        return;
    // The whole row is replaced, so cells, marks and record are all fresh. Views are told of each
    // column and of the decoration.
    fRows[size_t(row)] = makeRow();
    if (!fLoading) {
        for (int c = 0; c < fColumns; ++c)
            emit cellChanged(row, c);
        emit rowDecorationChanged(row);
    }
}

void TGrid::reset(int rows)
{
    if (!fLoading)
        emit aboutToReset();
    // The header row is skipped by starting at begin()+1 and is never parked.
    if (fReuse && !fRows.empty()) {
        // The texts go now, the rows stay: their cells are empty when appendLoadRow takes them.
        for (auto it = fRows.begin() + 1; it != fRows.end(); ++it) {
            QString *cells = it->cells.data();
            for (int c = 0; c < fColumns; ++c)
                cells[c] = QString();
            fSpare.push_back(std::move(*it));
        }
    }
    fRows.clear();
    Row header;
    // The header row has marks but no cells and no record.
    header.marks.assign(size_t(fColumns), 0);
    fRows.push_back(std::move(header));
    // At least one row is always made, so the trailing row exists even for rows of 0 or less.
    for (int i = 0; i < qMax(1, rows); ++i)
        fRows.push_back(makeRow());
    if (!fLoading)
        emit wasReset();
}

void TGrid::appendRow(QStringList cells, std::unique_ptr<TDBData> record)
{
    // The cells are padded or cut to exactly fColumns.
    while (cells.size() < fColumns)
        cells.append(QString());
    while (cells.size() > fColumns)
        cells.removeLast();
    Row r;
    r.cells = std::move(cells);
    // A null record is replaced by a fresh one, so every data row has a record.
    r.data = record ? std::move(record) : std::make_unique<TDBData>();
    r.marks.assign(size_t(fColumns), 0);
    insertBeforeTrailing(std::move(r));
}

int TGrid::insertBeforeTrailing(Row &&r)
{
    // The new row takes the trailing row's index and the trailing row moves down by one.
    const int at = trailingRow();
    if (!fLoading)
        emit rowsAboutToBeInserted(at, at);
    fRows.insert(fRows.begin() + at, std::move(r));
    if (!fLoading)
        emit rowsInserted(at, at);
    return at;
}

TGrid::LoadRow TGrid::appendLoadRow()
{
    Row r;
    if (fSpare.empty()) {
        r = makeRow();
    } else {
        r = std::move(fSpare.back());
        fSpare.pop_back();
        // A parked row has empty cells from reset, but its marks and record still hold old values.
        // A record taken out with takeData is made anew.
        std::fill(r.marks.begin(), r.marks.end(), qint8(0));
        if (r.data)
            *r.data = TDBData();
        else
            r.data = std::make_unique<TDBData>();
    }
    Row &row = fRows[size_t(insertBeforeTrailing(std::move(r)))];
    return {row.cells.data(), *row.data};
}

void TGrid::setRowReuse(bool on)
{
    fReuse = on;
    // Switching reuse off frees the parked rows at once.
    if (!on)
        fSpare.clear();
}

void TGrid::beginLoad()
{
    // Only the outermost beginLoad emits aboutToReset; nested calls just count.
    if (fLoading++ == 0)
        emit aboutToReset();
}

void TGrid::endLoad()
{
    // An endLoad without a matching beginLoad is ignored. Only the call that closes the outermost
    // load emits wasReset.
    if (fLoading > 0 && --fLoading == 0)
        emit wasReset();
}
