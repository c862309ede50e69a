/*
 * Tests copying a stored list into a new reporting period, and replacing outdated basis codes with
 * the code of their group that is in force, each on a fresh test database. Each case stores a
 * fixture tree through storeList and runs copyListToNewPeriod or fixBasisCodes. It then reloads
 * lists with loadWholeList, or reads PrivilegeBasis names directly, to see what was written. init
 * fills a shared additional-tariff group whose codes decide the tariff of copied positions.
 * refuseWrites makes the engine reject chosen inserts or updates, so the failure cases can check
 * that no partial write stays behind.
 */
#include "app/error.h"
#include "db/basisfix.h"
#include "db/cardstore.h"
#include "db/database.h"
#include "db/listcopy.h"
#include "db/liststore.h"
#include "dbtesthome.h"
#include "formats/listjson/listjson.h"
#include "storedlists.h"
#include "testmain.h"

namespace {
// Loads a stored list by key into a new tree, using a progress object that shows nothing. It is
// used to compare the source before and after a copy, and to inspect the copy.
TTheList load(int listId)
{
    TTheList org;
    SilentProgress progress;
    loadWholeList(listId, org, progress);
    return org;
}

// Searches every subdivision's employees for the first whose surname matches exactly. It returns a
// pointer into org, so the result is valid only while that tree lives, or nullptr when no employee
// matches.
const TEmployee *findEmployee(const TTheList &org, const QString &fam)
{
    for (const TSubdivision &s : org.subdiv)
        for (const TEmployee &e : s.empl)
            if (e.fam == fam)
                return &e;
    return nullptr;
}

// Returns the names of all basis rows in key order, with duplicates kept. Counting a code in the
// result therefore gives the number of rows that carry it.
QStringList codesInDb()
{
    QStringList r;
    QSqlQuery q = dbExec(QStringLiteral("select name from PrivilegeBasis order by privBasis_id"));
    while (q.next())
        r << q.value(0).toString();
    return r;
}
} // namespace

// Each test starts on a new empty test database made by init, which cleanup discards again.
class TestListCopy : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void copyIntoNextPeriod();
    void dismissedKeptBackwards();
    void failedSaveLeavesNothing();
    void fixCodes_data();
    void fixCodes();
    void fixCodesRefusedChangesNothing();

private:
    // Owns the test database location; it is created before db and released after it.
    std::unique_ptr<DbTestHome> home;
    std::unique_ptr<TListDBModule> db;
};

void TestListCopy::init()
{
    home = std::make_unique<DbTestHome>();
    db = std::make_unique<TListDBModule>();
    // DopTariffLgots returns one shared group, so it is reset to an empty group first and nothing
    // from an earlier test stays in it.
    TDopTariffLgotGroup &t = DopTariffLgots();
    t = TDopTariffLgotGroup();
    t.addLgot(TLgot(QStringLiteral("27-1"), QStringLiteral("01.01.2013"), QStringLiteral("01.01.2070")));
    t.addLgot(TLgot(QStringLiteral("27-2"), QStringLiteral("01.01.2013"), QStringLiteral("01.01.2070")));
    // fValues holds the tariff value that positions whose basis falls in this group receive; the
    // copy test expects exactly this value on every position.
    t.fValues = QStringList{QStringLiteral("ДТ")};
}

void TestListCopy::cleanup()
{
    // The database module is released before the home it was opened in, the reverse of the order
    // init created them.
    db.reset();
    home.reset();
}

void TestListCopy::copyIntoNextPeriod()
{
    const int source = storeList(fixtureList());
    // The source's JSON text before the copy: if the copy wrote anything into the source, the
    // comparison after it would differ.
    const QByteArray before = ListJson::toText(load(source));
    SilentProgress progress;
    // The target is year 2024, period 9 (nine months), not a cumulative total.
    const ListCopyResult r = copyListToNewPeriod(source, {QStringLiteral("2024"), 9, false}, false, progress);
    QVERIFY(r.refusal.isEmpty());
    // A successful copy has no refusal text and a new key that differs from the source's.
    QVERIFY(r.newListId > 0 && r.newListId != source);
    QCOMPARE(ListJson::toText(load(source)), before);

    const TTheList copy = load(r.newListId);
    QCOMPARE(copy.year, QStringLiteral("2024"));
    QCOMPARE(copy.period, 9);
    QVERIFY(!copy.isProgrTotal);
    QCOMPARE(copy.name, QStringLiteral("ООО \"Д'Артаньян и Ко\""));
    QCOMPARE(copy.date, QStringLiteral("15.07.2024"));
    QCOMPARE(copy.dir->fio, QStringLiteral("Ёжиков Пётр Ильич"));
    // The director is a new Official row belonging to the copy, not shared with the source.
    QVERIFY(copy.dir->off_id != load(source).dir->off_id);
    QCOMPARE(copy.subdiv.size(), size_t(2));
    QCOMPARE(copy.getPosCount(), 3);
    QCOMPARE(copy.getEmplCount(), 3);
    // Every period of the fixture ends by 30.06 (or is open) and reaches into the third quarter.
    for (const QString &fam : {QStringLiteral("Д'Артаньян"), QStringLiteral("ёлкин"), QStringLiteral("Яковлев")}) {
        const TEmployee *e = findEmployee(copy, fam);
        QVERIFY2(e, qPrintable(fam));
        QCOMPARE(e->workPeriod.size(), size_t(1));
        // Every employee keeps one period, running from 01.07 to 30.09.2024, the third quarter of
        // the nine months.
        QCOMPARE(e->workPeriod[0].period.fBeg, QStringLiteral("01.07.2024"));
        QCOMPARE(e->workPeriod[0].period.fEnd, QStringLiteral("30.09.2024"));
    }
    // The tariff follows the rules for the new period: 27-2 needs it too.
    for (const TSubdivision &s : copy.subdiv)
        for (const TListPosition &p : s.pos)
            QCOMPARE(p.dopTariff, QStringLiteral("ДТ"));

    // The organisation has that period now: a second copy is refused and writes nothing.
    const int lists = countLists();
    // The same target again: newListId -1 marks a refusal, and the message names the year and the
    // period.
    const ListCopyResult again = copyListToNewPeriod(source, {QStringLiteral("2024"), 9, false}, false, progress);
    QCOMPARE(again.newListId, -1);
    QCOMPARE(again.refusal, QStringLiteral("Перечень за 2024 отчетный год (9 месяцев) уже есть"));
    // An unchanged list count shows the refused copy wrote no row.
    QCOMPARE(countLists(), lists);
}

void TestListCopy::dismissedKeptBackwards()
{
    // One employee is marked dismissed before storing. An earlier target (first quarter 2024)
    // keeps that employee, while a later one (first quarter 2025) drops them.
    TTheList org = fixtureList();
    for (TSubdivision &s : org.subdiv)
        for (TEmployee &e : s.empl)
            if (e.fam == QStringLiteral("ёлкин"))
                e.fired = 1;
    const int source = storeList(std::move(org));
    SilentProgress progress;
    const int back = copyListToNewPeriod(source, {QStringLiteral("2024"), 3, false}, false, progress).newListId;
    const TTheList backList = load(back); // the employee pointer below points into it
    const TEmployee *kept = findEmployee(backList, QStringLiteral("ёлкин"));
    QVERIFY(kept);
    QCOMPARE(kept->fired, 1);
    // Backwards, the dismissed employee's period is clipped to the target quarter, 01.01 to
    // 31.03.2024, and the dismissal mark stays.
    QCOMPARE(kept->workPeriod[0].period.fBeg, QStringLiteral("01.01.2024"));
    QCOMPARE(kept->workPeriod[0].period.fEnd, QStringLiteral("31.03.2024"));

    const int forward = copyListToNewPeriod(source, {QStringLiteral("2025"), 3, false}, false, progress).newListId;
    const TTheList next = load(forward);
    QVERIFY(!findEmployee(next, QStringLiteral("ёлкин")));
    // Going forward, only 2 of the fixture's 3 employees remain.
    QCOMPARE(next.getEmplCount(), 2);
}

void TestListCopy::failedSaveLeavesNothing()
{
    const int source = storeList(fixtureList());
    const int lists = countLists();
    const int officials = dbScalar(QStringLiteral("select count(*) from Official")).toInt();
    // Every insert into WorkPeriod is refused with the message given here, so the copy fails once
    // it reaches its work periods.
    refuseWrites(QStringLiteral("refuse"), QStringLiteral("INSERT"), QStringLiteral("WorkPeriod"), QStringLiteral("отказ"));
    SilentProgress progress;
    // The error must escape as SomratError, and afterwards the list and official counts equal
    // those taken before, so nothing the copy wrote survives.
    QVERIFY_THROWS_EXCEPTION(SomratError,
                             copyListToNewPeriod(source, {QStringLiteral("2025"), 3, false}, false, progress));
    QCOMPARE(countLists(), lists);
    QCOMPARE(dbScalar(QStringLiteral("select count(*) from Official")).toInt(), officials);
}

void TestListCopy::fixCodes_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("oldCodesLeft");
    const QString heading1 = QStringLiteral("Обработка подразделения (2) Литейный цех");
    const QString heading2 = QStringLiteral("Обработка подразделения (2) Литейный цех, Участок \"Б\"");
    // A subdivision whose codes were all replaced gets no such line, but one with only warnings
    // still gets it after them.
    const QString nothing = QStringLiteral("  Нет необходимости обновления кодов оснований льгот");
    QTest::newRow("B in force") << 2015
                                << QStringList{heading1, QStringLiteral("   Вальцовщик, код 28-ПД заменен на 27-ПД"),
                                               QStringLiteral("   Д'Артаньян Шарль, код 28-ПД заменен на 27-ПД"),
                                               heading2, nothing}
                                << 0;
    QTest::newRow("nothing of the group in force: kept with a warning")
        << 2009
        << QStringList{heading1,
                       QStringLiteral("- [Предупреждение] Вальцовщик, код 28-ПД не заменен: ни один код этой группы "
                                      "не действует в 2009 году"),
                       QStringLiteral("- [Предупреждение] Д'Артаньян Шарль, код 28-ПД не заменен: ни один код этой "
                                      "группы не действует в 2009 году"),
                       nothing,
                       heading2,
                       nothing}
        << 2;
    QTest::newRow("codes current") << 2012 << QStringList{heading1, nothing, heading2, nothing} << 2;
}

void TestListCopy::fixCodes()
{
    QFETCH(int, year);
    QFETCH(QStringList, lines);
    QFETCH(int, oldCodesLeft);
    TTheList org = fixtureList();
    // Position one carries 27-1 plus the old code in slot two, and the employee's first period
    // carries the old code in slot one: two 28-ПД rows in all.
    org.subdiv[0].pos[0].basis = {QStringLiteral("27-1"), QStringLiteral("28-ПД"), QString()};
    for (TEmployee &e : org.subdiv[0].empl)
        if (e.fam == QStringLiteral("Д'Артаньян"))
            e.workPeriod[0].basis = {QStringLiteral("28-ПД"), QString(), QString()};
    const int listId = storeList(std::move(org));

    TSameLgotGroup groups;
    TSameLgot group;
    // One group of codes that replace each other: 28-ПД from 01.01.2010 to 31.12.2013, then 27-ПД
    // from 01.01.2014 with no end.
    group.lgots = {TLgot(QStringLiteral("28-ПД"), QStringLiteral("01.01.2010"), QStringLiteral("31.12.2013")),
                   TLgot(QStringLiteral("27-ПД"), QStringLiteral("01.01.2014"))};
    groups.group = {group};

    // Codes are renamed in place, so the total number of basis rows must stay the same; only names
    // change.
    const QStringList codesBefore = codesInDb();
    QStringList got;
    const BasisFixResult r = fixBasisCodes(listId, year, groups, [&got](const QString &l) { got << l; });
    QVERIFY(r.ok);
    QCOMPARE(got, lines);
    QCOMPARE(codesInDb().count(QStringLiteral("28-ПД")), oldCodesLeft);
    QCOMPARE(codesInDb().size(), codesBefore.size());
    // replaced counts the renamed rows: 2 when none of the old code is left, 0 when both stay.
    QCOMPARE(r.replaced, 2 - oldCodesLeft);

    // A second run has nothing left to replace.
    if (oldCodesLeft == 0) {
        got.clear();
        fixBasisCodes(listId, year, groups, [&got](const QString &l) { got << l; });
        QCOMPARE(got, (QStringList{lines[0], lines.last(), lines[3], lines.last()}));
    }
}

void TestListCopy::fixCodesRefusedChangesNothing()
{
    TTheList org = fixtureList();
    // Two positions carry the old code, so the fix needs two updates of PrivilegeBasis.
    org.subdiv[0].pos[0].basis = {QStringLiteral("28-ПД"), QString(), QString()};
    org.subdiv[0].pos[1].basis = {QStringLiteral("28-ПД"), QString(), QString()};
    const int listId = storeList(std::move(org));
    // The second update is refused: the first must not stay either.
    const int current = int(codesInDb().count(QStringLiteral("27-ПД")));
    // The refusal condition counts 27-ПД rows. At the first update the count equals current, so it
    // passes. At the second update the first rename has made it current + 1, so that update is
    // refused.
    refuseWrites(QStringLiteral("refuse"), QStringLiteral("UPDATE"), QStringLiteral("PrivilegeBasis"),
                 QStringLiteral("отказ"),
                 QStringLiteral("(select count(*) from PrivilegeBasis where name='27-ПД') > %1").arg(current));
    TSameLgotGroup groups;
    TSameLgot group;
    group.lgots = {TLgot(QStringLiteral("28-ПД"), QStringLiteral("01.01.2010"), QStringLiteral("31.12.2013")),
                   TLgot(QStringLiteral("27-ПД"), QStringLiteral("01.01.2014"))};
    groups.group = {group};
    QStringList got;
    const BasisFixResult r = fixBasisCodes(listId, 2015, groups, [&got](const QString &l) { got << l; });
    // The failure is reported through ok and the last line, not thrown. Both 28-ПД rows remain and
    // the 27-ПД count is unchanged, so the first rename was undone too.
    QVERIFY(!r.ok);
    QVERIFY(got.last().startsWith(QStringLiteral("- Обновление прервано: ")));
    QVERIFY(got.last().endsWith(QStringLiteral("Коды оснований льгот в базе данных не изменены")));
    QCOMPARE(codesInDb().count(QStringLiteral("28-ПД")), 2);
    QCOMPARE(codesInDb().count(QStringLiteral("27-ПД")), current);
}

SOMRAT_TEST_GUILESS_MAIN(TestListCopy)
#include "tst_listcopy.moc"
