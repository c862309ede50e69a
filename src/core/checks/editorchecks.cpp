/*
 * Connects the subdivision editor to the TTest checks. attach wraps the editor's two grids as
 * CheckTables, copies its classifiers into the check context, and routes the automatic actual
 * count back through the editor. Each entry point the editor calls runs sync first, which passes
 * the year and the options on to the context and invalidates the fact index after a table change,
 * and then runs the matching TTest checks. Error entries carry a row id as well as a row number,
 * so moving rows, removing rows and goTo can find the row again. A full check runs tablesFilled,
 * then the row steps, then seasonPeriods, and these open and close one TTest pass.
 */
#include "checks/editorchecks.h"

#include "app/datetext.h"
#include "editor/classifiers.h"
#include "editor/namelistrows.h"
#include "editor/subdivisioneditor.h"

#include <QSet>

namespace checks {

namespace {
Target targetOf(GridKind kind)
{
    return kind == GridKind::Positions ? Target::Positions : Target::NameList;
}

GridKind kindOf(Target t)
{
    return t == Target::Positions ? GridKind::Positions : GridKind::NameList;
}

// Keys of the entries that share the message proper of the staff-schedule comparison: its
// warnings and the missing-class warning stand apart from its errors, so that a warning never
// hides a later error of the row.
const QString kScheduleWarningKey = kStaffScheduleMessage + QStringLiteral("\x01warning");
const QString kClassWarningKey = kStaffScheduleMessage + QStringLiteral("\x01class");
} // namespace

// Presents a TGrid as a CheckTable by forwarding every call. It holds a reference, so the grid
// must outlive it. rowData gives null for a row without data.
class TTestChecks::GridTable : public CheckTable {
public:
    explicit GridTable(TGrid &grid) : fGrid(grid) {}
    int rowCount() const override { return fGrid.rowCount(); }
    int columnCount() const override { return fGrid.columnCount(); }
    const QString &cell(int row, int column) const override { return fGrid.cell(row, column); }
    void setCell(int row, int column, const QString &text) override { fGrid.setCell(row, column, text); }
    const TDBData *rowData(int row) const override { return fGrid.data(row); }

private:
    TGrid &fGrid;
};

// Defined here, where GridTable is complete, so the unique_ptr members can destroy it.
TTestChecks::TTestChecks() = default;
TTestChecks::~TTestChecks() = default;

// Must run before any other entry point, since they dereference fEditor; only goTo and
// rowCommitted test it for null. The classifiers are copied once, so later changes to the editor's
// classifiers are not seen until attach runs again.
void TTestChecks::attach(TSubdivisionEditor &editor)
{
    fEditor = &editor;
    fPos = std::make_unique<GridTable>(editor.positions());
    fNames = std::make_unique<GridTable>(editor.nameList());
    fTest.setTables(fPos.get(), fNames.get());
    const EditorClassifiers &c = editor.classifiers();
    CheckContext ctx = fTest.context();
    ctx.classifiers.bases = CodeList(c.bases);
    ctx.classifiers.changeTypes = CodeList(c.changeTypes);
    ctx.classifiers.utClasses = CodeList(c.utClasses);
    ctx.classifiers.list12 = CodeList(c.list12);
    fTest.setContext(ctx);
    // The automatic actual count goes through the editor's cell-edit entry point, which runs the
    // follow-ups of a changed count.
    fTest.fact().setWriter(
        [this](int row, const QString &count) { fEditor->setCell(GridKind::Positions, row, PosCol::Fact, count); });
}

void TTestChecks::sync(bool dataMayHaveChanged)
{
    // Every moment but the fact check itself may follow a change of the tables; the index of the
    // fact check is built again when it is next needed.
    if (dataMayHaveChanged && !fTest.fact().writing())
        fTest.fact().invalidate();
    const TSubdivisionEditor &ed = *fEditor;
    // The year is parsed again only when its text changes. toInt gives 0 for text that is not a
    // number: " 2024" gives 2024, and "" gives 0.
    if (!fYearRead || fYearText != ed.list().year) {
        fYearText = ed.list().year;
        fYear = ed.list().year.trimmed().toInt();
        fYearRead = true;
    }
    fErrors.setLightMode(ed.options().lightMode);
    // Every check of every row comes here: the context is passed on only when it changed.
    const CheckContext &now = fTest.context();
    // This comparison must name exactly the fields copied below; a field copied without being
    // compared would stay stale until another field changes.
    if (now.year == fYear && now.checkBeforeSave == ed.options().checkBeforeSave &&
        now.isOriginal == ed.options().isOriginal && now.isAutoFact == ed.options().isAutoFact &&
        now.org == &ed.list() && now.currSubdivId == ed.options().currSubdiv_id &&
        now.boundPeriod.fBeg == ed.options().boundPeriod.fBeg && now.boundPeriod.fEnd == ed.options().boundPeriod.fEnd)
        return;
    // Starting from the current context keeps the classifiers set in attach.
    CheckContext ctx = now;
    ctx.boundPeriod = ed.options().boundPeriod;
    ctx.year = fYear;
    ctx.checkBeforeSave = ed.options().checkBeforeSave;
    ctx.isOriginal = ed.options().isOriginal;
    ctx.isAutoFact = ed.options().isAutoFact;
    ctx.org = &ed.list();
    ctx.currSubdivId = ed.options().currSubdiv_id;
    fTest.setContext(ctx);
}

void TTestChecks::clear()
{
    fTest.fact().invalidate();
    fTest.endPass();
    fErrors.clear();
}

void TTestChecks::rowRemoving(GridKind table, int row)
{
    fTest.fact().invalidate();
    // The row id is read before the row goes; a row without data has no entries to remove.
    if (const TDBData *d = fEditor->grid(table).data(row))
        fErrors.removeErrorsForAllString(targetOf(table), d->rowId);
}

void TTestChecks::rowsMoved(GridKind table)
{
    fTest.fact().invalidate();
    const Target t = targetOf(table);
    // Maps each row id to its current row number over the data rows 1 to trailingRow − 1; locate
    // gets −1 for an id that is no longer there.
    QHash<int, int> rows;
    const TGrid &g = fEditor->grid(table);
    for (int r = 1; r < g.trailingRow(); ++r)
        if (const TDBData *d = g.data(r))
            rows.insert(d->rowId, r);
    for (int i = 0; i < fErrors.size(); ++i)
        if (fErrors.at(i).target == t)
            fErrors.locate(i, [&](int rowId) { return rows.value(rowId, -1); });
    // An overlap entry names the other row by its number, and the period it named may be gone.
    if (table == GridKind::NameList && !fEditor->options().lightMode) {
        sync();
        fTest.testAllPeriodOverlaps();
    }
}

void TTestChecks::goTo(int index)
{
    if (!fEditor || index < 0 || index >= fErrors.size())
        return;
    const ErrorEntry &e = fErrors.at(index);
    EditorView &view = fEditor->view();
    if (e.target == Target::Positions || e.target == Target::NameList) {
        const GridKind kind = kindOf(e.target);
        const TGrid &g = fEditor->grid(kind);
        // The stored row number is tried first, and the rows are scanned only when that row now
        // holds another id; the result is −1 when the row is gone.
        auto find = [&](int rowId) {
            const TDBData *d = g.data(e.row);
            if (g.isDataRow(e.row) && d && d->rowId == rowId)
                return e.row;
            for (int r = 1; r < g.trailingRow(); ++r)
                if (const TDBData *x = g.data(r); x && x->rowId == rowId)
                    return r;
            return -1;
        };
        const int column = e.column;
        // The tables' page is shown before the cell is selected, and selection happens only when
        // the row is found.
        view.showPage(1);
        const int row = fErrors.locate(index, find);
        if (row > 0)
            view.selectCell(kind, row, column);
    } else if (e.target == Target::Card) {
        view.showPage(0);
        view.focusCardField(CardField(e.field));
    }
}

void TTestChecks::cardFieldEdited(CardField field)
{
    sync();
    const TSubdivisionEditor &ed = *fEditor;
    // Returns the validity of the first period with its field names, so the caller can run
    // testPeriodOrg on the same fields; cardFieldEdited does not use the validity.
    auto periods = [&](bool nav) {
        const CardField b1 = nav ? CardField::Nav1Beg : CardField::Ot1Beg;
        const CardField e1 = nav ? CardField::Nav1End : CardField::Ot1End;
        const CardField b2 = nav ? CardField::Nav2Beg : CardField::Ot2Beg;
        const CardField e2 = nav ? CardField::Nav2End : CardField::Ot2End;
        const QString name = nav ? QStringLiteral("Навигационный период") : QStringLiteral("Отопительный сезон");
        const bool ok = fTest.card().testPeriodFields(ed.card().text(b1), ed.card().text(e1), ed.card().text(b2),
                                                      ed.card().text(e2), name, int(b1), int(e1));
        return std::make_tuple(ok, b1, e1, b2, e2, name);
    };
    switch (field) {
    case CardField::Num:
        fTest.card().testField(int(field), ed.card().text(field), QStringLiteral("Номер подразделения"));
        break;
    case CardField::Name:
        fTest.card().testField(int(field), ed.card().text(field), QStringLiteral("Наименование подразделения"));
        break;
    case CardField::Address:
        fTest.card().testAddress(int(field), ed.card().text(field), ed.list().address,
                                 QStringLiteral("Адрес подразделения"));
        break;
    case CardField::Nav1Beg:
    case CardField::Nav1End:
    case CardField::Nav2Beg:
    case CardField::Nav2End:
    case CardField::Ot1Beg:
    case CardField::Ot1End:
    case CardField::Ot2Beg:
    case CardField::Ot2End: {
        // Relies on CardField declaring every navigation field before Nav2End ends them and every
        // heating field after it.
        const bool nav = field <= CardField::Nav2End;
        const auto [ok, b1, e1, b2, e2, name] = periods(nav);
        const TTheList &o = ed.list();
        // The organization's text is built by the same periodsText, so the two texts compare like
        // with like.
        const QString orgText = nav ? TCardChecks::periodsText(o.nav1beg, o.nav1end, o.nav2beg, o.nav2end)
                                    : TCardChecks::periodsText(o.ot1beg, o.ot1end, o.ot2beg, o.ot2end);
        fTest.card().testPeriodOrg(ed.card().text(b1), ed.card().text(e1), ed.card().text(b2), ed.card().text(e2),
                                   orgText, name, int(b1));
        (void)ok;
        break;
    }
    default: break;
    }
}

bool TTestChecks::cardPeriods(CardPeriods which)
{
    sync();
    const TSubdivisionEditor &ed = *fEditor;
    if (which == CardPeriods::Navigation)
        return fTest.card().testPeriodFields(ed.card().text(CardField::Nav1Beg), ed.card().text(CardField::Nav1End),
                                             ed.card().text(CardField::Nav2Beg), ed.card().text(CardField::Nav2End),
                                             QStringLiteral("Навигационный период"), int(CardField::Nav1Beg),
                                             int(CardField::Nav1End));
    return fTest.card().testPeriodFields(ed.card().text(CardField::Ot1Beg), ed.card().text(CardField::Ot1End),
                                         ed.card().text(CardField::Ot2Beg), ed.card().text(CardField::Ot2End),
                                         QStringLiteral("Отопительный сезон"), int(CardField::Ot1Beg),
                                         int(CardField::Ot1End));
}

void TTestChecks::positionRow(int row)
{
    sync();
    fTest.testPositionRow(row);
}

void TTestChecks::positionFact(int row, bool recalc)
{
    // The fact check may run while the automatic count is writing, so it does not invalidate its
    // own index.
    sync(false);
    fTest.fact().checkFact(row, recalc);
}

void TTestChecks::employeeRow(int row)
{
    sync();
    fTest.doSetOfEmplTest(row);
}

void TTestChecks::nameListRow(int row, int column)
{
    sync();
    fTest.doSetOfNameListTest(row, column);
}

void TTestChecks::staffSchedule(int row, const StaffScheduleResult &result)
{
    sync();
    // A row without data gives id −1.
    const int id = fEditor->nameList().data(row) ? fEditor->nameList().data(row)->rowId : -1;
    // Success removes both the error and the warning entries of the row, but not the missing-class
    // entry under kClassWarningKey.
    if (result.ok) {
        fErrors.removeError(kStaffScheduleMessage, Target::NameList, id);
        fErrors.removeError(kScheduleWarningKey, Target::NameList, id);
        return;
    }
    // A warning is filed under its own key, so that it and a later error of the same row stay
    // apart.
    fErrors.addError(result.prefix, kStaffScheduleMessage, KindTableRow, Target::NameList, row, result.column, id,
                     result.warning ? kScheduleWarningKey : QString());
}

void TTestChecks::choiceMade(GridKind table, int row, int column)
{
    sync();
    const int basis1 = table == GridKind::Positions ? PosCol::Basis1 : NlCol::Basis1;
    // column − basis1 + 1 is the basis number from 1 to 3: for example, NlCol column 13 gives
    // basis 2.
    if (column >= basis1 && column < basis1 + 3)
        fTest.testBasisForActual(targetOf(table), row, column, column - basis1 + 1,
                                 fEditor->grid(table).cell(row, column));
    else if (table == GridKind::NameList && column == NlCol::TerrCond)
        fTest.TestTerrCond(row);
}

void TTestChecks::rowCommitted(GridKind table, int row)
{
    // The automatic fact count writes through the editor while the checks run: nothing to revise.
    if (!fEditor || fEditor->options().lightMode || fTest.fact().writing())
        return;
    const TGrid &g = fEditor->grid(table);
    if (!g.isDataRow(row))
        return;
    // The rows of one employee are checked against each other (their periods): all of them.
    int first = row, last = row;
    if (table == GridKind::NameList) {
        first = NameListRows::employeeRowOf(fEditor->nameList(), row);
        last = NameListRows::lastRowOfEmployee(fEditor->nameList(), first);
    }
    const Target t = targetOf(table);
    bool listed = false;
    // The scan stops at the first row that has entries.
    for (int r = first; r <= last && !listed; ++r)
        if (const TDBData *d = g.data(r))
            listed = fErrors.hasRowEntries(t, d->rowId);
    // Most commits touch rows without entries: nothing to clear there.
    if (!listed)
        return;
    // Adding is held only while the rechecks below run; the destructor releases it on every way
    // out of the method.
    struct HoldAdding {
        ErrorList &list;
        explicit HoldAdding(ErrorList &l) : list(l) { list.setAddingHeld(true); }
        ~HoldAdding() { list.setAddingHeld(false); }
    } hold(fErrors);
    for (int r = first; r <= last; ++r)
        checkRowAsFullCheck(table, r);
}

// Runs the same steps for one row as the full check does, and the extra steps only when checking
// before saving is on.
void TTestChecks::checkRowAsFullCheck(GridKind table, int row)
{
    sync();
    if (table == GridKind::Positions) {
        fTest.testPositionRow(row);
        if (fEditor->options().checkBeforeSave)
            fTest.testDopTariff(Target::Positions, row);
        return;
    }
    fTest.doSetOfEmplTest(row);
    fTest.doSetOfNameListTest(row, NlCol::BegDate);
    if (!fEditor->options().checkBeforeSave)
        return;
    fEditor->checkRowAgainstStaffSchedule(row);
    fTest.testDopTariff(Target::NameList, row);
    fTest.testStavkaADV1(row);
}

void TTestChecks::positionDatesLight(int row)
{
    sync();
    fTest.testDates(Target::Positions, row, PosCol::BegDate, true);
}

void TTestChecks::nameListDatesLight(int row)
{
    sync();
    fTest.testDates(Target::NameList, row, NlCol::BegDate, true);
}

void TTestChecks::tablesFilled()
{
    sync();
    fTest.card().testPosAndNameListCount();
    // The full check goes on through every row: what the row checks search the tables for is
    // counted once for it, until seasonPeriods ends the row steps.
    fTest.beginPass();
}

void TTestChecks::positionPeriodsAndTariff(int row, bool hasOtPeriod, bool hasNavPeriod)
{
    sync();
    // The position periods are the same for every row, so they are tested once, at the first data
    // row.
    if (row == 1)
        fTest.testPositionPeriods(hasOtPeriod, hasNavPeriod); // the same for every row
    fTest.testDopTariff(Target::Positions, row);
}

void TTestChecks::nameListTariffAndRate(int row)
{
    sync();
    fTest.testDopTariff(Target::NameList, row);
    fTest.testStavkaADV1(row);
}

void TTestChecks::seasonPeriods(bool navOk, bool otOk)
{
    sync();
    // The pass ends before the season check, so the row steps' counts are not used beyond them.
    fTest.endPass();
    // The card's own first season and first period; the second ones are not passed.
    fTest.testSezonPeriods(otOk, false, navOk, false);
}

} // namespace checks
