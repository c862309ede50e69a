/*
 * Wraps the wizard's single-record writes and deletes in write transactions, and reads the work
 * periods of one employee. Subdivision and list writes go through writeClaimed: it claims the
 * stored row's version, runs the caller's write, reads the version back, and hands it to the
 * record only after the commit. Each delete first touches or claims the owning subdivision, then
 * removes basis records before the rows they hang on.
 */
#include "db/wizardstore.h"

#include "app/datetext.h"
#include "db/cardstore.h"
#include "db/columntext.h"
#include "db/database.h"
#include "db/fieldcolumns.h"
#include "db/liststore.h"
#include "db/rowversion.h"
#include "db/sqlfunctions.h"

namespace WizardStore {

namespace {
QString textAt(const QSqlQuery &q, int i)
{
    return columnText(q, i);
}
} // namespace

namespace {
// The key is read again after the write: a row the write stored first has one only then.
void writeClaimed(const int &key, int &version, int (*claim)(int, int), int (*stored)(int),
                  const std::function<void()> &write)
{
    DbWriteTransaction tr;
    // A new row has no version to check yet; only a row that already has a key is claimed.
    if (key != -1)
        claim(key, version);
    write();
    const int now = key != -1 ? stored(key) : version;
    tr.commit();
    // Set only after the commit, so a failed write or commit leaves the caller's version
    // unchanged.
    version = now;
}
} // namespace

void writeSubdivision(TSubdivision &subdiv, const std::function<void()> &write)
{
    writeClaimed(subdiv.subdiv_id, subdiv.version, RowVersion::claimSubdivision, RowVersion::subdivisionVersion,
                 write);
}

void deleteSubdivision(const TSubdivision &subdiv)
{
    DbWriteTransaction tr;
    RowVersion::claimSubdivision(subdiv.subdiv_id, subdiv.version);
    deleteSubdivisions(QList<int>{subdiv.subdiv_id});
    tr.commit();
}

void writeList(TTheList &org, const std::function<void()> &write)
{
    writeClaimed(org.list_id, org.version, RowVersion::claimList, RowVersion::listVersion, write);
}

QList<TWorkPeriod> periodsOfEmployee(int emplId)
{
    QList<TWorkPeriod> rows;
    const auto fields = workPeriodFields();
    // DateValue gives NULL for a begin date that is not a DD.MM.YYYY date, so such periods come
    // first; period_id orders periods with equal dates.
    QSqlQuery q = dbExec(QStringLiteral("SELECT w.period_id, ") + fieldSelectList(fields, QStringLiteral("w")) +
                             QStringLiteral(" FROM WorkPeriod w WHERE w.empl_id=? "
                                            "ORDER BY DateValue(w.begDate) NULLS FIRST, w.period_id"),
                         {emplId});
    while (dbNext(q)) {
        TWorkPeriod p;
        p.period_id = q.value(0).toInt();
        // Column 0 is the key, so the fields follow from column 1 in the order fieldSelectList
        // wrote them.
        int column = 1;
        for (const auto &f : fields)
            f.at(p) = textAt(q, column++);
        rows.append(p);
    }
    q.finish();
    if (rows.isEmpty())
        return rows;
    // The basis codes of all the periods in one statement.
    QSqlQuery b = dbExec(QStringLiteral("SELECT b.period_id, b.name FROM PrivilegeBasis b INNER JOIN WorkPeriod w ON "
                                        "w.period_id=b.period_id WHERE w.empl_id=? ORDER BY b.privBasis_id"),
                         {emplId});
    QHash<int, int> index;
    for (int i = 0; i < rows.size(); ++i)
        index.insert(rows[i].period_id, i);
    QHash<int, int> filled;
    while (dbNext(b)) {
        const int id = b.value(0).toInt();
        // Slots fill in privBasis_id order, at most three per period; a period's fourth basis and
        // any later one is skipped.
        const int n = filled.value(id);
        if (n >= 3 || !index.contains(id))
            continue;
        rows[index.value(id)].basis[size_t(n)] = textAt(b, 1);
        filled[id] = n + 1;
    }
    return rows;
}

void storePeriod(const TEmployee &empl, TWorkPeriod &period)
{
    const bool existing = period.period_id != -1;
    // Remembered so that a save which fails after giving a new period its key leaves the period
    // without a key in memory too.
    const int keyBefore = period.period_id;
    try {
        DbWriteTransaction tr;
        savePeriod(empl, period);
        // An emptied rate or hours of a stored period is set to NULL explicitly after the save.
        if (existing && period.rate.trimmed().isEmpty())
            dbExec(QStringLiteral("UPDATE WorkPeriod SET rate=NULL WHERE period_id=?"), {period.period_id});
        if (existing && period.hours.trimmed().isEmpty())
            dbExec(QStringLiteral("UPDATE WorkPeriod SET hours=NULL WHERE period_id=?"), {period.period_id});
        tr.commit();
    } catch (...) {
        period.period_id = keyBefore;
        throw;
    }
}

void deletePeriod(int periodId)
{
    DbWriteTransaction tr;
    RowVersion::touchSubdivisionOfPeriod(periodId);
    dbExec(QStringLiteral("DELETE FROM PrivilegeBasis WHERE period_id=?"), {periodId});
    dbExec(QStringLiteral("DELETE FROM WorkPeriod WHERE period_id=?"), {periodId});
    tr.commit();
}

void deleteEmployee(int emplId)
{
    DbWriteTransaction tr;
    RowVersion::touchSubdivisionOfEmployee(emplId);
    // The basis records go first because their subquery finds the periods through WorkPeriod,
    // which the next statement empties for this employee.
    dbExec(QStringLiteral("DELETE FROM PrivilegeBasis WHERE period_id IN (SELECT period_id FROM WorkPeriod WHERE "
                          "empl_id=?)"),
           {emplId});
    dbExec(QStringLiteral("DELETE FROM WorkPeriod WHERE empl_id=?"), {emplId});
    dbExec(QStringLiteral("DELETE FROM Employee WHERE empl_id=?"), {emplId});
    tr.commit();
}

void deletePosition(int positionId)
{
    DbWriteTransaction tr;
    RowVersion::touchSubdivisionOfPosition(positionId);
    dbExec(QStringLiteral("DELETE FROM PrivilegeBasis WHERE position_id=?"), {positionId});
    dbExec(QStringLiteral("DELETE FROM ListPos WHERE position_id=?"), {positionId});
    tr.commit();
}

bool subdivisionTaken(int listId, const QString &num, const QString &sectName, int subdivId)
{
    // A NULL section counts as empty, and the section compares under RU_NOCASE, so sections
    // differing only in letter case clash. LIMIT 1 is enough because only existence is asked.
    QSqlQuery q = dbExec(QStringLiteral("SELECT subdiv_id FROM Subdivision WHERE list_id=? AND num=? AND subdiv_id<>? "
                                        "AND coalesce(sectionName, '')=? COLLATE ") +
                             QLatin1String(kRussianCollation) + QStringLiteral(" LIMIT 1"),
                         {listId, num, subdivId, sectName});
    return dbNext(q);
}

} // namespace WizardStore
