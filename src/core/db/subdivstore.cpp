#include "db/subdivstore.h"

#include "app/error.h"
#include "db/bulkstatement.h"
#include "db/database.h"
#include "db/rowversion.h"
#include "db/storedtext.h"

#include <QSet>

#include <algorithm>
#include <span>

namespace SubdivStore {

namespace {
QStringList namesOf(const QString &kod)
{
    QStringList names;
    QSqlQuery q = dbExec(classifDb(), QStringLiteral("SELECT name FROM OKPDTR WHERE kod = ? ORDER BY rowid"), {kod});
    while (q.next())
        names << q.value(0).toString();
    return names;
}
} // namespace

QStringList okpdtrNames(const QString &listCode)
{
    const QString code = listCode.trimmed();
    if (code.isEmpty() || !classifDb().isOpen())
        return {};
    QStringList names = namesOf(code);
    if (names.isEmpty() && code.contains(QLatin1Char('-')))
        names = namesOf(code.section(QLatin1Char('-'), -1));
    return names;
}

bool subdivisionExists(int listId, const QString &num, const QString &sectionName, int subdivId)
{
    QString sql = QStringLiteral("SELECT subdiv_id FROM Subdivision WHERE list_id=? AND num=?");
    QVariantList values{listId, num};
    if (sectionName.isEmpty()) {
        sql += QStringLiteral(" AND (sectionName='' OR sectionName IS NULL)");
    } else {
        sql += QStringLiteral(" AND sectionName=?");
        values << sectionName;
    }
    if (subdivId != -1) {
        sql += QStringLiteral(" AND subdiv_id<>?");
        values << subdivId;
    }
    return dbScalar(sql, values).isValid();
}

namespace {

// The basis records of one position or work period, slot by slot: a slot emptied loses its record,
// a slot filled gets one (its key comes from the insert itself, so one basis in two slots is two
// records), a slot kept is renamed in place unless it already holds its name.
class BasisWriter {
public:
    BasisWriter(const QSqlDatabase &db, const char *ownerColumn)
        : fInsert(db, QStringLiteral("INSERT INTO PrivilegeBasis (name, %1) VALUES (?, ?)")
                          .arg(QString::fromLatin1(ownerColumn))),
          fUpdate(db, QStringLiteral("UPDATE PrivilegeBasis SET name=? WHERE privBasis_id=?")),
          fDelete(db, QStringLiteral("DELETE FROM PrivilegeBasis WHERE privBasis_id=?"))
    {}
    std::array<int, 3> write(qint64 owner, const std::array<Basis, 3> &given)
    {
        std::array<int, 3> ids{-1, -1, -1};
        for (size_t k = 0; k < 3; ++k) {
            const Basis &b = given[k];
            int id = b.id;
            if (id != -1 && b.stored) {
                // kept as it is
            } else if (id != -1 && b.name.isEmpty()) {
                fDelete.integer(id).run();
                id = -1;
            } else if (id == -1 && !b.name.isEmpty()) {
                id = int(fInsert.text(b.name).integer(owner).run());
            } else if (id != -1) {
                fUpdate.text(b.name).integer(id).run();
            }
            ids[k] = id;
        }
        return ids;
    }

private:
    BulkStatement fInsert, fUpdate, fDelete;
};

void writeSubdivision(const SubdivRow &s, int &subdivId, int &version)
{
    const QVariantList values{
        s.num,     s.name,    s.discription,     s.attDate,          s.specDate,    s.address,
        s.nav1Beg, s.nav1End, s.nav2Beg,         s.nav2End,          s.ot1Beg,      s.ot1End,
        s.ot2Beg,  s.ot2End,  s.manufactureName, s.manufactureDiscr, s.sectionName, s.sectionDiscr};
    const QString cols = QStringLiteral("num, name, discription, attDate, specDate, address, nav1Beg, nav1End, "
                                        "nav2Beg, nav2End, ot1Beg, ot1End, ot2Beg, ot2End, manufactureName, "
                                        "manufactureDiscr, sectionName, sectionDiscr");
    // The list row is held (not changed) until the commit: a list deleted meanwhile gets no
    // subdivision, and two saves that give subdivisions of one list a number are checked one after
    // the other.
    const QSqlQuery hold = dbExec(QStringLiteral("UPDATE List SET version = version WHERE list_id = ?"), {s.list_id});
    if (hold.numRowsAffected() != 1)
        throw RowVersion::StaleError(RowVersion::StaleError::Kind::List, true, RowVersion::kListGone);
    if (subdivId == -1) {
        if (subdivisionExists(s.list_id, s.num, s.sectionName, -1))
            throw SubdivisionTaken();
        subdivId =
            int(dbInsert(QStringLiteral("INSERT INTO Subdivision (") + cols +
                             QStringLiteral(", list_id, version) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,0)"),
                         QVariantList(values) << s.list_id));
        version = 0;
        return;
    }
    // Then the version: it holds the subdivision against every other writer until the commit.
    version = RowVersion::claimSubdivision(subdivId, s.version);
    if (subdivisionExists(s.list_id, s.num, s.sectionName, subdivId))
        throw SubdivisionTaken();
    QStringList sets;
    for (const QString &c : cols.split(QStringLiteral(", ")))
        sets << c + QStringLiteral("=?");
    dbExec(QStringLiteral("UPDATE Subdivision SET ") + sets.join(QStringLiteral(", ")) +
               QStringLiteral(" WHERE subdiv_id=?"),
           QVariantList(values) << subdivId);
}

// Writes the rows of one table: the new ones first, in the order given (their keys come from the
// inserts in that order), then the stored ones in the order of their keys, so that the table is
// written page after page instead of all over (the editor's order is the user's sort). write(row)
// returns the row's key, which goes to keyed(index, key). The basis records are written after the
// rows, in the order given, so every key comes out as with one pass in the order given.
template <class Row, class KeyOf, class Write, class Keyed>
void writeRows(const std::vector<Row> &rows, KeyOf keyOf, Write write, Keyed keyed)
{
    std::vector<size_t> stored;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (keyOf(rows[i]) == -1)
            keyed(i, write(rows[i]));
        else
            stored.push_back(i);
    }
    std::sort(stored.begin(), stored.end(),
              [&](size_t a, size_t b) { return keyOf(rows[a]) < keyOf(rows[b]); });
    for (size_t i : stored)
        keyed(i, write(rows[i]));
}

void writeActivities(int subdivId, const QStringList &chosen)
{
    QStringList stored;
    QSqlQuery q = dbExec(QStringLiteral("SELECT name FROM Subdiv_ActType WHERE subdiv_id=?"), {subdivId});
    while (q.next())
        stored << q.value(0).toString();
    for (const QString &name : stored)
        if (!chosen.contains(name))
            dbExec(QStringLiteral("DELETE FROM Subdiv_ActType WHERE subdiv_id=? AND name=?"), {subdivId, name});
    for (const QString &name : chosen)
        if (!stored.contains(name))
            dbExec(QStringLiteral("INSERT INTO Subdiv_ActType (subdiv_id, name) VALUES (?, ?)"), {subdivId, name});
}

void deletePositions(const QSqlDatabase &db, const std::vector<int> &ids)
{
    BulkStatement delBases(db, QStringLiteral("DELETE FROM PrivilegeBasis WHERE position_id=?"));
    BulkStatement delPos(db, QStringLiteral("DELETE FROM ListPos WHERE position_id=?"));
    for (int id : ids) {
        delBases.integer(id).run();
        delPos.integer(id).run();
    }
}

// The text fields of a record this save writes, in table order, and the parts of its statements.
// The check status of a position is the list check's, never the editor's.
template <class Record> class WrittenFields {
public:
    explicit WrittenFields(std::span<const RecordField<Record>> all)
    {
        for (const auto &f : all)
            if (qstrcmp(f.db, "checkStatus") != 0)
                fFields.push_back(f);
        for (const auto &f : fFields)
            fColumns << QString::fromLatin1(f.db);
    }
    // "a, b, c" and as many "?" for an insert.
    QString columns() const { return fColumns.join(QStringLiteral(", ")); }
    QString marks() const { return QStringList(fColumns.size(), QStringLiteral("?")).join(QLatin1Char(',')); }
    // "a=?, b=?, c=?" for an update.
    QString assignments() const { return fColumns.join(QStringLiteral("=?, ")) + QStringLiteral("=?"); }
    // Binds the fields' values as their kinds store them. An empty comment stays an empty text here.
    BulkStatement &bind(BulkStatement &st, const Record &r) const
    {
        for (const auto &f : fFields)
            st.value(StoredText::field(f.value(r), f.kind, f.dbDate));
        return st;
    }

private:
    std::vector<RecordField<Record>> fFields;
    QStringList fColumns;
};

// The positions and their basis records; their keys go to `keys`.
void writePositions(const QSqlDatabase &db, const std::vector<PositionRow> &rows, int subdivId,
                    std::vector<std::array<int, 4>> &keys)
{
    const WrittenFields<TListPosition> fields(positionFields());
    BulkStatement ins(db, QStringLiteral("INSERT INTO ListPos (%1, subdiv_id) VALUES (%2,?)")
                              .arg(fields.columns(), fields.marks()));
    BulkStatement upd(db, QStringLiteral("UPDATE ListPos SET %1 WHERE position_id=?").arg(fields.assignments()));
    BasisWriter bases(db, "position_id");
    keys.resize(rows.size());
    writeRows(
        rows, [](const PositionRow &p) { return p.pos.position_id; },
        [&](const PositionRow &p) {
            if (p.pos.position_id == -1)
                return fields.bind(ins, p.pos).integer(subdivId).run();
            fields.bind(upd, p.pos).integer(p.pos.position_id).run();
            return qint64(p.pos.position_id);
        },
        [&](size_t i, qint64 id) { keys[i][0] = int(id); });
    for (size_t i = 0; i < rows.size(); ++i) {
        const std::array<int, 3> b = bases.write(keys[i][0], rows[i].basis);
        keys[i] = {keys[i][0], b[0], b[1], b[2]};
    }
}

void deletePeriods(const QSqlDatabase &db, const std::vector<int> &ids)
{
    BulkStatement delBases(db, QStringLiteral("DELETE FROM PrivilegeBasis WHERE period_id=?"));
    BulkStatement delPer(db, QStringLiteral("DELETE FROM WorkPeriod WHERE period_id=?"));
    for (int id : ids) {
        delBases.integer(id).run();
        delPer.integer(id).run();
    }
}

// An employee goes with every period he has, so nothing of him is left behind.
void deleteEmployees(const QSqlDatabase &db, const std::vector<int> &ids)
{
    BulkStatement delBases(db, QStringLiteral("DELETE FROM PrivilegeBasis WHERE period_id IN "
                                              "(SELECT period_id FROM WorkPeriod WHERE empl_id=?)"));
    BulkStatement delPeriods(db, QStringLiteral("DELETE FROM WorkPeriod WHERE empl_id=?"));
    BulkStatement delEmpl(db, QStringLiteral("DELETE FROM Employee WHERE empl_id=?"));
    for (int id : ids) {
        delBases.integer(id).run();
        delPeriods.integer(id).run();
        delEmpl.integer(id).run();
    }
}

void writeEmployees(const QSqlDatabase &db, const std::vector<EmployeeRow> &rows, int subdivId, std::vector<int> &keys)
{
    BulkStatement ins(db, QStringLiteral("INSERT INTO Employee (num, fam, nam, ot, pensionDate, address, "
                                         "birthDate, fired, subdiv_id) VALUES (?,?,?,?,?,?,?,?,?)"));
    BulkStatement upd(db, QStringLiteral("UPDATE Employee SET num=?, fam=?, nam=?, ot=?, pensionDate=?, "
                                         "address=?, birthDate=?, fired=? WHERE empl_id=?"));
    keys.resize(rows.size());
    writeRows(
        rows, [](const EmployeeRow &e) { return e.empl_id; },
        [&](const EmployeeRow &e) {
            BulkStatement &st = e.empl_id == -1 ? ins : upd;
            st.text(e.num).text(e.fam).text(e.nam).text(e.ot).text(e.pensionDate).text(e.address).value(e.birthDate);
            st.integer(e.fired);
            if (e.empl_id == -1)
                return st.integer(subdivId).run();
            st.integer(e.empl_id).run();
            return qint64(e.empl_id);
        },
        [&](size_t i, qint64 id) { keys[i] = int(id); });
}

// The employee of each period: a stored one, or one this save has just written.
std::vector<int> periodEmployees(const std::vector<PeriodRow> &rows, const std::vector<int> &employeeKeys)
{
    std::vector<int> employees(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const PeriodRow &w = rows[i];
        employees[i] = w.emplWrite >= 0 ? employeeKeys.at(size_t(w.emplWrite)) : w.empl_id;
        if (employees[i] == -1)
            throw SomratError(QStringLiteral("Период работы без работника"));
    }
    return employees;
}

// The work periods and their basis records; their keys go to `keys`.
void writePeriods(const QSqlDatabase &db, const std::vector<PeriodRow> &rows, const std::vector<int> &employeeKeys,
                  std::vector<std::array<int, 4>> &keys)
{
    const WrittenFields<TWorkPeriod> fields(workPeriodFields());
    BulkStatement ins(db, QStringLiteral("INSERT INTO WorkPeriod (empl_id, %1, add_stag) VALUES (?,%2,NULL)")
                              .arg(fields.columns(), fields.marks()));
    // A stored period mostly stays with its employee: its update leaves the employee column, and
    // with it that column's index, alone. Only a period whose employee is another than the stored
    // one is written again with the employee.
    const QString periodValues = fields.assignments() + QStringLiteral(", add_stag=NULL");
    BulkStatement upd(db, QStringLiteral("UPDATE WorkPeriod SET ") + periodValues +
                              QStringLiteral(" WHERE period_id=? AND empl_id=?"));
    BulkStatement move(db, QStringLiteral("UPDATE WorkPeriod SET empl_id=?, ") + periodValues +
                               QStringLiteral(" WHERE period_id=?"));
    BasisWriter bases(db, "period_id");
    const std::vector<int> employees = periodEmployees(rows, employeeKeys);
    keys.resize(rows.size());
    writeRows(
        rows, [](const PeriodRow &w) { return w.work.period_id; },
        [&](const PeriodRow &w) {
            const qint64 employee = employees[size_t(&w - rows.data())];
            const int id = w.work.period_id;
            if (id == -1)
                return fields.bind(ins.integer(employee), w.work).run();
            fields.bind(upd, w.work).integer(id).integer(employee).run();
            if (upd.changes() == 0)
                fields.bind(move.integer(employee), w.work).integer(id).run();
            return qint64(id);
        },
        [&](size_t i, qint64 id) { keys[i][0] = int(id); });
    for (size_t i = 0; i < rows.size(); ++i) {
        const std::array<int, 3> b = bases.write(keys[i][0], rows[i].basis);
        keys[i] = {keys[i][0], b[0], b[1], b[2]};
    }
}

} // namespace

SaveResult saveSubdivision(const SaveRequest &r)
{
    const QSqlDatabase db = mainDb();
    DbTransaction tx(db);
    SaveResult out;
    int subdivId = r.subdiv.subdiv_id;
    writeSubdivision(r.subdiv, subdivId, out.version);
    out.subdiv_id = subdivId;
    writeActivities(subdivId, r.subdiv.actTypes);
    deletePositions(db, r.deletedPositions);
    writePositions(db, r.positions, subdivId, out.positions);
    deletePeriods(db, r.deletedPeriods);
    deleteEmployees(db, r.deletedEmployees);
    writeEmployees(db, r.employees, subdivId, out.employees);
    writePeriods(db, r.periods, out.employees, out.periods);
    tx.commit();
    return out;
}

} // namespace SubdivStore
