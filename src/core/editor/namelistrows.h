#pragma once

#include <QString>

class TGrid;

// Finding rows in the name list: an employee's first and last row, the search of the editor's
// search panel and the text of its insurance-number field.
namespace NameListRows {

// The first row of the employee that `row` belongs to (the nearest employee row above).
int employeeRowOf(const TGrid &nl, int row);
// The last row of that employee (its last period row, or the employee row itself).
int lastRowOfEmployee(const TGrid &nl, int row);
// The first row from startRow on (1 when -1) where every given criterion holds; -1 when none holds
// or all are empty. The number must begin the insurance number; surname and first name begin
// theirs and the profession equals, ignoring case.
int findNameListRow(const TGrid &nl, const QString &snils, const QString &fam, const QString &nam, const QString &post,
                    int startRow);
// The insurance-number search field after typing: "-" after 3 and 7 characters, a blank after
// 11; after Backspace or Delete a length of 3, 7 or 11 is cut to 2, 6 or 10.
QString formatSnilsSearch(const QString &text, bool deleting);

} // namespace NameListRows
