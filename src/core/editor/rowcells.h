#pragma once

#include <QString>

class TEmployee;
class TListPosition;
class TWorkPeriod;

// The table cells of a stored record, written straight into a row of cells indexed by the editor's
// column numbers (PosCol, NlCol); the row's other cells stay as they are. The editor's grids and
// the workbook's sheets take their rows from here.
void fillPositionCells(QString *c, const TListPosition &p);
void fillEmployeeCells(QString *c, const TEmployee &e, const QString &address);
void fillPeriodCells(QString *c, const TWorkPeriod &w);
