/*
 * Runs the database statements of the name-list import: two one-shot queries about the
 * subdivisions of a list, and a Writer that prepares its seven statements once on the main
 * connection and reuses them for every employee and period the merge handles. Read methods bind
 * the parameters and step through rows with next(); write methods bind the values and call run().
 * The lookups find stored employees by a normalized insurance number and stored periods by dates,
 * list code, profession and basis code. This lets a repeated import recognise rows it has already
 * written.
 */
#include "db/namestore.h"

#include "db/database.h"
#include "db/sqlfunctions.h"
#include "model/snils.h"

namespace NameStore {

QList<Subdiv> subdivisions(int listId)
{
    QList<Subdiv> r;
    // Subdivisions without a name, then those without a section, come first. Sections are compared
    // through UCASE, and subdiv_id breaks ties so that equal names keep a stable order.
    QSqlQuery q = dbExec(QStringLiteral("SELECT subdiv_id, num, name, sectionName FROM Subdivision WHERE list_id = ? "
                                        "ORDER BY name NULLS FIRST, UCASE(sectionName) NULLS FIRST, subdiv_id"),
                         {listId});
    while (q.next())
        r.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()});
    return r;
}

int subdivisionCount(int listId)
{
    return dbScalar(QStringLiteral("SELECT count(subdiv_id) FROM Subdivision WHERE list_id = ?"), {listId}).toInt();
}

namespace {
// Appended after the list code and profession comparisons of fSamePeriod so that these two match
// under the collation named by kRussianCollation rather than byte for byte.
const QString kNoCase = QStringLiteral(" COLLATE ") + QLatin1String(kRussianCollation);
}

// Every statement is prepared here once against mainDb(). The methods below only bind values and
// step or run, so a Writer is meant to live for a whole merge.
Writer::Writer()
{
    const QSqlDatabase db = mainDb();
    fEmployees = std::make_unique<BulkStatement>(
        db, QStringLiteral("SELECT empl_id, num, fam, nam, ot FROM Employee WHERE subdiv_id = ? ORDER BY empl_id"));
    fInsertEmployee = std::make_unique<BulkStatement>(
        db,
        QStringLiteral("INSERT INTO Employee (num, fam, nam, ot, pensionDate, subdiv_id, address, birthDate, fired) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    // A period stored without any basis code (only the rural mark) must be found as well, or a
    // second import would store it twice.
    fSamePeriod = std::make_unique<BulkStatement>(
        db, QStringLiteral("SELECT wp.period_id FROM WorkPeriod wp WHERE wp.empl_id = ? AND wp.begDate = ? "
                           "AND wp.endDate = ? AND coalesce(wp.list1_2, '') = ?") +
                kNoCase + QStringLiteral(" AND coalesce(wp.post, '') = ?") + kNoCase +
                QStringLiteral(" AND CASE WHEN ? = '' THEN NOT EXISTS (SELECT 1 FROM PrivilegeBasis pb "
                               "WHERE pb.period_id = wp.period_id AND coalesce(pb.name, '') <> '') "
                               "ELSE EXISTS (SELECT 1 FROM PrivilegeBasis pb WHERE pb.period_id = wp.period_id "
                               "AND pb.name = ?) END LIMIT 1"));
    // The inner join leaves out positions without any basis row. Rows come by position and then by
    // basis id, which is the order they were stored.
    fPositions = std::make_unique<BulkStatement>(
        db, QStringLiteral("SELECT p.profession, pb.name FROM ListPos p INNER JOIN PrivilegeBasis pb "
                           "ON pb.position_id = p.position_id WHERE p.subdiv_id = ? AND p.list1_2 = ? "
                           "ORDER BY p.position_id, pb.privBasis_id"));
    // The left join gives a position without any basis one row with a null basis column.
    // staffPositions needs that row to create the position at all.
    fStaff = std::make_unique<BulkStatement>(
        db, QStringLiteral("SELECT p.position_id, p.profession, p.list1_2, p.terr_cond, p.utClass, p.dopTariff, "
                           "pb.name FROM ListPos p LEFT JOIN PrivilegeBasis pb ON pb.position_id = p.position_id "
                           "WHERE p.subdiv_id = ? ORDER BY p.position_id, pb.privBasis_id"));
    fInsertPeriod = std::make_unique<BulkStatement>(
        db,
        QStringLiteral("INSERT INTO WorkPeriod (begDate, endDate, empl_id, post, post_staff, list1_2, rate, factMH, "
                       "factDM, stagCalcBasis, comment, hours, utClass, dopTariff, terr_cond) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    fInsertBasis = std::make_unique<BulkStatement>(
        db, QStringLiteral("INSERT INTO PrivilegeBasis (period_id, name) VALUES (?, ?)"));
}

Writer::~Writer() = default;

// Rows come in empl_id order and an existing key is never replaced. Among employees whose numbers
// give the same key, the earliest stored one wins.
QHash<QString, Writer::StoredEmployee> Writer::employeesByNumber(int subdivId)
{
    QHash<QString, StoredEmployee> r;
    fEmployees->integer(subdivId);
    while (fEmployees->next()) {
        const QString key = numberKey(fEmployees->textAt(1));
        if (!r.contains(key))
            r.insert(key, {fEmployees->integerAt(0), fEmployees->textAt(2), fEmployees->textAt(3),
                           fEmployees->textAt(4)});
    }
    return r;
}

QString Writer::numberKey(const QString &num)
{
    // Two spellings that CanonicalSnils maps to one form, or that differ only in letter case, give
    // the same key.
    return CanonicalSnils(num).toLower();
}

qint64 Writer::insertEmployee(int subdivId, const NewEmployee &e)
{
    // Values are bound in the column order of the INSERT. fired is stored as 1 or 0.
    fInsertEmployee->text(e.num)
        .text(e.fam)
        .text(e.nam)
        .text(e.ot)
        .text(e.pensionDate)
        .integer(subdivId)
        .text(e.address)
        .text(e.birthDate)
        .integer(e.fired ? 1 : 0);
    return fInsertEmployee->run();
}

bool Writer::hasSamePeriod(qint64 emplId, const QString &begDate, const QString &endDate, const QString &list12,
                           const QString &firstCode, const QString &post)
{
    // The placeholders are, in SQL order: employee, begin, end, list code, post, then firstCode
    // twice. The first firstCode feeds the `? = ''` test and the second the `pb.name = ?` match,
    // so swapping post and firstCode would compare the wrong columns.
    fSamePeriod->integer(emplId).text(begDate).text(endDate).text(list12).text(post).text(firstCode).text(firstCode);
    bool found = false;
    // The statement is stepped to its end rather than left after the first row; LIMIT 1 keeps that
    // to at most one row.
    while (fSamePeriod->next())
        found = true;
    return found;
}

QList<PositionBasis> Writer::positionBases(int subdivId, const QString &list12)
{
    QList<PositionBasis> r;
    fPositions->integer(subdivId).text(list12);
    while (fPositions->next())
        r.append({fPositions->textAt(0), fPositions->textAt(1)});
    return r;
}

QList<StaffPosition> Writer::staffPositions(int subdivId)
{
    QList<StaffPosition> r;
    // -1 is used as "no position yet", so the first row always starts a new StaffPosition.
    qint64 current = -1;
    int bases = 0;
    fStaff->integer(subdivId);
    // Rows come one per basis, grouped by position_id. A new id starts a StaffPosition, and the
    // following rows fill basis1 to basis3. Example: position 7 with bases A, B, C, D gives A, B,
    // C, and D is dropped; position 8 without a basis gives one row and empty bases.
    while (fStaff->next()) {
        if (fStaff->integerAt(0) != current) {
            current = fStaff->integerAt(0);
            bases = 0;
            StaffPosition p;
            p.profession = fStaff->textAt(1);
            p.values.list12 = fStaff->textAt(2);
            p.values.terrCond = fStaff->textAt(3);
            p.values.utClass = fStaff->textAt(4);
            p.values.dopTariff = fStaff->textAt(5);
            r.append(p);
        }
        const QString basis = fStaff->textAt(6);
        // An empty basis (the null of the left join) and every code after the third are skipped.
        // The counter still resets at each new position.
        if (basis.isEmpty() || bases >= 3)
            continue;
        TPostValues &p = r.last().values;
        (bases == 0 ? p.basis1 : bases == 1 ? p.basis2 : p.basis3) = basis;
        ++bases;
    }
    return r;
}

qint64 Writer::insertPeriod(const NewPeriod &p)
{
    // Values are bound in the column order of the INSERT. A value put in the wrong place would
    // land silently in another column.
    fInsertPeriod->text(p.begDate)
        .text(p.endDate)
        .integer(p.empl_id)
        .value(p.post)
        .value(p.postStaff.value_or(p.post))
        .text(p.list12)
        .value(p.rate)
        .value(p.factMH)
        .value(p.factDM)
        .text(p.stagCalcBasis)
        .value(p.comment)
        .value(p.hours)
        .value(p.utClass)
        .value(p.dopTariff)
        .text(p.terrCond);
    return fInsertPeriod->run();
}

void Writer::insertBasis(qint64 periodId, const QString &name)
{
    // Stores a single code for the period; a period with several codes takes one call per code.
    fInsertBasis->integer(periodId).text(name);
    fInsertBasis->run();
}

} // namespace NameStore
