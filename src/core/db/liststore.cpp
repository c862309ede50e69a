/*
 * Writes list records into the database: single-record saves for the editor, a bulk save of a
 * whole list, a subdivision-at-a-time writer and a copy of name lists into other subdivisions.
 * Each single save builds its column and value lists in matching order, runs inside writeAll and
 * marks the changed list or subdivision through RowVersion. Bulk saves go through BulkInserts,
 * whose prepared inserts may queue rows on a server with keys reserved per subdivision and must be
 * flushed before the tables are read. Every key written into a record is logged in a KeyJournal,
 * so a failed operation leaves the records holding their earlier keys.
 */
#include "db/liststore.h"

#include "app/datetext.h"
#include "app/error.h"
#include "app/progresshider.h"
#include "app/settings.h"
#include "db/bulkstatement.h"
#include "db/columntext.h"
#include "db/database.h"
#include "db/fieldcolumns.h"
#include "db/rowversion.h"
#include "db/serverrows.h"
#include "db/sqlfunctions.h"
#include "db/storedtext.h"

#include <QHash>
#include <QSqlQuery>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// ---- values --------------------------------------------------------------------------------------

using StoredText::dateOrNull;
using StoredText::dateText;
using StoredText::text;

// The stored values of the fields, in table order, after `values`.
template <class Record>
QVariantList storedValues(std::span<const RecordField<Record>> fields, const Record &r, QVariantList values = {})
{
    // Prefix values such as the owner key come first, so they must match the first columns of the
    // statement; e.g. prefix {subdiv_id} and three fields give four values.
    values.reserve(values.size() + qsizetype(fields.size()));
    for (const auto &f : fields)
        values << StoredText::field(f, r);
    return values;
}

int yearValue(const QString &year)
{
    // Surrounding spaces are ignored; any other non-numeric text throws before anything is
    // written, since every caller parses the year first.
    bool ok = false;
    const int v = year.trimmed().toInt(&ok);
    if (!ok)
        throw SomratError(QStringLiteral("Отчетный год «%1» не является целым числом").arg(year));
    return v;
}

QString textAt(const QSqlQuery &q, int i)
{
    return columnText(q, i);
}

int intAt(const QSqlQuery &q, int i)
{
    return q.value(i).toInt();
}

// ---- statements ----------------------------------------------------------------------------------

QString placeholders(qsizetype n)
{
    // n = 3 gives "?, ?, ?"; n = 0 gives an empty string.
    QStringList p;
    for (qsizetype i = 0; i < n; ++i)
        p << QStringLiteral("?");
    return p.join(QStringLiteral(", "));
}

QString insertSql(const QString &table, const QStringList &cols)
{
    // Columns a, b of table T give "INSERT INTO T (a, b) VALUES (?, ?)"; values bind to the
    // placeholders in column order.
    return QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + cols.join(QStringLiteral(", ")) +
           QStringLiteral(") VALUES (") + placeholders(cols.size()) + QLatin1Char(')');
}

int insertRow(const QString &table, const QStringList &cols, const QVariantList &values)
{
    // The new row's key from dbInsert, narrowed to int as every record key is.
    return int(dbInsert(insertSql(table, cols), values));
}

// Updates the row of the key; a row that is gone is an error, not a silent no-op.
void updateRow(const QString &table, const QString &keyCol, int key, const QStringList &cols, QVariantList values)
{
    QStringList sets;
    for (const QString &c : cols)
        sets << c + QStringLiteral("=?");
    // The key goes last because the WHERE placeholder follows every SET placeholder.
    values << key;
    QSqlQuery q = dbExec(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + sets.join(QStringLiteral(", ")) +
                             QStringLiteral(" WHERE ") + keyCol + QStringLiteral("=?"),
                         values);
    // Zero affected rows means the key matched nothing, so the stale key in the record is reported
    // instead of silently dropping the edit.
    if (q.numRowsAffected() <= 0)
        throw SomratError(QStringLiteral("В таблице %1 нет записи с ключом %2").arg(table).arg(key));
}

// One insert statement prepared once and run for every row of a bulk save. On a server, rows whose
// keys were reserved in `server` are queued there instead and sent together.
class Insert {
public:
    // The statement is prepared here once; with a server the table and columns are registered as a
    // kind, without one the kind stays -1.
    Insert(const QString &table, const QStringList &cols, ServerRows *server = nullptr)
        : fStmt(mainDb(), insertSql(table, cols)), fServer(server), fKind(server ? server->addKind(table, cols) : -1)
    {
    }
    int run(const QVariantList &values)
    {
        if (fServer) {
            // A reserved key is handed out at once and the row is queued, so child rows can use
            // the key before the parent row is sent.
            if (fServer->hasKey(fKind))
                return int(fServer->add(fKind, values));
            // A row inserted at once goes after the queued ones.
            if (fServer->pending())
                fServer->flush();
        }
        // Values bind positionally, so their order must follow the columns given to the
        // constructor.
        for (const QVariant &v : values)
            fStmt.value(v);
        return int(fStmt.run());
    }
    // The kind registered with the server, used by reservations; -1 without one.
    int kind() const { return fKind; }

private:
    BulkStatement fStmt;
    ServerRows *fServer;
    int fKind;
};

// ---- transactions --------------------------------------------------------------------------------

// The keys an operation wrote into the records, to put back when the operation fails.
class KeyJournal {
public:
    // Records the address and the old value before overwriting, so restore can write the old value
    // back.
    void set(int &key, int value)
    {
        fOld.emplace_back(&key, key);
        key = value;
    }
    void restore()
    {
        // Reverse order matters when a key is set twice: -1 set to 5, then to 7, restores 7 to 5
        // and then 5 to -1.
        for (auto it = fOld.rbegin(); it != fOld.rend(); ++it)
            *it->first = it->second;
        // Emptied so a second restore does nothing.
        fOld.clear();
    }

private:
    // Pointers into the records; the records must stay where they are until the journal is
    // restored or dropped.
    std::vector<std::pair<int *, int>> fOld;
};

// Runs work(journal) in one transaction; on failure rolls back and puts the keys back.
template <class Work> void writeAll(Work &&work)
{
    KeyJournal journal;
    try {
        // Created inside the try, so on failure it is destroyed without commit before the keys are
        // put back.
        DbWriteTransaction tr; // a savepoint inside a caller's transaction
        work(journal);
        tr.commit();
    } catch (...) {
        // Keys are restored only after the transaction scope ends, then the exception goes on to
        // the caller.
        journal.restore();
        throw;
    }
}

// ---- single records ------------------------------------------------------------------------------

int saveOfficialRow(TOfficial &o, KeyJournal &journal)
{
    const QVariantList values{text(o.fio), text(o.post), text(o.phone)};
    // A key of -1 means the official was never stored.
    if (o.off_id != -1) {
        QSqlQuery q = dbExec(QStringLiteral("UPDATE Official SET fio=?, post=?, phone=? WHERE off_id=?"),
                             QVariantList(values) << o.off_id);
        // The row still exists and took the update, so the key stays as it is.
        if (q.numRowsAffected() > 0)
            return o.off_id;
    }
    // Reached for a new official or for one whose row is gone; the fresh key is journaled so a
    // failure later in the operation puts the old key back.
    journal.set(o.off_id, insertRow(QStringLiteral("Official"),
                                    {QStringLiteral("fio"), QStringLiteral("post"), QStringLiteral("phone")}, values));
    return o.off_id;
}

// Makes the names stored under the owner the wanted ones; rows are matched by exact text and
// removed by key, so a removal never touches a row that only differs in letter case.
void syncNames(const QString &table, const QString &keyCol, const QString &ownerCol, int owner,
               const QStringList &wanted)
{
    QList<std::pair<int, QString>> stored;
    QSqlQuery q = dbExec(QStringLiteral("SELECT ") + keyCol + QStringLiteral(", name FROM ") + table +
                             QStringLiteral(" WHERE ") + ownerCol + QStringLiteral("=?"),
                         {owner});
    // All rows are read and the query finished before any delete or insert runs against the same
    // table.
    while (dbNext(q))
        stored.append({intAt(q, 0), textAt(q, 1)});
    q.finish();
    QStringList storedNames;
    for (const auto &[id, name] : stored) {
        storedNames << name;
        // The match is case-sensitive, so a stored name that differs from a wanted one only in
        // letter case is deleted and the wanted spelling inserted.
        if (!wanted.contains(name))
            dbExec(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE ") + keyCol + QStringLiteral("=?"),
                   {id});
    }
    // Empty names are never inserted, which lets fixed-size slots with gaps be passed as they are.
    for (const QString &name : wanted)
        if (!name.isEmpty() && !storedNames.contains(name))
            insertRow(table, {ownerCol, QStringLiteral("name")}, {owner, text(name)});
}

QStringList basisList(const std::array<QString, 3> &basis)
{
    // All three slots are kept, empty ones included; syncNames skips the empty ones.
    return {basis[0], basis[1], basis[2]};
}

} // namespace

// ---- record operations ---------------------------------------------------------------------------

void saveListData(TTheList &org)
{
    const QStringList cols{QStringLiteral("crDate"),  QStringLiteral("type"),      QStringLiteral("accPK"),
                           QStringLiteral("lstYear"), QStringLiteral("lstPeriod"), QStringLiteral("isProgrTotal")};
    // The year is parsed here, so an invalid year throws before any row is written.
    const QVariantList values{dateText(org.date),    text(org.listType), org.accPK,
                              yearValue(org.year), org.period,         org.isProgrTotal ? 1 : 0};
    // A new list is inserted outside writeAll and gets its key directly; only an update touches
    // the list version.
    if (org.list_id == -1) {
        org.list_id = insertRow(QStringLiteral("List"), cols, values);
        return;
    }
    writeAll([&](KeyJournal &) {
        updateRow(QStringLiteral("List"), QStringLiteral("list_id"), org.list_id, cols, values);
        RowVersion::touchList(org.list_id);
    });
}

void saveOrgData(TTheList &org)
{
    writeAll([&](KeyJournal &journal) {
        QStringList cols{QStringLiteral("checkStatus"), QStringLiteral("regNum"), QStringLiteral("name"),
                         QStringLiteral("orgType"), QStringLiteral("discription")};
        QVariantList values{text(org.checkStatus), text(org.num), text(org.name), text(org.orgType),
                            text(org.discript)};
        // Each official is paired with the List column that holds its key.
        const std::pair<TOfficial *, const char *> officials[] = {
            {org.dir.get(), "director_id"}, {org.bossOK.get(), "boss_OK_id"}, {org.bossPK.get(), "boss_PK_id"}};
        for (const auto &[official, column] : officials) {
            // An absent official leaves its key column out of the update, so the stored reference
            // is kept.
            if (!official)
                continue;
            cols << QLatin1String(column);
            // The official is saved first so its key, new or existing, can be written into the
            // list row in the same transaction.
            values << saveOfficialRow(*official, journal);
        }
        updateRow(QStringLiteral("List"), QStringLiteral("list_id"), org.list_id, cols, values);
        RowVersion::touchList(org.list_id);
    });
}

QString saveOfficial(TOfficial &official)
{
    // A local journal that is never restored: the key written into the official stays even if the
    // caller fails later.
    KeyJournal journal;
    // The key is returned as decimal text, for example "42".
    return QString::number(saveOfficialRow(official, journal));
}

void saveOrgActivity(const TTheList &org)
{
    writeAll([&](KeyJournal &) {
        // The list's activity rows become exactly the record's names, with empty names dropped.
        syncNames(QStringLiteral("Org_ActType"), QStringLiteral("orgact_id"), QStringLiteral("list_id"), org.list_id,
                  org.actTypes);
        RowVersion::touchList(org.list_id);
    });
}

void saveSubdivActivity(const TSubdivision &subdiv)
{
    writeAll([&](KeyJournal &) {
        syncNames(QStringLiteral("Subdiv_ActType"), QStringLiteral("subdivAct_id"), QStringLiteral("subdiv_id"),
                  subdiv.subdiv_id, subdiv.actTypes);
        RowVersion::touchSubdivision(subdiv.subdiv_id);
    });
}

namespace {
// The subdivision of the list with this number and section (letter case ignored, a missing section
// equals an empty one), or -1.
const QString kFindSubdivSql = QStringLiteral("SELECT subdiv_id FROM Subdivision WHERE list_id=? AND num=? AND "
                                              "coalesce(sectionName, '')=? COLLATE ") +
                               QLatin1String(kRussianCollation) + QStringLiteral(" ORDER BY subdiv_id LIMIT 1");

int findSubdiv(QSqlQuery &find, int listId, const TSubdivision &s)
{
    // Parameters bind in placeholder order: list, number, section; the empty text for a missing
    // section matches the coalesce in the query.
    dbRun(find, {listId, text(s.num), text(s.sectName)});
    const int id = find.next() ? intAt(find, 0) : -1;
    // Finishing releases the result so the same prepared query can run again for the next
    // subdivision.
    find.finish();
    return id;
}
} // namespace

void lockListIdentity(const QString &regNum, const QString &year)
{
    // Parses the year text first, so a non-numeric year throws before the lock is taken.
    lockListIdentity(regNum, yearValue(year));
}

int findStoredList(const QString &regNum, const QString &year, int period)
{
    // The year is parsed the same way as for the lock, so both look up the same integer year.
    return findStoredList(regNum, yearValue(year), period);
}

QList<int> missingSubdivisions(int listId, const std::vector<TSubdivision> &subdivs)
{
    // Holds indexes into subdivs, not keys: with three subdivisions where only the second is not
    // stored, the result is {1}.
    QList<int> missing;
    // Prepared once and reused for every subdivision.
    QSqlQuery find = dbPrepare(kFindSubdivSql);
    for (size_t i = 0; i < subdivs.size(); ++i)
        if (findSubdiv(find, listId, subdivs[i]) == -1)
            missing << int(i);
    return missing;
}

QString saveSubdiv(const TTheList &org, TSubdivision &subdiv)
{
    const QStringList cols{QStringLiteral("num"),
                           QStringLiteral("name"),
                           QStringLiteral("discription"),
                           QStringLiteral("attDate"),
                           QStringLiteral("specDate"),
                           QStringLiteral("manufactureName"),
                           QStringLiteral("manufactureDiscr"),
                           QStringLiteral("sectionName"),
                           QStringLiteral("sectionDiscr")};
    QVariantList values{text(subdiv.num),           text(subdiv.name),           text(subdiv.discript),
                        dateOrNull(subdiv.attDate), dateOrNull(subdiv.specDate), text(subdiv.manufName),
                        text(subdiv.manufDiscr),    text(subdiv.sectName),       text(subdiv.sectDiscr)};
    // A stored subdivision is updated without the duplicate check, so renumbering it onto
    // another's number and section is not refused here.
    if (subdiv.subdiv_id != -1) {
        writeAll([&](KeyJournal &) {
            updateRow(QStringLiteral("Subdivision"), QStringLiteral("subdiv_id"), subdiv.subdiv_id, cols, values);
            RowVersion::touchSubdivision(subdiv.subdiv_id);
        });
        return {};
    }
    QSqlQuery find = dbPrepare(kFindSubdivSql);
    // A duplicate number and section is returned as a message for the user rather than thrown; an
    // empty string means success.
    if (findSubdiv(find, org.list_id, subdiv) != -1)
        return QStringLiteral("Запись о подразделении с таким номером и таким участком уже существует!");
    subdiv.subdiv_id =
        insertRow(QStringLiteral("Subdivision"), QStringList(cols) << QStringLiteral("list_id"), values << org.list_id);
    return {};
}

void savePosition(const TSubdivision &subdiv, TListPosition &lPos)
{
    writeAll([&](KeyJournal &journal) {
        QStringList cols;
        QVariantList values;
        for (const auto &f : positionFields()) {
            // The loop walks the position's fields in order, so columns and values stay paired.
            const QString col = QString::fromLatin1(f.db);
            // The check status and the territorial conditions are not this save's; an empty end
            // date (or the empty mask) keeps the stored one.
            if (col == QLatin1String("checkStatus") || col == QLatin1String("terr_cond") ||
                (col == QLatin1String("endDate") && DateText::isEmpty(f.value(lPos))))
                continue;
            cols << col;
            values << StoredText::field(f, lPos);
        }
        // For a new position the key is set before the bases are synced, because the basis rows
        // are stored under it.
        if (lPos.position_id == -1)
            journal.set(lPos.position_id, insertRow(QStringLiteral("ListPos"), cols << QStringLiteral("subdiv_id"),
                                                    values << subdiv.subdiv_id));
        else
            updateRow(QStringLiteral("ListPos"), QStringLiteral("position_id"), lPos.position_id, cols, values);
        // The position's stored codes become exactly its non-empty slots.
        syncNames(QStringLiteral("PrivilegeBasis"), QStringLiteral("privBasis_id"), QStringLiteral("position_id"),
                  lPos.position_id, basisList(lPos.basis));
        RowVersion::touchSubdivision(subdiv.subdiv_id);
    });
}

void saveEmpl(int subdivId, TEmployee &empl)
{
    const QString noCase = QStringLiteral(" COLLATE ") + QLatin1String(kRussianCollation);
    // The date is normalized before both the lookup and the store, so forms of the same date
    // compare equal.
    const QString pensionDate = DateText::normalize(empl.pensionDate);
    // A missing value and an empty one are the same here, or a re-saved employee without a pension
    // date would be stored twice.
    const QVariant found = dbScalar(
        QStringLiteral("SELECT empl_id FROM Employee WHERE subdiv_id=? AND coalesce(num, '')=?") + noCase +
            QStringLiteral(" AND coalesce(fam, '')=?") + noCase + QStringLiteral(" AND coalesce(nam, '')=?") + noCase +
            QStringLiteral(" AND coalesce(ot, '')=?") + noCase + QStringLiteral(" AND coalesce(pensionDate, '')=?") +
            noCase + QStringLiteral(" ORDER BY empl_id LIMIT 1"),
        {subdivId, text(empl.num), text(empl.fam), text(empl.nam), text(empl.ot), text(pensionDate)});
    // An employee with the same identity in the subdivision is adopted by key and nothing is
    // written, so other edits such as the address are not saved by this call.
    if (found.isValid()) {
        empl.empl_id = found.toInt();
        return;
    }
    // The record keeps the normalized date that is stored.
    empl.pensionDate = pensionDate;
    const QStringList cols{QStringLiteral("num"), QStringLiteral("fam"),         QStringLiteral("nam"),
                           QStringLiteral("ot"),  QStringLiteral("pensionDate"), QStringLiteral("address")};
    QVariantList values{text(empl.num), text(empl.fam),         text(empl.nam),
                        text(empl.ot),  text(empl.pensionDate), text(empl.address)};
    writeAll([&](KeyJournal &journal) {
        // A key still at -1 after the lookup means a new employee.
        if (empl.empl_id == -1)
            journal.set(empl.empl_id, insertRow(QStringLiteral("Employee"),
                                                QStringList(cols) << QStringLiteral("subdiv_id"), values << subdivId));
        else
            updateRow(QStringLiteral("Employee"), QStringLiteral("empl_id"), empl.empl_id, cols, values);
        RowVersion::touchSubdivision(subdivId);
    });
}

// The columns savePeriod writes: the dates, the posts and the codes; a rate or hours left empty
// keep the stored ones.
bool savedByPeriodSave(const RecordField<TWorkPeriod> &f, const TWorkPeriod &period)
{
    static const QStringList kOthers{QStringLiteral("stagCalcBasis"), QStringLiteral("factMH"),
                                     QStringLiteral("factDM"), QStringLiteral("comment"), QStringLiteral("terr_cond")};
    // The columns named here belong to other saves and are never written by savePeriod.
    if (kOthers.contains(QLatin1String(f.db)))
        return false;
    // A number field is written only when it has text: "  " is skipped and the stored value kept,
    // while "0" is written.
    return f.kind != FieldKind::Number || !f.value(period).trimmed().isEmpty();
}

void savePeriod(const TEmployee &empl, TWorkPeriod &period)
{
    writeAll([&](KeyJournal &journal) {
        QStringList cols;
        QVariantList values;
        // Only fields that pass savedByPeriodSave are collected, keeping columns and values
        // paired.
        for (const auto &f : workPeriodFields())
            if (savedByPeriodSave(f, period)) {
                cols << QString::fromLatin1(f.db);
                values << StoredText::field(f, period);
            }
        // A new period gets its key first; the basis rows below are stored under it.
        if (period.period_id == -1)
            journal.set(period.period_id, insertRow(QStringLiteral("WorkPeriod"), cols << QStringLiteral("empl_id"),
                                                    values << empl.empl_id));
        else
            updateRow(QStringLiteral("WorkPeriod"), QStringLiteral("period_id"), period.period_id, cols, values);
        syncNames(QStringLiteral("PrivilegeBasis"), QStringLiteral("privBasis_id"), QStringLiteral("period_id"),
                  period.period_id, basisList(period.basis));
        // The subdivision is found through the employee, since the period holds only the employee
        // key.
        RowVersion::touchSubdivisionOfEmployee(empl.empl_id);
    });
}

// ---- whole list ----------------------------------------------------------------------------------

namespace {
QStringList periodColumns()
{
    // Begin and end of each pair in turn; appendPeriods must give its values in this order.
    return {QStringLiteral("nav1Beg"), QStringLiteral("nav1End"), QStringLiteral("nav2Beg"), QStringLiteral("nav2End"),
            QStringLiteral("ot1Beg"),  QStringLiteral("ot1End"),  QStringLiteral("ot2Beg"),  QStringLiteral("ot2End")};
}

void appendPeriods(QVariantList &values, const TPeriodPairs &p)
{
    // Eight values, matching periodColumns one for one.
    values << text(p.nav1beg) << text(p.nav1end) << text(p.nav2beg) << text(p.nav2end) << text(p.ot1beg)
           << text(p.ot1end) << text(p.ot2beg) << text(p.ot2end);
}

// The statements of a bulk save, prepared once. On a server the rows of a subdivision are queued
// with their keys reserved beforehand (reserveFor) and sent by flush(), which the save calls before
// anything reads the tables and before its transaction ends.
struct BulkInserts {
    // Declared first, so the server exists when the inserts below take server.get(); members are
    // initialized in declaration order.
    std::unique_ptr<ServerRows> server = isServerDb() ? std::make_unique<ServerRows>(mainDb()) : nullptr;
    // Activity types of the list have no server, so they are always inserted immediately.
    Insert orgAct{QStringLiteral("Org_ActType"), {QStringLiteral("list_id"), QStringLiteral("name")}};
    Insert subdiv{QStringLiteral("Subdivision"),
                  QStringList{QStringLiteral("list_id"), QStringLiteral("num"), QStringLiteral("name"),
                              QStringLiteral("address"), QStringLiteral("discription"), QStringLiteral("attDate"),
                              QStringLiteral("specDate"), QStringLiteral("manufactureName"),
                              QStringLiteral("manufactureDiscr"), QStringLiteral("sectionName"),
                              QStringLiteral("sectionDiscr"), QStringLiteral("byNameList_type")}
                      << periodColumns(),
                  server.get()};
    Insert subdivAct{
        QStringLiteral("Subdiv_ActType"), {QStringLiteral("subdiv_id"), QStringLiteral("name")}, server.get()};
    Insert position{QStringLiteral("ListPos"),
                    QStringList{QStringLiteral("subdiv_id")} << fieldColumns(positionFields()), server.get()};
    Insert positionBasis{
        QStringLiteral("PrivilegeBasis"), {QStringLiteral("position_id"), QStringLiteral("name")}, server.get()};
    // The dismissal mark is stored with the employee: a list carried into an earlier period keeps
    // its dismissed employees, and they must stay marked.
    Insert employee{QStringLiteral("Employee"),
                    QStringList{QStringLiteral("subdiv_id")} << fieldColumns(employeeFields())
                                                             << QStringLiteral("fired"),
                    server.get()};
    Insert period{QStringLiteral("WorkPeriod"),
                  QStringList{QStringLiteral("empl_id")} << fieldColumns(workPeriodFields()), server.get()};
    Insert periodBasis{
        QStringLiteral("PrivilegeBasis"), {QStringLiteral("period_id"), QStringLiteral("name")}, server.get()};

    // Takes the keys of every row of the subdivision that insertSubdivision writes.
    void reserveFor(const TSubdivision &s)
    {
        // Without a server nothing is reserved and every insert runs at once.
        if (!server)
            return;
        // bases counts the non-empty codes of the positions and of the work periods together.
        qint64 bases = 0, periods = 0;
        const auto countBases = [&](const std::array<QString, 3> &basis) {
            bases += std::count_if(basis.begin(), basis.end(), [](const QString &b) { return !b.isEmpty(); });
        };
        for (const TListPosition &p : s.pos)
            countBases(p.basis);
        for (const TEmployee &e : s.empl) {
            periods += qint64(e.workPeriod.size());
            for (const TWorkPeriod &w : e.workPeriod)
                countBases(w.basis);
        }
        // For example two positions with one and two codes and one employee with two periods of
        // one code each reserve one subdivision, three positions? no: two positions, five bases,
        // one employee and two periods.
        server->reserve({{subdiv.kind(), 1},
                         {subdivAct.kind(), s.actTypes.size()},
                         {position.kind(), qint64(s.pos.size())},
                         {positionBasis.kind(), bases},
                         {employee.kind(), qint64(s.empl.size())},
                         {period.kind(), periods}});
    }
    // Sends the queued rows.
    void flush()
    {
        // Only queued rows are sent; with no server or nothing pending this does nothing.
        if (server && server->pending())
            server->flush();
    }
};

// Every non-empty code is stored, in slot order: the editor keeps the three slots by position, so
// an empty first slot must not hide the codes after it.
void insertBases(Insert &insert, int owner, const std::array<QString, 3> &basis)
{
    for (const QString &b : basis)
        if (!b.isEmpty())
            insert.run({owner, text(b)});
}

// An empty count is stored as 0, and the record shows what was stored.
void fillCount(QString &count)
{
    // A count of "  " becomes "0" in both the record and the row.
    if (count.trimmed().isEmpty())
        count = QStringLiteral("0");
}

void insertSubdivision(BulkInserts &ins, TSubdivision &s, int listId, KeyJournal &journal, Progress &progress)
{
    QVariantList sv{listId,
                    text(s.num),
                    text(s.name),
                    text(s.address),
                    text(s.discript),
                    dateOrNull(s.attDate),
                    dateOrNull(s.specDate),
                    text(s.manufName),
                    text(s.manufDiscr),
                    text(s.sectName),
                    text(s.sectDiscr),
                    text(s.byNameListType)};
    // The eight period values follow the subdivision columns, as in the Subdivision insert.
    appendPeriods(sv, s);
    // Keys are reserved before the first insert so every row of this subdivision can take a
    // reserved key.
    ins.reserveFor(s);
    // The subdivision's key comes first: every row below is stored under it.
    journal.set(s.subdiv_id, ins.subdiv.run(sv));
    for (const QString &a : s.actTypes)
        ins.subdivAct.run({s.subdiv_id, text(a)});

    for (TListPosition &p : s.pos) {
        // One step per position and per employee, matching the maximum set by saveListToDB.
        progress.step();
        fillCount(p.fact);
        fillCount(p.total);
        // The subdivision key is the first value, matching the first column of the position
        // insert.
        journal.set(p.position_id, ins.position.run(storedValues(positionFields(), p, {s.subdiv_id})));
        insertBases(ins.positionBasis, p.position_id, p.basis);
    }

    for (TEmployee &e : s.empl) {
        progress.step();
        // The dismissal mark goes last, after the employee fields, matching the column order.
        journal.set(e.empl_id, ins.employee.run(storedValues(employeeFields(), e, {s.subdiv_id}) << e.fired));
        for (TWorkPeriod &w : e.workPeriod) {
            // Each period is stored under the key its employee has just received.
            journal.set(w.period_id, ins.period.run(storedValues(workPeriodFields(), w, {e.empl_id})));
            insertBases(ins.periodBasis, w.period_id, w.basis);
        }
    }
}

} // namespace

// ---- name-list copy ------------------------------------------------------------------------------

namespace {
// The identity of an employee within a subdivision, as saveEmpl compares it.
QString employeeKey(const QString &num, const QString &fam, const QString &nam, const QString &ot,
                    const QString &pensionDate)
{
    // A separator between the fields keeps, for example, number "1" with surname "ab" apart from
    // number "1a" with surname "b".
    const QChar sep(0x1f);
    // Lower-casing makes the comparison ignore letter case, as the collation in saveEmpl does.
    return (num + sep + fam + sep + nam + sep + ot + sep + DateText::normalize(pensionDate)).toLower();
}
} // namespace

namespace {
// The employees of each target subdivision by identity, read once per subdivision.
using TargetEmployees = QHash<QString, qint64>;

// The target subdivisions, held before their employees are read: a copy or import into them at the
// same moment has stored its employees by then, and they are reused instead of stored twice.
QHash<int, int> holdTargets(const QList<NameListCopy> &copies)
{
    // Only copies that carry employees name a target to hold.
    QList<int> targetIds;
    for (const NameListCopy &c : copies)
        if (c.employees)
            targetIds << c.subdivId;
    return RowVersion::holdSubdivisions(targetIds);
}

TargetEmployees readTarget(BulkStatement &stored, int subdivId, const QHash<int, int> &held)
{
    // A target missing from the held set is reported as an absent subdivision.
    if (!held.contains(subdivId))
        throw SomratError(QStringLiteral("Подразделения с ключом %1 нет в базе данных").arg(subdivId));
    // An editor that has the subdivision open must not write over the copied employees.
    RowVersion::claimSubdivision(subdivId, held.value(subdivId));
    TargetEmployees t;
    // Binds the subdivision key to the prepared select; the rows come in key order.
    stored.integer(subdivId);
    while (stored.next()) {
        const QString key =
            employeeKey(stored.textAt(1), stored.textAt(2), stored.textAt(3), stored.textAt(4), stored.textAt(5));
        // When stored employees share an identity, the one with the lowest key is used.
        if (!t.contains(key))
            t.insert(key, stored.integerAt(0));
    }
    return t;
}

// The employee of the target with the same identity, else a new one.
qint64 targetEmployee(Insert &employee, int subdivId, const TEmployee &e, TargetEmployees &t,
                      NameListCopyCounts &counts)
{
    const QString key = employeeKey(e.num, e.fam, e.nam, e.ot, e.pensionDate);
    // An employee with the same identity is reused and counted as reused.
    if (const auto found = t.constFind(key); found != t.constEnd()) {
        ++counts.reused;
        return found.value();
    }
    // The inserted values follow the column order of the employee insert in copyNameLists, birth
    // date last.
    const qint64 emplId = employee.run({subdivId, text(e.num), text(e.fam), text(e.nam), text(e.ot),
                                        text(DateText::normalize(e.pensionDate)), text(e.address), text(e.birthDate)});
    // Added to the map so a later source employee with the same identity, in this copy or another
    // into the same subdivision, reuses this row.
    t.insert(key, emplId);
    return emplId;
}
} // namespace

NameListCopyCounts copyNameLists(const QList<NameListCopy> &copies)
{
    NameListCopyCounts counts;
    // The whole copy is one transaction: either every target gets its rows or none does.
    DbWriteTransaction tr;
    {
        const QHash<int, int> held = holdTargets(copies);
        BulkStatement stored(mainDb(), QStringLiteral("SELECT empl_id, num, fam, nam, ot, pensionDate FROM Employee "
                                                      "WHERE subdiv_id=? ORDER BY empl_id"));
        // This insert has no server, so each new employee gets its key immediately and periods can
        // be stored under it.
        Insert employee{QStringLiteral("Employee"),
                        {QStringLiteral("subdiv_id"), QStringLiteral("num"), QStringLiteral("fam"),
                         QStringLiteral("nam"), QStringLiteral("ot"), QStringLiteral("pensionDate"),
                         QStringLiteral("address"), QStringLiteral("birthDate")}};
        BulkInserts ins;
        QHash<int, TargetEmployees> targets;
        for (const NameListCopy &c : copies) {
            if (!c.employees)
                continue;
            // Each target is read and claimed once, however many copies go into it.
            auto t = targets.find(c.subdivId);
            if (t == targets.end())
                t = targets.insert(c.subdivId, readTarget(stored, c.subdivId, held));
            for (const TEmployee &e : *c.employees) {
                const qint64 emplId = targetEmployee(employee, c.subdivId, e, *t, counts);
                // Counts every source employee, whether reused or new.
                ++counts.employees;
                for (const TWorkPeriod &w : e.workPeriod) {
                    // Periods and their codes are always added, also for reused employees.
                    const int periodId = ins.period.run(storedValues(workPeriodFields(), w, {emplId}));
                    insertBases(ins.periodBasis, periodId, w.basis);
                    ++counts.periods;
                }
            }
        }
    }
    tr.commit();
    return counts;
}

namespace {
void insertListRow(BulkInserts &ins, TTheList &org, int year, KeyJournal &journal)
{
    QVariantList officials;
    // Officials are saved first because the list row stores their keys; an absent one gives a null
    // integer.
    for (TOfficial *o : {org.dir.get(), org.bossOK.get(), org.bossPK.get()})
        officials << (o ? QVariant(saveOfficialRow(*o, journal)) : QVariant(QMetaType::fromType<int>()));
    // Twelve values for the twelve columns named below, then the eight period values, then the
    // three official keys.
    QVariantList lv{text(org.date), text(org.listType),       org.accPK,         text(org.checkStatus),
                    text(org.num),  text(org.name),           text(org.address), year,
                    org.period,     org.isProgrTotal ? 1 : 0, text(org.orgType), text(org.discript)};
    appendPeriods(lv, org);
    lv << officials;
    journal.set(
        org.list_id,
        insertRow(QStringLiteral("List"),
                  QStringList{QStringLiteral("crDate"), QStringLiteral("type"), QStringLiteral("accPK"),
                              QStringLiteral("checkStatus"), QStringLiteral("regNum"), QStringLiteral("name"),
                              QStringLiteral("address"), QStringLiteral("lstYear"), QStringLiteral("lstPeriod"),
                              QStringLiteral("isProgrTotal"), QStringLiteral("orgType"), QStringLiteral("discription")}
                      << periodColumns()
                      << QStringList{QStringLiteral("director_id"), QStringLiteral("boss_OK_id"),
                                     QStringLiteral("boss_PK_id")},
                  lv));
    // The list key is set by now, so its activity rows can reference it.
    for (const QString &a : org.actTypes)
        ins.orgAct.run({org.list_id, text(a)});
}
} // namespace

void saveListToDB(TTheList &org, const QString &infoMsg, Progress &progress)
{
    // Parsed before the transaction, so an invalid year writes nothing.
    const int year = yearValue(org.year);
    QStringList bigWrites;
    writeAll([&](KeyJournal &journal) {
        // The identity is locked before the lookup, so two saves of the same list cannot both see
        // it as absent.
        lockListIdentity(org.num, year);
        const int stored = findStoredList(org.num, year, org.period);
        QSqlQuery find = dbPrepare(kFindSubdivSql);
        const bool exists = stored != -1;
        if (exists) {
            // The stored key is journaled, so a failure later puts the record's earlier key back.
            journal.set(org.list_id, stored);
            // An empty subdivision list counts as all stored.
            const bool allStored = std::all_of(org.subdiv.begin(), org.subdiv.end(), [&](const TSubdivision &s) {
                return findSubdiv(find, org.list_id, s) != -1;
            });
            // Nothing to add: the transaction commits with only the list key taken into the
            // record.
            if (allStored)
                return;
        }

        progress.setText(infoMsg);
        progress.setPosition(0);
        // The maximum counts all positions and employees, also those of subdivisions that turn out
        // to be stored already and are skipped.
        progress.setMaximum(org.getPosCount() + org.getEmplCount());
        progress.show();
        // Tied to this scope, so the progress is handled on every way out of the work.
        ProgressHider hider(progress);

        BulkInserts ins;
        if (!exists)
            insertListRow(ins, org, year, journal);
        for (TSubdivision &s : org.subdiv) {
            if (exists) {
                // Queued rows are sent before each lookup, so a subdivision written earlier in
                // this save is found and not stored twice.
                ins.flush();
                if (findSubdiv(find, org.list_id, s) != -1)
                    continue;
            }
            insertSubdivision(ins, s, org.list_id, journal, progress);
        }
        // The last subdivision's rows are sent before the transaction commits.
        ins.flush();
        if (ins.server)
            bigWrites = ins.server->bigWrites();
    });
    // Runs after the transaction has ended, with the tables the server reported as heavily
    // written.
    ServerRows::refreshStatistics(mainDb(), bigWrites);
}

struct ListWriter::Impl {
    TTheList &org;
    Progress &progress;
    KeyJournal journal; // the list's and officials' keys
    // Opened when Impl is created and committed only by commit.
    DbWriteTransaction tr;
    BulkInserts ins;
    // Prepared once for the duplicate checks in add.
    QSqlQuery find = dbPrepare(kFindSubdivSql);
    bool exists = false;
    bool done = false;
    // Counts only subdivisions actually inserted.
    int added = 0;
    Impl(TTheList &o, Progress &p) : org(o), progress(p) {}
};

ListWriter::ListWriter(TTheList &org, const QString &infoMsg, Progress &progress, qsizetype itemCount)
{
    const int year = yearValue(org.year);
    // Impl is created before the try, so the transaction already exists when the list is looked up
    // and inserted.
    d = std::make_unique<Impl>(org, progress);
    try {
        lockListIdentity(org.num, year);
        const int stored = findStoredList(org.num, year, org.period);
        d->exists = stored != -1;
        if (d->exists)
            d->journal.set(org.list_id, stored);
        else
            insertListRow(d->ins, org, year, d->journal);
    } catch (...) {
        // On failure the keys are put back; the exception leaves the constructor, so the
        // destructor does not run.
        d->journal.restore();
        throw;
    }
    progress.setText(infoMsg);
    progress.setPosition(0);
    // The maximum is the caller's count, and insertSubdivision steps once per position and
    // employee.
    progress.setMaximum(int(itemCount));
    progress.show();
}

ListWriter::~ListWriter()
{
    // Without commit the list and official keys are put back.
    if (!d->done)
        d->journal.restore();
    d->progress.hide();
}

void ListWriter::add(TSubdivision &s)
{
    // On a stored list a subdivision that is already there is skipped and not counted.
    if (d->exists && findSubdiv(d->find, d->org.list_id, s) != -1)
        return;
    // A journal per subdivision, so a failure restores only the keys of this subdivision.
    KeyJournal journal;
    try {
        insertSubdivision(d->ins, s, d->org.list_id, journal, d->progress);
        // Sent at once so the next add's lookup sees this subdivision.
        d->ins.flush();
    } catch (...) {
        journal.restore();
        throw;
    }
    ++d->added;
}

bool ListWriter::listWasStored() const
{
    return d->exists;
}

int ListWriter::subdivisionsAdded() const
{
    return d->added;
}

void ListWriter::commit()
{
    // The prepared lookup is released before the transaction commits.
    d->find = QSqlQuery();
    d->tr.commit();
    // Marks success so the destructor keeps the keys.
    d->done = true;
    // Refreshed after the commit, as in saveListToDB.
    if (d->ins.server)
        ServerRows::refreshStatistics(mainDb(), d->ins.server->bigWrites());
}

QList<int> storedListIds()
{
    QList<int> ids;
    // Keys come in ascending order.
    QSqlQuery q = dbExec(QStringLiteral("SELECT list_id FROM List ORDER BY list_id"));
    while (dbNext(q))
        ids << q.value(0).toInt();
    return ids;
}
