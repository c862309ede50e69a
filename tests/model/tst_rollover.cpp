/*
 * Checks carryOverToPeriod, which moves a whole list to a new year and period in place, and
 * isForwardMove, which tells whether such a move goes forward. Helpers build a 2024 list with one
 * subdivision and every id set, so the tests can see a carry-over reset the ids to -1. The same
 * list shows each employee's work periods rewritten to fit the target period. Further cases cover
 * dismissed employees, taking over the last position, recomputing the extra tariff from a benefit
 * group, and a bad date that must throw and leave the list unchanged.
 */
#include "app/error.h"
#include "model/rollover.h"
#include "testmain.h"

#include <QtTest>

// RolloverTarget must be registered this way to serve as a Qt Test data column read by QFETCH.
Q_DECLARE_METATYPE(RolloverTarget)

namespace {
// period_id is 50 so its reset to -1 is visible, and post and post_staff start equal.
TWorkPeriod period(const QString &beg, const QString &end, const QString &post = QStringLiteral("Токарь"))
{
    TWorkPeriod w;
    w.period_id = 50;
    w.period = TPeriod(beg, end);
    w.post = post;
    w.post_staff = post;
    return w;
}

// empl_id 40 likewise lets the tests see the reset, and a nonzero fired marks a dismissed
// employee.
TEmployee employee(const QString &fam, std::vector<TWorkPeriod> periods, int fired = 0)
{
    TEmployee e;
    e.empl_id = 40;
    e.fam = fam;
    e.fired = fired;
    e.workPeriod = std::move(periods);
    return e;
}

// A list of the year 2024 with one subdivision holding the given employees.
TTheList list2024(std::vector<TEmployee> empl)
{
    // list_id 7, off_id 3 and subdiv_id 11 are set for the same reason, and period 12 makes this a
    // year list.
    TTheList org;
    org.list_id = 7;
    org.num = QStringLiteral("087-001-000123");
    org.year = QStringLiteral("2024");
    org.period = 12;
    org.dir = std::make_unique<TOfficial>();
    org.dir->off_id = 3;
    TSubdivision s;
    s.subdiv_id = 11;
    s.empl = std::move(empl);
    org.subdiv.push_back(std::move(s));
    return org;
}

// Target fields are year, period code and progressive flag, matching what periods() compares
// against year, period and isProgrTotal.
const RolloverTarget kFirstQuarter2025{QStringLiteral("2025"), 3, false};

// Each work period is rendered as "beg-end", so an open end leaves a trailing hyphen.
QStringList datesOf(const TEmployee &e)
{
    QStringList r;
    for (const TWorkPeriod &w : e.workPeriod)
        r << w.period.fBeg + QLatin1Char('-') + w.period.fEnd;
    return r;
}
} // namespace

class TestRollover : public QObject {
    Q_OBJECT
private slots:
    void direction_data();
    void direction();
    void periods_data();
    void periods();
    void dismissedEmployees();
    void lastPosition();
    void tariff_data();
    void tariff();
    void badDateChangesNothing();
};

// Forward means a later year, or the same year with a larger period code. Equal codes are not
// forward, and a source code of -1 counts as before any code.
void TestRollover::direction_data()
{
    QTest::addColumn<QString>("fromYear");
    QTest::addColumn<int>("fromPeriod");
    QTest::addColumn<QString>("toYear");
    QTest::addColumn<int>("toPeriod");
    QTest::addColumn<bool>("forward");
    QTest::newRow("next year") << "2024" << 12 << "2025" << 3 << true;
    QTest::newRow("same year, later period") << "2024" << 9 << "2024" << 12 << true;
    QTest::newRow("same year, earlier period") << "2024" << 12 << "2024" << 9 << false;
    QTest::newRow("same period") << "2024" << 6 << "2024" << 6 << false;
    QTest::newRow("earlier year") << "2024" << 3 << "2023" << 12 << false;
    QTest::newRow("source without period") << "2024" << -1 << "2024" << 3 << true;
}

void TestRollover::direction()
{
    QFETCH(QString, fromYear);
    QFETCH(int, fromPeriod);
    QFETCH(QString, toYear);
    QFETCH(int, toPeriod);
    QFETCH(bool, forward);
    QCOMPARE(isForwardMove(fromYear, fromPeriod, toYear, toPeriod), forward);
}

// Each source string is split at the hyphen into begin and end, so an empty side gives an empty
// date.
void TestRollover::periods_data()
{
    QTest::addColumn<QStringList>("source"); // begin-end pairs of one employee
    QTest::addColumn<RolloverTarget>("target");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("whole last quarter goes on")
        << QStringList{"01.10.2024-31.12.2024"} << kFirstQuarter2025 << QStringList{"01.01.2025-31.03.2025"};
    // The single period ended on 15 November, yet it becomes the whole new quarter.
    QTest::newRow("ended mid-quarter: both dates from the new period")
        << QStringList{"01.01.2024-15.11.2024"} << kFirstQuarter2025 << QStringList{"01.01.2025-31.03.2025"};
    QTest::newRow("open end") << QStringList{"01.03.2023-"} << kFirstQuarter2025
                              << QStringList{"01.01.2025-31.03.2025"};
    QTest::newRow("later periods outside the new period are dropped")
        << QStringList{"01.01.2024-30.06.2024", "01.07.2024-30.09.2024", "01.10.2024-31.12.2024"} << kFirstQuarter2025
        << QStringList{"01.01.2025-31.03.2025"};
    // With the target 2024 first quarter, the January period lies inside and is kept, and one with
    // no begin is dropped. An open period starting 1 March gets the quarter's end, 31 March.
    QTest::newRow("period inside kept, empty begin dropped")
        << QStringList{"01.01.2024-31.01.2024", "-15.02.2024", "01.03.2024-"}
        << RolloverTarget{QStringLiteral("2024"), 3, false}
        << QStringList{"01.01.2024-31.01.2024", "01.03.2024-31.03.2024"};
    // The progressive half-year runs from 1 January to 30 June 2025, so both periods lie inside
    // and stay as they are.
    QTest::newRow("progressive half-year") << QStringList{"10.02.2025-20.03.2025", "01.04.2025-30.06.2025"}
                                           << RolloverTarget{QStringLiteral("2025"), 6, true}
                                           << QStringList{"10.02.2025-20.03.2025", "01.04.2025-30.06.2025"};
}

void TestRollover::periods()
{
    QFETCH(QStringList, source);
    QFETCH(RolloverTarget, target);
    QFETCH(QStringList, expected);
    std::vector<TWorkPeriod> wp;
    for (const QString &pair : source)
        wp.push_back(period(pair.section(QLatin1Char('-'), 0, 0), pair.section(QLatin1Char('-'), 1, 1)));
    TTheList org = list2024({employee(QStringLiteral("Иванов"), wp)});
    carryOverToPeriod(org, target, false, true, TDopTariffLgotGroup());
    QCOMPARE(datesOf(org.subdiv[0].empl[0]), expected);
    QCOMPARE(org.year, target.year);
    QCOMPARE(org.period, target.period);
    QCOMPARE(org.isProgrTotal, target.isProgrTotal);
    // Everything is new: saving makes a new list.
    QCOMPARE(org.list_id, -1);
    QCOMPARE(org.dir->off_id, -1);
    QCOMPARE(org.subdiv[0].subdiv_id, -1);
    QCOMPARE(org.subdiv[0].empl[0].empl_id, -1);
    QCOMPARE(org.subdiv[0].empl[0].workPeriod[0].period_id, -1);
}

void TestRollover::dismissedEmployees()
{
    auto make = [] {
        return list2024({employee(QStringLiteral("Уволенный"),
                                  {period(QStringLiteral("01.01.2024"), QStringLiteral("30.06.2024")),
                                   period(QStringLiteral("01.07.2024"), QStringLiteral("15.08.2024"))},
                                  1),
                         employee(QStringLiteral("Работает"),
                                  {period(QStringLiteral("01.10.2024"), QStringLiteral("31.12.2024"))})});
    };
    TTheList forward = make();
    // Moving forward drops the dismissed employee and keeps only the working one.
    carryOverToPeriod(forward, kFirstQuarter2025, false, true, TDopTariffLgotGroup());
    QCOMPARE(forward.subdiv[0].empl.size(), size_t(1));
    QCOMPARE(forward.subdiv[0].empl[0].fam, QStringLiteral("Работает"));

    // Backwards the dismissed employee stays with all his periods, moved into the new period.
    TTheList back = make();
    // With the target 2024 nine months and the fourth argument false, the dismissed employee
    // stays. His period ending 30 June becomes 1 July to 30 September, and the one already inside
    // keeps its dates.
    carryOverToPeriod(back, {QStringLiteral("2024"), 9, false}, false, false, TDopTariffLgotGroup());
    QCOMPARE(back.subdiv[0].empl.size(), size_t(2));
    const TEmployee &fired = back.subdiv[0].empl[0];
    QCOMPARE(fired.fired, 1);
    QCOMPARE(datesOf(fired), (QStringList{"01.07.2024-30.09.2024", "01.07.2024-15.08.2024"}));
}

void TestRollover::lastPosition()
{
    auto make = [] {
        TWorkPeriod a = period(QStringLiteral("01.01.2024"), QStringLiteral("30.09.2024"), QStringLiteral("Токарь"));
        a.basis = {QStringLiteral("27-1"), QString(), QString()};
        a.list12 = QStringLiteral("1010100а");
        TWorkPeriod b = period(QStringLiteral("01.10.2024"), QStringLiteral("31.12.2024"), QStringLiteral("Мастер"));
        b.post_staff = QStringLiteral("Мастер участка");
        b.basis = {QStringLiteral("27-2"), QStringLiteral("27-ПД"), QString()};
        b.list12 = QStringLiteral("2010100б");
        b.dopTariff = QStringLiteral("ДТ");
        b.utClass = QStringLiteral("В3.2");
        b.rate = QStringLiteral("0.5");
        return list2024({employee(QStringLiteral("Иванов"), {a, b})});
    };
    // With the third argument false, the one surviving period still carries the first position,
    // Токарь.
    TTheList plain = make();
    carryOverToPeriod(plain, kFirstQuarter2025, false, true, TDopTariffLgotGroup());
    QCOMPARE(plain.subdiv[0].empl[0].workPeriod.size(), size_t(1));
    QCOMPARE(plain.subdiv[0].empl[0].workPeriod[0].post, QStringLiteral("Токарь"));

    TTheList last = make();
    // With the third argument true, the last period's post, staff post, bases, list code and unit
    // type class go into the one new period.
    carryOverToPeriod(last, kFirstQuarter2025, true, true, TDopTariffLgotGroup());
    QCOMPARE(last.subdiv[0].empl[0].workPeriod.size(), size_t(1));
    const TWorkPeriod &w = last.subdiv[0].empl[0].workPeriod[0];
    QCOMPARE(w.post, QStringLiteral("Мастер"));
    QCOMPARE(w.post_staff, QStringLiteral("Мастер участка"));
    QCOMPARE(w.basis[1], QStringLiteral("27-ПД"));
    QCOMPARE(w.list12, QStringLiteral("2010100б"));
    QCOMPARE(w.utClass, QStringLiteral("В3.2"));
    QCOMPARE(w.rate, QString()); // only the position is taken over
    QCOMPARE(datesOf(last.subdiv[0].empl[0]), QStringList{"01.01.2025-31.03.2025"});
}

// The benefit 27-1 needs the extra tariff unless the list code is ИСКЛ. Each row's expected result
// follows from that: the tariff becomes the classifier value when needed and is cleared when the
// basis does not need it. It is left as it was when the list code is excluded or the classifier is
// empty.
void TestRollover::tariff_data()
{
    QTest::addColumn<QString>("basis");
    QTest::addColumn<QString>("list12");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QStringList>("classifier");
    QTest::addColumn<QString>("after");
    QTest::newRow("needed") << "27-1"
                            << "1010100а"
                            << "" << QStringList{"ДТ"} << "ДТ";
    QTest::newRow("not needed") << "27-ПД"
                                << ""
                                << "ДТ" << QStringList{"ДТ"} << "";
    QTest::newRow("exempt keeps its value") << "27-1"
                                            << "ИСКЛ"
                                            << "X" << QStringList{"ДТ"} << "X";
    QTest::newRow("exempt keeps empty") << "27-1"
                                        << "ИСКЛ"
                                        << "" << QStringList{"ДТ"} << "";
    QTest::newRow("no classifier: kept") << "27-1"
                                         << "1010100а"
                                         << "ДТ" << QStringList{} << "ДТ";
}

void TestRollover::tariff()
{
    QFETCH(QString, basis);
    QFETCH(QString, list12);
    QFETCH(QString, before);
    QFETCH(QStringList, classifier);
    QFETCH(QString, after);
    TDopTariffLgotGroup tariffs;
    TLgot needs(QStringLiteral("27-1"), QStringLiteral("01.01.2013"), QStringLiteral("01.01.2070"));
    needs.addExclusion(QStringLiteral("ИСКЛ"));
    tariffs.addLgot(needs);
    tariffs.fValues = classifier;

    TWorkPeriod w = period(QStringLiteral("01.10.2024"), QStringLiteral("31.12.2024"));
    // The basis sits in the second slot, so the lookup must not be limited to the first.
    w.basis = {QString(), basis, QString()};
    w.list12 = list12;
    w.dopTariff = before;
    TTheList org = list2024({employee(QStringLiteral("Иванов"), {w})});
    TListPosition p;
    p.basis = w.basis;
    p.list12 = list12;
    p.dopTariff = before;
    // A matching position is added so the test can check that positions get the same tariff as
    // work periods.
    org.subdiv[0].pos.push_back(p);

    carryOverToPeriod(org, kFirstQuarter2025, false, true, tariffs);
    QCOMPARE(org.subdiv[0].pos[0].dopTariff, after);
    QCOMPARE(org.subdiv[0].empl[0].workPeriod[0].dopTariff, after);
}

void TestRollover::badDateChangesNothing()
{
    // The dismissed employee comes first, so dropping him before the bad date is reached would
    // show in the count.
    TTheList org = list2024({employee(QStringLiteral("Уволенный"), {period("01.01.2024", "31.12.2024")}, 1),
                             employee(QStringLiteral("Иванов"), {period("01.01.2024", "31.02.2024")})});
    // The second employee's end of 31 February cannot be parsed, so carry-over throws. The checks
    // after it show the list id, year, employee count and dates are left as they were.
    try {
        carryOverToPeriod(org, kFirstQuarter2025, false, true, TDopTariffLgotGroup());
        QFAIL("a date that is no date must stop the carry-over");
    } catch (const SomratError &e) {
        QCOMPARE(e.message(), QStringLiteral("Ошибка при конвертировании строки даты окончания периода!"));
    }
    QCOMPARE(org.list_id, 7);
    QCOMPARE(org.year, QStringLiteral("2024"));
    QCOMPARE(org.subdiv[0].empl.size(), size_t(2));
    QCOMPARE(org.subdiv[0].empl[1].workPeriod[0].period.fBeg, QStringLiteral("01.01.2024"));

    // A year that is not a number stops the carry-over with the same error type.
    QVERIFY_THROWS_EXCEPTION(
        SomratError, carryOverToPeriod(org, {QStringLiteral("20x5"), 3, false}, false, true, TDopTariffLgotGroup()));
}

SOMRAT_TEST_GUILESS_MAIN(TestRollover)
#include "tst_rollover.moc"
