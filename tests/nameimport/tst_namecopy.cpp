/*
 * Tests copyNameLists, which writes the employees of a loaded name list, with their periods and
 * basis codes, into target subdivisions of another list. init gives each test a fresh test
 * database with a 2023 and a 2024 list. The helpers fill a source subdivision and read a target
 * back as text rows. The tests check three things: an employee already in the target is reused
 * while every period is added again, a failure leaves no row behind, and a copy that meets another
 * writer reuses that writer's employee.
 */
#include "app/error.h"
#include "db/database.h"
#include "nameimport/namecopy.h"

#include "db/dbtesthome.h"
#include "db/rowversion.h"
#include "heldwrite.h"
#include "testmain.h"

#include <memory>

namespace {

int count(const QString &table)
{
    return dbScalar(QStringLiteral("SELECT count(*) FROM ") + table).toInt();
}

int insertSubdiv(int listId, const QString &num)
{
    return int(
        dbInsert(QStringLiteral("INSERT INTO Subdivision (list_id, num, name, sectionName) VALUES (?, ?, ?, '')"),
                 {listId, num, QStringLiteral("Цех ") + num}));
}

// A stored employee with one period carrying every column.
void insertEmployee(int subdivId, const QString &num, const QString &fam, const QString &pensionDate)
{
    // The employee carries a pension date, an address and a birth date, so a copied card can be
    // told apart from a stored one that lacks them.
    const qint64 e =
        dbInsert(QStringLiteral("INSERT INTO Employee (subdiv_id, num, fam, nam, ot, pensionDate, address, "
                                "birthDate) VALUES (?, ?, ?, 'Иван', 'Ильич', ?, 'г. Тверь', '06.05.1970')"),
                 {subdivId, num, fam, pensionDate});
    // The comment holds a doubled quote, an SQL escape that reads back in stored() as one
    // apostrophe.
    const qint64 p = dbInsert(
        QStringLiteral("INSERT INTO WorkPeriod (empl_id, begDate, endDate, post, post_staff, list1_2, dopTariff, "
                       "utClass, stagCalcBasis, factMH, factDM, terr_cond, rate, hours, comment) VALUES (?, "
                       "'01.01.2024', '31.03.2024', 'Сталевар', 'Сталевар штатный', '1010100а-1753б', 'ДТ', 'В3.2', "
                       "'ОСОБ-ЗАП', 3, 5, 'СЕЛО', 0.5, 12.25, 'прим. Д''Арк')"),
        {e});
    // Two codes in this order; stored() joins them by privBasis_id, giving 27-1,27-ГД.
    for (const char *b : {"27-1", "27-ГД"})
        dbExec(QStringLiteral("INSERT INTO PrivilegeBasis (period_id, name) VALUES (?, ?)"), {p, QString::fromUtf8(b)});
}

// Every employee of a subdivision with its periods, columns and codes, in key order.
QStringList stored(int subdivId)
{
    // The left join keeps an employee with no periods as one row of empty period cells. Otherwise
    // each period adds its own row, so the list length counts periods.
    QSqlQuery q = dbExec(
        QStringLiteral("SELECT e.num, e.fam, e.nam, e.ot, e.pensionDate, e.address, e.birthDate, w.begDate, w.endDate, "
                       "w.post, w.post_staff, w.list1_2, w.dopTariff, w.utClass, w.stagCalcBasis, w.factMH, w.factDM, "
                       "w.terr_cond, w.rate, w.hours, w.comment, (SELECT group_concat(name, ',') FROM (SELECT name "
                       "FROM PrivilegeBasis b WHERE b.period_id = w.period_id ORDER BY privBasis_id) AS codes) "
                       "FROM Employee e LEFT JOIN WorkPeriod w ON w.empl_id = e.empl_id WHERE e.subdiv_id = ? "
                       "ORDER BY e.empl_id, w.period_id"),
        {subdivId});
    QStringList r;
    while (q.next()) {
        QStringList cells;
        // 22 columns: seven from the employee, fourteen from the period and the joined codes. NULL
        // is written as ∅ so that it differs from an empty text.
        for (int i = 0; i < 22; ++i)
            cells << (q.value(i).isNull() ? QStringLiteral("∅") : q.value(i).toString());
        r << cells.join(QLatin1Char('|'));
    }
    return r;
}

} // namespace

class TestNameCopy : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void copyTwiceReusesEmployeesAndDoublesPeriods();
    void failureStoresNothing();
    void copyDuringAnotherWriteReusesItsEmployee();

private:
    std::unique_ptr<DbTestHome> fHome;
    std::unique_ptr<TListDBModule> fDb;
    int fFrom = -1, fTo = -1;
};

void TestNameCopy::init()
{
    fHome = std::make_unique<DbTestHome>();
    fDb = std::make_unique<TListDBModule>();
    auto list = [](int year) {
        return int(dbInsert(QStringLiteral("INSERT INTO List (regNum, lstYear, lstPeriod, name) VALUES (?, ?, 12, ?)"),
                            {QStringLiteral("087-001-000123"), year, QStringLiteral("ООО \"Д'Арк\"")}));
    };
    fFrom = list(2023);
    fTo = list(2024);
}

void TestNameCopy::cleanup()
{
    // Released in the reverse order of init.
    fDb.reset();
    fHome.reset();
}

void TestNameCopy::copyTwiceReusesEmployeesAndDoublesPeriods()
{
    const int source = insertSubdiv(fFrom, QStringLiteral("1"));
    const int target = insertSubdiv(fTo, QStringLiteral("1"));
    const int other = insertSubdiv(fTo, QStringLiteral("2"));
    insertEmployee(source, QStringLiteral("111-111-111 11"), QStringLiteral("Первый"), QString());
    insertEmployee(source, QStringLiteral("222-222-222 22"), QStringLiteral("Второй"), QStringLiteral("01.01.2030"));
    // The target holds the first one already, written in other letter case and with no pension
    // date at all: the same person.
    dbExec(QStringLiteral("INSERT INTO Employee (subdiv_id, num, fam, nam, ot) VALUES (?, '111-111-111 11', "
                          "'ПЕРВЫЙ', 'иван', 'Ильич')"),
           {target});

    const auto list = loadNameList(fFrom, source);
    QCOMPARE(int(list->employees().size()), 2);
    // Of the two employees, the first matches the stored ПЕРВЫЙ despite the letter case and is
    // reused. The second is new, and each brings one period.
    NameListCopyCounts c = copyNameLists(QList<TNLCopyData>{{target, &list->employees()}});
    QCOMPARE(c.employees, 2);
    QCOMPARE(c.reused, 1);
    QCOMPARE(c.periods, 2);
    // The first line keeps ПЕРВЫЙ, иван and the three NULLs of the stored card, yet carries the
    // source's period in full.
    const QStringList once = stored(target);
    // Every column of the period and both codes came over; the stored employee kept its card.
    QCOMPARE(once,
             (QStringList{"111-111-111 11|ПЕРВЫЙ|иван|Ильич|∅|∅|∅|01.01.2024|31.03.2024|Сталевар|Сталевар штатный|"
                          "1010100а-1753б|ДТ|В3.2|ОСОБ-ЗАП|3|5|СЕЛО|0.5|12.25|прим. Д'Арк|27-1,27-ГД",
                          "222-222-222 22|Второй|Иван|Ильич|01.01.2030|г. Тверь|06.05.1970|01.01.2024|31.03.2024|"
                          "Сталевар|Сталевар штатный|1010100а-1753б|ДТ|В3.2|ОСОБ-ЗАП|3|5|СЕЛО|0.5|12.25|прим. "
                          "Д'Арк|27-1,27-ГД"}));

    // Twice, and into a second subdivision in the same go: the employees are reused, every period
    // is stored again.
    c = copyNameLists(QList<TNLCopyData>{{target, &list->employees()}, {other, &list->employees()}});
    // Two entries of two employees each give 4 employees and 4 periods. The target's two employees
    // are reused, and the second subdivision's two are new.
    QCOMPARE(c.employees, 4);
    QCOMPARE(c.reused, 2);
    QCOMPARE(c.periods, 4);
    // The target still has two employees, but stored() now gives four rows, two periods each.
    QCOMPARE(dbScalar(QStringLiteral("SELECT count(*) FROM Employee WHERE subdiv_id=?"), {target}).toInt(), 2);
    QCOMPARE(stored(target).size(), 4);
    QCOMPARE(stored(other).size(), 2);
    // The source subdivision is only read.
    QCOMPARE(stored(source).size(), 2);
}

void TestNameCopy::failureStoresNothing()
{
    const int source = insertSubdiv(fFrom, QStringLiteral("1"));
    const int target = insertSubdiv(fTo, QStringLiteral("1"));
    insertEmployee(source, QStringLiteral("111-111-111 11"), QStringLiteral("Первый"), QString());
    insertEmployee(source, QStringLiteral("222-222-222 22"), QStringLiteral("Второй"), QString());
    auto list = loadNameList(fFrom, source);
    // Counts taken before the failing copies; they must be the same afterwards.
    const int employees = count(QStringLiteral("Employee")), periods = count(QStringLiteral("WorkPeriod")),
              bases = count(QStringLiteral("PrivilegeBasis"));

    // The second employee's period fails after the first employee was written.
    std::vector<TEmployee> broken = list->employees();
    // Only the copy is changed, so list->employees() stays valid for the next call.
    broken[1].workPeriod[0].rate = QStringLiteral("0,5");
    QVERIFY_THROWS_EXCEPTION(SomratError, copyNameLists(QList<TNLCopyData>{{target, &broken}}));
    // A target subdivision deleted meanwhile, after a good entry.
    QVERIFY_THROWS_EXCEPTION(SomratError,
                             copyNameLists(QList<TNLCopyData>{{target, &list->employees()}, {9999, &broken}}));
    // Both failed copies left no employee, period or code, including the good first entry of the
    // second copy.
    QCOMPARE(count(QStringLiteral("Employee")), employees);
    QCOMPARE(count(QStringLiteral("WorkPeriod")), periods);
    QCOMPARE(count(QStringLiteral("PrivilegeBasis")), bases);
    // Loading an unknown subdivision throws as well.
    QVERIFY_THROWS_EXCEPTION(SomratError, loadNameList(fFrom, 9999));
}

// Another program stores the same employee into the target while the copy runs: the copy waits for
// it, finds him and gives him the period, instead of storing him a second time. The target's version
// rises once for each writer.
void TestNameCopy::copyDuringAnotherWriteReusesItsEmployee()
{
    const int source = insertSubdiv(fFrom, QStringLiteral("1"));
    const int target = insertSubdiv(fTo, QStringLiteral("1"));
    insertEmployee(source, QStringLiteral("111-111-111 11"), QStringLiteral("Первый"), QString());
    const auto list = loadNameList(fFrom, source);
    // The version before either writer, compared at the end.
    const int version = RowVersion::subdivisionVersion(target);

    // The other writer bumps the target's version and stores 111-111-111 11, the number of the
    // source employee.
    HeldWrite other({{QStringLiteral("UPDATE Subdivision SET version = version + 1 WHERE subdiv_id = ?"), {target}},
                     {QStringLiteral("INSERT INTO Employee (subdiv_id, num, fam, nam, ot) VALUES (?, "
                                     "'111-111-111 11', 'Первый', 'Иван', 'Ильич')"),
                      {target}}});
    // An error here means the other write never started, and the test would prove nothing.
    QVERIFY2(other.error().isEmpty(), qPrintable(other.error()));
    const NameListCopyCounts c = copyNameLists(QList<TNLCopyData>{{target, &list->employees()}});
    QVERIFY(other.finish());
    QCOMPARE(c.reused, 1);
    // The target holds one employee: the copy used the other writer's row instead of adding its
    // own.
    QCOMPARE(dbScalar(QStringLiteral("SELECT count(*) FROM Employee WHERE subdiv_id=?"), {target}).toInt(), 1);
    QCOMPARE(stored(target).size(), 1);
    // Each writer raised the version once: +1 from the held write and +1 from the copy.
    QCOMPARE(RowVersion::subdivisionVersion(target), version + 2);
}

SOMRAT_TEST_GUILESS_MAIN(TestNameCopy)
#include "tst_namecopy.moc"
