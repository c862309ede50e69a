/*
 * Maps positions, employees and work periods to grid columns through three constant tables of
 * (column, field accessor) pairs. Each table is run three ways: copying fields into a raw cell
 * array, reading a grid row into a fresh record, and writing a record into a grid row. The stored
 * variants read a row, then normalise the tariff and, for periods, the class. Adding a column to a
 * record takes one table line, and fill, read and write all pick it up.
 */
#include "editor/rowcells.h"

#include "editor/cellrules.h"
#include "editor/columns.h"
#include "editor/grid.h"
#include "model/records.h"

#include <span>

namespace {

// One table line: the grid column and a function returning a reference to the record field kept
// there, so one accessor serves both reading and writing.
template <class Record> struct CellField {
    int column;
    QString &(*at)(Record &);
};

// The unary + turns the captureless lambda into the plain function pointer that CellField::at
// holds.
#define SOMRAT_CELL(Record, column, member)                                                                            \
    {                                                                                                                  \
        column, +[](Record &r) -> QString & { return r.member; }                                                       \
    }

// Fields are copied in this order; if a column appeared twice, the later line's field would win.
const CellField<TListPosition> kPositionCells[] = {
    SOMRAT_CELL(TListPosition, PosCol::Proff, proff),         SOMRAT_CELL(TListPosition, PosCol::Okpdtr, okpdtr),
    SOMRAT_CELL(TListPosition, PosCol::Staff, total),         SOMRAT_CELL(TListPosition, PosCol::Fact, fact),
    SOMRAT_CELL(TListPosition, PosCol::Basis1, basis[0]),     SOMRAT_CELL(TListPosition, PosCol::Basis2, basis[1]),
    SOMRAT_CELL(TListPosition, PosCol::Basis3, basis[2]),     SOMRAT_CELL(TListPosition, PosCol::List12, list12),
    SOMRAT_CELL(TListPosition, PosCol::DopTariff, dopTariff), SOMRAT_CELL(TListPosition, PosCol::UtClass, utClass),
    SOMRAT_CELL(TListPosition, PosCol::TerrCond, TerrCond),   SOMRAT_CELL(TListPosition, PosCol::Docs, docs),
    SOMRAT_CELL(TListPosition, PosCol::BegDate, period.fBeg), SOMRAT_CELL(TListPosition, PosCol::EndDate, period.fEnd),
    SOMRAT_CELL(TListPosition, PosCol::Discr, discr),         SOMRAT_CELL(TListPosition, PosCol::AttDate, attDate),
    SOMRAT_CELL(TListPosition, PosCol::SpecDate, specDate),   SOMRAT_CELL(TListPosition, PosCol::ChangeType, posType),
};

// fillEmployeeCells overwrites the Address cell with the address it is given, while employeeOfRow
// and writeEmployeeRow still use this line.
const CellField<TEmployee> kEmployeeCells[] = {
    SOMRAT_CELL(TEmployee, NlCol::Snils, num),
    SOMRAT_CELL(TEmployee, NlCol::Fam, fam),
    SOMRAT_CELL(TEmployee, NlCol::Nam, nam),
    SOMRAT_CELL(TEmployee, NlCol::Ot, ot),
    SOMRAT_CELL(TEmployee, NlCol::PensionDate, pensionDate),
    SOMRAT_CELL(TEmployee, NlCol::BirthDate, birthDate),
    SOMRAT_CELL(TEmployee, NlCol::Address, address),
};

const CellField<TWorkPeriod> kPeriodCells[] = {
    SOMRAT_CELL(TWorkPeriod, NlCol::BegDate, period.fBeg), SOMRAT_CELL(TWorkPeriod, NlCol::EndDate, period.fEnd),
    SOMRAT_CELL(TWorkPeriod, NlCol::Post, post),           SOMRAT_CELL(TWorkPeriod, NlCol::PostStaff, post_staff),
    SOMRAT_CELL(TWorkPeriod, NlCol::Basis1, basis[0]),     SOMRAT_CELL(TWorkPeriod, NlCol::Basis2, basis[1]),
    SOMRAT_CELL(TWorkPeriod, NlCol::Basis3, basis[2]),     SOMRAT_CELL(TWorkPeriod, NlCol::List12, list12),
    SOMRAT_CELL(TWorkPeriod, NlCol::DopTariff, dopTariff), SOMRAT_CELL(TWorkPeriod, NlCol::UtClass, utClass),
    SOMRAT_CELL(TWorkPeriod, NlCol::TerrCond, TerrCond),   SOMRAT_CELL(TWorkPeriod, NlCol::Stag, stag),
    SOMRAT_CELL(TWorkPeriod, NlCol::FactMH, factMH),       SOMRAT_CELL(TWorkPeriod, NlCol::FactDM, factDM),
    SOMRAT_CELL(TWorkPeriod, NlCol::Rate, rate),           SOMRAT_CELL(TWorkPeriod, NlCol::Hours, hours),
    SOMRAT_CELL(TWorkPeriod, NlCol::Comment, comment),
};

#undef SOMRAT_CELL

// c is indexed by column number, so it must hold at least one cell past the largest column in the
// table.
template <class Record> void fillCells(QString *c, std::span<const CellField<Record>> fields, const Record &r)
{
    for (const auto &f : fields)
        c[f.column] = f.at(const_cast<Record &>(r));
}

template <class Record> Record readRow(const TGrid &g, int row, std::span<const CellField<Record>> fields)
{
    // Starts from a default record, so any field without a table line keeps its default value.
    Record r;
    for (const auto &f : fields)
        f.at(r) = g.cell(row, f.column);
    return r;
}

template <class Record> void writeRow(TGrid &g, int row, std::span<const CellField<Record>> fields, const Record &r)
{
    for (const auto &f : fields)
        g.setCell(row, f.column, f.at(const_cast<Record &>(r)));
}

} // namespace

void fillPositionCells(QString *c, const TListPosition &p)
{
    fillCells<TListPosition>(c, kPositionCells, p);
}

void fillEmployeeCells(QString *c, const TEmployee &e, const QString &address)
{
    fillCells<TEmployee>(c, kEmployeeCells, e);
    // Replaces whatever the record's own address put there.
    c[NlCol::Address] = address;
}

void fillPeriodCells(QString *c, const TWorkPeriod &w)
{
    fillCells<TWorkPeriod>(c, kPeriodCells, w);
}

TListPosition positionOfRow(const TGrid &g, int row)
{
    return readRow<TListPosition>(g, row, kPositionCells);
}

TEmployee employeeOfRow(const TGrid &g, int row)
{
    return readRow<TEmployee>(g, row, kEmployeeCells);
}

TWorkPeriod periodOfRow(const TGrid &g, int row)
{
    return readRow<TWorkPeriod>(g, row, kPeriodCells);
}

TListPosition storedPositionOfRow(const TGrid &g, int row, const QString &tariffMark)
{
    TListPosition p = positionOfRow(g, row);
    p.dopTariff = TCellRules::storedTariff(p.dopTariff, tariffMark);
    return p;
}

TWorkPeriod storedPeriodOfRow(const TGrid &g, int row, const QString &tariffMark)
{
    TWorkPeriod w = periodOfRow(g, row);
    w.dopTariff = TCellRules::storedTariff(w.dopTariff, tariffMark);
    // Only an exact "*" is dropped; a class with any other text stays as typed.
    if (w.utClass == QStringLiteral("*"))
        w.utClass.clear();
    return w;
}

void writePositionRow(TGrid &g, int row, const TListPosition &p)
{
    // Only the table's columns are written; the row's other cells keep their text.
    writeRow<TListPosition>(g, row, kPositionCells, p);
}

void writeEmployeeRow(TGrid &g, int row, const TEmployee &e)
{
    writeRow<TEmployee>(g, row, kEmployeeCells, e);
}

void writePeriodRow(TGrid &g, int row, const TWorkPeriod &w)
{
    writeRow<TWorkPeriod>(g, row, kPeriodCells, w);
}
