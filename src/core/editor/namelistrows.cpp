/*
 * Walks the name list's rows and its search text: up from a row to its employee row, down to that
 * employee's last row, forward through rows for the search panel's criteria, and reshapes the
 * insurance-number search text as it is typed. Rows whose data has rowType 2 count as
 * continuations of the row above.
 */
#include "editor/namelistrows.h"

#include "editor/columns.h"
#include "editor/grid.h"

namespace NameListRows {

int employeeRowOf(const TGrid &nl, int row)
{
    int r = row;
    // Also stops at row 1 or at a row without data, so a row lacking data ends the walk as though
    // it were the employee row.
    while (r > 1 && nl.data(r) && nl.data(r)->rowType == 2)
        --r;
    return r;
}

int lastRowOfEmployee(const TGrid &nl, int row)
{
    int r = row;
    while (r + 1 < nl.trailingRow() && nl.data(r + 1) && nl.data(r + 1)->rowType == 2)
        ++r;
    return r;
}

int findNameListRow(const TGrid &nl, const QString &snils, const QString &fam, const QString &nam, const QString &post,
                    int startRow)
{
    if (snils.isEmpty() && fam.isEmpty() && nam.isEmpty() && post.isEmpty())
        return -1;
    // Row 0 is never searched, even when startRow is 0 or negative.
    for (int r = startRow == -1 ? 1 : qMax(1, startRow); r < nl.rowCount(); ++r) {
        if (!snils.isEmpty() && !nl.cell(r, NlCol::Snils).startsWith(snils))
            continue;
        if (!fam.isEmpty() && !nl.cell(r, NlCol::Fam).startsWith(fam, Qt::CaseInsensitive))
            continue;
        if (!nam.isEmpty() && !nl.cell(r, NlCol::Nam).startsWith(nam, Qt::CaseInsensitive))
            continue;
        // The profession must match whole, unlike the other three criteria, which only need to be
        // a prefix.
        if (!post.isEmpty() && nl.cell(r, NlCol::PostStaff).compare(post, Qt::CaseInsensitive) != 0)
            continue;
        return r;
    }
    return -1;
}

QString formatSnilsSearch(const QString &text, bool deleting)
{
    const qsizetype n = text.size();
    if (deleting) {
        // Example: Backspace on "123-" leaves "123" (n = 3), which is cut to "12", so the
        // automatic separator goes together with the digit before it.
        if (n == 3 || n == 7 || n == 11)
            return text.left(n - 1);
        return text;
    }
    // Example: typing the third digit gives "123", returned as "123-"; at 11 characters
    // ("123-456-789") a blank is appended instead.
    if (n == 3 || n == 7)
        return text + QLatin1Char('-');
    if (n == 11)
        return text + QLatin1Char(' ');
    return text;
}

} // namespace NameListRows
