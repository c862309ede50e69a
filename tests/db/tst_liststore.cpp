/*
 * Tests storing lists in the database: whole-list save and load, re-saving, adding subdivisions to
 * a stored list, key assignment, escaping of texts and rollback on failure. It also covers the
 * single-record saves used step by step, basis code slots, activity types, load order, counters
 * and the field tables. Each test runs on a fresh test database made in init and released in
 * cleanup. Helpers count rows per table, drop basis keys from the JSON form so a loaded tree can
 * be compared with the saved one, and collect every key of a tree. refuseWrites lets the engine
 * reject a chosen row to drive the failure paths.
 */
#include "app/datetext.h"
#include "app/error.h"
#include "app/inifile.h"
#include "db/database.h"
#include "db/liststore.h"
#include "db/schema.h"
#include "model/recordfields.h"
#include "dbtesthome.h"
#include "formats/listjson/listjson.h"
#include "storedlists.h"
#include "testmain.h"

#include <QJsonArray>

namespace {
// Every table the data of a list is written to; rowCounts covers each of them.
const QStringList kTables{
    QStringLiteral("List"),           QStringLiteral("Org_ActType"),    QStringLiteral("Official"),
    QStringLiteral("Subdivision"),    QStringLiteral("Subdiv_ActType"), QStringLiteral("ListPos"),
    QStringLiteral("PrivilegeBasis"), QStringLiteral("Employee"),       QStringLiteral("WorkPeriod")};

// Row counts of every table of a list, to tell what an operation wrote.
QMap<QString, int> rowCounts()
{
    QMap<QString, int> r;
    for (const QString &t : kTables)
        r[t] = dbScalar(QStringLiteral("SELECT count(*) FROM ") + t).toInt();
    return r;
}

// The JSON of a list without the basis keys, which saving does not write into the records.
QJsonObject withoutBasisKeys(const TTheList &org)
{
    // toArray and toObject return copies, so each level is taken out, edited and inserted back
    // into its parent. Without the write-backs below, the removals would be lost.
    QJsonObject o = ListJson::toJson(org);
    QJsonArray subdivs = o.value(QStringLiteral("subdiv")).toArray();
    for (auto s = subdivs.begin(); s != subdivs.end(); ++s) {
        QJsonObject so = s->toObject();
        QJsonArray pos = so.value(QStringLiteral("pos")).toArray();
        for (auto p = pos.begin(); p != pos.end(); ++p) {
            QJsonObject po = p->toObject();
            // Only the keys go; the basis names stay in the comparison.
            po.remove(QStringLiteral("basisID"));
            *p = po;
        }
        QJsonArray empl = so.value(QStringLiteral("empl")).toArray();
        for (auto e = empl.begin(); e != empl.end(); ++e) {
            QJsonObject eo = e->toObject();
            QJsonArray wp = eo.value(QStringLiteral("workPeriod")).toArray();
            for (auto w = wp.begin(); w != wp.end(); ++w) {
                QJsonObject wo = w->toObject();
                wo.remove(QStringLiteral("basisID"));
                *w = wo;
            }
            eo.insert(QStringLiteral("workPeriod"), wp);
            *e = eo;
        }
        so.insert(QStringLiteral("pos"), pos);
        so.insert(QStringLiteral("empl"), empl);
        *s = so;
    }
    o.insert(QStringLiteral("subdiv"), subdivs);
    return o;
}

// Every key of the tree, list first.
QList<int> allKeys(const TTheList &org)
{
    // The list key comes first, then the keys of the officials that exist, skipping null ones.
    // Each subdivision follows with its key, its position keys, and each employee's key followed
    // by that employee's period keys.
    QList<int> k{org.list_id};
    for (const TOfficial *o : {org.dir.get(), org.bossOK.get(), org.bossPK.get()})
        if (o)
            k << o->off_id;
    for (const auto &s : org.subdiv) {
        k << s.subdiv_id;
        for (const auto &p : s.pos)
            k << p.position_id;
        for (const auto &e : s.empl) {
            k << e.empl_id;
            for (const auto &w : e.workPeriod)
                k << w.period_id;
        }
    }
    return k;
}

TTheList loadList(int listId)
{
    TTheList org;
    SilentProgress progress;
    loadWholeList(listId, org, progress);
    return org;
}

// A subdivision absent from the fixture: one position and one employee with two equal work
// periods, every record carrying 27-2. Saving it adds 1 subdivision, 1 activity type, 1 position,
// 1 employee, 2 periods and 3 basis rows (the position's and one per period).
TSubdivision extraSubdivision()
{
    TSubdivision s;
    s.num = QStringLiteral("7");
    s.name = QStringLiteral("Котельная");
    s.actTypes = {QStringLiteral("Теплоснабжение")};
    TListPosition p;
    p.proff = QStringLiteral("Машинист котлов");
    p.basis = {QStringLiteral("27-2"), QString(), QString()};
    s.pos.push_back(p);
    TEmployee e;
    e.fam = QStringLiteral("Котов");
    TWorkPeriod w;
    w.period = TPeriod(QStringLiteral("01.01.2024"), QStringLiteral("30.06.2024"));
    w.post = QStringLiteral("Машинист котлов");
    w.basis = {QStringLiteral("27-2"), QString(), QString()};
    e.workPeriod.push_back(w);
    // The same period is pushed twice; both are stored, so equal periods are not merged.
    e.workPeriod.push_back(w);
    s.empl.push_back(e);
    return s;
}
} // namespace

class TestListStore : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void wholeListRoundTrip();
    void resavingStoredListWritesNothing();
    void onlyMissingSubdivisionIsAdded();
    void keysFollowWritingOrder();
    void controlCharactersRoundTrip();
    void failureLeavesDatabaseAndKeys_data();
    void failureLeavesDatabaseAndKeys();
    void failedPeriodPutsKeyBack();
    void basisSlots();
    void saveEmplReusesIdentical_data();
    void saveEmplReusesIdentical();
    void savePositionKeepsEndDate();
    void firstThreeBasisCodesLoad();
    void recordOperations();
    void activitySync();
    void saveSubdivRefusesDuplicate_data();
    void saveSubdivRefusesDuplicate();
    void employeeOrder_data();
    void employeeOrder();
    void periodOrder();
    void progressAndCounts();
    void headerAlone();
    void emptyDateMaskStoredEmpty();
    void fieldTablesNameStoredColumns();

private:
    std::unique_ptr<DbTestHome> fHome;
    std::unique_ptr<TListDBModule> fDb;
};

void TestListStore::init()
{
    fHome = std::make_unique<DbTestHome>();
    fDb = std::make_unique<TListDBModule>();
}

void TestListStore::cleanup()
{
    fDb.reset();
    fHome.reset();
}

void TestListStore::wholeListRoundTrip()
{
    TTheList org = fixtureList();
    // The dismissal mark is stored with the employee.
    org.subdiv[1].empl[0].fired = 1;
    SilentProgress progress;
    // saveListToDB fills the keys of the tree in place, and every one must be positive afterwards.
    saveListToDB(org, QStringLiteral("Импорт"), progress);
    for (int key : allKeys(org))
        QVERIFY(key > 0);
    QCOMPARE(progress.text(), QStringLiteral("Импорт"));
    // The progress ends full at its maximum of 6, keeps the text passed in, and is hidden again.
    QCOMPARE(progress.maximum(), 6);
    QCOMPARE(progress.position(), 6);
    QVERIFY(!progress.visible());
    // An empty count is stored as 0 and the record says so.
    QCOMPARE(org.subdiv[0].pos[1].fact, QStringLiteral("1"));
    // No position has a NULL in either count column.
    QCOMPARE(dbScalar(QStringLiteral("SELECT count(*) FROM ListPos WHERE staff IS NULL OR fact IS NULL")).toInt(), 0);

    // The fixture is in load order: subdivisions by name and section, "Вальцовщик" before
    // "ёмкостник" (a byte order would put Ё first), employees by name, periods by date.
    const TTheList loaded = loadList(org.list_id);
    // Without basis keys, the JSON of the loaded tree must equal that of the saved one, order of
    // records included.
    QCOMPARE(withoutBasisKeys(loaded), withoutBasisKeys(org));
    QCOMPARE(loaded.subdiv[0].pos[0].basis[2], QStringLiteral("САМОЛЕТ"));
    QVERIFY(loaded.subdiv[0].pos[0].basisID[2] > 0);
    // The second position has only one code, so its second slot has no row and keeps key -1.
    QCOMPARE(loaded.subdiv[0].pos[1].basisID[1], -1);
    QVERIFY(!loaded.bossPK);
}

void TestListStore::resavingStoredListWritesNothing()
{
    TTheList first = fixtureList();
    SilentProgress progress;
    saveListToDB(first, QStringLiteral("Импорт"), progress);
    const auto before = rowCounts();

    TTheList again = fixtureList();
    // The same fixture again with another organisation name. The save finds the stored list, takes
    // its key and writes nothing: row counts are unchanged, the header keeps its old name, the
    // subdivisions in the new tree keep key -1, and the progress never gets a step.
    again.name = QStringLiteral("Другое имя");
    SilentProgress progress2;
    saveListToDB(again, QStringLiteral("Импорт"), progress2);
    QCOMPARE(again.list_id, first.list_id);
    QCOMPARE(rowCounts(), before);
    QCOMPARE(again.subdiv[0].subdiv_id, -1);
    QCOMPARE(progress2.maximum(), 0);
    QCOMPARE(loadList(first.list_id).name, first.name);
}

void TestListStore::onlyMissingSubdivisionIsAdded()
{
    TTheList first = fixtureList();
    SilentProgress progress;
    saveListToDB(first, QStringLiteral("Импорт"), progress);
    const auto before = rowCounts();

    TTheList again = fixtureList();
    again.name = QStringLiteral("Другое имя");
    // Changes to stored subdivisions, such as a new description or removed positions, are not
    // written; only the subdivision the stored list lacks is added.
    again.subdiv[0].discript = QStringLiteral("изменено");
    again.subdiv[1].pos.clear();
    again.subdiv.push_back(extraSubdivision());
    saveListToDB(again, QStringLiteral("Импорт"), progress);
    QCOMPARE(again.list_id, first.list_id);
    QVERIFY(again.subdiv[2].subdiv_id > 0);

    auto after = rowCounts();
    // Three basis rows: one for the new position's code and one for each of the two periods.
    const QMap<QString, int> added{{QStringLiteral("Subdivision"), 1}, {QStringLiteral("Subdiv_ActType"), 1},
                                   {QStringLiteral("ListPos"), 1},     {QStringLiteral("PrivilegeBasis"), 3},
                                   {QStringLiteral("Employee"), 1},    {QStringLiteral("WorkPeriod"), 2}};
    for (const QString &t : kTables)
        QCOMPARE(after[t] - before[t], added.value(t));

    const TTheList loaded = loadList(first.list_id);
    QCOMPARE(loaded.name, first.name);
    QCOMPARE(loaded.subdiv.size(), size_t(3));
    // "Котельная" sorts before "Литейный цех"; the stored subdivisions keep their rows.
    QCOMPARE(loaded.subdiv[0].name, QStringLiteral("Котельная"));
    QCOMPARE(loaded.subdiv[0].empl[0].workPeriod.size(), size_t(2));
    // The stored subdivision keeps its first description and its position, although the re-saved
    // tree removed that position.
    QCOMPARE(loaded.subdiv[1].discript, first.subdiv[0].discript);
    QCOMPARE(loaded.subdiv[2].pos.size(), size_t(1));
}

// Each table's keys are handed out in the order its rows are written, none skipped: the server
// takes a subdivision's keys before sending its rows, and must take exactly the ones its inserts one
// by one would get.
void TestListStore::keysFollowWritingOrder()
{
    QMap<QString, QList<int>> written; // the keys of each table, in writing order
    QList<QString> bases;              // the basis rows in writing order, as "owner:name"
    // Saves a tree, then records its keys per table in tree order. Each non-empty code is recorded
    // as p<position key>:<name> or w<period key>:<name>, which is the order the basis rows are
    // expected in.
    auto save = [&](TTheList org) {
        SilentProgress progress;
        saveListToDB(org, QStringLiteral("Импорт"), progress);
        written[QStringLiteral("List")] << org.list_id;
        for (const auto &s : org.subdiv) {
            written[QStringLiteral("Subdivision")] << s.subdiv_id;
            for (const auto &p : s.pos) {
                written[QStringLiteral("ListPos")] << p.position_id;
                for (const QString &b : p.basis)
                    if (!b.isEmpty())
                        bases << QStringLiteral("p%1:%2").arg(p.position_id).arg(b);
            }
            for (const auto &e : s.empl) {
                written[QStringLiteral("Employee")] << e.empl_id;
                for (const auto &w : e.workPeriod) {
                    written[QStringLiteral("WorkPeriod")] << w.period_id;
                    for (const QString &b : w.basis)
                        if (!b.isEmpty())
                            bases << QStringLiteral("w%1:%2").arg(w.period_id).arg(b);
                }
            }
        }
    };
    TTheList second = fixtureList();
    // The second list has another number, so it is stored as a new list; with its extra
    // subdivision it writes more rows than the first.
    second.num = QStringLiteral("087-001-999999");
    second.subdiv.push_back(extraSubdivision());
    save(fixtureList());
    save(second);

    // In every table the keys, counted over both saves, must run 1, 2, … n in tree order.
    for (auto t = written.cbegin(); t != written.cend(); ++t) {
        QList<int> expected;
        for (int k = 1; k <= t->size(); ++k)
            expected << k;
        QCOMPARE(*t, expected);
    }
    QList<QString> stored;
    int key = 0;
    // Basis keys must run 1..n as well. A row with no position_id belongs to a period, and the
    // tagged rows must match the write order recorded above.
    QSqlQuery q = dbExec(QStringLiteral("SELECT privBasis_id, position_id, period_id, name FROM PrivilegeBasis "
                                        "ORDER BY privBasis_id"));
    while (q.next()) {
        QCOMPARE(q.value(0).toInt(), ++key);
        stored << (q.value(1).isNull() ? QStringLiteral("w%1:%2").arg(q.value(2).toInt())
                                       : QStringLiteral("p%1:%2").arg(q.value(1).toInt()))
                      .arg(q.value(3).toString());
    }
    QCOMPARE(stored, bases);
}

// Texts with the characters a bulk transfer to the server must escape come back as they were; a
// text that reads \N is no NULL.
void TestListStore::controlCharactersRoundTrip()
{
    TTheList org = fixtureList();
    // One subdivision is enough to hold each of the edited texts.
    org.subdiv.resize(1);
    TSubdivision &s = org.subdiv[0];
    s.discript = QStringLiteral("строка 1\nстрока 2\r\nстрока 3");
    // The activity name, and further down the address, is exactly backslash-N.
    s.actTypes = {QStringLiteral("\\N")};
    s.pos[0].discr = QStringLiteral("\tотступ\\t и \\");
    s.empl[0].address = QStringLiteral("\\N");
    s.empl[0].workPeriod[0].comment = QStringLiteral("a\tb\\nc\\");
    // One basis code is a single backslash.
    s.empl[0].workPeriod[0].basis = {QStringLiteral("27-1"), QStringLiteral("\\"), QString()};
    SilentProgress progress;
    saveListToDB(org, QStringLiteral("Импорт"), progress);
    const TTheList loaded = loadList(org.list_id);
    QCOMPARE(withoutBasisKeys(loaded), withoutBasisKeys(org));
    // The address came back as text, not as NULL.
    QCOMPARE(dbScalar(QStringLiteral("SELECT count(*) FROM Employee WHERE address IS NULL")).toInt(), 0);
}

void TestListStore::failureLeavesDatabaseAndKeys_data()
{
    // Once on an empty database, and once with the fixture already stored, so that only the extra
    // subdivision would be written.
    QTest::addColumn<bool>("listStored");
    QTest::newRow("new list") << false;
    QTest::newRow("subdivision added to a stored list") << true;
}

void TestListStore::failureLeavesDatabaseAndKeys()
{
    QFETCH(bool, listStored);
    if (listStored) {
        TTheList first = fixtureList();
        SilentProgress progress;
        saveListToDB(first, QStringLiteral("Импорт"), progress);
    }
    const auto before = rowCounts();
    // The engine refuses one row deep inside the list: the last work period of the last subdivision.
    refuseWrites(QStringLiteral("boom"), QStringLiteral("INSERT"), QStringLiteral("WorkPeriod"),
                 QStringLiteral("отказ базы данных"), QStringLiteral("NEW.post='BOOM'"));
    TTheList org = fixtureList();
    org.subdiv.push_back(extraSubdivision());
    // Only this row carries the post the refusal condition matches, so every other row of the tree
    // is written before the failure.
    org.subdiv.back().empl[0].workPeriod[1].post = QStringLiteral("BOOM");
    SilentProgress progress;
    try {
        saveListToDB(org, QStringLiteral("Импорт"), progress);
        QFAIL("the save must fail");
    } catch (const SomratError &e) {
        QVERIFY2(e.message().contains(QStringLiteral("отказ базы данных")), qPrintable(e.message()));
    }
    // Every table has its old count, so the rows written before the refused one were undone too.
    QCOMPARE(rowCounts(), before);
    // Every key handed out during the attempt is put back to -1 in the tree, the list key
    // included.
    for (int key : allKeys(org))
        QCOMPARE(key, -1);
    QVERIFY(!progress.visible());

    // Nothing half-done stands in the way of the next attempt.
    stopRefusing(QStringLiteral("boom"), QStringLiteral("WorkPeriod"));
    org.subdiv.back().empl[0].workPeriod[1].post = QStringLiteral("Машинист котлов");
    saveListToDB(org, QStringLiteral("Импорт"), progress);
    // Three subdivisions: the fixture's two and the extra one.
    QCOMPARE(loadList(org.list_id).subdiv.size(), size_t(3));
}

void TestListStore::failedPeriodPutsKeyBack()
{
    // Inserts of a basis row named BOOM are refused.
    refuseWrites(QStringLiteral("boom"), QStringLiteral("INSERT"), QStringLiteral("PrivilegeBasis"), QStringLiteral("boom"),
                 QStringLiteral("NEW.name='BOOM'"));
    TEmployee empl;
    empl.empl_id = 5;
    TWorkPeriod w;
    w.period = TPeriod(QStringLiteral("01.01.2024"), QString());
    // The period's first code can be written; the second is refused.
    w.basis = {QStringLiteral("27-1"), QStringLiteral("BOOM"), QString()};
    QVERIFY_THROWS_EXCEPTION(SomratError, savePeriod(empl, w));
    // The failed save leaves no period row and no basis row, and the record's key goes back to -1.
    QCOMPARE(w.period_id, -1);
    QCOMPARE(rowCounts().value(QStringLiteral("WorkPeriod")), 0);
    QCOMPARE(rowCounts().value(QStringLiteral("PrivilegeBasis")), 0);
}

void TestListStore::basisSlots()
{
    TTheList org = fixtureList();
    org.subdiv.resize(1);
    org.subdiv[0].empl.clear();
    org.subdiv[0].pos.resize(1);
    TListPosition &p = org.subdiv[0].pos[0];
    // Codes sit in slots two and three, with slot one empty.
    p.basis = {QString(), QStringLiteral("X"), QStringLiteral("Y")};
    SilentProgress progress;
    saveListToDB(org, QStringLiteral("Импорт"), progress);
    // The codes of one position, joined by commas in key order.
    const QString names = QStringLiteral("SELECT group_concat(name, ',') FROM "
                                         "(SELECT name FROM PrivilegeBasis WHERE position_id=? ORDER BY privBasis_id) AS codes");
    // The bulk save keeps every code, also after an empty slot, and loads them back.
    QCOMPARE(dbScalar(names, {p.position_id}).toString(), QStringLiteral("X,Y"));
    TTheList loaded;
    loadWholeList(org.list_id, loaded, progress);
    // Loading packs the codes into the first slots, leaving the third empty.
    QCOMPARE(loaded.subdiv[0].pos[0].basis, (std::array<QString, 3>{QStringLiteral("X"), QStringLiteral("Y"), QString()}));
    // Removing the rows lets savePosition write the codes itself.
    dbExec(QStringLiteral("DELETE FROM PrivilegeBasis WHERE position_id=?"), {p.position_id});

    savePosition(org.subdiv[0], p);
    QCOMPARE(dbScalar(names, {p.position_id}).toString(), QStringLiteral("X,Y"));
    // Y's key is kept to check that the next save does not replace Y's row.
    const int yKey = dbScalar(QStringLiteral("SELECT privBasis_id FROM PrivilegeBasis WHERE name='Y'")).toInt();

    // Re-saving removes what is gone, adds what is new and keeps the rest.
    p.basis = {QStringLiteral("Y"), QStringLiteral("Д'З"), QString()};
    // X is deleted, Д'З is added after Y, and Y keeps its row although it moved from slot three to
    // slot one.
    savePosition(org.subdiv[0], p);
    QCOMPARE(dbScalar(names, {p.position_id}).toString(), QStringLiteral("Y,Д'З"));
    QCOMPARE(dbScalar(QStringLiteral("SELECT privBasis_id FROM PrivilegeBasis WHERE name='Y'")).toInt(), yKey);
}

void TestListStore::saveEmplReusesIdentical_data()
{
    QTest::addColumn<QVariant>("storedOt");
    QTest::addColumn<QVariant>("storedPension");
    QTest::addColumn<QString>("ot");
    QTest::addColumn<QString>("pension");
    QTest::addColumn<bool>("reused");
    // A null QVariant of string type, bound as SQL NULL.
    const QVariant null(QMetaType::fromType<QString>());
    QTest::newRow("same") << QVariant("Ильич") << QVariant("01.02.2030") << "Ильич"
                          << "01.02.2030" << true;
    QTest::newRow("stored without pension date") << QVariant("Ильич") << null << "Ильич"
                                                 << "" << true;
    QTest::newRow("empty date mask") << QVariant("Ильич") << QVariant("") << "Ильич"
                                     << "  .  .    " << true;
    QTest::newRow("stored without patronymic") << null << QVariant("") << ""
                                               << "" << true;
    QTest::newRow("other pension date") << QVariant("Ильич") << QVariant("01.02.2030") << "Ильич"
                                        << "" << false;
    QTest::newRow("other patronymic") << QVariant("Ильич") << QVariant("") << "Петрович"
                                      << "" << false;
}

void TestListStore::saveEmplReusesIdentical()
{
    QFETCH(QVariant, storedOt);
    QFETCH(QVariant, storedPension);
    QFETCH(QString, ot);
    QFETCH(QString, pension);
    QFETCH(bool, reused);
    const int stored = int(dbInsert(QStringLiteral("INSERT INTO Employee (subdiv_id, num, fam, nam, ot, pensionDate) "
                                                   "VALUES (3, '112-233-445 95', 'Д''Артаньян', 'Шарль', ?, ?)"),
                                    {storedOt, storedPension}));
    // An equal employee in subdivision 4 must not be picked: only rows of the target subdivision
    // are candidates.
    dbInsert(QStringLiteral("INSERT INTO Employee (subdiv_id, num, fam, nam, ot, pensionDate) "
                            "VALUES (4, '112-233-445 95', 'Д''Артаньян', 'Шарль', 'Ильич', '')"));
    TEmployee e;
    e.num = QStringLiteral("112-233-445 95");
    e.fam = QStringLiteral("Д'Артаньян");
    e.nam = QStringLiteral("Шарль");
    e.ot = ot;
    e.pensionDate = pension;
    saveEmpl(3, e);
    const int count = dbScalar(QStringLiteral("SELECT count(*) FROM Employee WHERE subdiv_id=3")).toInt();
    if (reused) {
        QCOMPARE(e.empl_id, stored);
        QCOMPARE(count, 1);
    } else {
        // A new row is inserted, with a greater key than the stored one.
        QVERIFY(e.empl_id > stored);
        QCOMPARE(count, 2);
        QCOMPARE(dbScalar(QStringLiteral("SELECT fam FROM Employee WHERE empl_id=?"), {e.empl_id}).toString(), e.fam);
    }
}

void TestListStore::savePositionKeepsEndDate()
{
    TSubdivision s;
    s.subdiv_id = 9;
    TListPosition p;
    p.proff = QStringLiteral("Вальцовщик");
    // total is written to the staff column, read back below as 2.5.
    p.total = QStringLiteral("2.5");
    p.period = TPeriod(QStringLiteral("01.01.2024"), QStringLiteral("31.12.2024"));
    savePosition(s, p);
    QVERIFY(p.position_id > 0);

    p.proff = QStringLiteral("Вальцовщик \"горячий\"");
    p.period = TPeriod(QStringLiteral("01.02.2024"), QString());
    // position_id is set now, so this save updates the same row and the table still holds one row.
    savePosition(s, p);
    QSqlQuery q = dbExec(QStringLiteral("SELECT profession, begDate, endDate, staff, subdiv_id FROM ListPos"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), p.proff);
    QCOMPARE(q.value(1).toString(), QStringLiteral("01.02.2024"));
    QCOMPARE(q.value(2).toString(), QStringLiteral("31.12.2024"));
    QCOMPARE(q.value(3).toDouble(), 2.5);
    QCOMPARE(q.value(4).toInt(), 9);
    QVERIFY(!q.next());
    q.finish();

    // The empty mask of an entry field is an empty date too: the stored end stays, and a work
    // period stores an empty text, which the queries take for no date.
    p.period.fEnd = DateText::kEmptyMask;
    savePosition(s, p);
    QCOMPARE(dbScalar(QStringLiteral("SELECT endDate FROM ListPos")).toString(), QStringLiteral("31.12.2024"));
    TEmployee e;
    e.empl_id = 3;
    TWorkPeriod w;
    w.period = TPeriod(QStringLiteral("01.01.2024"), DateText::kEmptyMask);
    savePeriod(e, w);
    QCOMPARE(dbScalar(QStringLiteral("SELECT endDate FROM WorkPeriod")).toString(), QString(""));

    // A count that is no number is refused before anything is written.
    p.total = QStringLiteral("2,5");
    QVERIFY_THROWS_EXCEPTION(SomratError, savePosition(s, p));
    // A row that is gone is an error rather than a silent no-op.
    dbExec(QStringLiteral("DELETE FROM ListPos"));
    // total is valid here, so the error comes from the missing row alone.
    p.total.clear();
    QVERIFY_THROWS_EXCEPTION(SomratError, savePosition(s, p));
}

void TestListStore::firstThreeBasisCodesLoad()
{
    // A fourth code is added to a position and to a period. Loading keeps the first three by key
    // and ignores the rest.
    TTheList org = fixtureList();
    SilentProgress progress;
    saveListToDB(org, QStringLiteral("Импорт"), progress);
    const int posId = org.subdiv[0].pos[1].position_id;                 // one code: 27-2
    const int periodId = org.subdiv[0].empl[0].workPeriod[0].period_id; // three codes
    QList<int> posKeys{
        dbScalar(QStringLiteral("SELECT privBasis_id FROM PrivilegeBasis WHERE position_id=?"), {posId}).toInt()};
    for (const char *code : {"А", "Б", "В"})
        posKeys << int(dbInsert(QStringLiteral("INSERT INTO PrivilegeBasis (position_id, name) VALUES (?, ?)"),
                                {posId, QString::fromUtf8(code)}));
    dbInsert(QStringLiteral("INSERT INTO PrivilegeBasis (period_id, name) VALUES (?, 'Г')"), {periodId});

    const TTheList loaded = loadList(org.list_id);
    const TListPosition &p = loaded.subdiv[0].pos[1];
    // 27-2, А and Б have the lowest keys; В, the highest, is dropped.
    QCOMPARE(p.basis, (std::array<QString, 3>{QStringLiteral("27-2"), QStringLiteral("А"), QStringLiteral("Б")}));
    QCOMPARE(p.basisID, (std::array<int, 3>{posKeys[0], posKeys[1], posKeys[2]}));
    // The period's extra code Г is not loaded, so the period still shows its three codes.
    QCOMPARE(loaded.subdiv[0].empl[0].workPeriod[0].basis, org.subdiv[0].empl[0].workPeriod[0].basis);
}

void TestListStore::recordOperations()
{
    // The wizard's order: header, organisation, subdivision, position, employee, period.
    TTheList org;
    org.date = QStringLiteral("01.07.2024");
    org.listType = QStringLiteral("Исходная");
    org.accPK = 1;
    org.year = QStringLiteral("2024");
    org.period = 6;
    // saveListData inserts the header and sets list_id.
    saveListData(org);
    QVERIFY(org.list_id > 0);

    org.num = QStringLiteral("087-001-000123");
    org.name = QStringLiteral("ООО \"Д'Артаньян\"");
    org.orgType = QStringLiteral("Коммерческая");
    org.dir = std::make_unique<TOfficial>();
    org.dir->fio = QStringLiteral("Ёжиков П. И.");
    // saveOrgData writes the organisation fields and the director, setting the director's off_id.
    saveOrgData(org);
    QVERIFY(org.dir->off_id > 0);
    // The chairman comes later; the director's row is updated, not added again.
    org.bossPK = std::make_unique<TOfficial>();
    org.bossPK->fio = QStringLiteral("О'Нил");
    org.dir->phone = QStringLiteral("123");
    saveOrgData(org);
    QCOMPARE(dbScalar(QStringLiteral("SELECT count(*) FROM Official")).toInt(), 2);
    // saveOfficial returns the key of the row it wrote, as text; for a stored official that is its
    // own key.
    QCOMPARE(saveOfficial(*org.dir), QString::number(org.dir->off_id));

    TSubdivision s;
    s.num = QStringLiteral("1");
    s.name = QStringLiteral("Цех");
    s.attDate = QStringLiteral("1.2.2020");
    // saveSubdiv reports success with an empty message.
    QCOMPARE(saveSubdiv(org, s), QString());
    TListPosition p;
    p.proff = QStringLiteral("Вальцовщик");
    p.basis = {QStringLiteral("27-1"), QString(), QString()};
    savePosition(s, p);
    TEmployee e;
    e.fam = QStringLiteral("Иванов");
    e.pensionDate = DateText::kEmptyMask;
    saveEmpl(s.subdiv_id, e);
    // saveEmpl turns the empty date mask into an empty text in the record itself.
    QCOMPARE(e.pensionDate, QString());
    TWorkPeriod w;
    w.period = TPeriod(QStringLiteral("01.04.2024"), QStringLiteral("30.06.2024"));
    w.rate = QStringLiteral("0.75");
    w.basis = {QStringLiteral("27-1"), QString(), QString()};
    savePeriod(e, w);

    const TTheList loaded = loadList(org.list_id);
    QCOMPARE(loaded.year, QStringLiteral("2024"));
    QCOMPARE(loaded.period, 6);
    QCOMPARE(loaded.accPK, 1);
    QCOMPARE(loaded.name, org.name);
    QCOMPARE(loaded.dir->fio, org.dir->fio);
    QCOMPARE(loaded.dir->phone, QStringLiteral("123"));
    QCOMPARE(loaded.bossPK->fio, QStringLiteral("О'Нил"));
    QVERIFY(!loaded.bossOK);
    QCOMPARE(loaded.subdiv.size(), size_t(1));
    // A date column holds a date: the text comes back in the fixed form.
    QCOMPARE(loaded.subdiv[0].attDate, QStringLiteral("01.02.2020"));
    QCOMPARE(loaded.subdiv[0].pos[0].basis[0], QStringLiteral("27-1"));
    QCOMPARE(loaded.subdiv[0].empl[0].workPeriod[0].rate, QStringLiteral("0.75"));
    QCOMPARE(loaded.subdiv[0].empl[0].workPeriod[0].basis[0], QStringLiteral("27-1"));

    // Saving the card again moves nothing but the header.
    org.year = QStringLiteral("2025");
    saveListData(org);
    QCOMPARE(loadList(org.list_id).year, QStringLiteral("2025"));
    org.year = QStringLiteral("двадцать");
    // A year that is no number is refused with SomratError.
    QVERIFY_THROWS_EXCEPTION(SomratError, saveListData(org));
}

void TestListStore::activitySync()
{
    TTheList org;
    org.list_id = 4;
    org.actTypes = {QStringLiteral("Литьё"), QStringLiteral("Торговля \"оптом\""), QStringLiteral("О'Нил")};
    saveOrgActivity(org);
    // The SQL doubles the apostrophe. This key must survive the next sync.
    const int kept = dbScalar(QStringLiteral("SELECT orgact_id FROM Org_ActType WHERE name='О''Нил'")).toInt();
    // Names are compared exactly: "литьё" replaces "Литьё".
    org.actTypes = {QStringLiteral("О'Нил"), QStringLiteral("литьё")};
    saveOrgActivity(org);
    QStringList names;
    QSqlQuery q = dbExec(QStringLiteral("SELECT orgact_id, name FROM Org_ActType WHERE list_id=4 ORDER BY orgact_id"));
    while (q.next())
        names << q.value(1).toString();
    QCOMPARE(names, (QStringList{QStringLiteral("О'Нил"), QStringLiteral("литьё")}));
    // The smallest remaining key is the kept one, so the name with the apostrophe was not deleted
    // and inserted again.
    QCOMPARE(dbScalar(QStringLiteral("SELECT min(orgact_id) FROM Org_ActType")).toInt(), kept);
    org.actTypes.clear();
    // An empty set of names deletes every row.
    saveOrgActivity(org);
    QCOMPARE(dbScalar(QStringLiteral("SELECT count(*) FROM Org_ActType")).toInt(), 0);

    TSubdivision s;
    s.subdiv_id = 8;
    s.actTypes = {QStringLiteral("Теплоснабжение")};
    saveSubdivActivity(s);
    // A second sync with the same name adds nothing.
    saveSubdivActivity(s);
    QCOMPARE(dbScalar(QStringLiteral("SELECT count(*) FROM Subdiv_ActType WHERE subdiv_id=8")).toInt(), 1);
}

void TestListStore::saveSubdivRefusesDuplicate_data()
{
    QTest::addColumn<QVariant>("storedSection");
    QTest::addColumn<QString>("num");
    QTest::addColumn<QString>("section");
    QTest::addColumn<bool>("refused");
    const QVariant null(QMetaType::fromType<QString>());
    QTest::newRow("same number, no section") << QVariant("") << "5"
                                             << "" << true;
    QTest::newRow("stored section NULL") << null << "5"
                                         << "" << true;
    QTest::newRow("same section, other case") << QVariant("Участок 'А'") << "5"
                                              << "участок 'а'" << true;
    QTest::newRow("other section") << QVariant("Участок 'А'") << "5"
                                   << "Участок 'Б'" << false;
    QTest::newRow("section vs none") << QVariant("Участок") << "5"
                                     << "" << false;
    QTest::newRow("other number") << QVariant("") << "6"
                                  << "" << false;
}

void TestListStore::saveSubdivRefusesDuplicate()
{
    QFETCH(QVariant, storedSection);
    QFETCH(QString, num);
    QFETCH(QString, section);
    QFETCH(bool, refused);
    dbInsert(QStringLiteral("INSERT INTO Subdivision (list_id, num, name, sectionName) VALUES (1, '5', 'Цех', ?)"),
             {storedSection});
    TTheList org;
    org.list_id = 1;
    TSubdivision s;
    s.num = num;
    s.sectName = section;
    // A refusal comes back as this message rather than an exception; the record keeps key -1 and
    // no row is added.
    const QString message = saveSubdiv(org, s);
    const int count = dbScalar(QStringLiteral("SELECT count(*) FROM Subdivision")).toInt();
    if (refused) {
        QCOMPARE(message, QStringLiteral("Запись о подразделении с таким номером и таким участком уже существует!"));
        QCOMPARE(s.subdiv_id, -1);
        QCOMPARE(count, 1);
    } else {
        QCOMPARE(message, QString());
        QVERIFY(s.subdiv_id > 0);
        QCOMPARE(count, 2);
    }
}

void TestListStore::employeeOrder_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QStringList>("expected");
    const QStringList byName{QStringLiteral("абрамов"), QStringLiteral("Ежов"),  QStringLiteral("ёлкин"),
                             QStringLiteral("Жуков"),   QStringLiteral("Жуков"), QStringLiteral("Яковлев")};
    QTest::newRow("default") << QString() << byName;
    QTest::newRow("names") << "fam,nam,ot" << byName;
    QTest::newRow("not allowed") << "fam; DROP TABLE Employee" << byName;
    // By number: 1 Яковлев, 2 Жуков (Антон), 3 ёлкин, 4 Жуков (Павел), 5 абрамов, 6 Ежов.
    QTest::newRow("number") << "num" << QStringList{QStringLiteral("Яковлев"), QStringLiteral("Жуков"),
                                                    QStringLiteral("ёлкин"),   QStringLiteral("Жуков"),
                                                    QStringLiteral("абрамов"), QStringLiteral("Ежов")};
}

void TestListStore::employeeOrder()
{
    QFETCH(QString, setting);
    QFETCH(QStringList, expected);
    // A null setting leaves the ini file untouched, so the default order applies.
    if (!setting.isNull())
        programIni().setValue(QStringLiteral("print"), QStringLiteral("sortSubNameListBy"), setting);
    TTheList org = fixtureList();
    org.subdiv.resize(1);
    org.subdiv[0].empl.clear();
    const char *rows[][3] = {{"Жуков", "Павел", "4"},  {"Яковлев", "Яков", "1"}, {"ёлкин", "Иван", "3"},
                             {"абрамов", "Олег", "5"}, {"Жуков", "Антон", "2"},  {"Ежов", "Пётр", "6"}};
    for (const auto &r : rows) {
        TEmployee e;
        e.fam = QString::fromUtf8(r[0]);
        e.nam = QString::fromUtf8(r[1]);
        e.num = QString::fromUtf8(r[2]);
        org.subdiv[0].empl.push_back(e);
    }
    SilentProgress progress;
    saveListToDB(org, QStringLiteral("Импорт"), progress);
    QStringList got;
    const TTheList loaded = loadList(org.list_id);
    for (const auto &e : loaded.subdiv[0].empl)
        got << e.fam;
    QCOMPARE(got, expected);
    // Ordered by name, the two Жуков are ordered by first name: index 3 holds Антон and index 4
    // Павел.
    if (setting != QLatin1String("num"))
        QCOMPARE(loaded.subdiv[0].empl[3].nam, QStringLiteral("Антон"));
}

// Work periods load by their start date, a start that is no date first, ties in the order they
// were written: the same on both engines (the server puts a missing value last unless told).
void TestListStore::periodOrder()
{
    TTheList org = fixtureList();
    org.subdiv.resize(1);
    org.subdiv[0].empl.resize(1);
    auto &periods = org.subdiv[0].empl[0].workPeriod;
    periods.clear();
    for (const char *begin : {"01.03.2024", "", "15.01.2024", "  .  .    ", "31.02.2024", "01.03.2024"}) {
        TWorkPeriod w;
        w.period = TPeriod(QString::fromUtf8(begin), QString());
        // The post records the write index, so the load order can be read back.
        w.post = QString::number(periods.size());
        periods.push_back(w);
    }
    SilentProgress progress;
    saveListToDB(org, QStringLiteral("Импорт"), progress);
    QStringList got;
    const TTheList loaded = loadList(org.list_id);
    for (const auto &w : loaded.subdiv[0].empl[0].workPeriod)
        got << w.post;
    // Written: 0 01.03, 1 empty, 2 15.01, 3 empty mask, 4 31.02, 5 01.03. The three non-dates come
    // first in write order (1, 3, 4), then 15.01 (2), then the 01.03 tie in write order (0, 5).
    QCOMPARE(got, QStringList({"1", "3", "4", "2", "0", "5"}));
}

void TestListStore::progressAndCounts()
{
    TTheList org = fixtureList();
    SilentProgress progress;
    saveListToDB(org, QStringLiteral("Импорт"), progress);
    const int id = org.list_id;
    const int second = org.subdiv[1].subdiv_id;
    // The fixture has 3 positions, 3 employees and 5 work periods; its second subdivision has 1
    // position and 1 employee, and a key with no list counts 0.
    QCOMPARE(getPositionsCount(id), 3);
    QCOMPARE(getEmplsCount(id), 3);
    QCOMPARE(getWorkPeriodCount(id), 5);
    QCOMPARE(getPositionsCount(id, second), 1);
    QCOMPARE(getEmplsCount(id, second), 1);
    QCOMPARE(getPositionsCount(id + 1), 0);

    TTheList all;
    SilentProgress p1;
    loadWholeList(id, all, p1);
    // One entry per subdivision: number, name, section when present, then the loading mark.
    QCOMPARE(p1.text(), QStringLiteral(" 2 Литейный цех (Загрузка) 2 Литейный цех, Участок \"Б\" (Загрузка)"));
    QCOMPARE(p1.maximum(), 6);
    QCOMPARE(p1.position(), 6);
    QVERIFY(!p1.visible());

    // One subdivision; the light check keeps its own progress text.
    TTheList one;
    SilentProgress p2;
    p2.setText(QStringLiteral("Проверка:"));
    // Loads the header and one subdivision into the tree; the loading entry is appended to the
    // text already set.
    loadSubdivision(id, second, one, p2, true);
    QCOMPARE(p2.text(), QStringLiteral("Проверка: 2 Литейный цех, Участок \"Б\" (Загрузка)"));
    QCOMPARE(p2.maximum(), 2);
    QCOMPARE(one.subdiv.size(), size_t(1));
    QCOMPARE(one.subdiv[0].empl[0].workPeriod.size(), size_t(2));
    QCOMPARE(one.name, org.name);

    TTheList none;
    // Loading a key with no list throws instead of leaving an empty tree.
    QVERIFY_THROWS_EXCEPTION(SomratError, loadWholeList(id + 1, none, p2));
}

// The card with its officials and activity types, and nothing of the subdivisions; the old entry
// point gives the same for the subdivision argument -1.
void TestListStore::headerAlone()
{
    TTheList org = fixtureList();
    SilentProgress progress;
    saveListToDB(org, QStringLiteral("Импорт"), progress);

    TTheList head;
    loadListHeader(org.list_id, head);
    QCOMPARE(head.list_id, org.list_id);
    QCOMPARE(head.name, org.name);
    QCOMPARE(head.actTypes, org.actTypes);
    QVERIFY(head.dir);
    QCOMPARE(head.dir->fio, org.dir->fio);
    QVERIFY(head.subdiv.empty());

    TTheList none;
    // A list key with no row is an error here too.
    QVERIFY_THROWS_EXCEPTION(SomratError, loadListHeader(org.list_id + 1, none));
}

// A list stored whole keeps the empty date mask of an entry field as an empty date, as the saves of
// single records do, so that the statements that test for an empty date see it as one.
void TestListStore::emptyDateMaskStoredEmpty()
{
    TTheList org = fixtureList();
    TSubdivision &s = org.subdiv[0];
    s.pos[0].period.fEnd = DateText::kEmptyMask;
    s.empl[0].pensionDate = DateText::kEmptyMask;
    s.empl[0].workPeriod[0].period.fEnd = DateText::kEmptyMask;
    SilentProgress progress;
    saveListToDB(org, QStringLiteral("Импорт"), progress);

    // Reads one column of the row with the given key, as text.
    const auto stored = [](const QString &sql, int key) { return dbScalar(sql, {key}).toString(); };
    QCOMPARE(stored(QStringLiteral("SELECT endDate FROM ListPos WHERE position_id=?"), s.pos[0].position_id),
             QString());
    QCOMPARE(stored(QStringLiteral("SELECT pensionDate FROM Employee WHERE empl_id=?"), s.empl[0].empl_id),
             QString());
    QCOMPARE(stored(QStringLiteral("SELECT endDate FROM WorkPeriod WHERE period_id=?"),
                    s.empl[0].workPeriod[0].period_id),
             QString());
}

namespace {
template <class Record>
void checkFieldTable(const QString &tableName, std::span<const RecordField<Record>> fields, const QStringList &others)
{
    const Schema::Table *table = Schema::table(tableName);
    QVERIFY(table);
    // keys starts with the members the record's object has outside the field table.
    QSet<QString> columns, keys(others.begin(), others.end());
    for (const auto &f : fields) {
        const QString column = QString::fromLatin1(f.db);
        QVERIFY2(Schema::column(*table, column), qPrintable(tableName + QLatin1Char('.') + column));
        QVERIFY2(!columns.contains(column), qPrintable(column));
        columns.insert(column);
        if (f.json) {
            const QString key = QString::fromLatin1(f.json);
            QVERIFY2(!keys.contains(key), qPrintable(key));
            keys.insert(key);
        }
        QVERIFY(!f.captionText().isEmpty());
    }
}
} // namespace

// Every field of a record's table is a column of its database table, once, and a JSON key that no
// other member of the record's object has.
void TestListStore::fieldTablesNameStoredColumns()
{
    // others lists the object's members that are written outside the field table: basis codes,
    // their keys, the period and the record key.
    checkFieldTable(QStringLiteral("ListPos"), positionFields(),
                    {QStringLiteral("basis"), QStringLiteral("basisID"), QStringLiteral("period"),
                     QStringLiteral("position_id")});
    checkFieldTable(QStringLiteral("WorkPeriod"), workPeriodFields(),
                    {QStringLiteral("basis"), QStringLiteral("basisID"), QStringLiteral("period"),
                     QStringLiteral("period_id")});
    checkFieldTable(QStringLiteral("Employee"), employeeFields(),
                    {QStringLiteral("empl_id"), QStringLiteral("fired"), QStringLiteral("workPeriod")});
}

SOMRAT_TEST_GUILESS_MAIN(TestListStore)
#include "tst_liststore.moc"
