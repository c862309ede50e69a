#include "db/searchqueries.h"

#include "app/datetext.h"
#include "app/error.h"
#include "db/cardstore.h"
#include "db/database.h"

#include <QSqlQuery>
#include <QVariantList>

namespace SearchQueries {

namespace {

void requireList(int listId)
{
    if (!listExists(listId))
        throw SomratError(QStringLiteral("В базе данных нет перечня с ключом %1").arg(listId));
}

// The day number DateValue gives for a date.
qint64 dayNumber(const QDate &d)
{
    return DateText::zeroDate().daysTo(d);
}

} // namespace

QList<FoundEmployee> findEmployees(int listId, const FindCriteria &criteria)
{
    requireList(listId);
    const FindCriteria c = criteria.trimmed();
    // Only the criteria given become conditions: an empty one must not drop a person whose stored
    // value is missing. The statement text is made of fixed pieces; the masks are bound.
    QString where;
    QVariantList values{listId};
    auto add = [&](const char *column, const QString &mask) {
        if (mask.isEmpty())
            return;
        where += QStringLiteral(" AND MaskMatch(") + QLatin1String(column) + QStringLiteral(", ?)");
        values << mask;
    };
    add("e.num", c.num);
    add("e.fam", c.fam);
    add("e.nam", c.nam);
    add("e.ot", c.ot);
    add("wp.list1_2", c.list12);
    QString basis;
    if (!c.basis.isEmpty()) {
        basis = QStringLiteral(" AND MaskMatch(pb.name, ?)");
        values << c.basis;
    }
    // One row per employee, profession and list code whose work periods have a fitting basis; the
    // bases shown are those of the first such period, in stored order.
    const QString sql =
        QStringLiteral("SELECT s.name, s.sectionName, e.num, e.fam, e.nam, e.ot, g.post, g.list12, g.p_id,\n"
                       " e.subdiv_id, e.empl_id,\n"
                       " (SELECT group_concat(b.name, ' ') FROM (SELECT name FROM PrivilegeBasis\n"
                       "   WHERE period_id = g.p_id ORDER BY privBasis_id) AS b)\n"
                       "FROM (SELECT wp.empl_id AS empl_id, wp.post_staff AS post, wp.list1_2 AS list12,\n"
                       "        min(wp.period_id) AS p_id\n"
                       "      FROM Subdivision s JOIN Employee e ON e.subdiv_id = s.subdiv_id\n"
                       "        JOIN WorkPeriod wp ON wp.empl_id = e.empl_id\n"
                       "      WHERE s.list_id = ?") +
        where +
        QStringLiteral("\n        AND EXISTS (SELECT 1 FROM PrivilegeBasis pb WHERE pb.period_id = wp.period_id") +
        basis +
        QStringLiteral(")\n"
                       "      GROUP BY wp.empl_id, wp.post_staff, wp.list1_2) AS g\n"
                       "  JOIN Employee e ON e.empl_id = g.empl_id\n"
                       "  JOIN Subdivision s ON s.subdiv_id = e.subdiv_id\n"
                       "ORDER BY s.name, s.sectionName, e.fam, e.nam, e.ot, e.empl_id, g.post, g.list12");
    QSqlQuery q = dbExec(sql, values);
    QList<FoundEmployee> rows;
    while (dbNext(q)) {
        FoundEmployee r;
        r.name = q.value(0).toString();
        r.sName = q.value(1).toString();
        r.num = q.value(2).toString();
        r.fam = q.value(3).toString();
        r.nam = q.value(4).toString();
        r.ot = q.value(5).toString();
        r.post = q.value(6).toString();
        r.list12 = q.value(7).toString();
        r.p_id = q.value(8).toInt();
        r.s_id = q.value(9).toInt();
        r.e_id = q.value(10).toInt();
        r.bases = q.value(11).toString();
        rows.append(std::move(r));
    }
    return rows;
}

QList<PensionEmployee> toPension(int listId, const QDate &from, const QDate &to)
{
    requireList(listId);
    QList<PensionEmployee> rows;
    if (!from.isValid() || !to.isValid() || from > to)
        return rows;
    QSqlQuery q = dbExec(
        QStringLiteral("SELECT s.name, s.sectionName, e.num, e.fam, e.nam, e.ot, e.pensionDate, e.subdiv_id, e.empl_id\n"
                       "FROM Subdivision s JOIN Employee e ON e.subdiv_id = s.subdiv_id\n"
                       "WHERE s.list_id = ? AND DateValue(e.pensionDate) BETWEEN ? AND ?\n"
                       "ORDER BY s.name, s.sectionName, e.fam, e.nam, e.ot, e.empl_id"),
        {listId, dayNumber(from), dayNumber(to)});
    while (dbNext(q)) {
        PensionEmployee r;
        r.name = q.value(0).toString();
        r.sName = q.value(1).toString();
        r.num = q.value(2).toString();
        r.fam = q.value(3).toString();
        r.nam = q.value(4).toString();
        r.ot = q.value(5).toString();
        r.pens = q.value(6).toString();
        r.s_id = q.value(7).toInt();
        r.e_id = q.value(8).toInt();
        rows.append(std::move(r));
    }
    return rows;
}

} // namespace SearchQueries
