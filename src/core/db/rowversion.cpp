/*
 * Keeps an integer version in each Subdivision and List row for optimistic concurrency. A reader
 * notes the version it saw, through subdivisionVersion, listVersion or holdSubdivisions. A writer
 * then claims the row with a compare-and-set that raises the version only if it still equals the
 * noted one; otherwise it throws StaleError, telling a deleted row from a changed one. The touch
 * functions raise the version unconditionally after a change to a subdivision's employees, periods
 * or positions, so every version noted before goes stale.
 */
#include "db/rowversion.h"

#include "db/database.h"

#include <algorithm>

namespace RowVersion {

namespace {
int storedVersion(const QString &sql, int key)
{
    // A missing row gives -1; callers take a negative version to mean the row is gone.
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
    // One updated row means nobody saved in between. The new version is returned so the caller can
    // claim again without rereading: expected 4 leaves the row at 5 and returns 5.
    if (q.numRowsAffected() == 1)
        return expected + 1;
    // No row updated: a reread tells a deleted subdivision (-1) from one whose version moved, and
    // the message is chosen from that.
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

QHash<int, int> holdSubdivisions(QList<int> ids)
{
    // Sorting and removing duplicates binds each key once and takes the rows in ascending key
    // order, the same order requireSubdivisionsUnchanged uses.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    // Only a server engine is asked to lock the rows read; the file engine's statement has no lock
    // clause.
    const QString lock = isServerDb() ? QStringLiteral(" FOR UPDATE") : QString();
    QHash<int, int> versions;
    // A few hundred keys to a statement keeps it within every engine's limit of bound values.
    constexpr qsizetype kChunk = 500;
    // For example, 1200 keys run as three statements of 500, 500 and 200. Keys with no row stay
    // out of the hash.
    for (qsizetype from = 0; from < ids.size(); from += kChunk) {
        const QList<int> chunk = ids.mid(from, kChunk);
        QStringList marks(chunk.size(), QStringLiteral("?"));
        QVariantList values;
        for (int id : chunk)
            values << id;
        QSqlQuery q = dbExec(QStringLiteral("SELECT subdiv_id, version FROM Subdivision WHERE subdiv_id IN (") +
                                 marks.join(QLatin1Char(',')) + QStringLiteral(") ORDER BY subdiv_id") + lock,
                             values);
        while (dbNext(q))
            versions.insert(q.value(0).toInt(), q.value(1).toInt());
    }
    return versions;
}

// True only when the subdivision still exists, since the update then matches a row.
bool touchSubdivision(int subdivId)
{
    return dbExec(QStringLiteral("UPDATE Subdivision SET version = version + 1 WHERE subdiv_id = ?"), {subdivId})
               .numRowsAffected() > 0;
}

void touchSubdivisionOfEmployee(int emplId)
{
    // An unknown employee matches no subdivision, so nothing is updated and no error is raised.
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

void requireSubdivisionsUnchanged(const QList<Shown> &shownIn)
{
    // In the order of their keys, as holdSubdivisions takes them: two writers never wait in a circle.
    QList<Shown> shown = shownIn;
    std::sort(shown.begin(), shown.end(), [](const Shown &a, const Shown &b) { return a.id < b.id; });
    for (const Shown &s : shown) {
        // The compare-and-set also holds the row until the deletion commits, so nobody saves into
        // it in between; one that is gone already needs no deleting.
        QSqlQuery q =
            dbExec(QStringLiteral("UPDATE Subdivision SET version = version + 1 WHERE subdiv_id = ? AND version = ?"),
                   {s.id, s.version});
        // Only a changed subdivision that still exists throws; one deleted already passes, and the
        // loop goes on to the next.
        if (q.numRowsAffected() != 1 && subdivisionVersion(s.id) >= 0)
            throw StaleError(StaleError::Kind::List, false, kListChanged);
    }
}

} // namespace RowVersion
