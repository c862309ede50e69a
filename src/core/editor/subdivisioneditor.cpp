/*
 * Edits one subdivision held as a card and two grids, positions and name list. Opening stores the
 * list and options, then either empties everything for a new subdivision or copies a stored one
 * into the card and both grids, takes the save snapshot and runs CheckFields. Every cell change
 * goes through setCell, which normalises the text, writes it, runs that table's follow-ups
 * (trailing row, tariff, classes) and reports the row to the installed EditorChecks. Grid signals
 * mark the post list stale and set fModified. Deleted rows are copied into the save's deleted
 * lists. CheckFields applies the automatic tariff first, then asks the checks in a fixed order.
 */
#include "editor/subdivisioneditor.h"

#include "app/datetext.h"
#include "app/inifile.h"
#include "app/settings.h"
#include "db/liststore.h"
#include "editor/classifiers.h"
#include "editor/rowcells.h"
#include "model/basisrules.h"
#include "model/codelists.h"
#include "model/periods.h"

#include <QRegularExpression>

namespace {

// Header texts of the positions grid, indexed by PosCol; the empty first entry is column 0, and
// the constructor asserts that the count equals PosCol::Count.
const QStringList kPosHeaders{QString(),
                              QStringLiteral("№ п/п"),
                              QStringLiteral("Профессия"),
                              QStringLiteral("По ОКПДТР с учетом списка"),
                              QStringLiteral("Численность по штатному расписанию"),
                              QStringLiteral("Фактическая численность"),
                              QStringLiteral("Основание льготы 1"),
                              QStringLiteral("Основание льготы 2"),
                              QStringLiteral("Основание льготы 3"),
                              QStringLiteral("Позиция по списку №1,2"),
                              QStringLiteral("Доп. тариф"),
                              QStringLiteral("Классы УТ"),
                              QStringLiteral("Территориальные условия"),
                              QStringLiteral("Подтвержд. документы"),
                              QStringLiteral("Дата ввода в шт. расписание"),
                              QStringLiteral("Дата вывода из шт. расписания"),
                              QStringLiteral("Характер работы"),
                              QStringLiteral("Дата аттестации позиции"),
                              QStringLiteral("Дата специальной оценки"),
                              QStringLiteral("Тип изменения позиции перечня")};

// Header texts of the name-list grid, indexed by NlCol; the constructor asserts that the count
// equals NlCol::Count.
const QStringList kNlHeaders{QString(),
                             QStringLiteral("№ п/п"),
                             QStringLiteral("Страховой номер"),
                             QStringLiteral("Фамилия"),
                             QStringLiteral("Имя"),
                             QStringLiteral("Отчество"),
                             QStringLiteral("Дата выхода на пенсию"),
                             QStringLiteral("Дата рождения"),
                             QStringLiteral("Дата начала периода работы"),
                             QStringLiteral("Дата окончания периода работы"),
                             QStringLiteral("Должность"),
                             QStringLiteral("Профессия по штатному расписанию"),
                             QStringLiteral("Основание льготы 1"),
                             QStringLiteral("Основание льготы 2"),
                             QStringLiteral("Основание льготы 3"),
                             QStringLiteral("Позиция по списку №1,2"),
                             QStringLiteral("Доп. тариф"),
                             QStringLiteral("Класс УТ"),
                             QStringLiteral("Территориальные условия"),
                             QStringLiteral("Основание исчисления стажа"),
                             QStringLiteral("Месяцев или часов (прыжков)"),
                             QStringLiteral("Дней или минут"),
                             QStringLiteral("Ставка"),
                             QStringLiteral("Часы"),
                             QStringLiteral("Адрес"),
                             QStringLiteral("Примечание"),
                             QStringLiteral("Увольнение в следующем периоде")};

} // namespace

const QStringList &positionHeaders()
{
    return kPosHeaders;
}

const QStringList &nameListHeaders()
{
    return kNlHeaders;
}

// Delegates to the other constructor with the shared classifiers.
TSubdivisionEditor::TSubdivisionEditor(Ui &ui, Progress &progress, QObject *parent)
    : TSubdivisionEditor(ui, progress, EditorClassifiers::shared(), parent)
{}

// fCells, fBoxes, fStaff and fSave bind to fPos, fNl and fModified, which are declared before
// them, so those already exist when the references are taken.
TSubdivisionEditor::TSubdivisionEditor(Ui &ui, Progress &progress, const EditorClassifiers &classifiers,
                                       QObject *parent)
    : QObject(parent), fUi(ui), fProgress(progress), fClassifiers(classifiers), fPos(GridKind::Positions, kPosHeaders),
      fNl(GridKind::NameList, kNlHeaders), fCells(fPos, fNl, classifiers, fOptions), fBoxes(fPos, fNl, fModified),
      fStaff(fPos, fNl, classifiers), fSave(*this)
{
    Q_ASSERT(kPosHeaders.size() == PosCol::Count && kNlHeaders.size() == NlCol::Count);
    // Any change of the positions makes the post list out of date; it is rebuilt where it is read.
    const auto stale = [this] { fStaff.markStale(); };
    connect(&fPos, &TGrid::cellChanged, this, stale);
    connect(&fPos, &TGrid::rowsInserted, this, stale);
    connect(&fPos, &TGrid::rowsRemoved, this, stale);
    connect(&fPos, &TGrid::wasReset, this, stale);
    // Any change of a cell or of the rows of either table is an unsaved change (the opening and a
    // save clear the mark when they are done).
    const auto modified = [this] { fModified = true; };
    // wasReset feeds only the staleness hook, so resetting a grid by itself never sets fModified.
    for (TGrid *g : {&fPos, &fNl}) {
        connect(g, &TGrid::cellChanged, this, modified);
        connect(g, &TGrid::rowsInserted, this, modified);
        connect(g, &TGrid::rowsRemoved, this, modified);
    }
}

TSubdivisionEditor::~TSubdivisionEditor() = default;

void TSubdivisionEditor::setChecks(EditorChecks *checks)
{
    // A null argument falls back to the member NoChecks, so fChecks is never null; attach is
    // called on whichever engine ends up installed.
    fChecks = checks ? checks : &fNoChecks;
    fChecks->attach(*this);
}

// ---------------------------------------------------------------------------------------------------
// Opening

void TSubdivisionEditor::start(TTheList &&list, const EditorOptions &options)
{
    // Only stores the list, the options and the default activity; nothing is read, so callers must
    // follow with reopen or loadSubOnFormFromDB.
    org = std::move(list);
    fOptions = options;
    fCard.setDefaultActivity(options.defaultActivity, options.defaultActivityText);
}

void TSubdivisionEditor::setSelActivity(const QStringList &types)
{
    fCard.setSelActivity(types);
    fModified = true;
    emit cardFieldChanged(CardField::ActivityType);
}

void TSubdivisionEditor::resetOpening()
{
    // Clears the row boxes, the reported errors and the save's per-opening state before either
    // opening path runs.
    fBoxes.reset();
    fChecks->clear();
    fSave.resetOpening();
}

void TSubdivisionEditor::open(TTheList list, const EditorOptions &options)
{
    start(std::move(list), options);
    reopen();
}

void TSubdivisionEditor::reopen()
{
    resetOpening();
    // An id of -1 means a subdivision that is not stored yet.
    if (fOptions.currSubdiv_id == -1) {
        openNew();
    } else {
        TTheList fresh;
        // The subdivision is read into a separate list, and org is replaced only after
        // loadSubdivision returns, so a load that throws leaves org unchanged.
        loadSubdivision(org.list_id, fOptions.currSubdiv_id, fresh, fProgress);
        org = std::move(fresh);
        loadSubOnFormFromDB(org);
        fView->showPage(1);
    }
    fProgress.hide();
    fView->summaryChanged();
    fView->selectCell(GridKind::Positions, 1, 1);
    // Cleared last, after loading and the check have written cells and fired the modified hooks,
    // so the opening itself never counts as a change.
    fModified = false;
}

void TSubdivisionEditor::openNew()
{
    // The card is emptied except for the activity types, which keep the default that start set.
    fCard.clearKeepingActivity();
    fPos.reset();
    fNl.reset();
    fSave.forgetStored();
    // A new subdivision starts at version 0.
    fSave.setVersion(0);
    updateFactColumns();
    fSave.needUpdate = false;
    // The snapshot is taken of the empty grids after the fact-column update.
    fSave.takeTableSnapshot();
    fView->cardReloaded();
    fView->showPage(0);
}

void TSubdivisionEditor::load(TTheList list, const EditorOptions &options)
{
    start(std::move(list), options);
    // Unlike open, this skips resetOpening and reads nothing from the database; for an id of -1 it
    // changes nothing.
    loadSubOnFormFromDB(org);
}

void TSubdivisionEditor::reloadList()
{
    TTheList fresh;
    // The reload reports no progress.
    SilentProgress quiet;
    // A subdivision not stored yet has only the list's header to read again.
    if (fOptions.currSubdiv_id == -1)
        loadListHeader(org.list_id, fresh);
    else
        loadSubdivision(org.list_id, fOptions.currSubdiv_id, fresh, quiet);
    org = std::move(fresh);
}

void TSubdivisionEditor::releaseLoaded()
{
    org = TTheList();
    fSave.forgetStored();
    // Row reuse is set before the reset, so that the reset honours lightMode.
    fPos.setRowReuse(fOptions.lightMode);
    fNl.setRowReuse(fOptions.lightMode);
    fPos.reset();
    fNl.reset();
}

void TSubdivisionEditor::loadSubOnFormFromDB(const TTheList &list)
{
    if (fOptions.currSubdiv_id == -1)
        return;
    const TSubdivision *s = nullptr;
    // A linear search by id; the first match wins.
    for (const TSubdivision &sd : list.subdiv)
        if (sd.subdiv_id == fOptions.currSubdiv_id) {
            s = &sd;
            break;
        }
    // A missing subdivision leaves the card and both grids untouched and only clears needUpdate.
    if (!s) {
        fSave.needUpdate = false;
        return;
    }
    fSave.setVersion(s->version);
    fCard.fill(*s);
    fView->cardReloaded();

    // One step per position and per employee, plus 5; for example, 10 positions and 30 employees
    // give a maximum of 45. loadNameList steps once per employee, not once per period.
    fProgress.setMaximum(int(s->empl.size() + s->pos.size()) + 5);
    fSave.forgetStored();
    // The whole-list check refills both tables for every subdivision: their rows are reused.
    fPos.setRowReuse(fOptions.lightMode);
    fNl.setRowReuse(fOptions.lightMode);
    loadPositions(*s);
    loadNameList(*s);
    updateFactColumns();

    // Taken before CheckFields, whose automatic tariff may still change cells after the snapshot.
    fSave.takeTableSnapshot();
    selectLoadedEmployee();
    // CheckFields returns 1 only for an invalid card date; any other result clears needUpdate.
    if (CheckFields() != 1)
        fSave.needUpdate = false;
}

void TSubdivisionEditor::loadPositions(const TSubdivision &s)
{
    // The reset happens inside the load bracket, together with the appends.
    fPos.beginLoad();
    fPos.reset();
    int n = 0;
    for (const TListPosition &p : s.pos) {
        const TGrid::LoadRow row = fPos.appendLoadRow();
        row.data.id = p.position_id;
        row.data.privbasis_id = p.basisID;
        // Each loaded basis id is recorded together with its basis for the save.
        fSave.rememberLoaded(p.basisID, p.basis);
        row.data.setSelectedUT(p.utClass);
        fillPositionCells(row.cells, p);
        // The number column is overwritten with a running count from 1, whatever fillPositionCells
        // wrote there.
        row.cells[PosCol::Num] = QString::number(++n);
        fProgress.step();
    }
    fPos.endLoad();
}

void TSubdivisionEditor::loadNameList(const TSubdivision &s)
{
    fNl.beginLoad();
    fNl.reset();
    int n = 0;
    for (const TEmployee &e : s.empl) {
        // A copy of the address in which each double quote becomes a single quote; the record is
        // left unchanged.
        const QString address = QString(e.address).replace(QLatin1Char('"'), QLatin1Char('\''));
        const size_t periods = e.workPeriod.size();
        // An employee without periods still gets one row; otherwise there is one row per period,
        // so 3 periods give rows of type 1, 2 and 2.
        for (size_t i = 0; i < qMax<size_t>(1, periods); ++i) {
            const TGrid::LoadRow row = fNl.appendLoadRow();
            fillEmployeeCells(row.cells, e, address);
            row.data.id = e.empl_id;
            row.data.rowType = i == 0 ? 1 : 2;
            // False only for the single row of an employee who has no periods; that row keeps no
            // period id or basis.
            if (i < periods) {
                fillPeriodCells(row.cells, e.workPeriod[i]);
                row.data.period_id = e.workPeriod[i].period_id;
                row.data.privbasis_id = e.workPeriod[i].basisID;
                fSave.rememberLoaded(e.workPeriod[i].basisID, e.workPeriod[i].basis);
            }
            // The number counts rows, not employees: two employees with 2 periods each are
            // numbered 1 to 4.
            row.cells[NlCol::Num] = QString::number(++n);
            // Only the employee's first row gets the dismissal mark, in the Snils column of the
            // row just before the trailing row; the mark is 1 only when fired equals 1.
            if (i == 0)
                fNl.setMark(fNl.trailingRow() - 1, NlCol::Snils, e.fired == 1 ? 1 : 0);
        }
        fProgress.step();
    }
    fNl.endLoad();
}

void TSubdivisionEditor::selectLoadedEmployee()
{
    // Row 1 is selected first, so it stays selected when no employee is asked for or none matches.
    fView->selectCell(GridKind::NameList, 1, 1);
    if (fOptions.selectedEmpl == -1)
        return;
    // The id must match, and the period must match too unless selectedPeriod is -1; the first
    // matching row wins.
    for (int r = 1; r < fNl.trailingRow(); ++r) {
        const TDBData *d = fNl.data(r);
        if (d && d->id == fOptions.selectedEmpl &&
            (fOptions.selectedPeriod == -1 || d->period_id == fOptions.selectedPeriod)) {
            fView->selectCell(GridKind::NameList, r, 1);
            break;
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// The card

void TSubdivisionEditor::setCardField(CardField field, const QString &text)
{
    // An unchanged text returns early, setting no modified mark, emitting no signal and running no
    // check.
    if (fCard.text(field) == text)
        return;
    fCard.setText(field, text);
    fModified = true;
    emit cardFieldChanged(field);
    // In lightMode only the Num field is checked on an edit.
    if (!fOptions.lightMode || field == CardField::Num)
        fChecks->cardFieldEdited(field);
    fView->summaryChanged();
}

CardSummary TSubdivisionEditor::summary() const
{
    CardSummary s;
    // The trailing row is excluded; a position counts only when its profession is filled.
    for (int r = 1; r < fPos.trailingRow(); ++r) {
        if (!fPos.cell(r, PosCol::Proff).isEmpty())
            ++s.positions;
        // A staff text that does not parse adds 0; for example, "3" and an unparsable text give 3.
        s.staff += NumberText::parse(fPos.cell(r, PosCol::Staff)).value_or(0);
    }
    // Only first rows (rowType 1) are counted, so an employee with three periods counts once.
    for (int r = 1; r < fNl.trailingRow(); ++r)
        if (const TDBData *d = fNl.data(r); d && d->rowType == 1)
            ++s.employees;
    s.errors = fChecks->errorCount();
    return s;
}

// ---------------------------------------------------------------------------------------------------
// Cells

void TSubdivisionEditor::setCell(GridKind kind, int row, int column, const QString &text)
{
    TGrid &g = grid(kind);
    // Columns 0 and 1 are never written here; column 1 holds the row number that renumber writes.
    if (!g.isRow(row) || column <= 1 || column >= g.columnCount())
        return;
    // The dismissal column is changed only through the row boxes, never through setCell.
    if (kind == GridKind::NameList && column == NlCol::Fire)
        return;
    // A further period row repeats its employee: his columns are written in his first row.
    if (kind == GridKind::NameList && NlCol::isEmployeeColumn(column) && g.data(row) && g.data(row)->rowType == 2)
        return;
    // The empty masked insurance number is no number.
    const QString value = kind == GridKind::NameList && column == NlCol::Snils &&
                                  QString(text).remove(QLatin1Char('-')).trimmed().isEmpty()
                              ? QString()
                              : text;
    // An insurance number made only of dashes and blanks, such as "   -   -   ", becomes an empty
    // string. The recursive call writes that empty value through the normal path, since the empty
    // string normalises to itself.
    if (value != text) {
        setCell(kind, row, column, value);
        return;
    }
    // Writing the same text again runs no follow-ups and no checks.
    const QString before = g.cell(row, column);
    if (before == text)
        return;
    g.setCell(row, column, text);
    // The table-specific follow-ups run after the cell holds the new text and receive the old
    // text.
    if (kind == GridKind::Positions)
        positionCellEdited(row, column, before);
    else
        nameListCellEdited(row, column, before);
    // In lightMode the per-row check is skipped; the summary is still refreshed.
    if (!fOptions.lightMode)
        fChecks->rowCommitted(kind, row);
    fView->summaryChanged();
}

void TSubdivisionEditor::positionCellEdited(int row, int column, const QString &)
{
    // Runs first, so the row checks below already see the new trailing row.
    ensureTrailingRow(GridKind::Positions, row);
    // Basis1 through List12 covers the three basis columns and the list code; the tariff is
    // recomputed from the cell, which already holds the new text.
    if (column >= PosCol::Basis1 && column <= PosCol::List12)
        updateRowDopTariff(GridKind::Positions, column, fPos.cell(row, column), row);
    if (column >= PosCol::Basis1 && column <= PosCol::Basis3 && !fOptions.lightMode)
        fChecks->choiceMade(GridKind::Positions, row, column);
    // Emptying the class cell also clears the row's class flags, so the selector starts with
    // nothing ticked.
    if (column == PosCol::UtClass && fPos.cell(row, column).isEmpty())
        if (TDBData *d = fPos.data(row))
            d->clearSelectedUT();
    testPositionRow(row);
    // The actual-count check runs only for the Fact column, and only after the row check.
    if (column == PosCol::Fact)
        fChecks->positionFact(row, fOptions.isAutoFact && fOptions.isOriginal);
}

void TSubdivisionEditor::ensureTrailingRow(GridKind kind, int editedRow)
{
    TGrid &g = grid(kind);
    // Only an edit that leaves data in the trailing row appends a fresh empty row, so there is
    // always one empty row after the data.
    if (editedRow == g.trailingRow() && g.hasDataInRow(editedRow)) {
        g.insertRow(g.rowCount());
        renumber(kind);
        fChecks->rowsMoved(kind);
    }
}

void TSubdivisionEditor::renumber(GridKind kind)
{
    TGrid &g = grid(kind);
    // For example, with the trailing row at 4, rows 1 to 3 get "1" to "3" and row 4 is emptied.
    for (int r = 1; r < g.trailingRow(); ++r)
        g.setCell(r, 1, QString::number(r));
    g.setCell(g.trailingRow(), 1, QString());
}

// ---------------------------------------------------------------------------------------------------
// Rows

void TSubdivisionEditor::addPositionRow(int currentRow)
{
    // Inserts below the current row, or just before the trailing row when the current row is out
    // of range.
    const int at = fPos.isRow(currentRow) ? currentRow + 1 : fPos.trailingRow();
    fPos.insertRow(at);
    renumber(GridKind::Positions);
    fChecks->rowsMoved(GridKind::Positions);
    fView->selectCell(GridKind::Positions, at, PosCol::Proff);
}

void TSubdivisionEditor::removeRowTo(GridKind kind, int row, std::vector<TDBData> &deleted)
{
    TGrid &g = grid(kind);
    // The checks are told while the row still exists; its record is copied into the given deleted
    // list before the row is removed or emptied.
    fChecks->rowRemoving(kind, row);
    if (const TDBData *d = g.data(row))
        deleted.push_back(*d);
    // The grid always keeps one row: the last one is emptied instead, with a fresh record so that a
    // later entry there is a new row, not an update of the one just deleted.
    if (g.rowCount() <= 2)
        g.clearRow(row);
    else
        g.removeRow(row);
}

bool TSubdivisionEditor::deleteRows(GridKind kind, int currentRow)
{
    TGrid &g = grid(kind);
    const TBoxType box = TRowBoxes::selectBoxOf(kind);
    // Ticked rows take precedence; only when none are ticked is the current row used, and it then
    // ticks its own box.
    const QList<int> ticked = fBoxes.tickedRows(kind);
    auto rowType = [&g](int r) { return g.data(r) ? g.data(r)->rowType : 0; };
    if (!ticked.isEmpty()) {
        if (!fUi.confirmOkCancel(QStringLiteral("Вы действительно хотите удалить выбранные строки (") +
                                 QString::number(ticked.size()) + QStringLiteral(" шт.)?")))
            return false;
    } else {
        // The trailing row and rows without data cannot be deleted this way.
        if (!g.isDataRow(currentRow) || !g.hasDataInRow(currentRow))
            return false;
        // Decides only the wording of the question; the loop below removes an employee's period
        // rows whether or not this was asked.
        const bool withPeriods = kind == GridKind::NameList && rowType(currentRow) == 1 &&
                                 g.isDataRow(currentRow + 1) && rowType(currentRow + 1) == 2;
        if (!fUi.confirmOkCancel(withPeriods ? QStringLiteral("Вы действительно хотите удалить информацию об этом "
                                                              "сотруднике и всех его периодах работы?")
                                             : QStringLiteral("Вы действительно хотите удалить эту строчку?")))
            return false;
        // Ticking the current row lets the single loop below handle both cases.
        fBoxes.setBoxState(box, currentRow, 1);
    }
    // Goes bottom-up, so removing a row never shifts a row still to be visited.
    for (int r = g.trailingRow() - 1; r >= 1; --r) {
        if (!fBoxes.boxState(box, r))
            continue;
        if (kind == GridKind::Positions) {
            removeRowTo(kind, r, fSave.posDeleted);
            continue;
        }
        // An employee goes with all his periods.
        if (rowType(r) == 1)
            while (g.isDataRow(r + 1) && rowType(r + 1) == 2)
                removeRowTo(kind, r + 1, fSave.namPeriodDeleted);
        // Period rows under a first row are removed one at a time at the next index, as each
        // removal pulls the following row up. The type is then read again, and the row goes to the
        // period list or the employee list.
        removeRowTo(kind, r, rowType(r) == 2 ? fSave.namPeriodDeleted : fSave.namDeleted);
    }
    renumber(kind);
    fChecks->rowsMoved(kind);
    // Deleting name-list rows can change whether any remaining basis needs the actual-time
    // columns.
    if (kind == GridKind::NameList)
        updateFactColumns();
    fView->summaryChanged();
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Tariff, classes

void TSubdivisionEditor::updateRowDopTariff(GridKind kind, int column, const QString &value, int row, bool classes)
{
    // With autoDT off, neither the tariff nor the classes change.
    if (!fOptions.autoDT)
        return;
    TGrid &g = grid(kind);
    if (!g.isRow(row))
        return;
    const int basis1 = kind == GridKind::Positions ? PosCol::Basis1 : NlCol::Basis1;
    const int list12 = kind == GridKind::Positions ? PosCol::List12 : NlCol::List12;
    const int tariff = kind == GridKind::Positions ? PosCol::DopTariff : NlCol::DopTariff;
    // The stored bases are overridden by the pending value; for example, a change in the second
    // basis column replaces bases[1].
    std::array<QString, 3> bases = fCells.rowBases(kind, row);
    QString code = g.cell(row, list12);
    if (column >= basis1 && column < basis1 + 3)
        bases[size_t(column - basis1)] = value;
    else if (column == list12)
        code = value;
    // A row that holds nothing to decide by is left alone (the trailing row, a blank row).
    if (bases[0].isEmpty() && bases[1].isEmpty() && bases[2].isEmpty() && code.isEmpty() &&
        g.cell(row, tariff).isEmpty())
        return;
    const TDopTariffLgotGroup &rules = DopTariffLgots();
    const TPeriod period = org.getPeriod();
    const bool needs = rules.NeedsAT(bases, period, code);
    const bool excl = rules.Exclusion(bases, code);
    // The new tariff text is built from whether the bases need the tariff, whether they are
    // excluded, the current cell and the classifier's tariff mark.
    g.setCell(row, tariff, TCellRules::autoTariffValue(needs, excl, g.cell(row, tariff), fClassifiers.tariffMark()));
    // Only name-list rows derive their class here, forced, with `value` passed as fullname1.
    if (classes && kind == GridKind::NameList)
        setClassUT(row, true, value);
}

QStringList TSubdivisionEditor::setClassUT(int row, bool force, const QString &fullname1)
{
    QStringList items;
    if (!fNl.isRow(row))
        return items;
    // Rebuilds the post list if a position change has marked it stale.
    fStaff.ensurePostList();
    const TPostList &posts = fStaff.postList;
    // -1 when no full name is given or it is not in the post list; the same holds for start below.
    const int b = fullname1.isEmpty() ? -1 : int(posts.FullName.indexOf(fullname1));
    const QString staff = fNl.cell(row, NlCol::PostStaff);
    const int start = staff.isEmpty() ? -1 : int(posts.Name.indexOf(staff));
    int j = 0;
    // Walks the run of entries from the first one with the row's profession, collecting distinct
    // non-empty classes; j counts the run, and only entries next to the first match are seen.
    if (start >= 0) {
        for (int i = start; i < posts.size() && posts.Name[i] == staff; ++i, ++j)
            if (!posts.ClassUT[i].isEmpty() && !items.contains(posts.ClassUT[i]))
                items << posts.ClassUT[i];
    }
    // With force, a single distinct class fills an empty cell from the run's last entry, provided
    // that entry has a class.
    if (items.size() == 1 && force && fNl.cell(row, NlCol::UtClass).isEmpty() && j > 0 &&
        !posts.ClassUT[start + j - 1].isEmpty())
        fNl.setCell(row, NlCol::UtClass, posts.ClassUT[start + j - 1]);
    // A full-name match always sets its class; otherwise the cell is emptied unless there is
    // exactly one class or the run has more than one entry. An unknown profession gives no items
    // and j of 0, so it is emptied.
    if (b >= 0)
        fNl.setCell(row, NlCol::UtClass, posts.ClassUT[b]);
    else if (items.size() != 1 && j <= 1)
        fNl.setCell(row, NlCol::UtClass, QString());
    return items;
}

// Runs over the rows above the trailing row only.
void TSubdivisionEditor::applyAutoDopTariff()
{
    if (!fOptions.autoDT)
        return;
    for (int r = 1; r < fPos.trailingRow(); ++r)
        updateRowDopTariff(GridKind::Positions, 0, QString(), r);
    for (int r = 1; r < fNl.trailingRow(); ++r) {
        updateRowDopTariff(GridKind::NameList, 0, QString(), r, false);
        setClassUT(r, false);
    }
}

QStringList TSubdivisionEditor::utClassChoices(int row)
{
    // Without "ДТ" in the tariff, the items of the last row that had one are returned unchanged,
    // and the row's flags are left as they are.
    if (!fPos.isRow(row) || !fPos.cell(row, PosCol::DopTariff).contains(QStringLiteral("ДТ")))
        return fPosUtItems;
    const std::array<QString, 3> bases = fCells.rowBases(GridKind::Positions, row);
    const QString code = fPos.cell(row, PosCol::List12);
    const TDopTariffLgotGroup &rules = DopTariffLgots();
    const TPeriod period = org.getPeriod();
    // The rules' classes are offered when the tariff is needed and not excluded; an empty result
    // falls back to the whole classifier.
    if (rules.NeedsAT(bases, period, code) && !rules.Exclusion(bases, code)) {
        fPosUtItems = rules.GetUtClasses(bases, period, code);
        if (fPosUtItems.isEmpty())
            fPosUtItems = fClassifiers.utClasses;
    } else if (fPosUtItems.isEmpty()) {
        // Nothing chosen before in this run: offer the whole classifier rather than nothing.
        fPosUtItems = fClassifiers.utClasses;
    }
    // The flags are rebuilt to match the new items one to one, ticked where the cell's text
    // already lists the class.
    if (TDBData *d = fPos.data(row)) {
        // The flags follow the selector's items; the stored text decides which are ticked.
        const QStringList have = TCellRules::splitClasses(fPos.cell(row, PosCol::UtClass));
        d->SelectedUT.clear();
        for (const QString &item : fPosUtItems)
            d->SelectedUT.append(have.contains(item));
    }
    return fPosUtItems;
}

void TSubdivisionEditor::setUtClassSelection(int row, const QStringList &items, const QList<bool> &flags)
{
    if (!fPos.isRow(row))
        return;
    QStringList ticked;
    // flags.value gives false for an index beyond the flag list, so a short flag list leaves the
    // later items unticked.
    for (qsizetype i = 0; i < items.size(); ++i)
        if (flags.value(i))
            ticked << items[i];
    if (TDBData *d = fPos.data(row))
        d->SelectedUT = flags;
    const QString tariff = fPos.cell(row, PosCol::DopTariff);
    // Only the exact tariffs "ДТ" and "ДТ*" keep classes; any other text clears both the ticked
    // items and the flags.
    if (tariff != QStringLiteral("ДТ") && tariff != QStringLiteral("ДТ*")) {
        // Classes go with the additional tariff only.
        ticked.clear();
        if (TDBData *d = fPos.data(row))
            d->clearSelectedUT();
    }
    // Goes through setCell, so the usual follow-ups and row checks run; an unchanged text does
    // nothing.
    setCell(GridKind::Positions, row, PosCol::UtClass, ticked.join(QStringLiteral("; ")));
}

// ---------------------------------------------------------------------------------------------------
// Checks

void TSubdivisionEditor::testPositionRow(int row)
{
    // The trailing row is checked only once it holds data.
    if (fPos.isDataRow(row) || (row == fPos.trailingRow() && fPos.hasDataInRow(row)))
        fChecks->positionRow(row);
}

bool TSubdivisionEditor::hasListPeriod(CardPeriods which) const
{
    // A list has a period when either begin date of that season is not empty.
    if (which == CardPeriods::Navigation)
        return !DateText::isEmpty(org.nav1beg) || !DateText::isEmpty(org.nav2beg);
    return !DateText::isEmpty(org.ot1beg) || !DateText::isEmpty(org.ot2beg);
}

int TSubdivisionEditor::CheckFields()
{
    // The tariff is applied before any check runs, so the checks see the updated cells.
    applyAutoDopTariff();
    // In lightMode the check is appended to the progress text already shown, instead of replacing
    // it.
    fProgress.setMaximum(100);
    fProgress.setPosition(0);
    if (fOptions.lightMode)
        fProgress.setText(fProgress.text() + QStringLiteral("(Проверка)"));
    else
        fProgress.setText(QStringLiteral("Проверка данных подразделения"));
    fProgress.show();

    const bool navOk = fChecks->cardPeriods(CardPeriods::Navigation);
    const bool otOk = fChecks->cardPeriods(CardPeriods::Heating);
    for (int r = 1; r < fPos.trailingRow(); ++r)
        fChecks->positionDatesLight(r);
    for (int r = 1; r < fNl.trailingRow(); ++r)
        fChecks->nameListDatesLight(r);
    fChecks->cardFieldEdited(CardField::Num);
    // Without checkBeforeSave, only the season periods, the light date checks and the Num field
    // are checked.
    if (fOptions.checkBeforeSave) {
        fChecks->cardFieldEdited(CardField::Name);
        fChecks->tablesFilled();
        checkAllRows(navOk, otOk);
        // A bad card date returns 1 straight away, with progress already hidden and the
        // actual-count checks skipped.
        if (!checkCardDates())
            return 1;
        for (int r = 1; r < fPos.trailingRow(); ++r)
            fChecks->positionFact(r, fOptions.isAutoFact && fOptions.isOriginal);
    }
    fProgress.hide();
    fView->summaryChanged();
    return 0;
}

// The row checks of both tables with checking on, then the season periods.
void TSubdivisionEditor::checkAllRows(bool navOk, bool otOk)
{
    // A season counts as present when the card's periods passed or the list itself has a period
    // for it.
    const bool hasNav = navOk || hasListPeriod(CardPeriods::Navigation);
    const bool hasOt = otOk || hasListPeriod(CardPeriods::Heating);
    for (int r = 1; r < fPos.trailingRow(); ++r) {
        testPositionRow(r);
        fChecks->positionPeriodsAndTariff(r, hasOt, hasNav);
    }
    // The post list is built once, before the name-list rows are compared with the staff schedule.
    fStaff.getPostList();
    for (int r = 1; r < fNl.trailingRow(); ++r) {
        fChecks->employeeRow(r);
        fChecks->nameListRow(r, NlCol::BegDate);
        checkRowAgainstStaffSchedule(r);
        fChecks->nameListTariffAndRate(r);
    }
    fChecks->seasonPeriods(navOk, otOk);
}

// The card's assessment dates; an invalid one is named and shown (false: the check stops there).
bool TSubdivisionEditor::checkCardDates()
{
    // Attestation is checked first; only the first invalid date is reported.
    const struct {
        CardField field;
        const char *message;
    } dates[] = {{CardField::Attest, "Вы неверно заполнили дату аттестации рабочих мест!"},
                 {CardField::SpecialAssessment, "Вы неверно заполнили дату специальной оценки рабочих мест!"}};
    for (const auto &d : dates) {
        if (!fCard.dateValid(d.field)) {
            fProgress.hide();
            fUi.error(QString::fromUtf8(d.message));
            fView->showPage(0);
            fView->focusCardField(d.field);
            fView->summaryChanged();
            return false;
        }
    }
    return true;
}

bool TSubdivisionEditor::setCheckingOn(bool on)
{
    // Setting the current state again asks nothing and succeeds.
    if (on == fOptions.checkBeforeSave)
        return true;
    // Only switching off asks first; switching on runs the full check and ignores its result.
    if (!on) {
        if (!fUi.confirmOkCancel(
                QStringLiteral("Проверка данных в настоящий момент включена.\n\rОтключать проверку рекомендуется "
                               "только в крайних случаях.\n\rОтсутствие проверки на ошибки заполнения Перечня может "
                               "повлечь за собой предоставление в ГВН неверных сведений")))
            return false;
        fOptions.checkBeforeSave = false;
        emit checkingChanged(false);
        return true;
    }
    fOptions.checkBeforeSave = true;
    emit checkingChanged(true);
    CheckFields();
    return true;
}

bool TSubdivisionEditor::enableCheckingFromWarning()
{
    if (!fUi.confirmOkCancel(
            QStringLiteral("Проверка данных в настоящий момент выключена. Включение означает, что сохранение "
                           "введенной\n\rинформации будет невозможно, пока не будут устранены (если имеются) все "
                           "ошибки в позициях\n\rштатного расписания и поименном списке. Включить проверку?")))
        return false;
    fOptions.checkBeforeSave = true;
    // Unlike setCheckingOn, this path also stores the setting in the program's ini file.
    programIni().setValue(QStringLiteral("subdivision"), QStringLiteral("fOptions.checkBeforeSave"),
                          QStringLiteral("1"));
    emit checkingChanged(true);
    CheckFields();
    return true;
}
