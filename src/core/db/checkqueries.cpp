/*
 * Builds the rows the whole-list check reads. Two queries first collect the keys of the list's
 * subdivisions that have a matching position, and a third reads the subdivisions themselves,
 * marking each row by looking its key up in those two sets.
 */
#include "db/checkqueries.h"

#include "db/database.h"

#include <QSet>
#include <QSqlQuery>

namespace Queries {

namespace {
// Collects the first column of every remaining row as an int; a key returned twice is kept once.
QSet<int> keys(QSqlQuery q)
{
    QSet<int> r;
    while (q.next())
        r.insert(q.value(0).toInt());
    return r;
}
} // namespace

QList<CheckSubdivRow> subdivisionsForCheck(int listId)
{
    const QSet<int> heating = keys(dbExec(QStringLiteral("SELECT DISTINCT p.subdiv_id FROM ListPos p JOIN Subdivision s "
                                                         "ON s.subdiv_id = p.subdiv_id WHERE s.list_id = ? AND "
                                                         "p.list1_2 = ?"),
                                          {listId, QStringLiteral("23200000-13786")}));
    // A subdivision counts here through one of six list position codes, or through a basis row
    // with one of two names on any of its positions.
    const QSet<int> navigation = keys(dbExec(
        QStringLiteral("SELECT DISTINCT p.subdiv_id FROM ListPos p JOIN Subdivision s ON s.subdiv_id = p.subdiv_id "
                       "WHERE s.list_id = ? AND (p.list1_2 IN (?, ?, ?, ?, ?, ?) OR EXISTS (SELECT 1 FROM "
                       "PrivilegeBasis pb WHERE pb.position_id = p.position_id AND pb.name IN (?, ?)))"),
        {listId, QStringLiteral("23003010"), QStringLiteral("23003010-13156"), QStringLiteral("23003010-13502"),
         QStringLiteral("23003010-14706"), QStringLiteral("23003010-23484"), QStringLiteral("23003010-25410"),
         QStringLiteral("27-9"), QStringLiteral("27-12")}));

    // Unnamed subdivisions come first; subdiv_id settles equal names, so the order is fixed.
    QSqlQuery q = dbExec(QStringLiteral("SELECT subdiv_id, name, num, sectionName FROM Subdivision WHERE list_id = ? "
                                        "ORDER BY name NULLS FIRST, subdiv_id"),
                         {listId});
    QList<CheckSubdivRow> rows;
    while (q.next()) {
        CheckSubdivRow r;
        r.subdiv_id = q.value(0).toInt();
        r.name = q.value(1).toString();
        r.num = q.value(2).toString();
        r.sectionName = q.value(3).toString();
        r.heatingPosition = heating.contains(r.subdiv_id);
        r.navigationPosition = navigation.contains(r.subdiv_id);
        rows.append(r);
    }
    return rows;
}

} // namespace Queries
