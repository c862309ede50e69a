/*
 * Carries rows, cell text and menu states between the subdivision editor and the user's copy,
 * paste and menu commands. Copying turns grid rows into records in the shared TBuffer taken from
 * the editor's options. Pasting inserts blank rows, writes the records into them, renumbers, tells
 * the checks that rows moved and then rechecks the new rows, in that order. Menu states are
 * computed from a ContextMenuInput snapshot that menuInput takes from the grid, the ticks and the
 * buffer. Cell text is pasted by replaying each character through the editor's key filter and a
 * per-column input mask before the editor's setCell.
 */
#include "editor/editorservices.h"

#include "editor/namelistrows.h"
#include "editor/rowcells.h"

namespace {

const QString kCopyRow = QStringLiteral("Копировать строку");
const QString kCopyNlRows = QStringLiteral("Копировать выбранные строки");
const QString kPasteRows = QStringLiteral("Вставить строки");

// The input mask of a cell: '9' a digit or a blank, any other character itself. Empty: no mask.
QString cellMask(GridKind table, int column)
{
    // Shared by every date column of both tables.
    static const QString date = QStringLiteral("99.99.9999");
    if (table == GridKind::Positions) {
        switch (column) {
        case PosCol::BegDate:
        case PosCol::EndDate:
        case PosCol::AttDate:
        case PosCol::SpecDate: return date;
        default: return {};
        }
    }
    // Any table other than Positions is read with the name-list columns.
    switch (column) {
    case NlCol::PensionDate:
    case NlCol::BirthDate:
    case NlCol::BegDate:
    case NlCol::EndDate: return date;
    case NlCol::Snils: return QStringLiteral("999-999-999 99");
    default: return {};
    }
}

// Empty text always fits. Otherwise the lengths must match exactly: "123-456-789 0" has 13
// characters against the 14 of the insurance-number mask and fails.
bool fitsMask(const QString &text, const QString &mask)
{
    if (mask.isEmpty() || text.isEmpty())
        return true;
    if (text.size() != mask.size())
        return false;
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar c = text[i];
        // A '9' position accepts a blank or an ASCII digit; every other position must repeat the
        // mask's character.
        if (mask[i] == QLatin1Char('9') ? !(c == QLatin1Char(' ') || (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
                                        : c != mask[i])
            return false;
    }
    return true;
}

} // namespace

ContextMenuState contextMenuState(const ContextMenuInput &in)
{
    const bool positions = in.table == GridKind::Positions;
    // Captions are filled before the overCell test, so a menu outside the cells still has its
    // texts, but every entry keeps MenuEntry's default disabled state.
    ContextMenuState s;
    s.copy.caption = positions ? kCopyRow : kCopyNlRows;
    s.paste.caption = kPasteRows;
    s.addRow.caption =
        positions ? QStringLiteral("Добавить строчку ниже") : QStringLiteral("Добавить запись для сотрудника");
    s.addPeriod.caption = QStringLiteral("Добавить период работы");
    s.deleteRows.caption = QStringLiteral("Удалить строки...");
    s.copyText.caption = QStringLiteral("Копировать текст ячейки");
    s.pasteText.caption = QStringLiteral("Вставить текст в ячейку");
    if (!in.overCell)
        return s;

    if (positions) {
        s.copy.caption =
            in.anyTicked ? QStringLiteral("Копировать выбранные позиции") : QStringLiteral("Копировать позицию");
        // With an empty buffer the paste caption stays the generic one. One buffered item gives
        // the singular text and two or more the plural.
        if (in.buffered > 0)
            s.paste.caption = in.buffered == 1 ? QStringLiteral("Вставить позицию штатного расписания")
                                               : QStringLiteral("Вставить позиции штатного расписания");
    } else {
        s.copy.caption = in.anyTicked ? QStringLiteral("Копировать выбранные записи")
                                      : QStringLiteral("Копировать запись о работнике");
        if (in.buffered > 0)
            s.paste.caption = in.buffered == 1 ? QStringLiteral("Вставить запись о работнике")
                                               : QStringLiteral("Вставить записи о работнике");
    }
    // Without ticks the clicked row is copied: it must hold something, and in the name list it must
    // be an employee's first row (a further period row alone is no employee).
    const bool periodRowAlone = !positions && !in.anyTicked && in.rowType == 2;
    // Ticked rows always make copying possible, whatever row was clicked. A lone period row
    // matters only when nothing is ticked.
    s.copy.enabled = in.anyTicked || (in.rowHasData && !periodRowAlone);
    s.paste.enabled = in.buffered > 0 && !periodRowAlone;
    s.addRow.enabled = true;
    // Adding a work period exists only in the name list and needs a filled row to attach to.
    s.addPeriod.enabled = !positions && in.rowHasData;
    s.deleteRows.enabled = in.anyTicked || in.rowHasData;
    s.copyText.enabled = true;
    // Both a copied text and an editable target cell are required, so a cell that cannot be edited
    // never offers the paste.
    s.pasteText.enabled = in.textCopied && in.cellEditable;
    return s;
}

ContextMenuInput TEditorServices::menuInput(GridKind table, int row, int column) const
{
    const TGrid &g = fEd.grid(table);
    ContextMenuInput in;
    in.table = table;
    // Column 0 and the header row are excluded, and so are rows beyond the trailing row, because
    // isRow accepts only 1 .. rowCount()-1.
    in.overCell = g.isRow(row) && column >= 1 && column < g.columnCount();
    // Without a record, as on the header or outside the grid, rowType keeps its default 1.
    if (const TDBData *d = g.data(row))
        in.rowType = d->rowType;
    in.rowHasData = g.isRow(row) && g.hasDataInRow(row);
    in.anyTicked = !fEd.boxes().tickedRows(table).isEmpty();
    // With no ClipBoard, buffered stays 0 and both paste entries remain disabled.
    if (const TBuffer *b = fEd.options().ClipBoard)
        in.buffered = int(table == GridKind::Positions ? b->positions.size() : b->empls.size());
    in.cellEditable = fEd.cells().isCellEditable(table, row, column);
    in.textCopied = fHasText;
    return in;
}

// ---------------------------------------------------------------------------------------------------
// Rows to and from records

TListPosition TEditorServices::positionFromRow(const TGrid &g, int row)
{
    return positionOfRow(g, row);
}

TEmployee TEditorServices::employeeFromRow(const TGrid &g, int row, bool fired)
{
    TEmployee e = employeeOfRow(g, row);
    // The boolean becomes the record's 1/0 fire flag.
    e.fired = fired ? 1 : 0;
    return e;
}

TWorkPeriod TEditorServices::periodFromRow(const TGrid &g, int row)
{
    return periodOfRow(g, row);
}

namespace {

void writePosition(TGrid &g, int row, const TListPosition &p)
{
    writePositionRow(g, row, p);
    // The row record also gets the position's UT class, so the record matches the written cells.
    if (TDBData *d = g.data(row))
        d->setSelectedUT(p.utClass);
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Copy and paste of rows

void TEditorServices::insertBlankRows(TGrid &g, int at, int count)
{
    // Inserting at at+i keeps the new rows contiguous and in order. insertRow clamps each index to
    // 1 .. rowCount().
    for (int i = 0; i < count; ++i)
        g.insertRow(at + i);
}

int TEditorServices::copyPositions(int clickedRow)
{
    TBuffer *buffer = fEd.options().ClipBoard;
    const TGrid &g = fEd.positions();
    // Without a buffer nothing is read and the result is 0.
    if (!buffer)
        return 0;
    QList<int> rows = fEd.boxes().tickedRows(GridKind::Positions);
    if (rows.isEmpty()) {
        // Only a clicked row that holds text can stand in for missing ticks. The trailing row or a
        // blank row copies nothing.
        if (!g.isRow(clickedRow) || !g.hasDataInRow(clickedRow))
            return 0;
        rows << clickedRow;
    }
    // The buffer is cleared only after there is something to copy, so a refused copy keeps the
    // earlier positions.
    buffer->clearPosBuffer();
    for (int r : rows) {
        const TListPosition p = positionFromRow(g, r);
        buffer->addPosition(&p);
    }
    return int(rows.size());
}

int TEditorServices::pastePositions(int clickedRow)
{
    const TBuffer *buffer = fEd.options().ClipBoard;
    TGrid &g = fEd.positions();
    // The clicked row may be a data row or the trailing row. The header, a missing buffer or an
    // empty buffer paste nothing.
    if (!buffer || buffer->positions.empty() || !g.isRow(clickedRow))
        return -1;
    // After a filled row the pasted rows follow it; in the trailing row they take its place and the
    // trailing row moves below them.
    const int first = g.isDataRow(clickedRow) ? clickedRow + 1 : clickedRow;
    const int count = int(buffer->positions.size());
    insertBlankRows(g, first, count);
    for (int i = 0; i < count; ++i)
        writePosition(g, first + i, buffer->positions[size_t(i)]);
    // Numbers are renumbered and the checks are told that rows shifted before any pasted row is
    // tested, so the tests see the final row indices.
    fEd.renumber(GridKind::Positions);
    fEd.checks().rowsMoved(GridKind::Positions);
    for (int i = 0; i < count; ++i)
        fEd.testPositionRow(first + i);
    return first;
}

int TEditorServices::copyEmployees(int clickedRow)
{
    TBuffer *buffer = fEd.options().ClipBoard;
    const TGrid &g = fEd.nameList();
    if (!buffer)
        return 0;
    QList<int> rows = fEd.boxes().tickedRows(GridKind::NameList);
    if (rows.isEmpty()) {
        const TDBData *d = g.data(clickedRow);
        // A clicked row without a record is not treated as a period row. A type-2 row alone is
        // refused.
        if (!g.isRow(clickedRow) || !g.hasDataInRow(clickedRow) || (d && d->rowType == 2))
            return 0;
        rows << clickedRow;
        // The scan stops at the first row that is not a data row or is not a type-2 period row.
        for (int r = clickedRow + 1; g.isDataRow(r) && g.data(r) && g.data(r)->rowType == 2; ++r)
            rows << r;
    }
    buffer->clearNameListBuffer();
    // Consecutive rows with the same insurance number, surname and first name are one employee with
    // several periods. The fire flag is kept in the employee's first row.
    QString lastKey;
    for (int r : rows) {
        const QString key = g.cell(r, NlCol::Snils) + g.cell(r, NlCol::Fam) + g.cell(r, NlCol::Nam);
        // The empty-buffer test starts the first employee even when its key is empty and so equals
        // the initial lastKey.
        if (buffer->empls.empty() || key != lastKey) {
            const TEmployee e =
                employeeFromRow(g, r, g.mark(NameListRows::employeeRowOf(fEd.nameList(), r), NlCol::Snils) != 0);
            buffer->addEmpl(&e);
            lastKey = key;
        }
        // Every row, the first included, adds one period. Ticked rows A, A, B give two employees:
        // A with two periods and B with one.
        buffer->empls.back().workPeriod.push_back(periodFromRow(g, r));
    }
    // The result counts employees, not rows.
    return int(buffer->empls.size());
}

int TEditorServices::pasteEmployees(int clickedRow)
{
    const TBuffer *buffer = fEd.options().ClipBoard;
    TGrid &g = fEd.nameList();
    if (!buffer || buffer->empls.empty() || !g.isRow(clickedRow))
        return -1;
    // A new employee never goes between the rows of another one.
    const int first =
        g.isDataRow(clickedRow) ? NameListRows::lastRowOfEmployee(fEd.nameList(), clickedRow) + 1 : clickedRow;
    int count = 0;
    // An employee without periods still takes one row. Employees with three and with zero periods
    // need 4 rows.
    for (const TEmployee &e : buffer->empls)
        count += int(qMax<size_t>(1, e.workPeriod.size()));
    insertBlankRows(g, first, count);
    int r = first;
    for (const TEmployee &e : buffer->empls) {
        const size_t periods = qMax<size_t>(1, e.workPeriod.size());
        // r runs on across employees, so each employee's rows directly follow the previous one's.
        for (size_t i = 0; i < periods; ++i, ++r) {
            // Every row repeats the employee; further rows are period rows of the new employee.
            writeEmployeeRow(g, r, e);
            if (i < e.workPeriod.size())
                writePeriodRow(g, r, e.workPeriod[i]);
            if (TDBData *d = g.data(r))
                d->rowType = i == 0 ? 1 : 2;
            if (i == 0)
                g.setMark(r, NlCol::Snils, e.fired == 1 ? 1 : 0);
        }
    }
    fEd.renumber(GridKind::NameList);
    fEd.checks().rowsMoved(GridKind::NameList);
    // The pasted rows are checked as typed rows are, against the positions of this subdivision too.
    for (r = first; r < first + count; ++r) {
        fEd.checks().employeeRow(r);
        fEd.checks().nameListRow(r, NlCol::BegDate);
    }
    // Only original lists are held against the staff schedule. The post list is fetched once
    // before the rows are checked.
    if (fEd.options().isOriginal) {
        fEd.staffSchedule().getPostList();
        for (r = first; r < first + count; ++r)
            fEd.checkRowAgainstStaffSchedule(r);
    }
    // Fact columns are refreshed before the position checks, and every data row of the positions
    // table is rechecked. The counts are recalculated only when automatic fact counting is on for
    // an original list.
    fEd.updateFactColumns();
    // The actual counts of the positions follow the name list.
    const bool recalc = fEd.options().isAutoFact && fEd.options().isOriginal;
    for (int p = 1; p < fEd.positions().trailingRow(); ++p)
        fEd.checks().positionFact(p, recalc);
    return first;
}

// ---------------------------------------------------------------------------------------------------
// Cell text

bool TEditorServices::copyCellText(GridKind table, int row, int column)
{
    const TGrid &g = fEd.grid(table);
    // The same cell range as menuInput's overCell: no header, no column 0 and no rows past the
    // trailing row.
    if (!g.isRow(row) || column < 1 || column >= g.columnCount())
        return false;
    // The text replaces any earlier one and marks the clipboard as holding text, even when that
    // text is empty.
    setStrClipBoard(g.cell(row, column));
    return true;
}

std::optional<QString> TEditorServices::typedText(GridKind table, int row, int column, const QString &text) const
{
    if (!fEd.cells().isCellEditable(table, row, column))
        return std::nullopt;
    QString typed;
    for (const QChar c : text) {
        // Line breaks, tabs and the like are no cell text (and the filter reads '\b' and '\r' as keys).
        if (c.category() == QChar::Other_Control)
            return std::nullopt;
        // The filter sees the text built so far, so it can judge a character by its position. It
        // may also return a different character.
        const auto key = fEd.cells().filterKey(table, row, column, c, typed);
        if (!key)
            return std::nullopt;
        typed.append(*key);
    }
    // The mask is checked once on the whole filtered text; columns without a mask accept any
    // length.
    if (!fitsMask(typed, cellMask(table, column)))
        return std::nullopt;
    return typed;
}

bool TEditorServices::pasteCellText(GridKind table, int row, int column)
{
    if (!fHasText)
        return false;
    const auto typed = typedText(table, row, column, fText);
    if (!typed)
        return false;
    // The editor's setCell, not the grid's, so the trailing row, numbers and checks follow as for
    // typed text.
    fEd.setCell(table, row, column, *typed);
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Activity types

TActivityChoice TEditorServices::activityChoice() const
{
    TActivityChoice c;
    // All of the list's types are offered, then each type chosen on the card is moved to the
    // selected side in the card's order.
    c.filllstAll(fEd.options().activityTypes);
    for (const QString &t : fEd.card().selActivityType())
        c.selectActivity(t);
    return c;
}

void TEditorServices::applyActivityChoice(const TActivityChoice &choice)
{
    fEd.setSelActivity(choice.getlstSelected());
}
