/*
 * Builds the retirement list with the computed rights. find picks the employees either by the
 * pension date typed in the list (Typed) or takes every candidate of the list (Computed). It
 * matches each one to the result that PersonService computed for the whole list, keyed by the
 * canonical insurance number, and fills the three computed cells. computedCells and differs are
 * also used by the report code, so the list and the printout show the same values.
 */
#include "pension/pensionlist.h"

#include "app/datetext.h"
#include "db/searchqueries.h"
#include "model/snils.h"
#include "pension/personservice.h"

namespace PensionList {

QList<PensionRightRow> find(int listId, const QDate &from, const QDate &to, By by, bool forecast,
                            const QSqlDatabase &db)
{
    QList<PensionRightRow> rows;
    // An invalid or reversed period returns an empty list before any query runs.
    if (!from.isValid() || !to.isValid() || from > to)
        return rows;
    const QList<PensionEmployee> employees =
        by == By::Typed ? SearchQueries::toPension(listId, from, to, db) : SearchQueries::pensionCandidates(listId, db);
    if (employees.isEmpty())
        return rows;
    const QHash<QString, Pension::Result> results = PersonService::computeForList(listId, forecast, db);
    for (const PensionEmployee &e : employees) {
        // An employee whose number has no computed result gets a default Pension::Result, so their
        // computed cells stay empty.
        PensionRightRow r{e, results.value(CanonicalSnils(e.num.trimmed()))};
        const QStringList computed = computedCells(r.result);
        r.employee.right = computed[0];
        r.employee.grant = computed[1];
        r.employee.point = computed[2];
        r.employee.differs = differs(r);
        // With Computed, the candidates are not filtered by any query, so the period is applied
        // here to the computed date, both ends included; a row with no computed date is dropped.
        if (by == By::Computed &&
            !(r.result.rightDate.isValid() && r.result.rightDate >= from && r.result.rightDate <= to))
            continue;
        rows.append(std::move(r));
    }
    return rows;
}

QStringList computedHeaders()
{
    return {QStringLiteral("Право (расчет)"), QStringLiteral("Назначение (расчет)"), QStringLiteral("Пункт")};
}

QStringList computedCells(const Pension::Result &result)
{
    auto date = [](const QDate &d) { return d.isValid() ? DateText::format(d) : QString(); };
    return {date(result.rightDate), date(result.grantDate), result.point};
}

bool differs(const PensionRightRow &row)
{
    const QString typed = row.employee.pens.trimmed();
    if (DateText::isEmpty(typed) || typed.isEmpty())
        return false;
    // An invalid computed date compares as an empty text, so any typed date then counts as
    // different.
    const QString computed = row.result.rightDate.isValid() ? DateText::format(row.result.rightDate) : QString();
    return DateText::normalize(typed) != computed;
}

} // namespace PensionList
