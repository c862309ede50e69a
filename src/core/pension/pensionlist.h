#pragma once

#include "model/search.h"
#include "pension/pensionright.h"

#include <QDate>
#include <QList>

class QSqlDatabase;

// One employee of a list with the date of the right computed for them.
struct PensionRightRow {
    PensionEmployee employee; // as the retirement list shows them, with the date typed in the list
    Pension::Result result;
};

// The retirement list with the computed dates of the right.
namespace PensionList {

enum class By {
    Typed,    // the pension date typed in the list falls in the period
    Computed, // the computed date of the right falls in the period
};

// The employees of the list whose date (typed or computed) falls between from and to, both
// included, each with the date of the right computed for them; in the order of the retirement list.
// Throws SomratError.
QList<PensionRightRow> find(int listId, const QDate &from, const QDate &to, By by, bool forecast,
                            const QSqlDatabase &db);

// The columns the retirement list adds to its own: "Право (расчет)", "Назначение (расчет)", "Пункт".
QStringList computedHeaders();
QStringList computedCells(const Pension::Result &result);

// The list holds a pension date typed by somebody and it is not the date computed.
bool differs(const PensionRightRow &row);

} // namespace PensionList
