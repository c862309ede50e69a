/*
 * Writes a list's positions and name list into a workbook of two sheets. Each row starts with the
 * subdivision's columns and continues with the table's columns from a fixed first column on. Rows
 * come from loaded records through addSubdivision, which writeListWorkbook uses for one
 * subdivision or all of them, or from the editor grids through addGrids. positionColumns and
 * nameListColumns build the headers in the same order that sheetRow builds rows, so the two must
 * change together.
 */
#include "tables/listworkbook.h"

#include "app/ui.h"
#include "db/liststore.h"
#include "editor/columns.h"
#include "editor/grid.h"
#include "model/records.h"

namespace {

// The subdivision columns that lead the sheets; the name list leaves out the subdivision's name.
const QString kSubdivNum = QStringLiteral("Номер подразделения");
const QString kSubdivName = QStringLiteral("Наименование подразделения");
const QString kSection = QStringLiteral("Участок");

// The first table column a sheet shows: the box and the running number are left out.
constexpr int kFirstPosColumn = PosCol::Proff;
constexpr int kFirstNlColumn = NlCol::Snils;

// Keyed by the table's column, not by the sheet's; any column not listed is text.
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

// One string per table column, indexed by PosCol so that it lines up with positionHeaders(); any
// column not set stays an empty string.
QStringList positionCells(const TListPosition &p)
{
    QStringList c(PosCol::Count);
    c[PosCol::Proff] = p.proff;
    c[PosCol::Okpdtr] = p.okpdtr;
    c[PosCol::Staff] = p.total;
    c[PosCol::Fact] = p.fact;
    c[PosCol::Basis1] = p.basis[0];
    c[PosCol::Basis2] = p.basis[1];
    c[PosCol::Basis3] = p.basis[2];
    c[PosCol::List12] = p.list12;
    c[PosCol::DopTariff] = p.dopTariff;
    c[PosCol::UtClass] = p.utClass;
    c[PosCol::TerrCond] = p.TerrCond;
    c[PosCol::Docs] = p.docs;
    c[PosCol::BegDate] = p.period.fBeg;
    c[PosCol::EndDate] = p.period.fEnd;
    c[PosCol::Discr] = p.discr;
    c[PosCol::AttDate] = p.attDate;
    c[PosCol::SpecDate] = p.specDate;
    c[PosCol::ChangeType] = p.posType;
    return c;
}

// The employee's columns are always filled. With no period (w null) the period columns stay empty,
// which gives the row of an employee without periods.
QStringList periodCells(const TEmployee &e, const TWorkPeriod *w)
{
    QStringList c(NlCol::Count);
    c[NlCol::Snils] = e.num;
    c[NlCol::Fam] = e.fam;
    c[NlCol::Nam] = e.nam;
    c[NlCol::Ot] = e.ot;
    c[NlCol::PensionDate] = e.pensionDate;
    c[NlCol::BirthDate] = e.birthDate;
    c[NlCol::Address] = e.address;
    c[NlCol::Fire] = e.fired ? QStringLiteral("+") : QString();
    if (!w)
        return c;
    c[NlCol::BegDate] = w->period.fBeg;
    c[NlCol::EndDate] = w->period.fEnd;
    c[NlCol::Post] = w->post;
    c[NlCol::PostStaff] = w->post_staff;
    c[NlCol::Basis1] = w->basis[0];
    c[NlCol::Basis2] = w->basis[1];
    c[NlCol::Basis3] = w->basis[2];
    c[NlCol::List12] = w->list12;
    c[NlCol::DopTariff] = w->dopTariff;
    c[NlCol::UtClass] = w->utClass;
    c[NlCol::TerrCond] = w->TerrCond;
    c[NlCol::Stag] = w->stag;
    c[NlCol::FactMH] = w->factMH;
    c[NlCol::FactDM] = w->factDM;
    c[NlCol::Rate] = w->rate;
    c[NlCol::Hours] = w->hours;
    c[NlCol::Comment] = w->comment;
    return c;
}

// The sheet's row: the subdivision's columns, then the table's from `first` on.
QStringList sheetRow(const QStringList &lead, const QStringList &cells, int first)
{
    // The result has lead.size() + cells.size() - first cells: with a lead of 3 and first at
    // Proff, the table's columns before Proff are dropped.
    QStringList r = lead;
    r.reserve(lead.size() + cells.size() - first);
    for (qsizetype i = first; i < cells.size(); ++i)
        r.append(cells[i]);
    return r;
}

} // namespace

ListWorkbook::ListWorkbook(const QString &fileName)
    : fBook(fileName), fPositions(fBook.addSheet(QStringLiteral("Позиции"), positionColumns())),
      fNameList(fBook.addSheet(QStringLiteral("Поименный список"), nameListColumns()))
{}

QList<SheetColumn> ListWorkbook::positionColumns()
{
    // The order here must match sheetRow's: the three lead columns, then one header and kind per
    // table column from kFirstPosColumn on.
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
    // Each period gets its own row, repeating the employee's columns.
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
    // Grid rows are read from 1 on, and rows without data are skipped.
    for (int r = 1; r < positions.rowCount(); ++r)
        if (positions.hasDataInRow(r))
            fPositions.addRow(sheetRow(posLead, positions.rowCells(r), kFirstPosColumn));
    const QStringList nlLead{num, section};
    bool fired = false;
    for (int r = 1; r < nameList.rowCount(); ++r) {
        if (!nameList.hasDataInRow(r))
            continue;
        QStringList cells = nameList.rowCells(r);
        // Padded to the full column count, so that the Fire column exists even for a short grid
        // row.
        cells.resize(NlCol::Count);
        // The fire box belongs to the employee row; his period rows repeat it.
        const TDBData *d = nameList.data(r);
        // A row whose data is not of type 2 sets the fire state from its mark in the Snils column.
        // A type 2 row keeps the last state set, so every period row after a marked employee gets
        // "+". Rows before any employee row get none.
        if (!d || d->rowType != 2)
            fired = nameList.mark(r, NlCol::Snils) != 0;
        cells[NlCol::Fire] = fired ? QStringLiteral("+") : QString();
        fNameList.addRow(sheetRow(nlLead, cells, kFirstNlColumn));
    }
}

void writeListWorkbook(int listId, const QString &fileName, int subdivId)
{
    SilentProgress progress;
    // -1 stands for all subdivisions of the list. Each subdivision is loaded into its own TTheList
    // and written before the next is loaded.
    const QList<int> ids = subdivId == -1 ? subdivisionIds(listId) : QList<int>{subdivId};
    ListWorkbook book(fileName);
    for (const int id : ids) {
        TTheList one;
        loadOrgFromDB(listId, id, one, progress);
        for (const TSubdivision &s : one.subdiv)
            book.addSubdivision(s);
    }
    book.close();
}
