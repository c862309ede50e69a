#include "db/ledgerqueries.h"

#include "app/datetext.h"
#include "db/bulkstatement.h"
#include "db/database.h"
#include "model/snils.h"

#include <QHash>
#include <QSet>

namespace LedgerQueries {

namespace {

// Which employee rows are read: those of one number, or those of the numbers of a list's employees
// together with that list's employees who have none. Every statement below reads one table for the
// whole scope (e, s: Employee and Subdivision).
struct Scope {
    QString snils;
    int listId = -1;
    QSqlDatabase db;

    QString where() const
    {
        if (listId < 0)
            return QStringLiteral(" WHERE e.num = ?");
        return QStringLiteral(" WHERE (s.list_id = ? OR e.num IN (SELECT e2.num FROM Employee e2 JOIN Subdivision s2 "
                              "ON s2.subdiv_id = e2.subdiv_id WHERE s2.list_id = ? AND e2.num <> ''))");
    }
    void bind(BulkStatement &q) const
    {
        if (listId < 0) {
            q.text(snils);
        } else {
            q.integer(listId);
            q.integer(listId);
        }
    }
};

// One copy of each text that repeats from row to row (list and subdivision names, first names,
// codes), so that a ledger of a hundred thousand persons holds little more than their surnames.
class TextPool {
public:
    QString operator()(const QString &t)
    {
        const auto it = fTexts.constFind(t);
        if (it != fTexts.constEnd())
            return *it;
        fTexts.insert(t);
        return t;
    }

private:
    QSet<QString> fTexts;
};

void readEmployees(const Scope &scope, Rows &rows, TextPool &pool)
{
    BulkStatement q(scope.db, QStringLiteral("SELECT e.empl_id, s.list_id, s.subdiv_id, e.num, e.fam, e.nam, e.ot, "
                                             "e.birthDate, e.fired, l.lstYear, l.lstPeriod, l.name, s.name, "
                                             "s.sectionName FROM Employee e "
                                             "JOIN Subdivision s ON s.subdiv_id = e.subdiv_id "
                                             "JOIN List l ON l.list_id = s.list_id") +
                                  scope.where() +
                                  QStringLiteral(" ORDER BY s.name NULLS FIRST, s.sectionName NULLS FIRST, "
                                                 "e.fam NULLS FIRST, e.nam NULLS FIRST, e.ot NULLS FIRST, e.empl_id"));
    scope.bind(q);
    while (q.next()) {
        EmployeeRow r;
        r.emplId = q.integerAt(0);
        r.listId = int(q.integerAt(1));
        r.subdivId = q.integerAt(2);
        r.num = q.textAt(3).trimmed();
        r.fam = q.textAt(4);
        r.nam = pool(q.textAt(5));
        r.ot = pool(q.textAt(6));
        r.birthDate = DateText::normalize(q.textAt(7)).trimmed();
        r.fired = q.integerAt(8) != 0;
        r.year = int(q.integerAt(9));
        const int period = int(q.integerAt(10));
        r.period = period == 3 || period == 6 || period == 9 ? period : 12;
        r.listName = pool(q.textAt(11));
        r.subdivName = pool(q.textAt(12));
        r.section = pool(q.textAt(13));
        rows.employees << std::move(r);
    }
}

QDate dateOf(const QString &text)
{
    return DateText::parse(text).value_or(QDate());
}

// Returns where each period stands, for its basis codes.
QHash<qint64, qsizetype> readPeriods(const Scope &scope, Rows &rows, TextPool &pool)
{
    BulkStatement q(scope.db, QStringLiteral("SELECT w.period_id, w.empl_id, w.begDate, w.endDate, w.terr_cond, w.rate "
                                             "FROM WorkPeriod w JOIN Employee e ON e.empl_id = w.empl_id "
                                             "JOIN Subdivision s ON s.subdiv_id = e.subdiv_id") +
                                  scope.where());
    scope.bind(q);
    QHash<qint64, qsizetype> at;
    while (q.next()) {
        PeriodRow p;
        p.emplId = q.integerAt(1);
        p.fromText = DateText::normalize(q.textAt(2)).trimmed();
        p.toText = DateText::normalize(q.textAt(3)).trimmed();
        p.from = dateOf(p.fromText);
        p.to = dateOf(p.toText);
        p.territory = pool(q.textAt(4).trimmed());
        p.rate = q.textAt(5).toDouble();
        at.insert(q.integerAt(0), rows.periods.size());
        rows.periods << std::move(p);
    }
    return at;
}

void readBases(const Scope &scope, const QHash<qint64, qsizetype> &at, Rows &rows, TextPool &pool)
{
    if (at.isEmpty())
        return;
    BulkStatement q(scope.db, QStringLiteral("SELECT b.period_id, b.name FROM PrivilegeBasis b "
                                             "JOIN WorkPeriod w ON w.period_id = b.period_id "
                                             "JOIN Employee e ON e.empl_id = w.empl_id "
                                             "JOIN Subdivision s ON s.subdiv_id = e.subdiv_id") +
                                  scope.where());
    scope.bind(q);
    while (q.next()) {
        const auto it = at.constFind(q.integerAt(0));
        const QString code = q.textAt(1).trimmed();
        if (it != at.constEnd() && !code.isEmpty())
            rows.periods[*it].codes << pool(code);
    }
}

Rows read(const Scope &scope)
{
    Rows rows;
    TextPool pool;
    readEmployees(scope, rows, pool);
    if (rows.employees.isEmpty())
        return rows;
    readBases(scope, readPeriods(scope, rows, pool), rows, pool);
    return rows;
}

} // namespace

Rows ofNumber(const QString &snils)
{
    const QString num = CanonicalSnils(snils.trimmed());
    if (num.isEmpty())
        return {};
    return read({num, -1, mainDb()});
}

Rows ofListNumbers(int listId, const QSqlDatabase &db)
{
    return read({QString(), listId, db});
}

} // namespace LedgerQueries
