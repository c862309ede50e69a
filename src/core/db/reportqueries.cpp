#include "db/reportqueries.h"

#include "db/bulkstatement.h"
#include "db/database.h"
#include "db/fieldcolumns.h"

namespace ReportQueries {

namespace {

// The basis codes of a row come joined by this character from one correlated subquery, so the
// codes of every row arrive with the row instead of a statement per row.
const QChar kCodeSep(0x1F);

QString basesOf(const char *keyColumn, const char *outerKey)
{
    // The separator stands in the statement as a text of its own: the two engines spell the
    // function that makes a character differently.
    return QStringLiteral("(select group_concat(name, '%3') from (select name from PrivilegeBasis where %1=%2 "
                          "order by privBasis_id) as codes)")
        .arg(QLatin1String(keyColumn), QLatin1String(outerKey), QString(kCodeSep));
}

QStringList splitCodes(const QString &joined)
{
    if (joined.isEmpty())
        return {};
    return joined.split(kCodeSep);
}

// A missing value (no section, a start that is no date) sorts before every other one, on a server as
// in the file, so one list prints in one order wherever it is kept.
QString nullsFirst(const QString &terms)
{
    QStringList parts = terms.split(QLatin1Char(','));
    for (QString &p : parts)
        p = p.trimmed() + QStringLiteral(" NULLS FIRST");
    return QLatin1Char(' ') + parts.join(QLatin1Char(','));
}

QString listSubOrder(const QString &subSortOrder)
{
    if (subSortOrder == QLatin1String("number"))
        return nullsFirst(QStringLiteral("val(Sub.num),UCASE(Sub.sectionName),UCASE(ListPos.profession),"
                                         "DateValue(ListPos.begDate)"));
    if (subSortOrder == QLatin1String("sectionName"))
        return nullsFirst(QStringLiteral("UCASE(Sub.sectionName),Sub.name,Sub.num,UCASE(ListPos.profession),"
                                         "DateValue(ListPos.begDate)"));
    return nullsFirst(QStringLiteral("Sub.name,UCASE(Sub.sectionName),Sub.num,UCASE(ListPos.profession),"
                                     "DateValue(ListPos.begDate)"));
}

// The subdivision keys of the name list's order (the subdivision's own key last, so that each
// subdivision's rows come together even when two of them show the same label).
QString nameListSubOrder(const QString &subSortOrder)
{
    QString s;
    if (subSortOrder == QLatin1String("number"))
        s = QStringLiteral(" val(sub.num),UCASE(sub.sectionName)");
    else if (subSortOrder == QLatin1String("sectionName"))
        s = QStringLiteral(" UCASE(sub.sectionName),sub.name,sub.num");
    else
        s = QStringLiteral(" sub.name,UCASE(sub.sectionName),sub.num");
    return nullsFirst(s) + QStringLiteral(",sub.subdiv_id");
}

// The employee keys of the name list's order within a subdivision.
QString nameListEmplOrder(const QString &emplSortOrder)
{
    QString s;
    if (emplSortOrder == QLatin1String("FIO"))
        s = QStringLiteral("empl.fam, empl.nam, empl.ot, DateValue(WP.begDate), UCASE(WP.post_staff),empl.address");
    else if (emplSortOrder == QLatin1String("SNILS"))
        s = QStringLiteral(
            "empl.num, empl.fam, empl.nam, empl.ot, DateValue(WP.begDate), UCASE(WP.post_staff),empl.address");
    else
        s = QStringLiteral("UCASE(WP.post_staff), empl.fam, empl.nam, empl.ot, DateValue(WP.begDate),empl.address");
    // Rows equal in every key keep the order they were stored in, so two prints of a list agree.
    return nullsFirst(s) + QStringLiteral(",empl.empl_id,WP.period_id");
}

// A date that does not convert (and an empty end date) counts as open: the latest.
const char kEndDay[] = "coalesce(DateValue(%1), 2958465)";

QString endDay(const QString &column)
{
    return QString::fromLatin1(kEndDay).arg(column);
}

// The positions in force at the end of each subdivision and profession: open-ended ones and those
// with the latest end date of that profession (dates compared as dates, not as texts).
QString positionsInForce()
{
    return QStringLiteral("(SELECT DISTINCT subdiv_id, profession, staff FROM ListPos as lp where enddate is null or "
                          "enddate='' or %1=(SELECT MAX(%2) from listpos where subdiv_id=lp.subdiv_id and "
                          "profession=lp.profession))")
        .arg(endDay(QStringLiteral("lp.endDate")), endDay(QStringLiteral("endDate")));
}

} // namespace

int positionCount(int listId)
{
    return dbScalar(QStringLiteral("select count(*) from ListPos p inner join Subdivision s on s.subdiv_id=p.subdiv_id "
                                   "where s.list_id=?"),
                    {listId})
        .toInt();
}

void positions(int listId, const QString &subSortOrder, const std::function<void(const PositionRow &)> &row)
{
    BulkStatement q(
        mainDb(),
        QStringLiteral("SELECT position_id, Sub.name as nam, Sub.sectionName as snam, Sub.num as snum, "
                       "Sub.subdiv_id as s_id, Sub.manufactureName as mName, ") +
            fieldSelectList(positionFields(), QStringLiteral("ListPos")) + QStringLiteral(", ") +
            basesOf("position_id", "ListPos.position_id") +
            QStringLiteral(" FROM Subdivision Sub INNER JOIN ListPos ON Sub.subdiv_id = ListPos.subdiv_id where "
                           "Sub.list_id=? order by") +
            listSubOrder(subSortOrder) + QStringLiteral(",ListPos.position_id"));
    q.integer(listId);
    PositionRow r;
    while (q.next()) {
        r.position_id = int(q.integerAt(0));
        r.nam = q.textAt(1);
        r.snam = q.textAt(2);
        r.snum = q.textAt(3);
        r.s_id = int(q.integerAt(4));
        r.mName = q.textAt(5);
        readFields(q, 6, positionFields(), r.pos);
        r.bases = splitCodes(q.textAt(6 + int(positionFields().size())));
        row(r);
    }
}

QHash<int, int> employeeCounts(int listId)
{
    QHash<int, int> r;
    QSqlQuery q = dbExec(QStringLiteral("select e.subdiv_id, count(e.empl_id) from Employee e inner join Subdivision s "
                                        "on s.subdiv_id=e.subdiv_id where s.list_id=? group by e.subdiv_id"),
                         {listId});
    while (dbNext(q))
        r.insert(q.value(0).toInt(), q.value(1).toInt());
    return r;
}

void doubles(int listId, const std::function<void(const DoubleRow &)> &row)
{
    BulkStatement q(mainDb(),
                    QStringLiteral("SELECT e.num, e.fam, e.nam, e.ot, s.num, s.name, s.sectionName FROM Subdivision as s "
                                   "INNER JOIN Employee as e ON s.subdiv_id = e.subdiv_id where s.list_id=? and e.num in "
                                   "(select n from (SELECT e2.num as n, count(s2.subdiv_id) as ccc FROM Subdivision as "
                                   "s2 INNER JOIN Employee as e2 ON s2.subdiv_id = e2.subdiv_id where s2.list_id=? "
                                   "group by e2.num) as selData where ccc>1) order by e.num, s.subdiv_id, e.empl_id"));
    q.integer(listId).integer(listId);
    DoubleRow r;
    while (q.next()) {
        r.n = q.textAt(0);
        r.fam = q.textAt(1);
        r.nam = q.textAt(2);
        r.ot = q.textAt(3);
        r.subNum = q.textAt(4);
        r.subName = q.textAt(5);
        r.sec = q.textAt(6);
        row(r);
    }
}

std::vector<NameListGroup> nameListGroups(int listId, const QString &subSortOrder)
{
    BulkStatement q(mainDb(),
                    QStringLiteral("SELECT sub.subdiv_id, sub.num, sub.name, sub.sectionName, (select count(*) from "
                                   "Employee as empl inner join WorkPeriod as WP on WP.empl_id=empl.empl_id where "
                                   "empl.subdiv_id=sub.subdiv_id) as n FROM Subdivision as sub where sub.list_id=? "
                                   "order by") +
                        nameListSubOrder(subSortOrder));
    q.integer(listId);
    std::vector<NameListGroup> r;
    while (q.next()) {
        NameListGroup g;
        g.subdiv_id = int(q.integerAt(0));
        g.snum = q.textAt(1);
        g.subName = q.textAt(2);
        g.sectionName = q.textAt(3);
        g.rows = int(q.integerAt(4));
        if (g.rows > 0)
            r.push_back(std::move(g));
    }
    return r;
}

void nameList(int subdivId, const QString &emplSortOrder, const std::function<void(const NameListRow &)> &row)
{
    // A missing part of the name leaves the rest of it (the old engine's "+" lost the whole name of
    // a person without a patronymic).
    BulkStatement q(
        mainDb(),
        QStringLiteral(
            "SELECT sub.num as snum, sub.subdiv_id as subdiv_id, sub.name as subName, sub.sectionName as sectionName, "
            "empl.num as eNum, empl.pensionDate as ePDate, empl.birthDate as eBDate, "
            "coalesce(empl.fam,'')||' '||coalesce(empl.nam,'')||' '||coalesce(empl.ot,'') as fio, empl.address as "
            "address, WP.period_id, ") +
            fieldSelectList(workPeriodFields(), QStringLiteral("WP")) + QStringLiteral(", ") +
            basesOf("period_id", "WP.period_id") +
            QStringLiteral(" FROM ((Subdivision as sub INNER JOIN Employee as empl ON sub.subdiv_id = empl.subdiv_id) "
                           "inner join WorkPeriod as WP on WP.empl_id=empl.empl_id) where sub.subdiv_id=? order by ") +
            nameListEmplOrder(emplSortOrder));
    q.integer(subdivId);
    NameListRow r;
    while (q.next()) {
        r.snum = q.textAt(0);
        r.subdiv_id = int(q.integerAt(1));
        r.subName = q.textAt(2);
        r.sectionName = q.textAt(3);
        r.eNum = q.textAt(4);
        r.ePDate = q.textAt(5);
        r.eBDate = q.textAt(6);
        r.fio = q.textAt(7);
        r.address = q.textAt(8);
        r.period_id = int(q.integerAt(9));
        readFields(q, 10, workPeriodFields(), r.work);
        r.bases = splitCodes(q.textAt(10 + int(workPeriodFields().size())));
        row(r);
    }
}

QList<StatRow> listStatistics(int listId)
{
    // Grouped and ordered by the subdivision itself, so that two subdivisions of one name and
    // section stay two groups, each with its own rows.
    QSqlQuery q = dbExec(QStringLiteral("SELECT ss.subdiv_id, ss.name as subDivName, ss.sectionname as sectionName, "
                                        "l.profession as professionName, sum(l.staff) as sSum, ss.num as snum FROM "
                                        "Subdivision as ss INNER JOIN ") +
                             positionsInForce() +
                             QStringLiteral(" as l ON ss.subdiv_id = l.subdiv_id where list_id=? group by "
                                            "ss.subdiv_id,ss.name, ss.sectionname, ss.num, l.profession order by "
                                            "ss.name NULLS FIRST, ss.sectionname NULLS FIRST, ss.subdiv_id, "
                                            "l.profession NULLS FIRST"),
                         {listId});
    QList<StatRow> r;
    while (dbNext(q))
        r.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                  q.value(4).toString(), q.value(5).toString()});
    return r;
}

QList<StatRow> nameListStatistics(int listId)
{
    QSqlQuery q = dbExec(
        QStringLiteral(
            "select subdiv_id, name, professionName, sectionName, count(empl_id) as eCount, num from (SELECT "
            "s.subdiv_id AS subdiv_id, s.name AS name, s.num AS num, coalesce(wp.post_staff,'') AS professionName, "
            "coalesce(s.sectionName,'') as sectionName, e.empl_id FROM (subdivision s INNER JOIN employee e on "
            "e.subdiv_id=s.subdiv_id) INNER JOIN workperiod wp ON wp.empl_id=e.empl_id WHERE s.list_id=? AND %1 = "
            "(SELECT MAX(%2) FROM workperiod WHERE empl_id=wp.empl_id AND post_staff=wp.post_staff)) as nl GROUP BY "
            "sectionName,subdiv_id,name,num,professionName order by name, sectionName, subdiv_id, professionName")
            .arg(endDay(QStringLiteral("wp.endDate")), endDay(QStringLiteral("endDate"))),
        {listId});
    QList<StatRow> r;
    while (dbNext(q))
        r.append({q.value(0).toInt(), q.value(1).toString(), q.value(3).toString(), q.value(2).toString(),
                  q.value(4).toString(), q.value(5).toString()});
    return r;
}

QString subdivisionCount(int listId)
{
    return dbScalar(QStringLiteral("select count(*) as c from subdivision where list_id=?"), {listId}).toString();
}

QString postTotal(int listId)
{
    const QVariant v = dbScalar(QStringLiteral("select sum(c) as s from (SELECT ss.name, l.profession, sum(l.staff) as "
                                               "c FROM Subdivision as ss INNER JOIN ") +
                                    positionsInForce() +
                                    QStringLiteral(" as l ON ss.subdiv_id = l.subdiv_id where list_id=? group by "
                                                   "ss.name, l.profession) as q"),
                                {listId});
    return v.isNull() ? QStringLiteral("0") : v.toString();
}

QList<QPair<QString, qint64>> basisEmployeeCounts(int listId)
{
    QSqlQuery q = dbExec(QStringLiteral("select name as pbName, count(*) as pbCount from (select pb.name from "
                                        "((subdivision sub inner join employee e on (e.subdiv_id=sub.subdiv_id)) inner "
                                        "join workperiod wp on (wp.empl_id=e.empl_id)) inner join privilegebasis pb on "
                                        "(pb.period_id=wp.period_id) where sub.list_id=? group by pb.name,e.empl_id) "
                                        "as b group by name order by name"),
                         {listId});
    QList<QPair<QString, qint64>> r;
    while (dbNext(q))
        r.append({q.value(0).toString(), q.value(1).toLongLong()});
    return r;
}

} // namespace ReportQueries
