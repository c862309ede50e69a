/*
 * Reads, saves and deletes a list's card, together with its officials, its activity types and all
 * rows that hang off its subdivisions. saveCard works on a copy of the card inside one write
 * transaction. It first claims the list's version, then locks and checks the list's identity, then
 * updates or inserts the List row, then the activity rows and officials, and finally links the
 * officials. The caller's card receives the new keys and version only after the commit. The
 * deleting functions remove child rows before their parents, because each delete finds its rows
 * through the parent rows that still exist.
 */
#include "db/cardstore.h"

#include "app/datetext.h"
#include "app/error.h"
#include "db/database.h"
#include "db/liststore.h"
#include "db/rowversion.h"
#include "model/periods.h"

#include <QSqlRecord>

namespace {

// An empty text becomes a NULL typed as a string, so an empty address or organisation type is
// stored as NULL.
QVariant textOrNull(const QString &s)
{
    return s.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s);
}

// Reads a column by name, as a string.
QString str(const QSqlQuery &q, const char *column)
{
    return q.value(QLatin1String(column)).toString();
}

// Reads an official into the card; an absent key empties it.
void loadOfficialInto(const QVariant &key, TOfficial &o)
{
    o = TOfficial();
    if (key.isNull())
        return;
    QSqlQuery q = dbExec(QStringLiteral("select off_id, fio, post, phone from Official where off_id=?"), {key});
    if (!dbNext(q))
        return;
    o.off_id = q.value(0).toInt();
    o.fio = q.value(1).toString();
    o.post = q.value(2).toString();
    o.phone = q.value(3).toString();
}

// Stores an official (a row is written even when every field is empty) and returns its key.
int storeOfficial(const TOfficial &o)
{
    // A negative key means the official was never stored. A stored key whose row no longer exists
    // falls through to the insert and gets a fresh key.
    if (o.off_id >= 0) {
        QSqlQuery q = dbExec(QStringLiteral("update Official set fio=?, post=?, phone=? where off_id=?"),
                             {o.fio, o.post, o.phone, o.off_id});
        if (q.numRowsAffected() > 0)
            return o.off_id;
    }
    return int(
        dbInsert(QStringLiteral("insert into Official (fio, post, phone) values (?, ?, ?)"), {o.fio, o.post, o.phone}));
}

// Synchronises the activity rows of a list with the chosen types: removes what is no longer chosen,
// adds what is new, keeps the rest (and their keys).
void storeActivities(int listId, const QStringList &chosen)
{
    // Rows are compared by name, so a type chosen again keeps its existing row and key.
    QStringList stored;
    QSqlQuery q = dbExec(QStringLiteral("select name from Org_ActType where list_id=?"), {listId});
    while (dbNext(q))
        stored << q.value(0).toString();
    for (const QString &s : stored)
        if (!chosen.contains(s))
            dbExec(QStringLiteral("delete from Org_ActType where list_id=? and name=?"), {listId, s});
    for (const QString &c : chosen)
        if (!stored.contains(c))
            dbExec(QStringLiteral("insert into Org_ActType (list_id, name) values (?, ?)"), {listId, c});
}

// Expects the columns in the order list_id, lstYear, lstPeriod, regNum, name; the period code
// becomes its display name.
Queries::ListRow listRow(const QSqlQuery &q)
{
    Queries::ListRow r;
    r.list_id = q.value(0).toInt();
    r.lstYear = q.value(1).toInt();
    r.periodText = PeriodName(q.value(2).toInt());
    r.regNum = q.value(3).toString();
    r.name = q.value(4).toString();
    return r;
}

} // namespace

int countLists()
{
    return dbScalar(QStringLiteral("select count(*) from List")).toInt();
}

bool listExists(int listId)
{
    return dbScalar(QStringLiteral("select count(*) from List where list_id=?"), {listId}).toInt() > 0;
}

int findList(const QString &regNum, int year, int period, int excludeId)
{
    // excludeId keeps an edited list from matching itself; a key of -1 excludes nothing.
    return findShownList(regNum, year, period, excludeId);
}

int latestListOfOrganisation(const QString &regNum, int excludeId)
{
    // Newest first by year, then by period, then by key, so the latest list wins. Returns -1 when
    // the organisation has no list other than excludeId.
    const QVariant id = dbScalar(QStringLiteral("select list_id from List where regNum=? and list_id<>? "
                                                "order by lstYear desc, lstPeriod desc, list_id desc limit 1"),
                                 {regNum, excludeId});
    return id.isValid() ? id.toInt() : -1;
}

bool loadCard(int listId, TListCard &card)
{
    QSqlQuery q = dbExec(QStringLiteral("select * from List where list_id=?"), {listId});
    // False when no row has this key; the card is left untouched then.
    if (!dbNext(q))
        return false;
    card.list_id = listId;
    card.version = q.value(QStringLiteral("version")).toInt();
    card.year = str(q, "lstYear");
    card.setPeriodCode(q.value(QStringLiteral("lstPeriod")).toInt());
    card.isProgrTotal = q.value(QStringLiteral("isProgrTotal")).toInt() != 0;
    card.listType = str(q, "type");
    // Any stored value other than 1 reads as 0.
    card.coordIndex = q.value(QStringLiteral("accPK")).toInt() == 1 ? 1 : 0;
    card.name = str(q, "name");
    card.regNum = str(q, "regNum");
    card.orgType = str(q, "orgType");
    card.address = str(q, "address");
    card.nav1Beg = DateText::normalize(str(q, "nav1Beg"));
    card.nav1End = DateText::normalize(str(q, "nav1End"));
    card.nav2Beg = DateText::normalize(str(q, "nav2Beg"));
    card.nav2End = DateText::normalize(str(q, "nav2End"));
    card.ot1Beg = DateText::normalize(str(q, "ot1Beg"));
    card.ot1End = DateText::normalize(str(q, "ot1End"));
    card.ot2Beg = DateText::normalize(str(q, "ot2Beg"));
    card.ot2End = DateText::normalize(str(q, "ot2End"));
    const QVariant dirId = q.value(QStringLiteral("director_id"));
    const QVariant okId = q.value(QStringLiteral("boss_OK_id"));
    const QVariant pkId = q.value(QStringLiteral("boss_PK_id"));
    // Releases the List row's result before the further queries run; the official keys were copied
    // out first.
    q.finish();

    card.selActivityType.clear();
    QSqlQuery a = dbExec(QStringLiteral("select name from Org_ActType where list_id=? order by orgact_id"), {listId});
    while (dbNext(a))
        card.selActivityType << a.value(0).toString();
    // A NULL key, or a key with no Official row, leaves that official empty.
    loadOfficialInto(dirId, card.dir);
    loadOfficialInto(okId, card.bossOK);
    loadOfficialInto(pkId, card.bossPK);
    return true;
}

CardSaveResult saveCard(TListCard &card, const QDate &today)
{
    // A year that is not a number reads as 0.
    const int year = card.year.trimmed().toInt();
    const int period = card.periodCode();
    // Everything is written from this copy, so a stale version, a duplicate identity or an
    // exception leaves the caller's card with its old keys and version.
    TListCard saved = card;
    DbWriteTransaction tr;
    if (saved.list_id >= 0) {
        // First the version: a card another user saved since it was read is not overwritten, and
        // the row is held until the commit.
        try {
            // Only a stored list has a version to claim; a new card skips this step.
            saved.version = RowVersion::claimList(saved.list_id, saved.version);
        } catch (const RowVersion::StaleError &e) {
            return {false, e.message(), !e.gone(), e.gone()};
        }
    }
    // The three values identify a list: neither a new card nor an edited one may take another
    // list's values, not even one stored by another program at the same moment.
    lockListIdentity(card.regNum, year);
    // Runs after the lock, so two saves cannot both see the identity as free.
    if (findList(card.regNum, year, period, card.list_id) >= 0)
        return {false, QStringLiteral("В базе данных уже есть Перечень для организации ") + card.regNum +
                           QStringLiteral(" за ") + card.year + QStringLiteral(" год (") + PeriodName(period) +
                           QStringLiteral(")!")};

    // The same values, in the same order, serve both the update and the insert; the update appends
    // list_id as its last placeholder.
    const QVariantList values{DateText::format(today),
                              period,
                              year,
                              saved.isProgrTotal ? 1 : 0,
                              saved.listType,
                              saved.coordIndex == 1 ? 1 : 0,
                              saved.name,
                              textOrNull(saved.address),
                              saved.regNum,
                              textOrNull(saved.orgType),
                              DateText::normalize(saved.nav1Beg),
                              DateText::normalize(saved.nav1End),
                              DateText::normalize(saved.nav2Beg),
                              DateText::normalize(saved.nav2End),
                              DateText::normalize(saved.ot1Beg),
                              DateText::normalize(saved.ot1End),
                              DateText::normalize(saved.ot2Beg),
                              DateText::normalize(saved.ot2End)};
    bool updated = false;
    if (saved.list_id >= 0) {
        QVariantList v = values;
        v << saved.list_id;
        QSqlQuery q = dbExec(QStringLiteral("update List set crDate=?, lstPeriod=?, lstYear=?, isProgrTotal=?, type=?, "
                                            "accPK=?, name=?, address=?, regNum=?, orgType=?, nav1Beg=?, nav1End=?, "
                                            "nav2Beg=?, nav2End=?, ot1Beg=?, ot1End=?, ot2Beg=?, ot2End=? "
                                            "where list_id=?"),
                             v);
        // No changed row means the stored list has disappeared, so the card is inserted as a new
        // list with version 0.
        updated = q.numRowsAffected() > 0;
    }
    if (!updated) {
        saved.version = 0;
        saved.list_id =
            int(dbInsert(QStringLiteral("insert into List (crDate, lstPeriod, lstYear, isProgrTotal, type, "
                                        "accPK, name, address, regNum, orgType, nav1Beg, nav1End, nav2Beg, "
                                        "nav2End, ot1Beg, ot1End, ot2Beg, ot2End, checkStatus, discription) "
                                        "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '', '')"),
                         values));
    }
    storeActivities(saved.list_id, saved.selActivityType);
    // Each official gets a row, even an empty one, so all three keys linked below refer to stored
    // rows.
    saved.dir.off_id = storeOfficial(saved.dir);
    saved.bossOK.off_id = storeOfficial(saved.bossOK);
    saved.bossPK.off_id = storeOfficial(saved.bossPK);
    // Runs last because the keys of new officials exist only after storeOfficial.
    dbExec(QStringLiteral("update List set director_id=?, boss_OK_id=?, boss_PK_id=? where list_id=?"),
           {saved.dir.off_id, saved.bossOK.off_id, saved.bossPK.off_id, saved.list_id});
    tr.commit();
    // The keys reach the card only once everything is stored.
    card.list_id = saved.list_id;
    card.version = saved.version;
    card.dir.off_id = saved.dir.off_id;
    card.bossOK.off_id = saved.bossOK.off_id;
    card.bossPK.off_id = saved.bossPK.off_id;
    return {true, {}};
}

void deleteSubdivisions(const QList<Queries::SubdivRow> &shown)
{
    // Each shown subdivision's key is paired with the version it was shown with.
    QList<RowVersion::Shown> versions;
    QList<int> ids;
    for (const Queries::SubdivRow &r : shown) {
        versions.append({r.subdiv_id, r.version});
        ids << r.subdiv_id;
    }
    DbWriteTransaction tr;
    // Versions are checked before anything is deleted, under the transaction started here.
    RowVersion::requireSubdivisionsUnchanged(versions);
    deleteSubdivisions(ids);
    tr.commit();
}

void deleteSubdivisions(const QList<int> &subdivIds)
{
    DbWriteTransaction tr;
    for (int id : subdivIds) {
        // The period bases are found through Employee and WorkPeriod, so they go before those rows
        // do. Deleting employees first would leave this subquery and the next one empty, and their
        // rows would stay.
        dbExec(QStringLiteral("delete from PrivilegeBasis where period_id in (select p.period_id from Employee e "
                              "inner join WorkPeriod p on p.empl_id=e.empl_id where e.subdiv_id=?)"),
               {id});
        dbExec(
            QStringLiteral("delete from WorkPeriod where empl_id in (select empl_id from Employee where subdiv_id=?)"),
            {id});
        dbExec(QStringLiteral("delete from Employee where subdiv_id=?"), {id});
        // The position bases likewise go before the ListPos rows they are found through.
        dbExec(QStringLiteral("delete from PrivilegeBasis where position_id in (select position_id from ListPos "
                              "where subdiv_id=?)"),
               {id});
        dbExec(QStringLiteral("delete from ListPos where subdiv_id=?"), {id});
        dbExec(QStringLiteral("delete from Subdiv_ActType where subdiv_id=?"), {id});
        // The Subdivision row goes last, once nothing found through it is left.
        dbExec(QStringLiteral("delete from Subdivision where subdiv_id=?"), {id});
    }
    tr.commit();
}

QList<Queries::ListRow> listsOfOrganisation(const QString &regNum)
{
    QList<Queries::ListRow> rows;
    QSqlQuery q = dbExec(QStringLiteral("select list_id, lstYear, lstPeriod, regNum, name from List where regNum=? "
                                        "order by lstYear desc, lstPeriod desc"),
                         {regNum});
    while (dbNext(q))
        rows.append(listRow(q));
    return rows;
}

bool deleteList(int listId)
{
    // The official keys are read before the transaction because the List row holding them is
    // deleted before the officials.
    QSqlQuery q =
        dbExec(QStringLiteral("select director_id, boss_OK_id, boss_PK_id from List where list_id=?"), {listId});
    // False when there is no such list; nothing is deleted then.
    if (!dbNext(q))
        return false;
    const QVariantList officials{q.value(0), q.value(1), q.value(2)};
    q.finish();

    DbWriteTransaction tr;
    // Each delete below finds the list's subdivisions through this subquery, bound to listId, so
    // the Subdivision rows must outlive every delete that uses it.
    const QString inList = QStringLiteral("(select subdiv_id from Subdivision where list_id=?)");
    dbExec(QStringLiteral("delete from PrivilegeBasis where period_id in (select p.period_id from Employee e "
                          "inner join WorkPeriod p on p.empl_id=e.empl_id where e.subdiv_id in ") +
               inList + QLatin1Char(')'),
           {listId});
    dbExec(QStringLiteral("delete from WorkPeriod where empl_id in (select empl_id from Employee where subdiv_id in ") +
               inList + QLatin1Char(')'),
           {listId});
    dbExec(QStringLiteral("delete from Employee where subdiv_id in ") + inList, {listId});
    dbExec(QStringLiteral("delete from PrivilegeBasis where position_id in (select position_id from ListPos "
                          "where subdiv_id in ") +
               inList + QLatin1Char(')'),
           {listId});
    dbExec(QStringLiteral("delete from ListPos where subdiv_id in ") + inList, {listId});
    dbExec(QStringLiteral("delete from Subdiv_ActType where subdiv_id in ") + inList, {listId});
    dbExec(QStringLiteral("delete from Subdivision where list_id=?"), {listId});
    dbExec(QStringLiteral("delete from Org_ActType where list_id=?"), {listId});
    dbExec(QStringLiteral("delete from List where list_id=?"), {listId});
    // A NULL key means that official was never linked, so there is nothing to delete.
    for (const QVariant &off : officials)
        if (!off.isNull())
            dbExec(QStringLiteral("delete from Official where off_id=?"), {off});
    tr.commit();
    return true;
}
