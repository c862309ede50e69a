#pragma once

#include <QString>

class TEmployee;
class TGrid;
class TListPosition;
class TWorkPeriod;

// The table cells of a record, by the editor's column numbers (PosCol, NlCol). One table per
// record says which field stands in which column; filling a row, reading a record back and
// writing it into a grid walk it. The editor's grids and the workbook's sheets take their rows
// from here.

// Written straight into a row of cells; the row's other cells stay as they are.
void fillPositionCells(QString *c, const TListPosition &p);
void fillEmployeeCells(QString *c, const TEmployee &e, const QString &address);
void fillPeriodCells(QString *c, const TWorkPeriod &w);

// The record a grid row holds (the employee's fired flag is no cell and stays unset).
TListPosition positionOfRow(const TGrid &g, int row);
TEmployee employeeOfRow(const TGrid &g, int row);
TWorkPeriod periodOfRow(const TGrid &g, int row);
// The same as the save stores it: the tariff cell as TCellRules::storedTariff gives it with this
// tariff mark, and a period's class "*" (set by the program where none applies) as nothing.
TListPosition storedPositionOfRow(const TGrid &g, int row, const QString &tariffMark);
TWorkPeriod storedPeriodOfRow(const TGrid &g, int row, const QString &tariffMark);

// The record's cells written into a grid row with TGrid::setCell.
void writePositionRow(TGrid &g, int row, const TListPosition &p);
void writeEmployeeRow(TGrid &g, int row, const TEmployee &e);
void writePeriodRow(TGrid &g, int row, const TWorkPeriod &w);
