#include "db/listidentity.h"

#include "db/database.h"
#include "model/regnum.h"

namespace {
// The first key of the server's transaction locks on a list's identity ("LIST" in ASCII); the
// second is a hash of the organisation and year. Two different organisations that hash alike only
// wait for each other.
constexpr int kListIdentityLocks = 0x4C495354;

// The first row "list_id, regNum" whose number is the organisation's, -1 when none. The lists of
// one year and period are few (one per organisation), so they are compared here rather than by
// the engine, whose comparison differs between the file and the server.
int firstOfOrganisation(QSqlQuery &rows, const QString &regNum)
{
    const QString wanted = normalizedRegNum(regNum);
    while (dbNext(rows))
        if (normalizedRegNum(rows.value(1).toString()) == wanted)
            return rows.value(0).toInt();
    return -1;
}
} // namespace

void lockListIdentity(const QString &regNum, int year)
{
    if (!isServerDb())
        return;
    dbExec(QStringLiteral("SELECT pg_advisory_xact_lock(CAST(? AS integer), hashtext(CAST(? AS text)))"),
           {kListIdentityLocks, normalizedRegNum(regNum) + QLatin1Char('|') + QString::number(year)});
}

int findStoredList(const QString &regNum, int year, int period)
{
    QSqlQuery q = dbExec(QStringLiteral("SELECT list_id, regNum FROM List WHERE lstYear=? AND lstPeriod=? "
                                        "ORDER BY list_id"),
                         {year, period});
    return firstOfOrganisation(q, regNum);
}

int findShownList(const QString &regNum, int year, int period, int excludeId)
{
    const int shown = (period == 3 || period == 6 || period == 9) ? period : 12;
    QSqlQuery q = dbExec(QStringLiteral("SELECT list_id, regNum FROM List WHERE lstYear=? AND "
                                        "(CASE WHEN lstPeriod IN (3, 6, 9) THEN lstPeriod ELSE 12 END)=? "
                                        "AND list_id<>? ORDER BY list_id"),
                         {year, shown, excludeId});
    return firstOfOrganisation(q, regNum);
}
