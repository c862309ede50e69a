/*
 * Tests the list and subdivision queries against a test database that init builds again for each
 * test. The database holds one list with three subdivisions, plus a fourth subdivision under a
 * list key that has no List row. The three subdivisions are "10", which has three positions and
 * one employee, then "2" and "3". The tests check how subdivisions and lists are sorted and what
 * they count. They also check finding a just-inserted subdivision by number and section, basis
 * codes per period, and profession names by code.
 */
#include "db/database.h"
#include "db/queries.h"
#include "dbtesthome.h"
#include "testmain.h"

using namespace Queries;

namespace {
// Inserts a List row and returns its new key; a null period is stored as NULL.
qint64 addList(const QString &name, const QString &regNum, int year, QVariant period)
{
    return dbInsert(QStringLiteral("INSERT INTO List (name, regNum, lstYear, lstPeriod) VALUES (?, ?, ?, ?)"),
                    {name, regNum, year, period});
}

qint64 addSubdiv(qint64 listId, const QString &num, const QString &name, const QVariant &section)
{
    return dbInsert(QStringLiteral("INSERT INTO Subdivision (list_id, num, name, sectionName) VALUES (?, ?, ?, ?)"),
                    {listId, num, name, section});
}

// Joins the num of each row with commas, e.g. rows 3, 10, 2 give "3,10,2", so an order is compared
// as one string.
QString subdivNames(const QList<SubdivRow> &rows)
{
    QStringList r;
    for (const auto &s : rows)
        r << s.num;
    return r.join(QLatin1Char(','));
}
} // namespace

class TestQueries : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void subdivisionTable();
    void subdivisionOrders_data();
    void subdivisionOrders();
    void listChoice_data();
    void listChoice();
    void insertedSubdivision();
    void basisCodesAndProfessions();

private:
    std::unique_ptr<DbTestHome> fHome;
    std::unique_ptr<TListDBModule> fDb;
    qint64 fList = -1;
};

void TestQueries::init()
{
    fHome = std::make_unique<DbTestHome>();
    fDb = std::make_unique<TListDBModule>();
    DbWriteTransaction t;
    fList = addList(QStringLiteral("Завод"), QStringLiteral("087-001"), 2024, 6);
    const qint64 s1 = addSubdiv(fList, QStringLiteral("10"), QStringLiteral("цех литейный"), QVariant());
    addSubdiv(fList, QStringLiteral("2"), QStringLiteral("Цех литейный"), QStringLiteral("Участок Б"));
    addSubdiv(fList, QStringLiteral("3"), QStringLiteral("Ёмкостной цех"), QStringLiteral("участок а"));
    // Belongs to a list key that no List row has, so it must never show among fList's
    // subdivisions.
    addSubdiv(fList + 100, QStringLiteral("1"), QStringLiteral("Чужой"), QVariant());
    // Three positions and one employee on subdivision "10" give it posCount 3 and emplCount 1; the
    // other two have none.
    for (int i = 0; i < 3; ++i)
        dbExec(QStringLiteral("INSERT INTO ListPos (subdiv_id, profession) VALUES (?, ?)"),
               {s1, QStringLiteral("Литейщик")});
    dbExec(QStringLiteral("INSERT INTO Employee (subdiv_id, fam) VALUES (?, ?)"), {s1, QStringLiteral("Ли")});
    t.commit();
}

void TestQueries::cleanup()
{
    // Released in the reverse order of creation.
    fDb.reset();
    fHome.reset();
}

void TestQueries::subdivisionTable()
{
    const auto rows = subdivisions(int(fList));
    QCOMPARE(rows.size(), 3);
    // Ё sorts with Е; names that differ only in letter case come by section.
    QCOMPARE(subdivNames(rows), QStringLiteral("3,10,2"));
    // The NULL section of "10" comes back as an empty string.
    QCOMPARE(rows[1].ss, QString(""));
    QCOMPARE(rows[1].posCount, 3);
    QCOMPARE(rows[1].emplCount, 1);
    QCOMPARE(rows[2].ss, QStringLiteral("Участок Б"));
    QCOMPARE(rows[2].posCount, 0);
    QVERIFY(subdivisions(-1).isEmpty());
    // Ordered by position count, "10", with 3 positions against 0, ends last.
    QCOMPARE(subdivisions(int(fList), SubdivOrder::PosCount).last().num, QStringLiteral("10"));
}

void TestQueries::subdivisionOrders_data()
{
    QTest::addColumn<int>("order");
    QTest::addColumn<QString>("nums");
    // Numbers compare as numbers; as text the order would be "10,2,3".
    QTest::newRow("number") << int(SubdivOrder::Number) << "2,3,10";
    // The empty section comes first and case is ignored, so "участок а" comes before "Участок Б".
    QTest::newRow("section") << int(SubdivOrder::Section) << "10,3,2";
}

void TestQueries::subdivisionOrders()
{
    QFETCH(int, order);
    QFETCH(QString, nums);
    QCOMPARE(subdivNames(subdivisions(int(fList), SubdivOrder(order))), nums);
}

void TestQueries::listChoice_data()
{
    QTest::addColumn<int>("order");
    QTest::addColumn<QStringList>("expected");
    const QString a = QStringLiteral("087-002\t2023\tI квартал\tавиазавод");
    const QString b = QStringLiteral("087-002\t2024\t9 месяцев\tавиазавод");
    const QString c = QStringLiteral("087-001\t2024\tполугодие\tЗавод");
    const QString d = QStringLiteral("001-999\t2022\tгод\tЯхтклуб");
    // By name, case is ignored (lowercase "авиазавод" before "Завод") and ties go by year. By
    // year, the two 2024 lists follow name order. By number, ties go by year.
    QTest::newRow("by name") << int(ListOrder::ByName) << QStringList{a, b, c, d};
    QTest::newRow("by year") << int(ListOrder::ByYear) << QStringList{d, a, b, c};
    QTest::newRow("by number") << int(ListOrder::ByRegnum) << QStringList{d, c, a, b};
}

void TestQueries::listChoice()
{
    QFETCH(int, order);
    QFETCH(QStringList, expected);
    // These three lists are added next to init's list. Periods show as texts, e.g. 6 as
    // "полугодие", 3 as "I квартал", 9 as "9 месяцев", NULL as "год".
    addList(QStringLiteral("Яхтклуб"), QStringLiteral("001-999"), 2022, QVariant());
    addList(QStringLiteral("авиазавод"), QStringLiteral("087-002"), 2024, 9);
    addList(QStringLiteral("авиазавод"), QStringLiteral("087-002"), 2023, 3);
    QStringList got;
    for (const auto &l : lists(ListOrder(order)))
        got << QStringList{l.regNum, QString::number(l.lstYear), l.periodText, l.name}.join(QLatin1Char('\t'));
    QCOMPARE(got, expected);
}

void TestQueries::insertedSubdivision()
{
    const int s10 = insertedSubdivId(QStringLiteral("10"), QString(), int(fList));
    QVERIFY(s10 > 0);
    // A missing section equals an empty one; letter case does not count.
    QCOMPARE(insertedSubdivId(QStringLiteral("10"), QStringLiteral(""), int(fList)), s10);
    QVERIFY(insertedSubdivId(QStringLiteral("2"), QStringLiteral("участок б"), int(fList)) > 0);
    QCOMPARE(insertedSubdivId(QStringLiteral("2"), QStringLiteral("Участок В"), int(fList)), -1);
    QCOMPARE(insertedSubdivId(QStringLiteral("10"), QString(), int(fList) + 1), -1);
    // Quotes in the number are compared as plain text, so nothing is found.
    QCOMPARE(insertedSubdivId(QStringLiteral("10' OR '1'='1"), QString(), int(fList)), -1);
}

void TestQueries::basisCodesAndProfessions()
{
    // Period 8's code must not show for period 7; the codes of period 7 come back in insertion
    // order.
    dbExec(QStringLiteral("INSERT INTO PrivilegeBasis (period_id, name) VALUES (7, ?), (7, ?), (8, ?)"),
           {QStringLiteral("27-1"), QStringLiteral("СЕЛО"), QStringLiteral("27-2")});
    QCOMPARE(basisCodesOfPeriod(7), (QStringList{QStringLiteral("27-1"), QStringLiteral("СЕЛО")}));
    QVERIFY(basisCodesOfPeriod(9).isEmpty());
    QCOMPARE(okpdtrName(QStringLiteral("19756")), QStringLiteral("Электрогазосварщик"));
    // An unknown code gives a null string.
    QCOMPARE(okpdtrName(QStringLiteral("00000")), QString());
}

SOMRAT_TEST_GUILESS_MAIN(TestQueries)
#include "tst_queries.moc"
