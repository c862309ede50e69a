#include "db/rowversion.h"

#include "db/database.h"

namespace RowVersion {

namespace {
int storedVersion(const QString &sql, int key)
{
    const QVariant v = dbScalar(sql, {key});
    return v.isValid() ? v.toInt() : -1;
}
} // namespace

int subdivisionVersion(int subdivId)
{
    return storedVersion(QStringLiteral("SELECT version FROM Subdivision WHERE subdiv_id = ?"), subdivId);
}

int listVersion(int listId)
{
    return storedVersion(QStringLiteral("SELECT version FROM List WHERE list_id = ?"), listId);
}

int claimSubdivision(int subdivId, int expected)
{
    QSqlQuery q =
        dbExec(QStringLiteral("UPDATE Subdivision SET version = version + 1 WHERE subdiv_id = ? AND version = ?"),
               {subdivId, expected});
    if (q.numRowsAffected() == 1)
        return expected + 1;
    const bool gone = subdivisionVersion(subdivId) < 0;
    throw StaleError(StaleError::Kind::Subdivision, gone, gone ? kSubdivisionGone : kSubdivisionChanged);
}

int claimList(int listId, int expected)
{
    QSqlQuery q = dbExec(QStringLiteral("UPDATE List SET version = version + 1 WHERE list_id = ? AND version = ?"),
                         {listId, expected});
    if (q.numRowsAffected() == 1)
        return expected + 1;
    const bool gone = listVersion(listId) < 0;
    throw StaleError(StaleError::Kind::Card, gone, gone ? kListGone : kCardChanged);
}

bool touchSubdivision(int subdivId)
{
    return dbExec(QStringLiteral("UPDATE Subdivision SET version = version + 1 WHERE subdiv_id = ?"), {subdivId})
               .numRowsAffected() > 0;
}

void touchSubdivisionOfEmployee(int emplId)
{
    dbExec(QStringLiteral("UPDATE Subdivision SET version = version + 1 WHERE subdiv_id IN "
                          "(SELECT subdiv_id FROM Employee WHERE empl_id = ?)"),
           {emplId});
}

void touchSubdivisionOfPeriod(int periodId)
{
    dbExec(QStringLiteral("UPDATE Subdivision SET version = version + 1 WHERE subdiv_id IN "
                          "(SELECT e.subdiv_id FROM Employee e JOIN WorkPeriod w ON w.empl_id = e.empl_id "
                          "WHERE w.period_id = ?)"),
           {periodId});
}

void touchSubdivisionOfPosition(int positionId)
{
    dbExec(QStringLiteral("UPDATE Subdivision SET version = version + 1 WHERE subdiv_id IN "
                          "(SELECT subdiv_id FROM ListPos WHERE position_id = ?)"),
           {positionId});
}

bool touchList(int listId)
{
    return dbExec(QStringLiteral("UPDATE List SET version = version + 1 WHERE list_id = ?"), {listId})
               .numRowsAffected() > 0;
}

void requireSubdivisionsUnchanged(const QList<Shown> &shown)
{
    for (const Shown &s : shown) {
        // The compare-and-set also holds the row until the deletion commits, so nobody saves into
        // it in between; one that is gone already needs no deleting.
        QSqlQuery q =
            dbExec(QStringLiteral("UPDATE Subdivision SET version = version + 1 WHERE subdiv_id = ? AND version = ?"),
                   {s.id, s.version});
        if (q.numRowsAffected() != 1 && subdivisionVersion(s.id) >= 0)
            throw StaleError(StaleError::Kind::List, false, kListChanged);
    }
}

} // namespace RowVersion
