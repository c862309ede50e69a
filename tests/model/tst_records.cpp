/*
 * Checks the record model with Qt Test data-driven slots: each *_data slot adds named rows of
 * inputs and expected outputs, and the slot of the same name fetches one row at a time and
 * compares the results. The cases cover several conversions: a list's year and period code into
 * date ranges and captions, and a work period cut down to a reporting period. They also cover
 * parsing and normalizing three basis codes, unit type strings and insurance numbers, and how
 * list, subdivision and row objects copy and count. Dates are always dd.MM.yyyy strings, and an
 * empty expected string stands for "no date".
 */
#include "app/error.h"
#include "model/periods.h"
#include "model/records.h"
#include "model/snils.h"
#include "testmain.h"

#include <QtTest>

class TestRecords : public QObject {
    Q_OBJECT
private slots:
    void listPeriod_data();
    void listPeriod();
    void reportingRange_data();
    void reportingRange();
    void periodTexts();
    void cutToReporting_data();
    void cutToReporting();
    void sortedTriple_data();
    void sortedTriple();
    void selectedUT_data();
    void selectedUT();
    void snils_data();
    void snils();
    void canonicalSnils_data();
    void canonicalSnils();
    void periodParsing();
    void recordHelpers();
    void dbDataRows();
};

// Non-progressive codes give the last quarter of the period, e.g. code 6 in 2024 gives April to
// June, while progressive ones run from 1 January. Code -1 yields the whole year, and an
// unrecognized code such as 5 is treated like 12.
void TestRecords::listPeriod_data()
{
    QTest::addColumn<QString>("year");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("progressive");
    QTest::addColumn<QString>("beg");
    QTest::addColumn<QString>("end");
    QTest::newRow("half-year") << "2024" << 6 << false << "01.04.2024"
                               << "30.06.2024";
    QTest::newRow("half-year progressive") << "2024" << 6 << true << "01.01.2024"
                                           << "30.06.2024";
    QTest::newRow("year") << "2024" << 12 << false << "01.10.2024"
                          << "31.12.2024";
    QTest::newRow("first quarter") << "2024" << 3 << false << "01.01.2024"
                                   << "31.03.2024";
    // For 2010 the expected non-progressive nine-month range starts on 1 April and so spans two
    // quarters, unlike the single quarter expected for 2024.
    QTest::newRow("2010 nine months") << "2010" << 9 << false << "01.04.2010"
                                      << "30.09.2010";
    QTest::newRow("2010 first quarter") << "2010" << 3 << false << "01.01.2010"
                                        << "31.03.2010";
    QTest::newRow("none chosen") << "2024" << -1 << false << "01.01.2024"
                                 << "31.12.2024";
    QTest::newRow("unknown code counts as year") << "2024" << 5 << false << "01.10.2024"
                                                 << "31.12.2024";
}

// Only year, period code and progressive flag are set on a bare list, so getPeriod depends on
// nothing else.
void TestRecords::listPeriod()
{
    QFETCH(QString, year);
    QFETCH(int, code);
    QFETCH(bool, progressive);
    QFETCH(QString, beg);
    QFETCH(QString, end);
    TTheList l;
    l.year = year;
    l.period = code;
    l.isProgrTotal = progressive;
    const TPeriod p = l.getPeriod();
    QCOMPARE(p.fBeg, beg);
    QCOMPARE(p.fEnd, end);
}

// Differs from listPeriod: here -1 and 0 both give the last quarter, and a year that is empty or
// not a number gives no range at all.
void TestRecords::reportingRange_data()
{
    QTest::addColumn<QString>("year");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("progressive");
    QTest::addColumn<QString>("beg"); // empty: no range
    QTest::addColumn<QString>("end");
    QTest::newRow("2010 nine months") << "2010" << 9 << false << "01.01.2010"
                                      << "30.09.2010";
    // In 2010 the year's reporting range is the second half, 1 July to 31 December, while nine
    // months runs from 1 January.
    QTest::newRow("2010 year") << "2010" << 12 << false << "01.07.2010"
                               << "31.12.2010";
    QTest::newRow("none chosen counts as year") << "2024" << -1 << false << "01.10.2024"
                                                << "31.12.2024";
    QTest::newRow("nine months") << "2024" << 9 << false << "01.07.2024"
                                 << "30.09.2024";
    QTest::newRow("nine months progressive") << "2024" << 9 << true << "01.01.2024"
                                             << "30.09.2024";
    QTest::newRow("first quarter") << "2024" << 3 << false << "01.01.2024"
                                   << "31.03.2024";
    QTest::newRow("unknown code counts as year") << "2024" << 0 << false << "01.10.2024"
                                                 << "31.12.2024";
    QTest::newRow("empty year") << "" << 12 << false << ""
                                << "";
    QTest::newRow("year is no number") << "20x4" << 12 << false << ""
                                       << "";
}

void TestRecords::reportingRange()
{
    QFETCH(QString, year);
    QFETCH(int, code);
    QFETCH(bool, progressive);
    QFETCH(QString, beg);
    QFETCH(QString, end);
    // The returned value converts to false when the year cannot be read, and its fields are
    // reached through ->.
    const auto r = ReportingPeriodRange(year, code, progressive);
    // With no range the caption keeps its blank placeholder; otherwise it embeds both bounds, e.g.
    // "с 01.07.2024 по 30.09.2024".
    if (beg.isEmpty()) {
        QVERIFY(!r);
        QCOMPARE(ReportingPeriodCaption(year, code, progressive), QStringLiteral("Сведения за период с _____"));
        return;
    }
    QVERIFY(r);
    QCOMPARE(r->fBeg, beg);
    QCOMPARE(r->fEnd, end);
    QCOMPARE(ReportingPeriodCaption(year, code, progressive),
             QStringLiteral("Сведения за период с ") + beg + QStringLiteral(" по ") + end);
}

void TestRecords::periodTexts()
{
    // For code 9 the text shows the last quarter, 1 July to 30 September, not the span from
    // January.
    TTheList l;
    l.year = QStringLiteral("2024");
    l.period = 9;
    QCOMPARE(l.getPeriodInStr(), QStringLiteral("9 месяцев (с 01.07.2024 по 30.09.2024)"));
    l.period = 12;
    // A year that is not a number drops the bracketed dates and leaves just the period name.
    l.year = QStringLiteral("год?");
    QCOMPARE(l.getPeriodInStr(), QStringLiteral("год"));
    l.year = QStringLiteral("2024");
    l.period = 3;
    QCOMPARE(l.getPeriodInStr(), QStringLiteral("I квартал (с 01.01.2024 по 31.03.2024)"));
    // Index 0 maps to code 3 and index 3 to code 12; an index past the end, here 4, gives -1.
    QCOMPARE(PeriodCodeByIndex(0), 3);
    QCOMPARE(PeriodCodeByIndex(3), 12);
    QCOMPARE(PeriodCodeByIndex(4), -1);
}

// Columns are the work period wBeg to wEnd, the reporting period rBeg to rEnd, whether the work
// period is the employee's last, and the expected result. A period ending exactly on the quarter
// end before the reporting period becomes the whole reporting period only when it is last.
// Otherwise, or when it ended mid-quarter, both dates come back empty.
void TestRecords::cutToReporting_data()
{
    QTest::addColumn<QString>("wBeg");
    QTest::addColumn<QString>("wEnd");
    QTest::addColumn<QString>("rBeg");
    QTest::addColumn<QString>("rEnd");
    QTest::addColumn<bool>("last");
    QTest::addColumn<QString>("beg");
    QTest::addColumn<QString>("end");
    QTest::newRow("last period ends with quarter: continues") << "01.01.2024"
                                                              << "31.03.2024"
                                                              << "01.04.2024"
                                                              << "30.06.2024" << true << "01.04.2024"
                                                              << "30.06.2024";
    QTest::newRow("not last: dropped") << "01.01.2024"
                                       << "31.03.2024"
                                       << "01.04.2024"
                                       << "30.06.2024" << false << ""
                                       << "";
    QTest::newRow("inside the period: unchanged") << "15.04.2024"
                                                  << "20.05.2024"
                                                  << "01.04.2024"
                                                  << "30.06.2024" << true << "15.04.2024"
                                                  << "20.05.2024";
    QTest::newRow("year into next first quarter") << "01.10.2024"
                                                  << "31.12.2024"
                                                  << "01.01.2025"
                                                  << "31.03.2025" << true << "01.01.2025"
                                                  << "31.03.2025";
    QTest::newRow("ends mid-quarter before the period") << "01.10.2024"
                                                        << "15.11.2024"
                                                        << "01.01.2025"
                                                        << "31.03.2025" << true << ""
                                                        << "";
    // A period starting inside and ending after the reporting period keeps its begin, and its end
    // comes back empty.
    QTest::newRow("starts inside, ends after") << "01.05.2024"
                                               << "31.12.2024"
                                               << "01.04.2024"
                                               << "30.06.2024" << false << "01.05.2024"
                                               << "";
}

void TestRecords::cutToReporting()
{
    QFETCH(QString, wBeg);
    QFETCH(QString, wEnd);
    QFETCH(QString, rBeg);
    QFETCH(QString, rEnd);
    QFETCH(bool, last);
    QFETCH(QString, beg);
    QFETCH(QString, end);
    const TPeriod r = CutPeriodToReporting(TPeriod(wBeg, wEnd), TPeriod(rBeg, rEnd), last);
    QCOMPARE(r.fBeg, beg);
    QCOMPARE(r.fEnd, end);
}

// SortedTriple sorts three codes without regard to case and joins them with commas, so an empty
// code sorts first and leaves a leading comma. A code holding a blank, comma or quote is wrapped
// in quotes with inner quotes doubled, as in "q""r".
void TestRecords::sortedTriple_data()
{
    QTest::addColumn<QStringList>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("order ignored") << QStringList{"27-2", "27-1", ""} << ",27-1,27-2";
    QTest::newRow("case ignored") << QStringList{"b", "A", "c"} << "A,b,c";
    QTest::newRow("quoted") << QStringList{"x y", "a,b", "q\"r"} << "\"a,b\",\"q\"\"r\",\"x y\"";
    // Codes equal but for case are ordered upper case first, which keeps the result fixed for any
    // argument order.
    QTest::newRow("same but for case") << QStringList{"27-пд", "27-ПД", "27-1"} << "27-1,27-ПД,27-пд";
}

// Each row is checked under three argument orders, so the output must not depend on order.
void TestRecords::sortedTriple()
{
    QFETCH(QStringList, in);
    QFETCH(QString, out);
    QCOMPARE(SortedTriple(in[0], in[1], in[2]), out);
    QCOMPARE(SortedTriple(in[2], in[0], in[1]), out);
    QCOMPARE(SortedTriple(in[1], in[0], in[2]), out);
}

// Codes may be separated by a semicolon or blanks, quoted, or in lower case, and each recognized
// code sets one of five flags, e.g. В3.2 sets index 1 and О4 index 4. Unknown codes and empty text
// leave all five false.
void TestRecords::selectedUT_data()
{
    QTest::addColumn<QString>("ut");
    QTest::addColumn<QList<bool>>("flags");
    QTest::newRow("two") << "В3.2;О4" << QList<bool>{false, true, false, false, true};
    QTest::newRow("quoted one") << "\"В3.2\"" << QList<bool>{false, true, false, false, false};
    QTest::newRow("blanks and case") << "в3.1 В3.4" << QList<bool>{true, false, false, true, false};
    QTest::newRow("outside the five") << "В2" << QList<bool>{false, false, false, false, false};
    QTest::newRow("empty") << "" << QList<bool>{false, false, false, false, false};
}

void TestRecords::selectedUT()
{
    QFETCH(QString, ut);
    QFETCH(QList<bool>, flags);
    TDBData d;
    d.setSelectedUT(ut);
    QCOMPARE(d.SelectedUT, flags);
    // After clearing, the list still has five entries, all false, rather than being emptied.
    d.clearSelectedUT();
    QCOMPARE(d.SelectedUT, QList<bool>(5, false));
}

// The two check digits come from the sum of the nine digits weighted 9 down to 1. A sum of 100 or
// 101 is written as 00, and a larger sum is first reduced mod 101.
void TestRecords::snils_data()
{
    QTest::addColumn<QString>("num");
    QTest::addColumn<bool>("valid");
    // 112-233-445 95: sum 1*9+1*8+2*7+2*6+3*5+3*4+4*3+4*2+5*1 = 95
    QTest::newRow("valid") << "112-233-445 95" << true;
    QTest::newRow("valid without separators") << "11223344595" << true;
    QTest::newRow("wrong check digits") << "112-233-445 96" << false;
    // The check applies to small numbers too: 7+4+27+18+8 = 64, so 00 fails and 64 passes.
    QTest::newRow("small number, no exemption") << "001-001-998 00" << false; // sum 64
    QTest::newRow("small number, right digits") << "001-001-998 64" << true;
    // 9*9+2*8+3*1 = 100, so the check digits are 00, and a three-digit 100 fails.
    QTest::newRow("sum 100 gives 00") << "920-000-003 00" << true;
    QTest::newRow("sum 100 is not 100") << "920-000-003 100" << false;
    QTest::newRow("sum 101 gives 00") << "920-000-004 00" << true;
    QTest::newRow("sum 101 is not 01") << "920-000-004 01" << false;
    QTest::newRow("sum over 101 is taken mod 101") << "123-456-789 64" << true; // 165 mod 101
    // A letter, fewer or more than eleven digits, or empty text all fail.
    QTest::newRow("letters") << "11a-233-445 95" << false;
    QTest::newRow("too short") << "112-233-445" << false;
    QTest::newRow("twelve digits") << "112233445950" << false;
    QTest::newRow("empty") << "" << false;
}

void TestRecords::snils()
{
    QFETCH(QString, num);
    QFETCH(bool, valid);
    QCOMPARE(IsValidSnils(num), valid);
}

// CanonicalSnils rewrites text into ddd-ddd-ddd dd when it has exactly eleven digits with only
// blanks, hyphens, dashes or points between them, trimming outer blanks. Anything else, such as
// ten or twelve digits or a letter, is returned as given, and IsSnilsForm then reports false.
void TestRecords::canonicalSnils_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("form"); // the stored text has the file's form
    QTest::newRow("file form") << "112-233-445 95" << "112-233-445 95" << true;
    QTest::newRow("hyphen before the check digits") << "112-233-445-95" << "112-233-445 95" << true;
    QTest::newRow("digits only") << "11223344595" << "112-233-445 95" << true;
    QTest::newRow("blanks") << "112 233 445 95" << "112-233-445 95" << true;
    QTest::newRow("blanks around, dash, point") << " 112–233.445 95 " << "112-233-445 95" << true;
    QTest::newRow("ten digits stay") << "112-233-445 9" << "112-233-445 9" << false;
    QTest::newRow("twelve digits stay") << "112-233-445 950" << "112-233-445 950" << false;
    QTest::newRow("a letter stays") << "112-233-44А 95" << "112-233-44А 95" << false;
    QTest::newRow("empty stays") << "" << "" << false;
}

void TestRecords::canonicalSnils()
{
    QFETCH(QString, text);
    QFETCH(QString, stored);
    QFETCH(bool, form);
    QCOMPARE(CanonicalSnils(text), stored);
    // The form check runs on the normalized text, so every rewritten number must pass it.
    QCOMPARE(IsSnilsForm(CanonicalSnils(text)), form);
}

// fBegAsDate and fEndAsDate parse dd.MM.yyyy, and an empty string gives 30.12.1899 instead of an
// invalid QDate.
void TestRecords::periodParsing()
{
    TPeriod p(QStringLiteral("01.02.2024"), QString());
    QCOMPARE(p.fBegAsDate(), QDate(2024, 2, 1));
    QCOMPARE(p.fEndAsDate(), QDate(1899, 12, 30));
    p.fBeg = QStringLiteral("05.03.2024");
    QCOMPARE(p.fBegAsDate(), QDate(2024, 3, 5));
    p.fBeg.clear();
    QCOMPARE(p.fBegAsDate(), QDate(1899, 12, 30));
    // The empty mask of an entry field is no date, not a bad one.
    p.fBeg = QStringLiteral("  .  .    ");
    // The blank mask and bare points give the same 30.12.1899 as an empty string.
    QCOMPARE(p.fBegAsDate(), QDate(1899, 12, 30));
    p.fBeg = QStringLiteral("..");
    QCOMPARE(p.fBegAsDate(), QDate(1899, 12, 30));
    // An impossible day such as 31 February throws SomratError naming the end date, unlike an
    // empty one.
    p.fEnd = QStringLiteral("31.02.2024");
    try {
        p.fEndAsDate();
        QFAIL("no error for an impossible date");
    } catch (const SomratError &e) {
        QCOMPARE(e.message(), QStringLiteral("Ошибка при конвертировании строки даты окончания периода!"));
    }
    // The QDate constructor writes two-digit day and month, e.g. 5 January 2024 as 05.01.2024.
    QCOMPARE(TPeriod(QDate(2024, 1, 5), QDate()).fBeg, QStringLiteral("05.01.2024"));
}

void TestRecords::recordHelpers()
{
    TTheList l;
    // The blank input mask is stored as an empty string, while a real date is kept as given.
    l.setNav1(QStringLiteral("  .  .    "), QStringLiteral("01.05.2024"));
    QCOMPARE(l.nav1beg, QString());
    QCOMPARE(l.nav1end, QStringLiteral("01.05.2024"));
    l.setNav2(QStringLiteral("02.02.2024"), QString());
    QCOMPARE(l.getNavBeg(2), QStringLiteral("02.02.2024"));
    // Here index 7 yields the same begin as index 2.
    QCOMPARE(l.getNavBeg(7), QStringLiteral("02.02.2024"));
    QCOMPARE(l.getActivityAsString(), QString());
    // Activity types are joined with single blanks, with blanks inside an item kept; an empty list
    // gives an empty string.
    l.actTypes = QStringList{QStringLiteral("A"), QStringLiteral("B C")};
    QCOMPARE(l.getActivityAsString(), QStringLiteral("A B C"));

    TSubdivision s;
    s.num = QStringLiteral("5");
    s.name = QStringLiteral("Цех");
    // The name is the number, a blank and the name, with ", " and the section name appended once
    // that is set.
    QCOMPARE(s.getName(), QStringLiteral("5 Цех"));
    s.sectName = QStringLiteral("Участок 1");
    QCOMPARE(s.getName(), QStringLiteral("5 Цех, Участок 1"));
    s.pos.resize(2);
    s.empl.resize(3);
    l.subdiv.push_back(s);
    l.subdiv.push_back(s);
    // Counts are summed over subdivisions: two copies holding 2 positions and 3 employees give 4
    // and 6.
    QCOMPARE(l.getPosCount(), 4);
    QCOMPARE(l.getEmplCount(), 6);

    // A copy is a separate tree, officials included.
    l.dir = std::make_unique<TOfficial>();
    l.dir->fio = QStringLiteral("Иванов");
    // dir is held by a unique_ptr, so copying a TTheList needs a deep copy; the checks show that
    // editing the copy's official and subdivision leaves the original unchanged.
    TTheList copy = l;
    copy.dir->fio = QStringLiteral("Петров");
    copy.subdiv[0].name = QStringLiteral("Другой");
    QCOMPARE(l.dir->fio, QStringLiteral("Иванов"));
    QCOMPARE(l.subdiv[0].name, QStringLiteral("Цех"));
}

void TestRecords::dbDataRows()
{
    TDBData a, b;
    // Each new TDBData gets its own rowId at construction.
    QVERIFY(a.rowId != b.rowId);
    a.id = 7;
    a.period_id = 9;
    a.rowType = 2;
    a.privbasis_id = {1, 2, 3};
    a.setSelectedUT(QStringLiteral("О4"));
    a.fired = true;
    b.fired = false;
    // clone copies into its argument: ids, row type, rowId and unit type flags are taken over,
    // while fired keeps b's own value of false.
    a.clone(b);
    QCOMPARE(b.id, 7);
    QCOMPARE(b.period_id, 9);
    QCOMPARE(b.rowType, qint16(2));
    QCOMPARE(b.rowId, a.rowId);
    QCOMPARE(b.SelectedUT, a.SelectedUT);
    QCOMPARE(b.fired, false);
}

SOMRAT_TEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
