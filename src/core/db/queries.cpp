/*
 * Runs the read-only statements that several windows share. These are the subdivision table of a
 * list, with counts of positions and employees in the chosen order, the stored lists with their
 * period as text, a subdivision found by number and section, a work period's basis codes, and a
 * profession name from the classifier database. Each function binds its values, runs through
 * dbExec or dbScalar, and copies the rows into plain structs or texts.
 */
#include "db/queries.h"

#include "db/database.h"

#include <QSqlQuery>

namespace Queries {

QString subdivisionsQueryText(SubdivOrder order)
{
    // The counts come from correlated subqueries, so a subdivision without positions or employees
    // still appears, with 0. The inner select gives the outer ORDER BY the aliases ss, posCount
    // and emplCount. A missing section becomes an empty text, compared without letter case.
    static const QString base =
        QStringLiteral("SELECT * FROM (SELECT s.subdiv_id AS subdiv_id, s.num AS num, s.name AS name,\n"
                       "coalesce(s.sectionName, '') COLLATE RU_NOCASE AS ss,\n"
                       "(SELECT count(*) FROM ListPos p WHERE p.subdiv_id = s.subdiv_id) AS posCount,\n"
                       "(SELECT count(*) FROM Employee e WHERE e.subdiv_id = s.subdiv_id) AS emplCount,\n"
                       "s.version AS version\n"
                       "FROM Subdivision AS s WHERE s.list_id = ?) AS s2\n");
    QString orderBy;
    switch (order) {
    case SubdivOrder::Default: orderBy = QStringLiteral("ORDER BY name NULLS FIRST, ss"); break;
    // A function result carries no collation: the collation is named again after UCASE.
    case SubdivOrder::Number: orderBy = QStringLiteral("ORDER BY val(num), num, UCASE(ss) COLLATE RU_NOCASE"); break;
    case SubdivOrder::Name: orderBy = QStringLiteral("ORDER BY name NULLS FIRST, UCASE(ss) COLLATE RU_NOCASE"); break;
    case SubdivOrder::Section: orderBy = QStringLiteral("ORDER BY UCASE(ss) COLLATE RU_NOCASE"); break;
    case SubdivOrder::PosCount: orderBy = QStringLiteral("ORDER BY posCount"); break;
    case SubdivOrder::EmplCount: orderBy = QStringLiteral("ORDER BY emplCount"); break;
    }
    // Equal keys keep the order the subdivisions were stored in, on every engine.
    return base + orderBy + QStringLiteral(", subdiv_id");
}

QList<SubdivRow> subdivisions(int listId, SubdivOrder order)
{
    QSqlQuery q = dbExec(subdivisionsQueryText(order), {listId});
    QList<SubdivRow> rows;
    // The values are read in SubdivRow's field order: key, number, name, section, position count,
    // employee count, version.
    while (dbNext(q))
        rows.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                     q.value(4).toInt(), q.value(5).toInt(), q.value(6).toInt()});
    return rows;
}

QList<ListRow> lists(ListOrder order)
{
    QString orderBy;
    switch (order) {
    // Every order ends with list_id, so lists equal in name and year, or in number and year, keep
    // one order from read to read.
    case ListOrder::ByName: orderBy = QStringLiteral("ORDER BY name NULLS FIRST, lstYear, list_id"); break;
    case ListOrder::ByYear: orderBy = QStringLiteral("ORDER BY lstYear, name NULLS FIRST, list_id"); break;
    case ListOrder::ByRegnum: orderBy = QStringLiteral("ORDER BY regNum NULLS FIRST, lstYear, list_id"); break;
    }
    // The period texts are bound in the order of the placeholders. lstPeriod 6 gives "полугодие",
    // 3 gives "I квартал" and 9 gives "9 месяцев"; any other value, NULL included, falls to ELSE
    // and gives "год".
    QSqlQuery q = dbExec(
        QStringLiteral("SELECT list_id, lstYear, "
                       "CASE lstPeriod WHEN 6 THEN ? WHEN 3 THEN ? WHEN 9 THEN ? ELSE ? END, "
                       "regNum, name FROM List ") +
            orderBy,
        {QStringLiteral("полугодие"), QStringLiteral("I квартал"), QStringLiteral("9 месяцев"), QStringLiteral("год")});
    QList<ListRow> rows;
    while (dbNext(q))
        rows.append({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString(), q.value(3).toString(),
                     q.value(4).toString()});
    return rows;
}

int insertedSubdivId(const QString &num, const QString &sectionName, int listId)
{
    // A null section is bound as an empty text, so it matches a stored NULL section through
    // coalesce.
    const QVariant id = dbScalar(QStringLiteral("SELECT subdiv_id FROM Subdivision WHERE num = ? "
                                                "AND coalesce(sectionName, '') COLLATE RU_NOCASE = ? AND list_id = ?"),
                                 {num, sectionName.isNull() ? QStringLiteral("") : sectionName, listId});
    // An invalid result, that is no matching row, gives -1.
    return id.isValid() ? id.toInt() : -1;
}

QStringList basisCodesOfPeriod(int periodId)
{
    QSqlQuery q =
        dbExec(QStringLiteral("SELECT name FROM PrivilegeBasis WHERE period_id = ? ORDER BY privBasis_id"), {periodId});
    QStringList r;
    while (dbNext(q))
        r << q.value(0).toString();
    return r;
}

QString okpdtrName(const QString &kod)
{
    // ORDER BY rowid with only the first row read: for a code listed twice, the first stored name
    // wins.
    QSqlQuery q = dbExec(classifDb(), QStringLiteral("SELECT name FROM OKPDTR WHERE kod = ? ORDER BY rowid"), {kod});
    return dbNext(q) ? q.value(0).toString() : QString();
}

} // namespace Queries
