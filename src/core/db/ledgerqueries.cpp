#include "db/ledgerqueries.h"

#include "app/datetext.h"
#include "db/bulkstatement.h"
#include "db/database.h"
#include "db/sqlfunctions.h"
#include "model/snils.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>
#include <vector>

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

// Which texts of a row are NULL: they sort first, before an empty text.
enum NullText : quint8 { FamNull = 1, NamNull = 2, OtNull = 4 };

int compareText(const QString &a, bool aNull, const QString &b, bool bNull)
{
    if (aNull || bNull)
        return int(bNull) - int(aNull);
    return SqlFunctions::compareRussian(a, b);
}

// The subdivisions in the order of their names and sections; subdivisions of equal name and
// section share a rank, so that their employees mix by name as in one subdivision.
QHash<qint64, int> subdivisionRanks(const QHash<qint64, std::array<QString, 2>> &names,
                                    const QHash<qint64, quint8> &nulls)
{
    QList<qint64> ids = names.keys();
    auto compare = [&](qint64 a, qint64 b) {
        const auto &na = names[a], &nb = names[b];
        const quint8 fa = nulls[a], fb = nulls[b];
        if (const int c = compareText(na[0], fa & 1, nb[0], fb & 1))
            return c;
        return compareText(na[1], fa & 2, nb[1], fb & 2);
    };
    std::sort(ids.begin(), ids.end(), [&](qint64 a, qint64 b) { return compare(a, b) < 0; });
    QHash<qint64, int> rank;
    for (qsizetype i = 0; i < ids.size(); ++i)
        rank.insert(ids[i], i > 0 && compare(ids[i - 1], ids[i]) == 0 ? rank[ids[i - 1]] : int(i));
    return rank;
}

// The employees by subdivision (name, section), surname, name, patronymic and key, in the
// Russian order without case. Sorted here rather than by the engine: the engine's sort calls the
// collation with texts it must convert on every comparison, and the same order holds on either
// engine.
void sortEmployees(Rows &rows, const QHash<qint64, int> &rank, const std::vector<quint8> &nulls)
{
    std::vector<qsizetype> order(size_t(rows.employees.size()));
    std::vector<int> rankOf(order.size());
    const QList<EmployeeRow> &e = rows.employees;
    for (size_t i = 0; i < order.size(); ++i) {
        order[i] = qsizetype(i);
        rankOf[i] = rank.value(e[qsizetype(i)].subdivId);
    }
    std::sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        const EmployeeRow &x = e[a], &y = e[b];
        const quint8 nx = nulls[size_t(a)], ny = nulls[size_t(b)];
        if (const int ra = rankOf[size_t(a)], rb = rankOf[size_t(b)]; ra != rb)
            return ra < rb;
        if (const int c = compareText(x.fam, nx & FamNull, y.fam, ny & FamNull))
            return c < 0;
        if (const int c = compareText(x.nam, nx & NamNull, y.nam, ny & NamNull))
            return c < 0;
        if (const int c = compareText(x.ot, nx & OtNull, y.ot, ny & OtNull))
            return c < 0;
        return x.emplId < y.emplId;
    });
    QList<EmployeeRow> sorted;
    sorted.reserve(rows.employees.size());
    for (qsizetype i : order)
        sorted << std::move(rows.employees[i]);
    rows.employees = std::move(sorted);
}

void readEmployees(const Scope &scope, Rows &rows, TextPool &pool)
{
    BulkStatement q(scope.db, QStringLiteral("SELECT e.empl_id, s.list_id, s.subdiv_id, e.num, e.fam, e.nam, e.ot, "
                                             "e.birthDate, e.fired, l.lstYear, l.lstPeriod, l.name, s.name, "
                                             "s.sectionName FROM Employee e "
                                             "JOIN Subdivision s ON s.subdiv_id = e.subdiv_id "
                                             "JOIN List l ON l.list_id = s.list_id") +
                                  scope.where());
    scope.bind(q);
    QHash<qint64, std::array<QString, 2>> subdivNames;
    QHash<qint64, quint8> subdivNulls;
    std::vector<quint8> nulls;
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
        nulls.push_back(quint8((q.isNull(4) ? FamNull : 0) | (q.isNull(5) ? NamNull : 0) | (q.isNull(6) ? OtNull : 0)));
        if (!subdivNames.contains(r.subdivId)) {
            subdivNames.insert(r.subdivId, {r.subdivName, r.section});
            subdivNulls.insert(r.subdivId, quint8((q.isNull(12) ? 1 : 0) | (q.isNull(13) ? 2 : 0)));
        }
        rows.employees << std::move(r);
    }
    sortEmployees(rows, subdivisionRanks(subdivNames, subdivNulls), nulls);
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
