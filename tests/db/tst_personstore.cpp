/*
 * Tests the person store, which keeps a card and a set of earlier periods for each insurance
 * number apart from the lists. Each test opens a fresh DbTestHome and a database module, seeds
 * data with the store's free functions, then reads it back. Some tests also seed lists and
 * employees through LedgerFixture. The checks cover three things: the number is found whatever way
 * it is written, periods are deduplicated by source, and person data outlives list copies, list
 * deletion and a schema upgrade.
 */
#include "app/ui.h"
#include "db/cardstore.h"
#include "db/database.h"
#include "db/listcopy.h"
#include "db/maintenance.h"
#include "db/personstore.h"
#include "db/schema.h"
#include "dbtesthome.h"
#include "ledgerfixture.h"
#include "testmain.h"

#include <QtTest>

using namespace PersonStore;

// The person card and the earlier periods, kept by insurance number outside every list.
class TestPersonStore : public QObject {
    Q_OBJECT
private slots:
    void cardRoundTrip();
    void earlierPeriods();
    void listScope();
    void listOperationsLeavePersons();
    void olderDatabaseGetsPersonTables();
};

namespace {

// Rate and note keep their defaults. Territory comes after source, so the call period(from, to,
// QString(), "введен вручную", "РКС") gives an empty code, source "введен вручную" and territory
// "РКС".
EarlierPeriod period(const QDate &from, const QDate &to, const QString &code, const QString &source,
                     const QString &territory = QString())
{
    EarlierPeriod p;
    p.from = from;
    p.to = to;
    p.code = code;
    p.territory = territory;
    p.source = source;
    return p;
}

// Flattens each period into one pipe-joined line of from, to, code, territory, rate, note and
// source, so a whole list compares in one QCOMPARE. The id is left out, so the expected text does
// not depend on row ids, and a default rate prints as "0".
QStringList texts(const QList<EarlierPeriod> &periods)
{
    QStringList r;
    for (const EarlierPeriod &p : periods)
        r << QStringList{p.from.toString(Qt::ISODate),
                         p.to.toString(Qt::ISODate),
                         p.code,
                         p.territory,
                         QString::number(p.rate),
                         p.note,
                         p.source}
                 .join(QLatin1Char('|'));
    return r;
}

// Sets every card field away from its default, so a round trip that dropped any field would fail.
Card typedCard(const QString &snils)
{
    Card c;
    c.snils = snils;
    c.sex = QStringLiteral("Ж");
    c.sexTyped = true;
    c.hasInsurance = true;
    c.insYears = 22;
    c.insMonths = 11;
    c.insDays = 29;
    c.insAsOf = QDate(2025, 1, 1);
    c.twoChildren = true;
    return c;
}

} // namespace

void TestPersonStore::cardRoundTrip()
{
    DbTestHome home;
    TListDBModule db;
    // An unknown number gives a blank card with stored false that still carries the number asked
    // for.
    const Card blank = loadCard(QStringLiteral("112-233-445 95"));
    QVERIFY(!blank.stored);
    QCOMPARE(blank.snils, QStringLiteral("112-233-445 95"));

    // Saved under another writing of the number, found under the stored one.
    Card c = typedCard(QStringLiteral("112 233 445 95"));
    saveCard(c);
    Card back = loadCard(QStringLiteral("112-233-445 95"));
    QVERIFY(back.stored);
    QCOMPARE(back.snils, QStringLiteral("112-233-445 95"));
    QCOMPARE(back.sex, QStringLiteral("Ж"));
    QVERIFY(back.sexTyped);
    QVERIFY(back.hasInsurance);
    QCOMPARE(QList<int>({back.insYears, back.insMonths, back.insDays}), QList<int>({22, 11, 29}));
    QCOMPARE(back.insAsOf, QDate(2025, 1, 1));
    QVERIFY(back.twoChildren);

    // Saving again replaces the card: one per person, the insurance service cleared.
    c.hasInsurance = false;
    c.twoChildren = false;
    saveCard(c);
    // The digits-only writing finds the same person as the dashed and spaced ones.
    back = loadCard(QStringLiteral("11223344595"));
    QVERIFY(!back.hasInsurance);
    QVERIFY(!back.insAsOf.isValid());
    QVERIFY(!back.twoChildren);
    // A single row after two saves shows the second save replaced the card instead of adding one.
    QCOMPARE(dbScalar(QStringLiteral("SELECT count(*) FROM Person")).toInt(), 1);
}

void TestPersonStore::earlierPeriods()
{
    DbTestHome home;
    TListDBModule db;
    const QString num = QStringLiteral("112-233-445 95");
    EarlierPeriod rural = period(QDate(1990, 1, 1), QDate(1995, 12, 31), QString(), "введен вручную", "РКС");
    rural.rate = 0.5;
    rural.note = QStringLiteral("по трудовой книжке");
    const EarlierPeriod old = period(QDate(1996, 3, 1), QDate(2001, 12, 31), "ЗП12Б", "файл СЗВ-К.xml");
    // Returns how many periods were actually added, here both.
    QCOMPARE(addPeriods(num, {old, rural}), 2);
    // The same file read again adds nothing; the same dates from another source do.
    QCOMPARE(addPeriods(num, {old, period(old.from, old.to, old.code, "введен вручную")}), 1);
    // The 1990 period comes first although it was added second, so loaded periods follow their
    // from date, and the two identical 1996 periods keep the order they were added in.
    QCOMPARE(texts(loadPeriods(QStringLiteral("11223344595"))),
             (QStringList{"1990-01-01|1995-12-31||РКС|0.5|по трудовой книжке|введен вручную",
                          "1996-03-01|2001-12-31|ЗП12Б||0||файл СЗВ-К.xml",
                          "1996-03-01|2001-12-31|ЗП12Б||0||введен вручную"}));
    QVERIFY(loadPeriods(QStringLiteral("123-456-781 56")).isEmpty());

    // The first loaded period is the 1990 one, so deleting it leaves the two 1996 rows; an id that
    // matches no row makes deletePeriod return false.
    QVERIFY(deletePeriod(loadPeriods(num).first().id));
    QVERIFY(!deletePeriod(-5));
    QCOMPARE(loadPeriods(num).size(), 2);
    // Replacing drops both remaining 1996 periods and leaves exactly the ones passed in.
    replacePeriods(num, {rural});
    QCOMPARE(texts(loadPeriods(num)), QStringList{"1990-01-01|1995-12-31||РКС|0.5|по трудовой книжке|введен вручную"});
}

// The whole-list reads take the persons of the list's employees, no one else.
void TestPersonStore::listScope()
{
    DbTestHome home;
    TListDBModule db;
    LedgerFixture f;
    const QString stranger = QStringLiteral("200-000-000 18");
    // The stranger gets the same card and period as Petrov but is not an employee of any fixture
    // list, so any row of his in the results would show the scope leaking.
    for (const QString &num : {LedgerFixture::kPetrov, stranger}) {
        saveCard(typedCard(num));
        addPeriods(num, {period(QDate(1990, 1, 1), QDate(1990, 12, 31), "27-1", "введен вручную")});
    }
    const QHash<QString, Card> cards = cardsOfList(int(f.year2024));
    QCOMPARE(cards.keys(), QStringList{LedgerFixture::kPetrov});
    QCOMPARE(cards.value(LedgerFixture::kPetrov).insYears, 22);
    const QHash<QString, QList<EarlierPeriod>> periods = periodsOfList(int(f.year2024));
    QCOMPARE(periods.keys(), QStringList{LedgerFixture::kPetrov});
    QCOMPARE(periods.value(LedgerFixture::kPetrov).size(), 1);
    // Petrov is also found through an earlier list, since the card is reached by list membership
    // and not stored per list.
    QVERIFY(cardsOfList(int(f.list2022)).contains(LedgerFixture::kPetrov));
}

// The card and the periods belong to the person, not to a list: carrying a list into a new period and
// deleting every list leave them.
void TestPersonStore::listOperationsLeavePersons()
{
    DbTestHome home;
    TListDBModule db;
    LedgerFixture f;
    saveCard(typedCard(LedgerFixture::kPetrov));
    addPeriods(LedgerFixture::kPetrov, {period(QDate(1990, 1, 1), QDate(1990, 12, 31), "27-1", "введен вручную")});
    SilentProgress progress;
    // On failure the copy reports its refusal text, which QVERIFY2 prints.
    const ListCopyResult copy =
        copyListToNewPeriod(int(f.year2024), {QStringLiteral("2025"), 12, false}, false, progress);
    QVERIFY2(copy.newListId > 0, qPrintable(copy.refusal));
    QVERIFY(cardsOfList(copy.newListId).contains(LedgerFixture::kPetrov));
    // All four fixture lists and the copy are deleted, so no list can still reach Petrov's data.
    for (qint64 id : {f.list2022, f.list2023, f.quarter2024, f.year2024, qint64(copy.newListId)})
        QVERIFY(deleteList(int(id)));
    QCOMPARE(countLists(), 0);
    QVERIFY(loadCard(LedgerFixture::kPetrov).stored);
    QCOMPARE(loadPeriods(LedgerFixture::kPetrov).size(), 1);
}

// A database of the previous layout (lists, no person tables) gets them at the next start, its lists
// kept; on the server as in a file.
void TestPersonStore::olderDatabaseGetsPersonTables()
{
    DbTestHome home;
    {
        TListDBModule db;
        LedgerFixture f;
        execDdl(QStringLiteral("DROP TABLE Person"));
        execDdl(QStringLiteral("DROP TABLE PersonPeriod"));
        execDdl(isServerDb() ? QStringLiteral("UPDATE SomratSchema SET version = 2")
                             : QStringLiteral("PRAGMA user_version = 2"));
    }
    {
        TListDBModule db;
        // Reopening raises the version to the current one and keeps the four fixture lists.
        QCOMPARE(Maintenance::schemaVersion(mainDb()), Schema::kVersion);
        QCOMPARE(countLists(), 4);
        saveCard(typedCard(LedgerFixture::kPetrov));
        addPeriods(LedgerFixture::kPetrov, {period(QDate(1990, 1, 1), QDate(1990, 12, 31), "27-1", "введен вручную")});
    }
    // A third open checks that what was written after the upgrade survives a restart.
    TListDBModule db;
    QVERIFY(loadCard(LedgerFixture::kPetrov).stored);
    QCOMPARE(loadPeriods(LedgerFixture::kPetrov).size(), 1);
}

SOMRAT_TEST_GUILESS_MAIN(TestPersonStore)
#include "tst_personstore.moc"
