#include "db/searchqueries.h"

#include "app/datetext.h"
#include "app/error.h"
#include "db/database.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QVariantList>

namespace SearchQueries {

namespace {

void requireList(int listId, const QSqlDatabase &db)
{
    QSqlQuery q = dbExec(db, QStringLiteral("SELECT 1 FROM List WHERE list_id = ?"), {listId});
    if (!dbNext(q))
        throw SomratError(QStringLiteral("В базе данных нет перечня с ключом %1").arg(listId));
}

// One copy of each text that repeats from row to row (subdivisions, first names, professions,
// codes): a result of hundreds of thousands of rows then holds little more than its surnames.
class TextPool {
public:
    QString operator()(const QVariant &v)
    {
        QString t = v.toString();
        const auto it = fTexts.constFind(t);
        if (it != fTexts.constEnd())
            return *it;
        fTexts.insert(t);
        return t;
    }

private:
    QSet<QString> fTexts;
};

// The day number DateValue gives for a date.
qint64 dayNumber(const QDate &d)
{
    return DateText::zeroDate().daysTo(d);
}

// The professions and privilege bases of the employees found by pensionRows(), each once in the
// order of their work periods: one statement for all of them, with the same condition.
void addPostsAndBases(const QString &condition, const QVariantList &values, const QHash<int, qsizetype> &rowOf,
                      QList<PensionEmployee> &rows, const QSqlDatabase &db)
{
    if (rows.isEmpty())
        return;
    QSqlQuery q = dbExec(db,
                         QStringLiteral("SELECT wp.empl_id, wp.post_staff, pb.name\n"
                                        "FROM Subdivision s JOIN Employee e ON e.subdiv_id = s.subdiv_id\n"
                                        "  JOIN WorkPeriod wp ON wp.empl_id = e.empl_id\n"
                                        "  LEFT JOIN PrivilegeBasis pb ON pb.period_id = wp.period_id\n"
                                        "WHERE s.list_id = ? AND ") +
                             condition + QStringLiteral("\nORDER BY wp.empl_id, wp.period_id, pb.privBasis_id"),
                         values);
    QHash<int, QStringList> posts, bases;
    while (dbNext(q)) {
        const int empl = q.value(0).toInt();
        const QString post = q.value(1).toString().trimmed(), basis = q.value(2).toString().trimmed();
        QStringList &p = posts[empl], &b = bases[empl];
        if (!post.isEmpty() && !p.contains(post))
            p.append(post);
        if (!basis.isEmpty() && !b.contains(basis))
            b.append(basis);
    }
    for (auto it = rowOf.cbegin(); it != rowOf.cend(); ++it) {
        PensionEmployee &r = rows[it.value()];
        r.posts = posts.value(it.key()).join(QStringLiteral("; "));
        r.bases = bases.value(it.key()).join(QLatin1Char(' '));
    }
}

} // namespace

QList<FoundEmployee> findEmployees(int listId, const FindCriteria &criteria, const QSqlDatabase &db)
{
    requireList(listId, db);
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
                       "ORDER BY s.name NULLS FIRST, s.sectionName NULLS FIRST, e.fam NULLS FIRST, e.nam NULLS FIRST, "
                       "e.ot NULLS FIRST, e.empl_id, g.post NULLS FIRST, g.list12 NULLS FIRST");
    QSqlQuery q = dbExec(db, sql, values);
    QList<FoundEmployee> rows;
    TextPool pool;
    while (dbNext(q)) {
        FoundEmployee r;
        r.name = pool(q.value(0));
        r.sName = pool(q.value(1));
        r.num = q.value(2).toString();
        r.fam = pool(q.value(3));
        r.nam = pool(q.value(4));
        r.ot = pool(q.value(5));
        r.post = pool(q.value(6));
        r.list12 = pool(q.value(7));
        r.p_id = q.value(8).toInt();
        r.s_id = q.value(9).toInt();
        r.e_id = q.value(10).toInt();
        r.bases = pool(q.value(11));
        rows.append(std::move(r));
    }
    return rows;
}

namespace {

// The retirement list's rows of the employees of a list that meet the condition on the employee
// (e), with the values bound to it after the list id.
QList<PensionEmployee> pensionRows(int listId, const QString &condition, const QVariantList &bound,
                                   const QSqlDatabase &db)
{
    const QVariantList values = QVariantList{listId} + bound;
    QSqlQuery q =
        dbExec(db,
               QStringLiteral(
                   "SELECT s.name, s.sectionName, e.num, e.fam, e.nam, e.ot, e.pensionDate, e.subdiv_id, e.empl_id,\n"
                   " e.birthDate\n"
                   "FROM Subdivision s JOIN Employee e ON e.subdiv_id = s.subdiv_id\n"
                   "WHERE s.list_id = ? AND ") +
                   condition +
                   QStringLiteral("\nORDER BY s.name NULLS FIRST, s.sectionName NULLS FIRST, e.fam NULLS FIRST, "
                                  "e.nam NULLS FIRST, e.ot NULLS FIRST, e.empl_id"),
               values);
    QList<PensionEmployee> rows;
    TextPool pool;
    QHash<int, qsizetype> rowOf; // by employee
    while (dbNext(q)) {
        PensionEmployee r;
        r.name = pool(q.value(0));
        r.sName = pool(q.value(1));
        r.num = q.value(2).toString();
        r.fam = pool(q.value(3));
        r.nam = pool(q.value(4));
        r.ot = pool(q.value(5));
        r.pens = pool(q.value(6));
        r.s_id = q.value(7).toInt();
        r.e_id = q.value(8).toInt();
        r.birth = DateText::normalize(q.value(9).toString());
        if (const auto age = ageOn(r.birth, DateText::parse(r.pens).value_or(QDate())))
            r.age = QString::number(*age);
        rowOf.insert(r.e_id, rows.size());
        rows.append(std::move(r));
    }
    addPostsAndBases(condition, values, rowOf, rows, db);
    return rows;
}

} // namespace

QList<PensionEmployee> toPension(int listId, const QDate &from, const QDate &to, const QSqlDatabase &db)
{
    requireList(listId, db);
    if (!from.isValid() || !to.isValid() || from > to)
        return {};
    return pensionRows(listId, QStringLiteral("DateValue(e.pensionDate) BETWEEN ? AND ?"),
                       {dayNumber(from), dayNumber(to)}, db);
}

QList<PensionEmployee> pensionCandidates(int listId, const QSqlDatabase &db)
{
    requireList(listId, db);
    return pensionRows(listId, QStringLiteral("1 = 1"), {}, db);
}

} // namespace SearchQueries
