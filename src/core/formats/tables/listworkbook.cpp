/*
 * Writes a list to a workbook of two sheets, positions and the name list, one row per position and
 * per work period. Each row starts with subdivision columns (number, name and section for
 * positions; number and section for the name list), followed by the table's cells from a fixed
 * first column on, so each sheet's header and its rows must keep that same order. addSubdivision
 * takes rows from loaded records and addGrids takes them from editor grids. writeListWorkbook adds
 * each subdivision in turn and closes the book after the last one.
 */
#include "formats/tables/listworkbook.h"

#include "app/ui.h"
#include "db/liststore.h"
#include "editor/columns.h"
#include "editor/grid.h"
#include "editor/rowcells.h"
#include "model/records.h"

namespace {

const QString kSubdivNum = QStringLiteral("Номер подразделения");
const QString kSubdivName = QStringLiteral("Наименование подразделения");
const QString kSection = QStringLiteral("Участок");

// The first table column a sheet shows: the box and the running number are left out.
constexpr int kFirstPosColumn = PosCol::Proff;
constexpr int kFirstNlColumn = NlCol::Snils;

CellKind positionKind(int column)
{
    switch (column) {
    case PosCol::Staff:
    case PosCol::Fact: return CellKind::Number;
    case PosCol::BegDate:
    case PosCol::EndDate:
    case PosCol::AttDate:
    case PosCol::SpecDate: return CellKind::Date;
    default: return CellKind::Text;
    }
}

CellKind nameListKind(int column)
{
    switch (column) {
    case NlCol::PensionDate:
    case NlCol::BirthDate:
    case NlCol::BegDate:
    case NlCol::EndDate: return CellKind::Date;
    case NlCol::FactMH:
    case NlCol::FactDM:
    case NlCol::Rate:
    case NlCol::Hours: return CellKind::Number;
    default: return CellKind::Text;
    }
}

QStringList positionCells(const TListPosition &p)
{
    QStringList c(PosCol::Count);
    fillPositionCells(c.data(), p);
    return c;
}

// Without a period, only the employee's cells and the fire mark are filled; the other cells keep
// the empty strings the list was created with.
QStringList periodCells(const TEmployee &e, const TWorkPeriod *w)
{
    QStringList c(NlCol::Count);
    fillEmployeeCells(c.data(), e, e.address);
    c[NlCol::Fire] = e.fired ? QStringLiteral("+") : QString();
    if (w)
        fillPeriodCells(c.data(), *w);
    return c;
}

// The sheet's row: the subdivision's columns, then the table's from `first` on.
QStringList sheetRow(const QStringList &lead, const QStringList &cells, int first)
{
    // Example: for positions the lead has 3 cells, and first is PosCol::Proff, so the row holds 3
    // + PosCol::Count − PosCol::Proff cells, the same as positionColumns.
    QStringList r = lead;
    r.reserve(lead.size() + cells.size() - first);
    for (qsizetype i = first; i < cells.size(); ++i)
        r.append(cells[i]);
    return r;
}

} // namespace

// fBook must be declared before both sheet members, because members are initialized in declaration
// order and both sheets are added to fBook.
ListWorkbook::ListWorkbook(const QString &fileName)
    : fBook(fileName), fPositions(fBook.addSheet(QStringLiteral("Позиции"), positionColumns())),
      fNameList(fBook.addSheet(QStringLiteral("Поименный список"), nameListColumns()))
{}

QList<SheetColumn> ListWorkbook::positionColumns()
{
    // These three headers line up with posLead in addSubdivision and addGrids; the name list's two
    // line up with nlLead.
    QList<SheetColumn> c{{kSubdivNum, CellKind::Text}, {kSubdivName, CellKind::Text}, {kSection, CellKind::Text}};
    for (int i = kFirstPosColumn; i < PosCol::Count; ++i)
        c.append({positionHeaders()[i], positionKind(i)});
    return c;
}

QList<SheetColumn> ListWorkbook::nameListColumns()
{
    QList<SheetColumn> c{{kSubdivNum, CellKind::Text}, {kSection, CellKind::Text}};
    for (int i = kFirstNlColumn; i < NlCol::Count; ++i)
        c.append({nameListHeaders()[i], nameListKind(i)});
    return c;
}

void ListWorkbook::addSubdivision(const TSubdivision &s)
{
    const QStringList posLead{s.num, s.name, s.sectName};
    for (const TListPosition &p : s.pos)
        fPositions.addRow(sheetRow(posLead, positionCells(p), kFirstPosColumn));
    const QStringList nlLead{s.num, s.sectName};
    for (const TEmployee &e : s.empl) {
        // An employee without periods still has his row, as in the editor.
        if (e.workPeriod.empty())
            fNameList.addRow(sheetRow(nlLead, periodCells(e, nullptr), kFirstNlColumn));
        for (const TWorkPeriod &w : e.workPeriod)
            fNameList.addRow(sheetRow(nlLead, periodCells(e, &w), kFirstNlColumn));
    }
}

void ListWorkbook::addGrids(const QString &num, const QString &name, const QString &section, const TGrid &positions,
                            const TGrid &nameList)
{
    const QStringList posLead{num, name, section};
    // Row 0 is never read, and rows without data are skipped.
    for (int r = 1; r < positions.rowCount(); ++r)
        if (positions.hasDataInRow(r))
            fPositions.addRow(sheetRow(posLead, positions.rowCells(r), kFirstPosColumn));
    const QStringList nlLead{num, section};
    // Carried from row to row. Example: a marked row without rowType 2, followed by two rowType 2
    // rows, gives "+" on all three.
    bool fired = false;
    for (int r = 1; r < nameList.rowCount(); ++r) {
        if (!nameList.hasDataInRow(r))
            continue;
        QStringList cells = nameList.rowCells(r);
        // Padded to NlCol::Count so that the Fire index exists and every row has the sheet's full
        // width.
        cells.resize(NlCol::Count);
        // The fire box belongs to the employee row; his period rows repeat it.
        const TDBData *d = nameList.data(r);
        if (!d || d->rowType != 2)
            fired = nameList.mark(r, NlCol::Snils) != 0;
        cells[NlCol::Fire] = fired ? QStringLiteral("+") : QString();
        fNameList.addRow(sheetRow(nlLead, cells, kFirstNlColumn));
    }
}

void writeListWorkbook(int listId, const QString &fileName, int subdivId)
{
    SilentProgress progress;
    // A subdivId of -1 exports every subdivision of the list.
    const QList<int> ids = subdivId == -1 ? subdivisionIds(listId) : QList<int>{subdivId};
    ListWorkbook book(fileName);
    for (const int id : ids) {
        // A fresh TTheList for each id, so subdivisions loaded earlier are not carried into the
        // next one.
        TTheList one;
        loadSubdivision(listId, id, one, progress);
        for (const TSubdivision &s : one.subdiv)
            book.addSubdivision(s);
    }
    book.close();
}
