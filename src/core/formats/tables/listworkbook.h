#pragma once

#include "formats/tables/xlsxbook.h"

#include <QString>
#include <QStringList>

class TSubdivision;
class TGrid;

// A list, or one subdivision of it, as a workbook: the sheet "Позиции" (one row per position,
// after the subdivision's number, name and section) and the sheet "Поименный список" (one row per
// work period, after the subdivision's number and section, with every column of the editor's name
// list under the editor's captions). The name-list sheet reads back through the table import.
class ListWorkbook {
public:
    explicit ListWorkbook(const QString &fileName);

    // The subdivision's positions and name list as stored.
    void addSubdivision(const TSubdivision &s);
    // What the editor's tables hold: the positions grid and the name-list grid.
    void addGrids(const QString &num, const QString &name, const QString &section, const TGrid &positions,
                  const TGrid &nameList);
    // SomratError naming the file.
    void close() { fBook.close(); }

    // The captions of the name-list sheet (the subdivision's two columns first).
    static QList<SheetColumn> nameListColumns();
    static QList<SheetColumn> positionColumns();

private:
    XlsxBook fBook;
    XlsxSheet &fPositions;
    XlsxSheet &fNameList;
};

// Writes a stored list (subdivId -1) or one subdivision of it, reading one subdivision at a time.
void writeListWorkbook(int listId, const QString &fileName, int subdivId = -1);
