#include "app/error.h"
#include "db/cardstore.h"
#include "db/database.h"
#include "db/queries.h"
#include "testhome.h"
#include "testmain.h"

#include <QtTest>

namespace {
TListCard card(const QString &regNum, const QString &year, int periodIndex)
{
    TListCard c;
    c.listTypes = {QStringLiteral("ИСХОДНЫЙ")};
    c.listType = QStringLiteral("ИСХОДНЫЙ");
    c.coordIndex = 1;
    c.name = QStringLiteral("ООО 'Ромашка' \"Север\"");
    c.year = year;
    c.periodIndex = periodIndex;
    c.regNum = regNum;
    c.orgType = QStringLiteral("ЮЛ");
    c.selActivityType = {QStringLiteral("А"), QStringLiteral("Б")};
    c.dir = {-1, QStringLiteral("Иванов"), QStringLiteral("Директор"), QStringLiteral("1")};
    c.bossOK = {-1, QStringLiteral("Петрова"), QString(), QStringLiteral("2")};
    c.nav1Beg = QStringLiteral("01.05.2024");
    c.nav1End = QStringLiteral("01.10.2024");
    c.ot1Beg = QStringLiteral("  .  .    ");
    return c;
}

int count(const QString &table)
{
    return dbScalar(QStringLiteral("select count(*) from ") + table).toInt();
}

// A subdivision with one position (two codes), one employee with one period (one code) and an
// activity type.
int addSubdivision(int listId, const QString &num, const QString &name, const QString &section = QString())
{
    const int s =
        int(dbInsert(QStringLiteral("insert into Subdivision (list_id, num, name, sectionName) values (?,?,?,?)"),
                     {listId, num, name, section}));
    const int p =
        int(dbInsert(QStringLiteral("insert into ListPos (subdiv_id, profession) values (?, 'Токарь')"), {s}));
    dbExec(QStringLiteral("insert into PrivilegeBasis (position_id, name) values (?, '27-1'), (?, '27-2')"), {p, p});
    const int e = int(dbInsert(QStringLiteral("insert into Employee (subdiv_id, fam) values (?, 'Сидоров')"), {s}));
    const int w =
        int(dbInsert(QStringLiteral("insert into WorkPeriod (empl_id, begDate) values (?, '01.01.2024')"), {e}));
    dbExec(QStringLiteral("insert into PrivilegeBasis (period_id, name) values (?, '27-1')"), {w});
    dbExec(QStringLiteral("insert into Subdiv_ActType (subdiv_id, name) values (?, 'А')"), {s});
    return s;
}
} // namespace

class TestCardStore : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void saveNewDuplicateAndEdit();
    void editedOntoAnotherListIsRefused();
    void listWithoutPeriodCountsAsTheYears();
    void deleteSubdivisionsKeepsTheRest();
    void deleteListLeavesNothing();
    void subdivisionOrders();
    void organisationLists();

private:
    std::unique_ptr<TestHome> home;
    std::unique_ptr<TListDBModule> db;
};

void TestCardStore::init()
{
    home = std::make_unique<TestHome>();
    db = std::make_unique<TListDBModule>();
}

void TestCardStore::cleanup()
{
    db.reset();
    home.reset();
}

void TestCardStore::saveNewDuplicateAndEdit()
{
    TListCard c = card(QStringLiteral("000-000-065754"), QStringLiteral("2024"), 3);
    const auto r = saveCard(c, QDate(2025, 1, 20));
    QVERIFY2(r.ok, qPrintable(r.message));
    QVERIFY(c.list_id > 0);
    QVERIFY(c.dir.off_id > 0 && c.bossOK.off_id > 0 && c.bossPK.off_id > 0);
    QCOMPARE(count(QStringLiteral("Official")), 3); // the empty chairman gets a row too

    TListCard loaded;
    QVERIFY(loadCard(c.list_id, loaded));
    QCOMPARE(loaded.name, c.name);
    QCOMPARE(loaded.periodIndex, 3);
    QCOMPARE(loaded.coordIndex, 1);
    QCOMPARE(loaded.selActivityType, c.selActivityType);
    QCOMPARE(loaded.dir.post, QStringLiteral("Директор"));
    QCOMPARE(loaded.bossOK.phone, QStringLiteral("2"));
    QCOMPARE(loaded.nav1End, QStringLiteral("01.10.2024"));
    QCOMPARE(loaded.ot1Beg, QString());
    QCOMPARE(dbScalar(QStringLiteral("select crDate from List")).toString(), QStringLiteral("20.01.2025"));

    // A second new card with the same three values is refused and stores nothing.
    TListCard dup = card(QStringLiteral("000-000-065754"), QStringLiteral("2024"), 3);
    const auto d = saveCard(dup);
    QVERIFY(!d.ok);
    QCOMPARE(d.message, QStringLiteral("В базе данных уже есть Перечень для организации 000-000-065754 за 2024 год (год)!"));
    QCOMPARE(dup.list_id, -1);
    QCOMPARE(countLists(), 1);

    // Saving the current list again edits it in place: officials updated, not added.
    loaded.dir.fio = QStringLiteral("Новиков");
    loaded.selActivityType = {QStringLiteral("Б"), QStringLiteral("В")};
    QVERIFY(saveCard(loaded).ok);
    QCOMPARE(countLists(), 1);
    QCOMPARE(count(QStringLiteral("Official")), 3);
    QCOMPARE(dbScalar(QStringLiteral("select fio from Official where off_id=?"), {c.dir.off_id}).toString(),
             QStringLiteral("Новиков"));
    TListCard again;
    QVERIFY(loadCard(c.list_id, again));
    QCOMPARE(again.selActivityType, (QStringList{QStringLiteral("Б"), QStringLiteral("В")}));
}

void TestCardStore::editedOntoAnotherListIsRefused()
{
    TListCard a = card(QStringLiteral("000-000-000001"), QStringLiteral("2024"), 3);
    TListCard b = card(QStringLiteral("000-000-000001"), QStringLiteral("2025"), 3);
    QVERIFY(saveCard(a).ok);
    QVERIFY(saveCard(b).ok);
    b.year = QStringLiteral("2024");
    QVERIFY(!saveCard(b).ok);
    TListCard stored;
    QVERIFY(loadCard(b.list_id, stored));
    QCOMPARE(stored.year, QStringLiteral("2025"));
}

void TestCardStore::listWithoutPeriodCountsAsTheYears()
{
    // An older list stored without a period shows as the year's list in the list choice; a new
    // list for the whole year of the same organisation is its duplicate.
    TListCard old = card(QStringLiteral("000-000-000001"), QStringLiteral("2024"), 3);
    QVERIFY(saveCard(old).ok);
    dbExec(QStringLiteral("update List set lstPeriod=-1 where list_id=?"), {old.list_id});
    QCOMPARE(findList(QStringLiteral("000-000-000001"), 2024, 12), old.list_id);
    QCOMPARE(findList(QStringLiteral("000-000-000001"), 2024, -1), old.list_id);
    QCOMPARE(findList(QStringLiteral("000-000-000001"), 2024, 9), -1);
    TListCard year = card(QStringLiteral("000-000-000001"), QStringLiteral("2024"), 3);
    QVERIFY(!saveCard(year).ok);
    QCOMPARE(countLists(), 1);
}

void TestCardStore::deleteSubdivisionsKeepsTheRest()
{
    TListCard c = card(QStringLiteral("000-000-000001"), QStringLiteral("2024"), 3);
    QVERIFY(saveCard(c).ok);
    QList<int> gone;
    for (int i = 1; i <= 3; ++i)
        gone << addSubdivision(c.list_id, QString::number(i), QStringLiteral("Цех"));
    const int kept = addSubdivision(c.list_id, QStringLiteral("4"), QStringLiteral("Цех"));
    deleteSubdivisions(gone);
    QCOMPARE(count(QStringLiteral("Subdivision")), 1);
    QCOMPARE(count(QStringLiteral("ListPos")), 1);
    QCOMPARE(count(QStringLiteral("Employee")), 1);
    QCOMPARE(count(QStringLiteral("WorkPeriod")), 1);
    QCOMPARE(count(QStringLiteral("PrivilegeBasis")), 3);
    QCOMPARE(count(QStringLiteral("Subdiv_ActType")), 1);
    const auto rows = Queries::subdivisions(c.list_id);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].subdiv_id, kept);
    QCOMPARE(rows[0].posCount, 1);
    QCOMPARE(rows[0].emplCount, 1);
}

void TestCardStore::deleteListLeavesNothing()
{
    TListCard a = card(QStringLiteral("000-000-000001"), QStringLiteral("2024"), 3);
    TListCard b = card(QStringLiteral("000-000-000002"), QStringLiteral("2024"), 3);
    QVERIFY(saveCard(a).ok);
    QVERIFY(saveCard(b).ok);
    addSubdivision(a.list_id, QStringLiteral("1"), QStringLiteral("Цех"));
    addSubdivision(a.list_id, QStringLiteral("2"), QStringLiteral("Цех"), QStringLiteral("Участок"));
    addSubdivision(b.list_id, QStringLiteral("1"), QStringLiteral("Цех"));
    QVERIFY(deleteList(a.list_id));
    QVERIFY(!deleteList(a.list_id));
    QVERIFY(!listExists(a.list_id));
    QCOMPARE(countLists(), 1);
    QCOMPARE(count(QStringLiteral("Subdivision")), 1);
    QCOMPARE(count(QStringLiteral("ListPos")), 1);
    QCOMPARE(count(QStringLiteral("Employee")), 1);
    QCOMPARE(count(QStringLiteral("WorkPeriod")), 1);
    QCOMPARE(count(QStringLiteral("PrivilegeBasis")), 3);
    QCOMPARE(count(QStringLiteral("Subdiv_ActType")), 1);
    QCOMPARE(count(QStringLiteral("Org_ActType")), 2);
    QCOMPARE(count(QStringLiteral("Official")), 3);
    QCOMPARE(dbScalar(QStringLiteral("select count(*) from Official o where not exists (select 1 from List l where "
                                     "o.off_id in (l.director_id, l.boss_OK_id, l.boss_PK_id))"))
                 .toInt(),
             0);
}

void TestCardStore::subdivisionOrders()
{
    TListCard c = card(QStringLiteral("000-000-000001"), QStringLiteral("2024"), 3);
    QVERIFY(saveCard(c).ok);
    const int a = addSubdivision(c.list_id, QStringLiteral("2"), QStringLiteral("ёлочный"));
    const int b =
        addSubdivision(c.list_id, QStringLiteral("10"), QStringLiteral("Аппаратный"), QStringLiteral("участок Б"));
    const int d =
        addSubdivision(c.list_id, QStringLiteral("1а"), QStringLiteral("Литейный"), QStringLiteral("Участок а"));
    dbExec(QStringLiteral("insert into Employee (subdiv_id, fam) values (?, 'x'), (?, 'y')"), {b, b});
    auto ids = [&](Queries::SubdivOrder o) {
        QList<int> r;
        for (const auto &row : Queries::subdivisions(c.list_id, o))
            r << row.subdiv_id;
        return r;
    };
    QCOMPARE(ids(Queries::SubdivOrder::Number), (QList<int>{d, a, b}));
    QCOMPARE(ids(Queries::SubdivOrder::Name), (QList<int>{b, a, d}));
    QCOMPARE(ids(Queries::SubdivOrder::Section), (QList<int>{a, d, b}));
    QCOMPARE(ids(Queries::SubdivOrder::EmplCount).last(), b);
    QVERIFY(Queries::subdivisions(-1).isEmpty());
}

void TestCardStore::organisationLists()
{
    for (const auto &[year, period] : {std::pair{"2023", 3}, std::pair{"2024", 0}, std::pair{"2024", 2}}) {
        TListCard c = card(QStringLiteral("000-000-000001"), QString::fromLatin1(year), period);
        QVERIFY(saveCard(c).ok);
    }
    TListCard other = card(QStringLiteral("000-000-000002"), QStringLiteral("2024"), 0);
    QVERIFY(saveCard(other).ok);
    const auto rows = listsOfOrganisation(QStringLiteral("000-000-000001"));
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0].lstYear, 2024);
    QCOMPARE(rows[0].periodText, QStringLiteral("9 месяцев"));
    QCOMPARE(rows[2].periodText, QStringLiteral("год"));
}

SOMRAT_TEST_GUILESS_MAIN(TestCardStore)
#include "tst_cardstore.moc"
