/*
 * Reads a stored list, or a single subdivision of it, from the database into a TTheList, and
 * answers count and key-order questions about it. loadScope first reads the header row, then runs
 * one statement per table for the whole scope, in this order: subdivisions, their activity types,
 * positions, position basis codes, employees, work periods, then period basis codes. Each child
 * row finds its parent through a key map filled by an earlier step, so that order is required. The
 * progress bar's maximum is the number of positions plus employees, and it steps once for each of
 * them.
 */
#include "db/listread.h"

#include "app/error.h"
#include "app/progresshider.h"
#include "app/settings.h"
#include "db/bulkstatement.h"
#include "db/columntext.h"
#include "db/database.h"
#include "db/fieldcolumns.h"
#include "db/sqlfunctions.h"

#include <QHash>
#include <QSqlQuery>

#include <algorithm>

namespace {

// The order of the subdivisions of a loaded list: by name, then section (Russian order).
// Missing values first, as the file sorts them (a server would put them last).
const QString kSubdivisionOrder = QStringLiteral(" ORDER BY s.name NULLS FIRST, UCASE(s.sectionName) COLLATE ") +
                                  QLatin1String(kRussianCollation) + QStringLiteral(" NULLS FIRST, s.subdiv_id");

// Placed after an upper-cased column so positions sort by profession in Russian order.
QString noCase()
{
    return QStringLiteral(" COLLATE ") + QLatin1String(kRussianCollation);
}

// Keeps the first three basis codes of a row in key order, whatever order the rows come in.
void addBasis(std::array<QString, 3> &names, std::array<int, 3> &ids, int id, const QString &name)
{
    // Unused slots must hold -1. n counts the filled slots; at moves left past every larger key;
    // if it reaches 3 the key is larger than all three kept and is dropped. Example: ids {5,9,-1},
    // id 7 gives n=2, at=1, result {5,7,9}. Then id 3 gives {3,5,7} and 9 falls off.
    int n = 0;
    while (n < 3 && ids[n] != -1)
        ++n;
    int at = n;
    while (at > 0 && ids[at - 1] > id)
        --at;
    if (at >= 3)
        return;
    for (int i = std::min(n, 2); i > at; --i) {
        ids[i] = ids[i - 1];
        names[i] = names[i - 1];
    }
    ids[at] = id;
    names[at] = name;
}

// Which subdivisions a load reads: every one of the list, or one. Every statement below reads one
// table for the whole scope, and the rows are put in place through the keys.
struct LoadScope {
    // Key of the list; bound first.
    int listId;
    // Only when not -1 is it bound, as a second parameter.
    int subdivId; // -1: every subdivision of the list

    // Every statement using this must alias Subdivision as s.
    QString where() const
    {
        return subdivId == -1 ? QStringLiteral(" WHERE s.list_id=?")
                              : QStringLiteral(" WHERE s.list_id=? AND s.subdiv_id=?");
    }
    // Binds in the order of the placeholders written by where().
    void bind(BulkStatement &q) const
    {
        q.integer(listId);
        if (subdivId != -1)
            q.integer(subdivId);
    }
};

// The list being loaded and where each of its subdivisions stands, by key.
struct Loaded {
    // Filled in place; subdivisions are appended after any it already holds.
    TTheList &org;
    // Indices stay valid because subdivisions are only appended, and only in readSubdivisions,
    // before any child is read.
    QHash<int, int> subdivAt; // index into org.subdiv
};

// officials receives the raw director, OK-boss and PK-boss keys, so that a null key can be told
// from a number.
void readListRow(int list_id, TTheList &org, QVariantList &officials)
{
    QSqlQuery q = dbExec(QStringLiteral("SELECT crDate, type, accPK, checkStatus, regNum, name, lstYear, lstPeriod, "
                                        "isProgrTotal, orgType, discription, address, nav1Beg, nav1End, nav2Beg, "
                                        "nav2End, ot1Beg, ot1End, ot2Beg, ot2End, director_id, boss_OK_id, "
                                        "boss_PK_id, version FROM List WHERE list_id=?"),
                         {list_id});
    // A missing list stops the load before anything is written to org.
    if (!q.next())
        throw SomratError(QStringLiteral("В базе данных нет перечня с ключом %1").arg(list_id));
    const auto textAt = [&q](int i) { return columnText(q, i); };
    org.list_id = list_id;
    org.date = textAt(0);
    org.listType = textAt(1);
    org.accPK = q.value(2).toInt();
    org.checkStatus = textAt(3);
    org.num = textAt(4);
    org.name = textAt(5);
    org.year = textAt(6);
    org.period = q.value(7).toInt();
    org.isProgrTotal = q.value(8).toInt() != 0;
    org.orgType = textAt(9);
    org.discript = textAt(10);
    org.address = textAt(11);
    org.setNav1(textAt(12), textAt(13));
    org.setNav2(textAt(14), textAt(15));
    org.setOt1(textAt(16), textAt(17));
    org.setOt2(textAt(18), textAt(19));
    // Kept as QVariant so NULL survives to officialOrNone.
    officials = {q.value(20), q.value(21), q.value(22)};
    org.version = q.value(23).toInt();
}

// Returns no official for a null key; a key with no Official row also gives nullptr through
// loadOfficial.
std::unique_ptr<TOfficial> officialOrNone(const QVariant &key)
{
    return key.isNull() ? nullptr : loadOfficial(key.toInt());
}

// Subdivisions arrive in kSubdivisionOrder, and subdivAt records each one's place in org.subdiv.
void readSubdivisions(const LoadScope &scope, Loaded &l, Progress &progress)
{
    BulkStatement q(mainDb(), QStringLiteral("SELECT s.subdiv_id, s.num, s.name, s.sectionName, s.sectionDiscr, "
                                             "s.discription, s.attDate, s.specDate, s.address, s.nav1Beg, s.nav1End, "
                                             "s.nav2Beg, s.nav2End, s.ot1Beg, s.ot1End, s.ot2Beg, s.ot2End, "
                                             "s.manufactureName, s.manufactureDiscr, s.byNameList_type, s.version "
                                             "FROM Subdivision s") +
                                  scope.where() + kSubdivisionOrder);
    scope.bind(q);
    while (q.next()) {
        TSubdivision s;
        s.subdiv_id = int(q.integerAt(0));
        s.num = q.textAt(1);
        s.name = q.textAt(2);
        s.sectName = q.textAt(3);
        s.sectDiscr = q.textAt(4);
        // The text grows by one name per subdivision, added to whatever loadScope kept or cleared.
        progress.setText(progress.text() + QLatin1Char(' ') + s.getName() + QStringLiteral(" (Загрузка)"));
        s.discript = q.textAt(5);
        s.attDate = q.textAt(6);
        s.specDate = q.textAt(7);
        s.address = q.textAt(8);
        s.setNav1(q.textAt(9), q.textAt(10));
        s.setNav2(q.textAt(11), q.textAt(12));
        s.setOt1(q.textAt(13), q.textAt(14));
        s.setOt2(q.textAt(15), q.textAt(16));
        s.manufName = q.textAt(17);
        s.manufDiscr = q.textAt(18);
        s.byNameListType = q.textAt(19);
        s.version = int(q.integerAt(20));
        // Recorded before push_back, so the index is the new element's position.
        l.subdivAt.insert(s.subdiv_id, int(l.org.subdiv.size()));
        l.org.subdiv.push_back(std::move(s));
    }
}

void readSubdivisionActivities(const LoadScope &scope, Loaded &l)
{
    BulkStatement q(mainDb(), QStringLiteral("SELECT a.subdiv_id, a.name FROM Subdiv_ActType a "
                                             "JOIN Subdivision s ON s.subdiv_id=a.subdiv_id") +
                                  scope.where() + QStringLiteral(" ORDER BY a.subdivAct_id"));
    scope.bind(q);
    while (q.next())
        l.org.subdiv[l.subdivAt.value(int(q.integerAt(0)))].actTypes << q.textAt(1);
}

// Field columns start at index 2, after the position and subdivision keys. Each subdivision's pos
// list keeps the query order: profession with missing values first, then key.
void readPositions(const LoadScope &scope, Loaded &l, Progress &progress)
{
    BulkStatement q(mainDb(), QStringLiteral("SELECT p.position_id, p.subdiv_id, ") +
                                  fieldSelectList(positionFields(), QStringLiteral("p")) +
                                  QStringLiteral(" FROM ListPos p JOIN Subdivision s ON s.subdiv_id=p.subdiv_id") +
                                  scope.where() + QStringLiteral(" ORDER BY UCASE(p.profession)") + noCase() +
                                  QStringLiteral(" NULLS FIRST, p.position_id"));
    scope.bind(q);
    while (q.next()) {
        progress.step();
        TListPosition p;
        p.position_id = int(q.integerAt(0));
        readFields(q, 2, positionFields(), p);
        l.org.subdiv[l.subdivAt.value(int(q.integerAt(1)))].pos.push_back(std::move(p));
    }
}

// Pointers are taken only after every position is in place, so no later push_back can move them.
void readPositionBases(const LoadScope &scope, Loaded &l)
{
    QHash<int, TListPosition *> positionAt;
    for (auto &s : l.org.subdiv)
        for (auto &p : s.pos)
            positionAt.insert(p.position_id, &p);
    // No positions means no basis rows to place, so the query is skipped.
    if (positionAt.isEmpty())
        return;
    BulkStatement q(mainDb(), QStringLiteral("SELECT b.position_id, b.privBasis_id, b.name FROM PrivilegeBasis b "
                                             "JOIN ListPos p ON p.position_id=b.position_id "
                                             "JOIN Subdivision s ON s.subdiv_id=p.subdiv_id") +
                                  scope.where());
    scope.bind(q);
    // There is no ORDER BY here; addBasis keeps the lowest three keys in order. Rows for a
    // position not in the map are ignored.
    while (q.next())
        if (TListPosition *p = positionAt.value(int(q.integerAt(0))))
            addBasis(p->basis, p->basisID, int(q.integerAt(1)), q.textAt(2));
}

// With the setting "num", employees sort by number; otherwise by fam, nam, ot. Either way missing
// values come first and empl_id breaks ties.
void readEmployees(const LoadScope &scope, Loaded &l, Progress &progress)
{
    const QString order = Settings::getParamOrderListName() == QLatin1String("num")
                              ? QStringLiteral("e.num NULLS FIRST")
                              : QStringLiteral("e.fam NULLS FIRST, e.nam NULLS FIRST, e.ot NULLS FIRST");
    BulkStatement q(mainDb(), QStringLiteral("SELECT e.empl_id, e.subdiv_id, e.fired, ") +
                                  fieldSelectList(employeeFields(), QStringLiteral("e")) +
                                  QStringLiteral(" FROM Employee e JOIN Subdivision s ON s.subdiv_id=e.subdiv_id") +
                                  scope.where() + QStringLiteral(" ORDER BY ") + order + QStringLiteral(", e.empl_id"));
    scope.bind(q);
    while (q.next()) {
        progress.step();
        TEmployee e;
        e.empl_id = int(q.integerAt(0));
        e.fired = int(q.integerAt(2));
        // Field columns start at index 3, after empl_id, subdiv_id and fired.
        readFields(q, 3, employeeFields(), e);
        l.org.subdiv[l.subdivAt.value(int(q.integerAt(1)))].empl.push_back(std::move(e));
    }
}

// Returns where each period stands, for its basis codes.
QHash<int, TWorkPeriod *> readWorkPeriods(const LoadScope &scope, Loaded &l)
{
    QHash<int, TEmployee *> employeeAt;
    for (auto &s : l.org.subdiv)
        for (auto &e : s.empl)
            employeeAt.insert(e.empl_id, &e);
    // An empty map also makes readPeriodBases skip its query.
    if (employeeAt.isEmpty())
        return {};
    // A start that is no date comes first; the server puts a missing value last unless told.
    BulkStatement q(mainDb(), QStringLiteral("SELECT w.period_id, w.empl_id, ") +
                                  fieldSelectList(workPeriodFields(), QStringLiteral("w")) +
                                  QStringLiteral(" FROM WorkPeriod w JOIN Employee e ON e.empl_id=w.empl_id "
                                                 "JOIN Subdivision s ON s.subdiv_id=e.subdiv_id") +
                                  scope.where() +
                                  QStringLiteral(" ORDER BY DateValue(w.begDate) NULLS FIRST, w.period_id"));
    scope.bind(q);
    while (q.next()) {
        // A period of an employee outside the loaded set is skipped.
        TEmployee *e = employeeAt.value(int(q.integerAt(1)));
        if (!e)
            continue;
        TWorkPeriod w;
        w.period_id = int(q.integerAt(0));
        readFields(q, 2, workPeriodFields(), w);
        e->workPeriod.push_back(std::move(w));
    }
    // Built in a second pass because push_back into an employee's workPeriod may move that
    // employee's earlier periods.
    QHash<int, TWorkPeriod *> periodAt;
    for (auto &s : l.org.subdiv)
        for (auto &e : s.empl)
            for (auto &w : e.workPeriod)
                periodAt.insert(w.period_id, &w);
    return periodAt;
}

// Same placing rule as readPositionBases, keyed by period.
void readPeriodBases(const LoadScope &scope, const QHash<int, TWorkPeriod *> &periodAt)
{
    if (periodAt.isEmpty())
        return;
    BulkStatement q(mainDb(), QStringLiteral("SELECT b.period_id, b.privBasis_id, b.name FROM PrivilegeBasis b "
                                             "JOIN WorkPeriod w ON w.period_id=b.period_id "
                                             "JOIN Employee e ON e.empl_id=w.empl_id "
                                             "JOIN Subdivision s ON s.subdiv_id=e.subdiv_id") +
                                  scope.where());
    scope.bind(q);
    while (q.next())
        if (TWorkPeriod *w = periodAt.value(int(q.integerAt(0))))
            addBasis(w->basis, w->basisID, int(q.integerAt(1)), q.textAt(2));
}

// The header, then the subdivisions of the scope with everything under them.
void loadScope(const LoadScope &scope, int itemCount, TTheList &org, Progress &progress, bool keepProgressText)
{
    // Positions and employees each call step once, so itemCount must be their total for the bar to
    // reach its end.
    progress.setPosition(0);
    progress.setMaximum(itemCount);
    if (!keepProgressText)
        progress.setText(QString());
    progress.show();
    ProgressHider hider(progress);

    // The header comes first, so a missing list throws before any subdivision is read.
    loadListHeader(scope.listId, org);
    Loaded l{org, {}};
    readSubdivisions(scope, l, progress);
    // An empty scope leaves org with just the header; the child tables are not queried.
    if (org.subdiv.empty())
        return;
    readSubdivisionActivities(scope, l);
    readPositions(scope, l, progress);
    readPositionBases(scope, l);
    readEmployees(scope, l, progress);
    // Periods must be in place before their basis codes, which are placed through the returned
    // pointers.
    readPeriodBases(scope, readWorkPeriods(scope, l));
}

} // namespace

// Activity types are appended in orgact_id order. The officials are loaded after the List row has
// been read.
void loadListHeader(int list_id, TTheList &org)
{
    QVariantList officials;
    readListRow(list_id, org, officials);
    QSqlQuery a = dbExec(QStringLiteral("SELECT name FROM Org_ActType WHERE list_id=? ORDER BY orgact_id"), {list_id});
    while (dbNext(a))
        org.actTypes << columnText(a, 0);
    org.dir = officialOrNone(officials[0]);
    org.bossOK = officialOrNone(officials[1]);
    org.bossPK = officialOrNone(officials[2]);
}

// keepProgressText lets a caller loading subdivisions one by one keep the text it has built up.
void loadSubdivision(int list_id, int subdiv_id, TTheList &org, Progress &progress, bool keepProgressText)
{
    const int items = getPositionsCount(list_id, subdiv_id) + getEmplsCount(list_id, subdiv_id);
    loadScope({list_id, subdiv_id}, items, org, progress, keepProgressText);
}

// Always starts with cleared progress text.
void loadWholeList(int list_id, TTheList &org, Progress &progress)
{
    const int items = getPositionsCount(list_id) + getEmplsCount(list_id);
    loadScope({list_id, -1}, items, org, progress, false);
}

// Same order as readSubdivisions, so after loadWholeList into an empty list, ids[i] is the key of
// org.subdiv[i].
QList<int> subdivisionIds(int list_id)
{
    QList<int> ids;
    BulkStatement q(mainDb(),
                    QStringLiteral("SELECT s.subdiv_id FROM Subdivision s WHERE s.list_id=?") + kSubdivisionOrder);
    q.integer(list_id);
    while (q.next())
        ids << int(q.integerAt(0));
    return ids;
}

// Uses the same query as subdivisionIds, so the order always matches a load.
QList<int> subdivKeysInLoadOrder(int list_id)
{
    return subdivisionIds(list_id);
}

// Returns nullptr when no Official row has the key.
std::unique_ptr<TOfficial> loadOfficial(int off_id)
{
    QSqlQuery q = dbExec(QStringLiteral("SELECT off_id, fio, post, phone FROM Official WHERE off_id=?"), {off_id});
    if (!q.next())
        return nullptr;
    auto o = std::make_unique<TOfficial>();
    o->off_id = q.value(0).toInt();
    o->fio = columnText(q, 1);
    o->post = columnText(q, 2);
    o->phone = columnText(q, 3);
    return o;
}

// ---- counts --------------------------------------------------------------------------------------

int getPositionsCount(int list_id)
{
    // Counted through the join, so only positions of the list's subdivisions are included.
    return dbScalar(QStringLiteral("SELECT count(*) FROM ListPos p JOIN Subdivision s ON p.subdiv_id=s.subdiv_id "
                                   "WHERE s.list_id=?"),
                    {list_id})
        .toInt();
}

int getPositionsCount(int list_id, int subdiv_id)
{
    return dbScalar(QStringLiteral("SELECT count(*) FROM ListPos p JOIN Subdivision s ON p.subdiv_id=s.subdiv_id "
                                   "WHERE s.list_id=? AND s.subdiv_id=?"),
                    {list_id, subdiv_id})
        .toInt();
}

int getEmplsCount(int list_id)
{
    return dbScalar(QStringLiteral("SELECT count(*) FROM Employee e JOIN Subdivision s ON e.subdiv_id=s.subdiv_id "
                                   "WHERE s.list_id=?"),
                    {list_id})
        .toInt();
}

int getEmplsCount(int list_id, int subdiv_id)
{
    return dbScalar(QStringLiteral("SELECT count(*) FROM Employee e JOIN Subdivision s ON e.subdiv_id=s.subdiv_id "
                                   "WHERE s.list_id=? AND s.subdiv_id=?"),
                    {list_id, subdiv_id})
        .toInt();
}

// Counts the work periods of every employee in every subdivision of the list.
int getWorkPeriodCount(int list_id)
{
    return dbScalar(QStringLiteral("SELECT count(*) FROM Employee e JOIN Subdivision s ON e.subdiv_id=s.subdiv_id "
                                   "JOIN WorkPeriod w ON e.empl_id=w.empl_id WHERE s.list_id=?"),
                    {list_id})
        .toInt();
}
