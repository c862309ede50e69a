// The name list of the subdivision editor: employee rows with their work-period rows below.

#include "app/datetext.h"
#include "editor/classifiers.h"
#include "editor/namelistrows.h"
#include "editor/subdivisioneditor.h"
#include "model/periods.h"

#include <QVarLengthArray>

namespace {

// True only for the two exact texts below; the text is not trimmed, so a mark with surrounding
// spaces does not count.
bool isTariffMark(const QString &s)
{
    return s == QStringLiteral("ДТ") || s == QStringLiteral("ДТ*");
}

} // namespace

// Scans from row 1, since row 0 holds the captions, and stops at the first row whose Stag needs
// fact columns. The signal fires only when the visibility actually changes.
void TSubdivisionEditor::updateFactColumns()
{
    bool show = false;
    for (int r = 1; r < fNl.rowCount() && !show; ++r)
        show = TCellRules::stagNeedsFact(fNl.cell(r, NlCol::Stag));
    if (show != fShowFact) {
        fShowFact = show;
        emit factColumnsChanged(show);
    }
}

void TSubdivisionEditor::nameListCellEdited(int row, int column, const QString &)
{
    const QString text = fNl.cell(row, column);
    TDBData *d = fNl.data(row);
    // The employee's own columns are edited in his first row and repeated in his period rows.
    if (NlCol::isEmployeeColumn(column) && d && d->rowType == 1) {
        // Period rows follow their employee row directly, so the copy stops at the first row that
        // is not rowType 2 or at the entry row; each copied row is checked again.
        for (int r = row + 1; r < fNl.trailingRow() && fNl.data(r) && fNl.data(r)->rowType == 2; ++r) {
            fNl.setCell(r, column, text);
            fChecks->employeeRow(r);
        }
    }
    // Runs before the column-specific work, so that typing on the entry row makes it a data row
    // with a fresh entry row below it.
    ensureTrailingRow(GridKind::NameList, row);
    // A post change fills the row from the post list (see setDataInTable) and then recomputes the
    // extra tariff, passing 0 instead of the edited column.
    if (column == NlCol::Post || column == NlCol::PostStaff) {
        fStaff.getPostList();
        setDataInTable(row, column);
        updateRowDopTariff(GridKind::NameList, 0, text, row);
    } else if (column >= NlCol::Basis1 && column <= NlCol::List12) {
        updateRowDopTariff(GridKind::NameList, column, text, row);
    } else if (column == NlCol::UtClass) {
        fStaff.getPostList();
        checkRowAgainstStaffSchedule(row);
        if (!isTariffMark(fNl.cell(row, NlCol::DopTariff)))
            fNl.setCell(row, NlCol::UtClass, QString());
    } else if (column == NlCol::Stag) {
        // An empty Stag or the listed text wipes both fact cells before the visibility of the fact
        // columns is recomputed.
        if (text.isEmpty() || text == QStringLiteral("СЕЗОН")) {
            fNl.setCell(row, NlCol::FactMH, QString());
            fNl.setCell(row, NlCol::FactDM, QString());
        }
        updateFactColumns();
    }
    // The choice check for the three basis columns and TerrCond is skipped in light mode.
    if (((column >= NlCol::Basis1 && column <= NlCol::Basis3) || column == NlCol::TerrCond) && !fOptions.lightMode)
        fChecks->choiceMade(GridKind::NameList, row, column);
    fChecks->employeeRow(row);
    fChecks->nameListRow(row, column);
    // Every position row up to the entry row is checked again; the flag passed is true only when
    // both isAutoFact and isOriginal are set.
    if (column == NlCol::PostStaff)
        for (int r = 1; r < fPos.trailingRow(); ++r)
            fChecks->positionFact(r, fOptions.isAutoFact && fOptions.isOriginal);
}

// Looks the cell text up in the post list, by full name or by short name as needFullPostName says.
// On a match it replaces the text with the short name and copies the post's values into the row.
// Example: the text equals FullName[3], so the cell becomes Name[3] and values(3) fill Basis1 to
// TerrCond. With no match, or with empty text, it returns false and leaves the row untouched.
bool TSubdivisionEditor::setDataInTable(int row, int column)
{
    const QString text = fNl.cell(row, column);
    const int i =
        int(fStaff.needFullPostName ? fStaff.postList.FullName.indexOf(text) : fStaff.postList.Name.indexOf(text));
    if (i < 0 || text.isEmpty())
        return false;
    fNl.setCell(row, column, fStaff.postList.Name[i]);
    // Choosing Post also sets PostStaff to the same name, while choosing PostStaff leaves Post
    // alone.
    if (column == NlCol::Post)
        fNl.setCell(row, NlCol::PostStaff, fStaff.postList.Name[i]);
    const TPostValues v = fStaff.postList.values(i);
    fNl.setCell(row, NlCol::Basis1, v.basis1);
    fNl.setCell(row, NlCol::Basis2, v.basis2);
    fNl.setCell(row, NlCol::Basis3, v.basis3);
    fNl.setCell(row, NlCol::List12, v.list12);
    fNl.setCell(row, NlCol::TerrCond, v.terrCond);
    // The chosen variant's class (or the profession's only class) fills a row without one; with the
    // automatic tariff on it replaces the row's class, and the tariff follows by the automatic rule.
    if (fOptions.autoDT || fNl.cell(row, NlCol::UtClass).isEmpty())
        setClassUT(row, true, fStaff.needFullPostName ? text : QString());
    // Without the automatic tariff a row without one takes the position's, so that the class taken
    // with it is not left without its tariff.
    if (!fOptions.autoDT && fNl.cell(row, NlCol::DopTariff).isEmpty())
        fNl.setCell(row, NlCol::DopTariff, v.dopTariff);
    return true;
}

// On a data row, inserts a blank employee row (rowType 1) after that employee's last period row,
// so that he is not split from his periods, and returns the new row. On any other row it only
// moves the cursor to the entry row and returns that row.
int TSubdivisionEditor::addEmployee(int currentRow)
{
    int r = currentRow;
    if (!fNl.isDataRow(r)) {
        // On the entry row (or nowhere): the entry row is where a new employee is typed.
        fView->selectCell(GridKind::NameList, fNl.trailingRow(), NlCol::Snils);
        return fNl.trailingRow();
    }
    r = NameListRows::lastRowOfEmployee(fNl, r);
    TDBData &d = fNl.insertRow(r + 1);
    d.rowType = 1;
    renumber(GridKind::NameList);
    fChecks->rowsMoved(GridKind::NameList);
    fView->selectCell(GridKind::NameList, r + 1, NlCol::Snils);
    fView->summaryChanged();
    return r + 1;
}

// Inserts a period row (rowType 2) directly below currentRow with the same id, copying Snils to
// BirthDate and Address so that the identity columns match. Example: currentRow 5 gives row 6, and
// the cursor goes to its BegDate. Returns -1 when currentRow is not a row or is empty.
int TSubdivisionEditor::addPeriod(int currentRow)
{
    if (!fNl.isRow(currentRow) || !fNl.hasDataInRow(currentRow))
        return -1;
    const int at = currentRow + 1;
    const TDBData *cur = fNl.data(currentRow);
    const int emplId = cur ? cur->id : -1;
    TDBData &d = fNl.insertRow(at);
    d.rowType = 2;
    d.id = emplId;
    for (int c = NlCol::Snils; c <= NlCol::BirthDate; ++c)
        fNl.setCell(at, c, fNl.cell(currentRow, c));
    fNl.setCell(at, NlCol::Address, fNl.cell(currentRow, NlCol::Address));
    // The row typed on was the entry row: it is an employee now, and a new entry row follows.
    ensureTrailingRow(GridKind::NameList, currentRow);
    renumber(GridKind::NameList);
    fChecks->rowsMoved(GridKind::NameList);
    fView->selectCell(GridKind::NameList, at, NlCol::BegDate);
    return at;
}

// Returns false without asking when there is no data row, and also when the user cancels.
bool TSubdivisionEditor::clearNameList()
{
    if (fNl.dataRowCount() == 0)
        return false;
    if (!fUi.confirmOkCancel(QStringLiteral("Очистить поименный список (все строчки с работниками будут удалены)?")))
        return false;
    // Deletes bottom-up, from the row above the entry row to row 1, so that lower indexes stay
    // valid; each row goes to the deleted-period or deleted-employee list by its rowType, and the
    // save reads deletions from these lists.
    for (int r = fNl.trailingRow() - 1; r >= 1; --r) {
        const TDBData *d = fNl.data(r);
        removeRowTo(GridKind::NameList, r, d && d->rowType == 2 ? fSave.namPeriodDeleted : fSave.namDeleted);
    }
    renumber(GridKind::NameList);
    fChecks->rowsMoved(GridKind::NameList);
    updateFactColumns();
    fView->summaryChanged();
    return true;
}

bool TSubdivisionEditor::updatePeriods()
{
    if (!fUi.confirmOkCancel(QStringLiteral("Периоды работы будут обновлены в соответствии с установленным\n\rдля "
                                            "Перечня отчетным периодом (с ") +
                             fOptions.boundPeriod.fBeg + QStringLiteral(" по ") + fOptions.boundPeriod.fEnd +
                             QStringLiteral(").") + QStringLiteral("\n\r") + QStringLiteral("Продолжить?")))
        return false;
    // Rows whose start or end is empty or invalid are left as they are.
    for (int r = 1; r < fNl.trailingRow(); ++r) {
        const QString beg = fNl.cell(r, NlCol::BegDate), end = fNl.cell(r, NlCol::EndDate);
        if (DateText::isEmpty(beg) || DateText::isEmpty(end) || !DateText::isValid(beg) || !DateText::isValid(end))
            continue;
        // A row counts as its employee's last when the next row's Snils differs; for the last data
        // row the next row is the entry row.
        const bool last = fNl.cell(r, NlCol::Snils) != fNl.cell(r + 1, NlCol::Snils);
        const TPeriod cut = CutPeriodToReporting(TPeriod(beg, end), fOptions.boundPeriod, last);
        fNl.setCell(r, NlCol::BegDate, cut.fBeg);
        fNl.setCell(r, NlCol::EndDate, cut.fEnd);
        fChecks->nameListRow(r, NlCol::BegDate);
    }
    return true;
}

void TSubdivisionEditor::checkRowAgainstStaffSchedule(int row)
{
    // Runs only in original mode and on a data row, and the post list is made available before the
    // schedule check.
    if (!fOptions.isOriginal || !fNl.isDataRow(row))
        return;
    fStaff.ensurePostList();
    fChecks->staffSchedule(row, fStaff.staffScheduleCheck(row));
}
